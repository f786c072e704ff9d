// A scroll panel's scrolling: measuring the content, the thumbs, steps by buttons and wheel,
// thumb drags, program calls, clamping, the focus window and gliding (see GUIScrollPanel.h).

#include "engine/gui/GUIScrollPanel.h"

#include "engine/devices/InputStates.h"
#include "engine/gui/GUILayoutFILL_WOffset.h"
#include "engine/gui/GUIWindowOptions.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// How often the bars may be shown or hidden within one bar update before the state is kept.
constexpr int MAX_BAR_SWITCHES = 4;

float widthOf(const RectF& rect)
{
    return rect.right - rect.left;
}

float heightOf(const RectF& rect)
{
    return rect.bottom - rect.top;
}

// std::trunc cuts toward zero, so 3.7 becomes 3 and -3.7 becomes -3; edges at negative coordinates
// move right or down, not left or up.
RectF truncatedRect(const RectF& rect)
{
    return RectF(std::trunc(rect.left), std::trunc(rect.top), std::trunc(rect.right), std::trunc(rect.bottom));
}

// The move along one axis that closes a gap at one edge while the content overhangs the other,
// or aligns content smaller than the panel with the panel's start edge.
float clampCorrection(float panelLength, float contentLength, float overStart, float overEnd)
{
    // The result has the sign of the overhang at the end edge, and update() moves the content by
    // its negative. Content smaller than the panel that starts 30 to the right of its edge has
    // overStart -30, gives 30 and moves back by 30.
    if (panelLength > contentLength)
        return -overStart;
    // The smaller of the two distances is taken so that closing the gap does not open one at the
    // opposite edge. A gap of 30 at the start with 100 overhanging at the end gives 30; with just
    // 10 overhanging it gives 10.
    if (overStart < 0.0f && overEnd > 0.0f)
        return std::min(-overStart, overEnd);
    if (overEnd < 0.0f && overStart > 0.0f)
        return -std::min(-overEnd, overStart);
    return 0.0f;
}

// Clears a flag when the scope ends.
class FlagScope {
public:
    // This is a flag, not a counter: an inner scope on the same flag would clear it while the
    // outer one still runs. Code that can be re-entered has to test the flag first, as
    // updateScrollbars() does.
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

// Counts a nesting level while the scope lives.
class DepthScope {
public:
    explicit DepthScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthScope() { --m_depth; }
    // A copy would lower the depth a second time without having raised it.
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& m_depth;
};

} // namespace

// [SECTION] Measuring and moving

bool GUIScrollPanel::measure(bool truncate)
{
    // With no content this returns false and leaves the rectangles and overhangs of the previous
    // measure in place, so a caller must check the result or the child count before using them.
    GUIWindow* panel = m_parts[PANEL];
    const std::vector<GUIWindow*>& content = panel->children();
    if (content.empty())
        return false;
    m_panelRect = truncate ? truncatedRect(panel->getAbsoluteRect()) : panel->getAbsoluteRect();
    RectF c = content.front()->getAbsoluteRect();
    for (const GUIWindow* window : content) {
        const RectF& r = window->getAbsoluteRect();
        c.left = std::min(c.left, r.left);
        c.top = std::min(c.top, r.top);
        c.right = std::max(c.right, r.right);
        c.bottom = std::max(c.bottom, r.bottom);
    }
    m_contentRect = truncate ? truncatedRect(c) : c;
    // A positive overhang is the length of content hidden beyond that edge, a negative one is a
    // gap inside the panel. The two overhangs of an axis add up to content length minus panel
    // length.
    m_overLeft = m_panelRect.left - m_contentRect.left;
    m_overTop = m_panelRect.top - m_contentRect.top;
    m_overRight = m_contentRect.right - m_panelRect.right;
    m_overBottom = m_contentRect.bottom - m_panelRect.bottom;
    return true;
}

