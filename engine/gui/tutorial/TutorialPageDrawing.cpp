// A tutorial page's draw hooks: the darkening, the redrawn point windows and the arrows (see
// TutorialPage.h).

#include "engine/gui/tutorial/TutorialPage.h"

#include "engine/core/Geometry2D.h"
#include "engine/core/PictureRecord.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"
#include "engine/gui/tutorial/TutPoint.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// Pixel coordinates stay within this distance of the origin, as window rectangles do.
constexpr double kPixelLimit = 10000000.0;

// A coordinate truncated to a whole pixel; one that is no number counts as 0.
int toPixel(double value)
{
    // Infinity ends here together with NaN, so an infinite coordinate becomes 0 and not the limit.
    if (!std::isfinite(value))
        return 0;
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. Truncation goes towards zero: 12.9 gives 12 and -3.7 gives -3.
    return int(std::trunc(std::clamp(value, -kPixelLimit, kPixelLimit)));
}

// An opacity as an alpha byte: 255 at 1 or more, 0 at 0 or less (or no number), else rounded.
unsigned alphaByte(double alpha)
{
    if (alpha >= 1.0)
        return 255;
    // Written as a negated comparison so that NaN, which fails both tests, also yields 0.
    if (!(alpha > 0.0))
        return 0;
    return unsigned(alpha * 255.0 + 0.5);
}

// The direction's angle in degrees, measured from the x axis towards y.
float angleOf(const D3DXVECTOR2& u)
{
    // atan alone covers only -90 to 90 degrees, so directions with negative x get half a turn
    // added and vertical ones are set directly to avoid dividing by zero. Results lie above -90
    // and up to 270: (1,-1) gives -45, (-1,0) gives 180, (0,-1) gives 270.
    double radians = 0.0;
    if (u.x > 0.0f)
        radians = std::atan(u.y / u.x);
    else if (u.x == 0.0f)
        radians = u.y >= 0.0f ? 1.5707964 : 4.712389;
    else
        radians = std::atan(u.y / u.x) + 3.1415927;
    return float(57.295776 * radians);
}

// Counted references on the points of a page's pairs for a scope: drawing runs listeners,
// which may change the page's pairs.
class HeldPairs {
public:
    // The list is copied, so a listener that clears or extends the page's pairs does not disturb
    // the loop running over this copy.
    explicit HeldPairs(const std::vector<TutorialPointPair>& pairs) : m_pairs(pairs)
    {
        // A point that occurs in several pairs is counted once per occurrence; the destructor
        // walks the same copy and so releases exactly as often.
        for (const TutorialPointPair& pair : m_pairs)
            for (TutPoint* point : {pair.start, pair.goal})
                if (point)
                    point->addRef();
    }
    ~HeldPairs()
    {
        for (const TutorialPointPair& pair : m_pairs)
            for (TutPoint* point : {pair.start, pair.goal})
                if (point)
                    point->release();
    }
    // A copied holder would release references it never took.
    HeldPairs(const HeldPairs&) = delete;
    HeldPairs& operator=(const HeldPairs&) = delete;

    const std::vector<TutorialPointPair>& pairs() const { return m_pairs; }

private:
    std::vector<TutorialPointPair> m_pairs;
};

} // namespace

// Where an arrow from `start` at the goal `goal` of the box ends: where it enters the box, so
// that it stops at what it points at instead of crossing it. It heads for the goal, or for the
// box's middle with `towardsMiddle` (a place on the table, whose goal is its box's corner).
// The goal itself when the start lies inside the box or the goal outside it.
D3DXVECTOR2 TutorialPage::arrowTip(const D3DXVECTOR2& start, const D3DXVECTOR2& goal, const RectF& box,
                                   bool towardsMiddle)
{
    const auto within = [&box](const D3DXVECTOR2& p) {
        return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
    };
    // An empty box, or one with NaN edges, has no usable edge to stop at, so the goal is kept
    // there too.
    if (!(box.right > box.left && box.bottom > box.top) || within(start) || !within(goal))
        return goal;
    const D3DXVECTOR2 aim =
        towardsMiddle ? D3DXVECTOR2((box.left + box.right) / 2.0f, (box.top + box.bottom) / 2.0f) : goal;
    // The segment's parameter where it crosses into the box on each axis; the later one is
    // the entry.
    const float d[2] = {aim.x - start.x, aim.y - start.y};
    const float from[2] = {start.x, start.y};
    const float low[2] = {box.left, box.top};
    const float high[2] = {box.right, box.bottom};
    // On an axis where the start already lies between the edges the quotient is not positive, so
    // the maximum leaves it out. Example: start (0,0), goal (100,50), box x 80 to 120 and y 30 to
    // 60 gives 0.8 for x and 0.6 for y; the arrow enters at 0.8, which is (80,40).
    float enter = 0.0f;
    for (int axis = 0; axis < 2; ++axis) {
        // Without movement on this axis there is no crossing to compute, and the division below
        // would be by zero.
        if (d[axis] == 0.0f)
            continue;
        const float edge = d[axis] > 0.0f ? low[axis] : high[axis];
        enter = std::max(enter, (edge - from[axis]) / d[axis]);
    }
    enter = std::clamp(enter, 0.0f, 1.0f);
    return D3DXVECTOR2(start.x + d[0] * enter, start.y + d[1] * enter);
}