// Positive values move the content right and down, which shows more of its left and top. Scrolling
// down by 20 is therefore moveContent(0, -20) and lowers m_scrollY by 20. The overhangs are not
// adjusted here; they stay as last measured until measure() runs again, which callers reach
// through updateScrollbars().
void GUIScrollPanel::moveContent(float dx, float dy)
{
    // updateRect() below can report a changed rectangle for each window. While this count is above
    // zero onContentRectChanged() ignores such reports, which would otherwise measure and clamp
    // with half of the windows moved.
    DepthScope moving(m_movingContent);
    GUIWindowRefs content(m_parts[PANEL]->children());
    for (GUIWindow* window : content.windows()) {
        GUIRectParams& place = window->getGuiRect().position;
        place.X_OFF += dx;
        place.Y_OFF += dy;
        window->updateRect();
    }
    m_scrollX += dx;
    m_scrollY += dy;
}

void GUIScrollPanel::emitFor(signal1<GUIScrollPanel&>& signal)
{
    GUIWindowRefs hold(this);
    signal.emit(*this);
}

float GUIScrollPanel::getPending(int direction) const
{
    // Expects exactly one direction flag; a combination such as SCROLL_UP | SCROLL_DOWN matches no
    // case and gives 0.
    switch (direction) {
    case SCROLL_LEFT:
        return m_pendingLeft;
    case SCROLL_RIGHT:
        return m_pendingRight;
    case SCROLL_UP:
        return m_pendingUp;
    case SCROLL_DOWN:
        return m_pendingDown;
    default:
        return 0.0f;
    }
}

// [SECTION] Thumbs

void GUIScrollPanel::updateScrollbars()
{
    if (m_updatingBars)
        return;
    GUIWindowRefs hold(this);
    // Starting from the current state matters when panel and content have equal length: neither
    // comparison below applies then, and the bar stays as it is instead of switching back and
    // forth.
    bool showH = m_horizontalShown;
    bool showV = m_verticalShown;
    {
        // The flag covers the measuring and placing but ends before showScrollbars() is called, so
        // that a bar update started from there is not turned away.
        FlagScope guard(m_updatingBars);
        GUIWindow* panel = m_parts[PANEL];
        const Part thumbs[3] = {THUMB_V, THUMB_V_LEFT_SIDE, THUMB_H};
        if (panel->children().empty()) {
            for (Part thumb : thumbs) {
                if (!m_parts[thumb] || !partInUse(thumb))
                    continue;
                GUIRect& rect = m_parts[thumb]->getGuiRect();
                // Without content the thumb fills its whole track, and with AUTO_SCROLL both bars
                // are then hidden.
                rect.position.X_REL = rect.position.Y_REL = rect.position.X_OFF = rect.position.Y_OFF = 0.0f;
                rect.size.X_REL = rect.size.Y_REL = 1.0f;
                rect.size.X_OFF = rect.size.Y_OFF = 0.0f;
                m_parts[thumb]->updateRect();
            }
            showH = showV = false;
        } else {
            // The layout manager positions the content itself when the panel's rectangle is
            // updated, so it needs the current scroll offset before updateRect(); otherwise it
            // would lay the windows out with an outdated offset. Measuring comes last because it
            // reads the resulting rectangles.
            if (auto* layout = dynamic_cast<GUILayoutFILL_WOffset*>(panel->getOptions().getLayoutManager()))
                layout->setOffset(m_scrollX, m_scrollY);
            panel->updateRect();
            measure(false);
            const float panelW = widthOf(m_panelRect), panelH = heightOf(m_panelRect);
            const float contentW = widthOf(m_contentRect), contentH = heightOf(m_contentRect);
            if (panelW < contentW)
                showH = true;
            else if (panelW > contentW)
                showH = false;
            if (panelH < contentH)
                showV = true;
            else if (panelH > contentH)
                showV = false;
            showH = showH && m_horizontalScroll;
            showV = showV && m_verticalScroll;
            // The thumbs are placed only if the set of bars stays as it is. When a bar is about to
            // appear or vanish, the measure just taken no longer fits the panel.
            if (!m_autoScroll || (showH == m_horizontalShown && showV == m_verticalShown)) {
                placeThumb(THUMB_V, true);
                if (m_useLeftRight)
                    placeThumb(THUMB_V_LEFT_SIDE, true);
                placeThumb(THUMB_H, false);
            }
        }
    }
    if (!m_autoScroll || (showH == m_horizontalShown && showV == m_verticalShown) || m_barSwitches >= MAX_BAR_SWITCHES)
        return;
    // The count is raised only while showScrollbars() runs, so it bounds nested switches: showing
    // one bar can shrink the panel enough to change the need for the other. At MAX_BAR_SWITCHES
    // levels the current bars are kept.
    ++m_barSwitches;
    showScrollbars(showH, showV);
    --m_barSwitches;
}

void GUIScrollPanel::placeThumb(Part thumb, bool vertical)
{
    GUIWindow* window = m_parts[thumb];
    if (!window)
        return;
    const float panelLength = vertical ? heightOf(m_panelRect) : widthOf(m_panelRect);
    float contentLength = vertical ? heightOf(m_contentRect) : widthOf(m_contentRect);
    // Avoids a division by zero for content without extent.
    if (contentLength == 0.0f)
        contentLength = 1.0f;
    const float overEnd = vertical ? m_overBottom : m_overRight;
    const float cross = vertical ? m_thumbRelX : m_thumbRelY;
    // The thumb takes the same share of its track as the panel does of the content, and starts at
    // the share hidden before the panel. With a panel of 200, content of 800 and 450 overhanging
    // at the end, the length is 0.25 and the start 1 - 650 / 800 = 0.1875, which is the 150 hidden
    // at the start. Capping the length at 1 keeps the upper bound of the clamp from falling below
    // its lower bound.
    const float length = std::min(panelLength / contentLength, 1.0f);
    const float start = std::clamp(1.0f - (overEnd + panelLength) / contentLength, 0.0f, 1.0f - length);
    GUIRect& rect = window->getGuiRect();
    rect.size.X_REL = vertical ? cross : length;
    rect.size.Y_REL = vertical ? length : cross;
    rect.size.X_OFF = rect.size.Y_OFF = 0.0f;
    // Across the track the thumb is centred: a cross size of 0.6 starts at 0.2.
    rect.position.X_REL = vertical ? 0.5f - cross / 2.0f : start;
    rect.position.Y_REL = vertical ? start : 0.5f - cross / 2.0f;
    rect.position.X_OFF = rect.position.Y_OFF = 0.0f;
    window->updateRect();
}

// [SECTION] Steps

void GUIScrollPanel::scrollStep(int directions, float amount)
{
    // The limit for the step is the overhang of the last measure. A step that reaches the edge
    // also drops what is left to glide in that direction. The signals are emitted even if nothing
    // moves, which requestStep() relies on when it passes an amount of 0.
    GUIWindowRefs hold(this);
    {
        DepthScope depth(m_stepDepth);
        m_scrolling = true;
        struct Way {
            int flag;
            float over;
            float* pending;
            float dx, dy;
            signal1<GUIScrollPanel&>* own;
            signal1<GUIScrollPanel&>* axis;
        };
        // The order of this table decides which direction wins when several flags are set: up,
        // down, left, right.
        const Way ways[4] = {
            {SCROLL_UP, m_overTop, &m_pendingUp, 0.0f, 1.0f, &scrolledUp, &scrolledVertically},
            {SCROLL_DOWN, m_overBottom, &m_pendingDown, 0.0f, -1.0f, &scrolledDown, &scrolledVertically},
            {SCROLL_LEFT, m_overLeft, &m_pendingLeft, 1.0f, 0.0f, &scrolledLeft, &scrolledHorizontally},
            {SCROLL_RIGHT, m_overRight, &m_pendingRight, -1.0f, 0.0f, &scrolledRight, &scrolledHorizontally}};
        for (const Way& way : ways) {
            if (!(directions & way.flag))
                continue;
            if (way.over > 0.0f) {
                const float c = std::min(amount, way.over);
                if (c != 0.0f)
                    moveContent(way.dx * c, way.dy * c);
                if (amount >= way.over)
                    *way.pending = 0.0f;
            }
            emitFor(*way.own);
            emitFor(*way.axis);
            emitFor(scrolled);
            break;
        }
        // A click handler that scrolls this panel again gets no click of its own.
        if (m_clickOnFirst && m_stepDepth == 1)
            clickFirstContent();
        // The depth scope is still open here, so the outermost step sees 1 and clears the flag,
        // while a step started by a signal or click handler leaves it set for the step around it.
        m_scrolling = m_stepDepth > 1;
    }
    // Measures again, since the overhangs used above are outdated once the content has moved.
    updateScrollbars();
}