// Draws in layers: first the veil over everything drawn so far, then the pointed-at windows again
// on top of it, then the arrows if they belong behind the page window. The window itself follows
// after this handler, so it stays bright.
void TutorialPage::onBeforeDraw(GUIWindow& window, bool&, bool&, bool&)
{
    // A redrawn point window that holds the page window draws it again: its hooks stay out.
    if (m_drawingHooks)
        return;
    m_drawingHooks = true;
    // Redrawing windows runs listeners that may drop the page; this reference keeps its members
    // valid until the end of the handler.
    addRef();
    const double alpha = window.getEffectiveAlpha();
    BaseSprite* sprite = GUISystem::getInstance()->getGUISprite();
    Texture2D* veil = D3DInterface::getInstance()->getTextureManager()->getTexture2D(m_darkenTexture);
    // A page without point pairs does not darken the screen, whatever its darken setting; the
    // arrows below do not depend on this condition.
    if (m_darken && !m_pairs.empty() && veil && sprite) {
        // The veil fades with the page window: a darken value of 0.75 gives alpha 191 at full
        // opacity and 96 when the window is at one half.
        const D3DCOLOR colour = D3DCOLOR_ARGB(alphaByte(alpha * m_darkenValue), 0, 0, 0);
        sprite->drawTextureInRect(veil, nullptr, screen(), SDP_SCALE, SDP_SCALE, colour);
        HeldPairs held(m_pairs);
        for (const TutorialPointPair& pair : held.pairs())
            for (TutPoint* point : {pair.start, pair.goal})
                if (point && point->isRedrawn())
                    redrawPointWindow(*point);
    }
    if (m_arrowsBehind)
        drawArrows(alpha);
    // The flag must be cleared before release(), which may give up the last reference and end the
    // page's life.
    m_drawingHooks = false;
    release();
}

void TutorialPage::onAfterDrawSelf(GUIWindow& window, const bool& drawn)
{
    // The flag also matters here: when a redrawn point window contains the page window, that
    // nested draw must not add arrows of its own.
    if (drawn && !m_arrowsBehind && !m_drawingHooks)
        drawArrows(window.getEffectiveAlpha());
}

void TutorialPage::redrawPointWindow(TutPoint& point)
{
    // The references keep the window alive through draw(), whose listeners could otherwise remove
    // it midway.
    GUIWindowRefs hold(point.findWindow());
    if (hold.windows().empty())
        return;
    GUIWindow* window = hold.windows()[0];
    GUIWindow* pageWindow = GUISystem::getInstance()->findWindow(m_windowName);
    // Drawing a window that holds the page window from within the page window's own draw hook
    // would draw the page window a second time. The comparison is by identity, so another window
    // of the same name does not prevent the redraw.
    if (pageWindow && window->findWindow(m_windowName) == pageWindow)
        return;
    window->draw(screen());
}

bool TutorialPage::findArrowImage(Texture2D*& texture, RECT& source) const
{
    // An animation takes precedence over a texture of the same name. If it has no current frame,
    // or the frame has no texture, the search goes on with the plain texture.
    if (Texture2DAnimation* animation = TextureAnimationLibrary::getInstance()->getAnimation(m_arrowName)) {
        const AnimationFrame* frame = animation->getCurrentFrame();
        if (frame && frame->texture) {
            texture = frame->texture;
            source = frame->rect;
            return true;
        }
    }
    texture = D3DInterface::getInstance()->getTextureManager()->getTexture2D(m_arrowName);
    if (!texture)
        return false;
    source = texture->getRect();
    return true;
}