void GUIScrollPanel::clickFirstContent()
{
    GUIWindowRefs content(m_parts[PANEL]->children());
    if (content.windows().empty())
        return;
    const RectF& panel = m_parts[PANEL]->getAbsoluteRect();
    GUIWindow* nearest = nullptr;
    float best = 0.0f;
    // Picks the window whose top-left corner is nearest to the panel's, by squared distance. A
    // window scrolled 10 past the top (100) beats the next one 40 below it (1600); on a tie the
    // earlier child stays.
    for (GUIWindow* window : content.windows()) {
        const RectF& r = window->getAbsoluteRect();
        const float dx = r.left - panel.left, dy = r.top - panel.top;
        const float distance = dx * dx + dy * dy;
        if (!nearest || distance < best) {
            nearest = window;
            best = distance;
        }
    }
    MouseState& mouse = InputStates::getInstance()->mouse;
    // The qualified calls bypass virtual dispatch: GUIWindow's own handlers run even if the
    // window's class overrides them.
    nearest->GUIWindow::onLeftButtonDown(mouse);
    nearest->GUIWindow::onLeftButtonUp(mouse);
}

int GUIScrollPanel::buttonDirection(const GUIWindow& button, float& amount) const
{
    const float panelW = widthOf(m_parts[PANEL]->getAbsoluteRect());
    const float panelH = heightOf(m_parts[PANEL]->getAbsoluteRect());
    // The relative part is a fraction of the panel's present length: a height of 300 with steps of
    // 0.1 and 20 gives 50.
    const float vertical = panelH * m_buttonStepVRel + m_buttonStepV;
    const float horizontal = panelW * m_buttonStepHRel + m_buttonStepH;
    const bool leftSide = m_useLeftRight;
    if (&button == m_parts[UP] || (leftSide && &button == m_parts[UP_LEFT_SIDE])) {
        amount = vertical;
        return SCROLL_UP;
    }
    if (&button == m_parts[DOWN] || (leftSide && &button == m_parts[DOWN_LEFT_SIDE])) {
        amount = vertical;
        return SCROLL_DOWN;
    }
    // The amount is written even if the window turns out to be no step button, so it means
    // something only with a result other than 0.
    amount = horizontal;
    if (&button == m_parts[LEFT])
        return SCROLL_LEFT;
    if (&button == m_parts[RIGHT])
        return SCROLL_RIGHT;
    return 0;
}

void GUIScrollPanel::requestStep(int direction, float amount)
{
    // With a negative speed the step happens at once. Otherwise it is added to the distance still
    // to glide, and the opposite distance is dropped so the two do not work against each other:
    // two steps up of 20 leave 40 upward, and a step down of 20 then leaves 0 upward and 20
    // downward.
    if (m_scrollSpeed < 0.0f) {
        scrollStep(direction, amount);
        return;
    }
    switch (direction) {
    case SCROLL_UP:
        m_pendingDown = 0.0f;
        m_pendingUp += amount;
        break;
    case SCROLL_DOWN:
        m_pendingUp = 0.0f;
        m_pendingDown += amount;
        break;
    case SCROLL_LEFT:
        m_pendingRight = 0.0f;
        m_pendingLeft += amount;
        break;
    case SCROLL_RIGHT:
        m_pendingLeft = 0.0f;
        m_pendingRight += amount;
        break;
    default:
        break;
    }
    // Moves nothing, but emits the scroll signals and makes the CLICK_ON_FIRST_IN_PANEL click at
    // the moment of the request; the movement itself comes from glide().
    scrollStep(direction, 0.0f);
}

void GUIScrollPanel::onScrollButtonClicked(GUIWindow& button)
{
    GUIWindowRefs hold(this);
    float amount = 0.0f;
    if (const int direction = buttonDirection(button, amount))
        requestStep(direction, amount);
    updateScrollbars();
}

void GUIScrollPanel::onMouseAxis(MouseState& state, const LanthornAchse& axis)
{
    GUIWindowRefs hold(this);
    if (axis == ACHSE_W_MINUS || axis == ACHSE_W_PLUS) {
        // The vertical bar has precedence: the wheel reaches the horizontal axis only while no
        // vertical bar is shown. The step is worked out like that of the buttons, so the defaults
        // give a tenth of the panel's length.
        const RectF& panel = m_parts[PANEL]->getAbsoluteRect();
        const bool minus = axis == ACHSE_W_MINUS;
        if (m_verticalShown)
            requestStep(minus ? SCROLL_DOWN : SCROLL_UP, heightOf(panel) * m_wheelStepVRel + m_wheelStepV);
        else if (m_horizontalShown)
            requestStep(minus ? SCROLL_LEFT : SCROLL_RIGHT, widthOf(panel) * m_wheelStepHRel + m_wheelStepH);
    }
    GUIWindow::onMouseAxis(state, axis);
}

// [SECTION] Thumb drags

void GUIScrollPanel::onThumbMoved(GUIWindow& thumb)
{
    GUIWindowRefs hold(this);
    // The result is not checked because followThumb() looks at the number of children before it
    // uses the measured values.
    measure(true);
    const bool vertical = &thumb == m_parts[THUMB_V] || (m_useLeftRight && &thumb == m_parts[THUMB_V_LEFT_SIDE]);
    const bool horizontal = &thumb == m_parts[THUMB_H];
    GUIWindow* track = thumb.getParent();
    if ((vertical || horizontal) && track) {
        const RectF& t = thumb.getAbsoluteRect();
        const RectF& g = track->getAbsoluteRect();
        if (vertical)
            followThumb(true, t.top, g.top, heightOf(g), heightOf(t));
        else
            followThumb(false, t.left, g.left, widthOf(g), widthOf(t));
    }
    // A glide still under way would pull the content away from where the thumb was dragged. The
    // bar update then sets the thumb from the content's real position, which also makes it snap
    // when a raster is on.
    m_pendingLeft = m_pendingRight = m_pendingUp = m_pendingDown = 0.0f;
    updateScrollbars();
}

void GUIScrollPanel::followThumb(bool vertical, float thumbStart, float trackStart, float trackLength,
                                 float thumbLength)
{
    // A track without length counts as 1 long, which keeps the divisions below defined.
    const float g = trackLength == 0.0f ? 1.0f : trackLength;
    float h = thumbStart - trackStart;
    const size_t n = m_parts[PANEL]->children().size();
    // With a raster the thumb stops at one position per content window. On a track of 200 with 4
    // windows a distance of 70 becomes 1.4 steps, is cut to 1 and gives 50.
    if ((vertical ? m_rasterV : m_rasterH) && n > 0)
        h = std::trunc(h / g * float(n)) / float(n) * g;
    // The inner max keeps the clamp's bounds in order when the thumb is longer than its track.
    const float f = std::clamp(h / g, 0.0f, std::max(0.0f, 1.0f - thumbLength / g));
    if (n > 0) {
        const float panelLength = vertical ? heightOf(m_panelRect) : widthOf(m_panelRect);
        const float contentLength = vertical ? heightOf(m_contentRect) : widthOf(m_contentRect);
        const float overEnd = vertical ? m_overBottom : m_overRight;
        // This is the inverse of placeThumb(): f is the share of the content to hide before the
        // panel, and d the difference between the present end overhang and the wanted one. With a
        // panel of 200, content of 800 and f = 0.25 the wanted overhang is 600 - 200 = 400; from
        // the top, where it is 600, d is 200 and the content moves up by 200.
        const float d = overEnd - ((1.0f - f) * contentLength - panelLength);
        if (d != 0.0f && panelLength < contentLength)
            moveContent(vertical ? 0.0f : -d, vertical ? -d : 0.0f);
    }
    emitFor(vertical ? scrolledVertically : scrolledHorizontally);
    emitFor(scrolled);
}