void TutorialPage::drawArrows(double alpha)
{
    BaseSprite* sprite = GUISystem::getInstance()->getGUISprite();
    std::vector<ArrowDraw> arrows;
    Texture2D* image = nullptr;
    RECT source{};
    if (!sprite || !placeArrows(arrows, image, source))
        return;
    // White leaves the picture's own colours unchanged; only the page window's opacity is applied,
    // not the darken value.
    const D3DCOLOR colour = D3DCOLOR_ARGB(alphaByte(alpha), 255, 255, 255);
    for (const ArrowDraw& arrow : arrows)
        sprite->drawTexture(image, &source, arrow.placement, arrow.modeX, arrow.modeY, colour);
}

bool TutorialPage::placeArrows(std::vector<ArrowDraw>& out, Texture2D*& image, RECT& source) const
{
    // Cleared before the picture is looked up, so that a false result also leaves the list empty.
    out.clear();
    if (!findArrowImage(image, source))
        return false;
    // The size is a factor of the screen width and yields half the thickness: width 1920 and size
    // 0.01 give 19 pixels on each side of the arrow's axis.
    const int halfThickness = toPixel(double(D3DInterface::getInstance()->getWidth()) * m_arrowSize);
    for (const TutorialPointPair& pair : m_pairs) {
        if (!pair.isComplete())
            continue;
        D3DXVECTOR2 start;
        D3DXVECTOR2 goal;
        if (!pair.start->getAnchorPosition(start) || !pair.goal->getAnchorPosition(goal))
            continue;
        RectF target;
        // A goal without a rectangle keeps its anchor position as the tip.
        if (pair.goal->computeRect(target))
            goal = arrowTip(start, goal, target, !pair.goal->hasWindow());
        // Both ends move back by the same shift, so the arrow slides away from its goal without
        // changing length. With a length of 100, a relative move of 0.2, an absolute one of 10 and
        // phase 0.5 the shift is (20 + 10) * 0.5 = 15 pixels. The zero vector for u avoids a
        // division by zero length.
        if (m_moveArrows) {
            const D3DXVECTOR2 d = goal - start;
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            const D3DXVECTOR2 u = length > 0.0f ? d / length : D3DXVECTOR2(0.0f, 0.0f);
            const D3DXVECTOR2 shift = (d * m_maxMoveRel + u * m_maxMoveAbs) * m_slidePhase;
            start -= shift;
            goal -= shift;
        }
        ArrowDraw arrow;
        if (pair.start->drawsArrow() && pair.goal->drawsArrow() &&
            placeArrow(source, start, goal, halfThickness, arrow))
            out.push_back(arrow);
    }
    return true;
}