// [SECTION] Program calls

void GUIScrollPanel::setScrollPosition(const D3DXVECTOR2& position)
{
    GUIWindowRefs hold(this);
    const float dx = m_scrollX - position.x;
    const float dy = m_scrollY - position.y;
    // An unchanged position emits no signal, so a handler of scrolled may set the same position
    // again without looping.
    if (dx == 0.0f && dy == 0.0f)
        return;
    moveContent(-dx, -dy);
    // Stored directly because adding the difference in floating point may miss the requested value
    // slightly.
    m_scrollX = position.x;
    m_scrollY = position.y;
    emitFor(scrolled);
    updateScrollbars();
}

void GUIScrollPanel::setFocusWindow(GUIWindow* window, const RectF& border)
{
    // The new reference is taken before the old one is released, so passing the window already
    // held cannot destroy it in between. Passing null just drops the held window.
    if (window)
        window->addRef();
    if (m_focusWindow)
        m_focusWindow->release();
    m_focusWindow = window;
    m_focusBorder = border;
}

// [SECTION] Update

void GUIScrollPanel::update(const double& seconds)
{
    GUIWindowRefs hold(this);
    // While a nested update runs, this count makes onContentRectChanged() return, which limits the
    // recursion between the two to one level.
    DepthScope depth(m_updateDepth);
    GUIWindow::update(seconds);
    // A panel without area (not placed yet) gives no measure to clamp against.
    if (measure(false) && widthOf(m_panelRect) > 0.0f && heightOf(m_panelRect) > 0.0f) {
        const float dx = clampCorrection(widthOf(m_panelRect), widthOf(m_contentRect), m_overLeft, m_overRight);
        const float dy = clampCorrection(heightOf(m_panelRect), heightOf(m_contentRect), m_overTop, m_overBottom);
        float fx = 0.0f, fy = 0.0f;
        // The focus window waits until the content needs no clamping, because its correction would
        // otherwise be measured from a position about to change.
        if (std::fabs(dx) < 1.0f && std::fabs(dy) < 1.0f && m_focusWindow)
            focusCorrection(fx, fy);
        // Corrections below one unit on both axes are left alone, so rounding remainders do not
        // move the content on each update. Once one axis reaches it, both are applied.
        if (std::fabs(dx) >= 1.0f || std::fabs(dy) >= 1.0f) {
            if (dx != 0.0f)
                m_pendingLeft = m_pendingRight = 0.0f;
            if (dy != 0.0f)
                m_pendingUp = m_pendingDown = 0.0f;
            moveContent(-dx, -dy);
            updateScrollbars();
        } else if (std::fabs(fx) >= 1.0f || std::fabs(fy) >= 1.0f) {
            if (m_scrollSpeed > 0.0f) {
                (fx < 0.0f ? m_pendingLeft : m_pendingRight) += std::fabs(fx);
                (fy < 0.0f ? m_pendingUp : m_pendingDown) += std::fabs(fy);
            } else {
                moveContent(-fx, -fy);
                updateScrollbars();
            }
        }
    }
    if (m_scrollSpeed > 0.0f)
        glide(seconds);
}

void GUIScrollPanel::focusCorrection(float& fx, float& fy)
{
    GUIWindow* focus = m_focusWindow;
    // The member is cleared first and its reference passes to this function, which releases it at
    // the end. The request is thus used up even if no correction results.
    m_focusWindow = nullptr;
    const RectF& f = focus->getAbsoluteRect();
    const float w = widthOf(f), h = heightOf(f);
    // The border fractions count from the window's left and top edges. A window at 100 with width
    // 50 and borders -0.5 and 1.5 gives the range 75 to 175.
    const RectF r(f.left + m_focusBorder.left * w, f.top + m_focusBorder.top * h, f.left + m_focusBorder.right * w,
                  f.top + m_focusBorder.bottom * h);
    const float extraH = (m_focusSides & FOCUS_SIDE_BOTTOM) ? heightOf(r) : 0.0f;
    const float extraW = (m_focusSides & FOCUS_SIDE_RIGHT) ? widthOf(r) : 0.0f;
    fy = 0.0f;
    // A positive correction means the content has to move up, a negative one down. A bottom edge
    // at 530 in a panel ending at 500 gives 30, or 70 if FOCUS_SIDE_BOTTOM adds a height of 40.
    if (r.bottom > m_panelRect.bottom)
        fy = r.bottom - m_panelRect.bottom + extraH;
    if (r.top < m_panelRect.top)
        fy += r.top - m_panelRect.top + extraH;
    fx = 0.0f;
    if (r.right > m_panelRect.right)
        fx = r.right - m_panelRect.right + extraW;
    if (r.left < m_panelRect.left)
        fx += r.left - m_panelRect.left + extraW;
    focus->release();
}

void GUIScrollPanel::glide(double seconds)
{
    struct Pending {
        float* distance;
        int direction;
    };
    const Pending all[4] = {{&m_pendingLeft, SCROLL_LEFT},
                            {&m_pendingRight, SCROLL_RIGHT},
                            {&m_pendingUp, SCROLL_UP},
                            {&m_pendingDown, SCROLL_DOWN}};
    for (const Pending& pending : all) {
        float& d = *pending.distance;
        // Less than one unit is not worth a step; the remainder stays and counts toward the next
        // request in that direction.
        if (d < 1.0f)
            continue;
        // A long frame glides the rest of the way, never past it.
        const float s = std::min(d, float(double(d) * seconds * double(m_scrollSpeed)));
        // Subtracted before the step because scrollStep() may set this same distance to 0 at the
        // edge; subtracting afterwards would make it negative.
        d -= s;
        scrollStep(pending.direction, s);
    }
}

// [SECTION] Content handlers

void GUIScrollPanel::onContentRectChanged(GUIWindow&)
{
    // With a layout manager in use, the placing of the content is left to it, and changes of
    // single windows start no correction here.
    if (m_useLayoutManager)
        return;
    // The panel's own moves of the content, its bar updates and an update that is already
    // nested do not call back: each would start over with part of the content moved.
    if (m_movingContent > 0 || m_updatingBars || m_updateDepth > 1)
        return;
    GUIWindowRefs hold(this);
    // Content that changes on its own makes the queued distances obsolete. During a scroll step
    // they are kept, so a handler that resizes content does not stop the glide.
    if (!m_scrolling)
        m_pendingLeft = m_pendingRight = m_pendingUp = m_pendingDown = 0.0f;
    updateScrollbars();
    // Clamps right away; zero elapsed time means no gliding distance is covered.
    update(0.0);
}

void GUIScrollPanel::onPanelChildAdded(GUIWindow& window, const bool& added)
{
    if (!added)
        return;
    // Only the most recently added window is kept as the focus, with the border last set; it is
    // brought into view by a later update().
    if (m_autoFocus)
        setFocusWindow(&window, m_focusBorder);
    updateScrollbars();
}

void GUIScrollPanel::onPanelChildRemoved(GUIWindow& window, const bool& removed)
{
    if (!removed)
        return;
    // Without this, a window that lives on elsewhere would still trigger bar updates here when its
    // rectangle changes.
    window.rectChanged.disconnect(this);
    updateScrollbars();
}

} // namespace Lanthorn