bool TutorialPage::placeArrow(const RECT& source, D3DXVECTOR2 start, D3DXVECTOR2 goal, int halfThickness,
                              ArrowDraw& out) const
{
    const double dx = double(goal.x) - double(start.x);
    const double dy = double(goal.y) - double(start.y);
    const double length = std::sqrt(dx * dx + dy * dy);
    // Start and goal on one spot give no direction; the negated test also catches NaN.
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    const D3DXVECTOR2 u(float(dx / length), float(dy / length));
    const D3DXVECTOR2 centre(0.0f, 0.5f);
    const double J = halfThickness;
    if (!m_wobble) {
        // The rectangle is laid out as if the arrow ran along the x axis and is then turned about
        // the middle of its left edge, which is the start point. Start (100,200), length 50 and J
        // 10 give a rectangle at (100,190) of 50 by 20.
        const int left = toPixel(start.x);
        const int top = toPixel(start.y - J);
        const int right = toPixel(start.x + length);
        const int bottom = toPixel(start.y + J);
        out.placement = SpriteDrawParams(D3DXVECTOR2(float(left), float(top)),
                                         D3DXVECTOR2(float(right - left), float(bottom - top)), angleOf(u), centre,
                                         SpriteDrawParams::CENTRE_RELATIVE);
        out.modeX = m_arrowDrawX;
        out.modeY = m_arrowDrawY;
        return true;
    }
    // Only the pulsing arrow takes its length from the picture's proportions, so only it has to
    // refuse a picture of zero height.
    if (source.bottom == source.top)
        return false;
    // Folds the phase into a rise and a fall: 0.5 stays 0.5, 1 is the peak and 1.5 comes back to
    // 0.5. At q = 0 the rest scales apply, at q = 1 the peak scales.
    double q = m_pulsePhase;
    if (q >= 1.0)
        q = 2.0 - q;
    const double lengthScale = m_lengthRest + (double(m_lengthPeak) - m_lengthRest) * q;
    const double thicknessScale = m_thicknessRest + (double(m_thicknessPeak) - m_thicknessRest) * q;
    // The length follows the picture's aspect ratio and the full thickness, not the distance to
    // the goal: a 64 by 32 picture with J 10 and scale 1 is 40 pixels long.
    const double L = double(source.right - source.left) / double(source.bottom - source.top) * 2.0 * J * lengthScale;
    const double T = J * thicknessScale;
    // This point lies L before the goal and is the pivot. The width is negative and the angle has
    // an extra half turn, which together point the picture forwards. From (0,0) to (100,0) with L
    // 40, the pivot is x = 60, the unturned rectangle runs back to 20, and turning brings that end
    // to 100. The head thus stays at the goal while the length pulses.
    const double mx = start.x + u.x * (length - L);
    const double my = start.y + u.y * (length - L);
    const int left = toPixel(mx);
    const int top = toPixel(my - T);
    const int right = toPixel(mx - L);
    const int bottom = toPixel(my + T);
    out.placement = SpriteDrawParams(D3DXVECTOR2(float(left), float(top)),
                                     D3DXVECTOR2(float(right - left), float(bottom - top)), angleOf(u) + 180.0f,
                                     centre, SpriteDrawParams::CENTRE_RELATIVE);
    out.modeX = SDP_SCALE;
    out.modeY = SDP_SCALE;
    return true;
}

// [SECTION] Picture record

void TutorialPage::recordPicture(PictureRecord& record) const
{
    // Without a hooked window none of the draw handlers run, so there is nothing to note.
    const GUIWindow* window = m_hookedWindow;
    if (!window)
        return;
    const double alpha = window->getEffectiveAlpha();
    Texture2D* veil = D3DInterface::getInstance()->getTextureManager()->getTexture2D(m_darkenTexture);
    // Must stay in step with the condition in onBeforeDraw, or the record would describe a veil
    // that is not drawn or miss one that is.
    if (m_darken && !m_pairs.empty() && veil) {
        LookHash look;
        look.addPointer(veil).addInt(alphaByte(alpha * m_darkenValue));
        // A point that is not redrawn still adds a null, so each window keeps its position in the
        // hash.
        for (const TutorialPointPair& pair : m_pairs)
            for (const TutPoint* point : {pair.start, pair.goal})
                look.addPointer(point && point->isRedrawn() ? point->findWindow() : nullptr);
        record.add(pictureKey(this), screen(), look.value());
    }
    // Uses the same placement as drawArrows, so the record follows slide and pulse exactly as they
    // are drawn.
    std::vector<ArrowDraw> arrows;
    Texture2D* image = nullptr;
    RECT source{};
    if (!placeArrows(arrows, image, source))
        return;
    const unsigned alphaValue = alphaByte(alpha);
    for (size_t i = 0; i < arrows.size(); ++i) {
        const ArrowDraw& arrow = arrows[i];
        const SpriteDrawParams& p = arrow.placement;
        LookHash look;
        look.addPointer(image).addRect(source).addInt(alphaValue).addInt(arrow.modeX).addInt(arrow.modeY);
        look.addNumber(p.x).addNumber(p.y).addNumber(p.width).addNumber(p.height).addNumber(p.rotation);
        // Moving the arrows before or behind the page window changes the picture even though their
        // area stays the same.
        look.addBool(m_arrowsBehind);
        Lanthorn2DQuad quad;
        makeSpriteQuad(quad, p);
        RectF area = quad.getBounds();
        // The bounds of the turned quad are widened by two pixels on each side, leaving a margin
        // around the computed edge.
        area.grow(D3DXVECTOR2(2.0f, 2.0f));
        // Arrows are numbered from 1 in drawing order, while the veil uses the page's key without
        // a number.
        record.add(pictureKey(this, unsigned(i) + 1), area, look.value());
    }
}

} // namespace Lanthorn
