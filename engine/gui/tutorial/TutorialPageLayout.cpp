// A tutorial page's placement: occupied cells, the choice of goal, the resize to the text and
// the text-fit test of the goals (see TutorialPage.h).

#include "engine/gui/tutorial/TutorialPage.h"

#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialManager.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// The 3 x 3 cells of an area, and the cells that points occupy.
class PlacementCells {
public:
    explicit PlacementCells(const RectF& area) : m_area(area) {}

    // Occupies the cell of the point.
    void occupy(float x, float y) { m_occupied |= 1u << (column(x) + 3 * row(y)); }
    // Occupies the cells of the rectangle's four corners.
    void occupyCorners(const RectF& rect)
    {
        // Cells are bits numbered column + 3 * row, so top right is bit 2 and bottom left is bit
        // 6. Only corners count: a box reaching from the left third to the right third leaves the
        // middle column unmarked.
        occupy(rect.left, rect.top);
        occupy(rect.right, rect.top);
        occupy(rect.left, rect.bottom);
        occupy(rect.right, rect.bottom);
    }
    unsigned occupied() const { return m_occupied; }

private:
    // A coordinate on a boundary belongs to the middle column or row.
    static int third(float value, float start, float length)
    {
        // For a start of 0 and a length of 300, 99 falls into third 0, 100 and 200 into third 1,
        // and 201 into third 2. Values outside the area count for the nearest outer third.
        if (value < start + length / 3.0f)
            return 0;
        if (value > start + 2.0f * length / 3.0f)
            return 2;
        return 1;
    }
    int column(float x) const { return third(x, m_area.left, m_area.right - m_area.left); }
    int row(float y) const { return third(y, m_area.top, m_area.bottom - m_area.top); }

    RectF m_area;
    unsigned m_occupied = 0;
};

bool sameRect(const RectF& a, const RectF& b)
{
    // The comparison is exact, without tolerance: the smallest difference counts as a change of
    // place.
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The first goal of that name in the window's list, or null.
GUIAnimationsGoal* goalNamed(GUIWindow& window, const std::wstring& name)
{
    // The result points into the window's own goal list, so resizeToText changes the goal itself
    // by writing through it. It must not be kept across changes to that list.
    for (GUIAnimationsGoal& goal : window.getGoalBlend().getGoals())
        if (goal.getName() == name)
            return &goal;
    return nullptr;
}

} // namespace

void TutorialPage::layout(GUIWindow& window, const bool& force)
{
    // Placement asks listeners for places to keep clear and starts a blend; the reference keeps
    // the window alive throughout.
    GUIWindowRefs hold(&window);
    std::wstring goalName = SHOWN_GOAL;
    bool changed = false;
    // Any mode but 0 chooses by position: first a goal that avoids the places to keep clear, then
    // one by occupied cells. If neither yields a name, SHOWN_GOAL remains.
    if (m_placementMode != 0) {
        std::wstring chosen = chooseClearGoal(window);
        if (chosen.empty())
            chosen = chooseGoal(occupiedCells(window));
        if (!chosen.empty())
            goalName = chosen;
        // When the resize is not possible, the chosen goal is used at its own size.
        if (m_placementMode == 2 && resizeToText(window, goalName, changed))
            goalName = m_goalToChange;
    } else if (!m_goalEntries.empty()) {
        // Mode 0 takes the first entry. m_useGoal replaces it only if it names one of the entries;
        // an unknown name is ignored.
        goalName = m_goalEntries.front().goalName;
        if (!m_useGoal.empty())
            for (const TutorialGoalEntry& entry : m_goalEntries)
                if (entry.goalName == m_useGoal)
                    goalName = m_useGoal;
    }
    // In mode 2 the name is the same rewritten goal each time, so only `changed` reveals that it
    // now lies elsewhere. Without this condition every placement would start the blend anew.
    if (goalName != m_lastGoal || changed || force) {
        m_lastGoal = goalName;
        window.blendToGoal(goalName, m_blendSpeed, true);
    }
}

RectF TutorialPage::screen()
{
    RectF rect;
    GUISystem::getInstance()->getScreenRect(rect);
    return rect;
}

unsigned TutorialPage::occupiedCells(GUIWindow& window) const
{
    GUIWindow* parent = window.getParent();
    // The cells divide the parent's rectangle, or the screen for a window without a parent.
    PlacementCells cells(parent ? parent->getAbsoluteRect() : screen());
    const float screenWidth = float(D3DInterface::getInstance()->getWidth());
    Texture2D* image = nullptr;
    RECT source{};
    // The height is checked here because the aspect ratio below divides by it.
    const bool hasImage = findArrowImage(image, source) && source.bottom != source.top;
    for (const TutorialPointPair& pair : m_pairs) {
        if (!pair.isComplete())
            continue;
        RectF box;
        if (pair.goal->computeRect(box))
            cells.occupyCorners(box);
        D3DXVECTOR2 anchor;
        if (!m_arrowsOccupy || !pair.goal->getAnchorPosition(anchor))
            continue;
        // Reserves a square around the anchor whose half side is the arrow's full thickness, or
        // its length if the picture is wider than high. Width 1000 and size 0.01 give 20; a 64 by
        // 32 picture raises that to 40, so the square is 80 wide. The arrow's direction plays no
        // part.
        float extent = 2.0f * m_arrowSize * screenWidth;
        if (hasImage)
            extent = std::max(extent, extent * float(source.right - source.left) / float(source.bottom - source.top));
        cells.occupyCorners(RectF(anchor.x - extent, anchor.y - extent, anchor.x + extent, anchor.y + extent));
    }
    return cells.occupied();
}

std::wstring TutorialPage::chooseGoal(unsigned occupied) const
{
    // The order of the entries is their priority. With m_fitsOnly an accepted entry must also fit
    // the text, except that the last one is taken without fitting. If the last does not accept the
    // cells either, the result is empty and layout falls back to SHOWN_GOAL.
    for (std::size_t i = 0; i < m_goalEntries.size(); ++i) {
        const TutorialGoalEntry& entry = m_goalEntries[i];
        if (!entry.accepts(occupied))
            continue;
        if (!m_fitsOnly || entry.fits || i + 1 == m_goalEntries.size())
            return entry.goalName;
    }
    return std::wstring();
}

std::wstring TutorialPage::chooseClearGoal(GUIWindow& window) const
{
    std::vector<RectF> keepClear;
    // Listeners of this signal fill the list. If it stays empty, the empty result hands the choice
    // to chooseGoal.
    TutorialManager::getInstance()->keepClearRequested(keepClear);
    if (keepClear.empty())
        return std::wstring();
    // Nor does the window cover what the page points at.
    std::vector<RectF> covered = keepClear;
    // The pointed-at boxes join only `covered`. The arrow test keeps using `keepClear`, since an
    // arrow is meant to reach the box it points at.
    for (const TutorialPointPair& pair : m_pairs) {
        RectF box;
        if (pair.isComplete() && pair.goal->computeRect(box))
            covered.push_back(box);
    }
    const RectF screenRect = screen();
    // A place whose arrows lie across other places is taken only when no place avoids that.
    std::wstring firstClear;
    for (const TutorialGoalEntry& entry : m_goalEntries) {
        // Unlike chooseGoal, this makes no exception for the last entry; the fits flags come from
        // computeGoalFits, which has to run beforehand.
        if (m_fitsOnly && !entry.fits)
            continue;
        const GUIAnimationsGoal* goal = goalNamed(window, entry.goalName);
        // An entry whose name is missing from the window's goals has no place to test.
        if (!goal)
            continue;
        RectF place;
        // The place is computed from the goal's definition, so candidates are tested without
        // moving the window.
        goal->rect.computeRect(place, screenRect);
        if (std::any_of(covered.begin(), covered.end(), [&](const RectF& r) { return place.intersects(r); }))
            continue;
        if (!arrowsCross(window, place, keepClear))
            return entry.goalName;
        // Remembers the earliest entry that covers nothing, while the loop goes on looking for one
        // whose arrows are clear as well.
        if (firstClear.empty())
            firstClear = entry.goalName;
    }
    return firstClear;
}

bool TutorialPage::arrowsCross(GUIWindow& window, const RectF& place, const std::vector<RectF>& keepClear) const
{
    Texture2D* image = nullptr;
    RECT source{};
    // Without a picture no arrow is drawn and none can cross; the height check protects the
    // division that follows.
    if (!findArrowImage(image, source) || source.bottom == source.top)
        return false;
    const float halfThickness = float(D3DInterface::getInstance()->getWidth()) * m_arrowSize;
    // The longest length the pulse reaches, so that the choice of goal does not vary with the
    // pulse phase. A 64 by 32 picture, half thickness 10 and a larger scale of 1.5 give 60 pixels.
    const float pulsedLength = float(source.right - source.left) / float(source.bottom - source.top) * 2.0f *
                               halfThickness * std::max(m_lengthPeak, m_lengthRest);
    const RectF& now = window.getAbsoluteRect();
    const auto holds = [](const RectF& r, const D3DXVECTOR2& p, float margin) {
        return p.x >= r.left - margin && p.x <= r.right + margin && p.y >= r.top - margin && p.y <= r.bottom + margin;
    };
    for (const TutorialPointPair& pair : m_pairs) {
        if (!pair.isComplete() || !pair.start->drawsArrow() || !pair.goal->drawsArrow())
            continue;
        D3DXVECTOR2 start;
        D3DXVECTOR2 goal;
        if (!pair.start->getAnchorPosition(start) || !pair.goal->getAnchorPosition(goal))
            continue;
        // A tail on the page window keeps its spot in the window at the new place.
        if (pair.start->findWindow() == &window) {
            // The tail's position is expressed as a fraction of the present window and carried
            // over to the candidate place: x = 250 in a window from 100 to 300 is 0.75, which
            // becomes 800 in a place from 500 to 900. A window without width or height uses the
            // middle.
            const float width = now.right - now.left;
            const float height = now.bottom - now.top;
            const float fx = width > 0.0f ? (start.x - now.left) / width : 0.5f;
            const float fy = height > 0.0f ? (start.y - now.top) / height : 0.5f;
            start = D3DXVECTOR2(place.left + fx * (place.right - place.left), place.top + fy * (place.bottom - place.top));
        }
        RectF target;
        // The tip depends on where the arrow comes from, so it is computed only after the tail has
        // been moved.
        if (pair.goal->computeRect(target))
            goal = arrowTip(start, goal, target, !pair.goal->hasWindow());
        const D3DXVECTOR2 back = start - goal;
        const float length = std::sqrt(back.x * back.x + back.y * back.y);
        if (!(length > 0.0f))
            continue;
        // A pulsing arrow covers only its own length back from the tip, not the whole way to the
        // start.
        const float reach = m_wobble ? std::min(length, pulsedLength) : length;
        // Spots along the arrow from its tip back; the place the tip lies on is its own.
        constexpr int SPOTS = 8;
        // Tests eight evenly spaced spots on the arrow's centre line, starting one step behind the
        // tip: a reach of 80 gives a spot every 10 pixels, the last one at the tail end.
        for (int i = 1; i <= SPOTS; ++i) {
            const D3DXVECTOR2 spot = goal + back * (reach * float(i) / float(SPOTS) / length);
            // A place holding the tip is skipped as the arrow's own. The tip usually lies right on
            // that place's edge, so one pixel of margin absorbs rounding.
            for (const RectF& r : keepClear)
                if (!holds(r, goal, 1.0f) && holds(r, spot, 0.0f))
                    return true;
        }
    }
    return false;
}

bool TutorialPage::resizeToText(GUIWindow& window, const std::wstring& chosen, bool& changed)
{
    // Two goals take part: `chosen` supplies the box that limits and centres the window, and
    // m_goalToChange is overwritten with the result.
    GUIAnimationsGoal* target = goalNamed(window, m_goalToChange);
    GUIAnimationsGoal* chosenGoal = goalNamed(window, chosen);
    if (!target || !chosenGoal)
        return false;
    const RectF screenRect = screen();
    RectF goalRect;
    chosenGoal->rect.computeRect(goalRect, screenRect);
    const float gw = goalRect.right - goalRect.left;
    const float gh = goalRect.bottom - goalRect.top;
    // A goal without width or height leaves nothing to fit the text into.
    if (!(gw > 0.0f && gh > 0.0f))
        return false;
    // While a blend runs, the comparison uses its destination. Measured against the moving window,
    // the goal would count as changed on each call and the blend would keep restarting.
    RectF current = window.getAbsoluteRect();
    if (window.getGoalBlend().isBlending())
        window.getGoalBlend().getBlendTargetGoal().rect.computeRect(current, screenRect);
    const float centreX = (goalRect.left + goalRect.right) / 2.0f;
    const float centreY = (goalRect.top + goalRect.bottom) / 2.0f;
    const float area = std::max(0.0f, (m_textRect.right - m_textRect.left) * (m_textRect.bottom - m_textRect.top));
    // Gives the text's area the proportions of the goal box. A text of 200 by 50 has an area of
    // 10000; in a box of 400 by 100 that yields height 50 and width 200.
    float height = std::sqrt(area * gh / gw);
    float width = height * gw / gh;
    // Reached when the text's area exceeds the box. An area of 50000 in 400 by 100 first gives
    // about 447 by 112, then 400 by 125, then 500 by 100; the minimum below cuts the width back to
    // 400.
    if (gw < width) {
        width = gw;
        height = area / gw;
        if (height > gh) {
            height = gh;
            width = area / gh;
        }
    }
    const float screenWidth = screenRect.right - screenRect.left;
    const float screenHeight = screenRect.bottom - screenRect.top;
    // The extra size is a fixed part plus a share of the screen, added before the limit, so it
    // cannot push the window beyond the goal box.
    const float newWidth = std::min(gw, width + m_extraSizeOff.x + screenWidth * m_extraSizeRel.x);
    const float newHeight = std::min(gh, height + m_extraSizeOff.y + screenHeight * m_extraSizeRel.y);
    GUIRect& rect = target->rect;
    // Position and size are replaced as a whole, so nothing of the goal's earlier placement mixes
    // with the new offsets. The offsets centre the window: a box from 100 to 500 and a new width
    // of 200 put the left edge at 200.
    rect.position = GUIRectParams();
    rect.position.X_OFF = centreX - newWidth / 2.0f;
    rect.position.Y_OFF = centreY - newHeight / 2.0f;
    rect.size = GUIRectParams();
    rect.size.X_OFF = newWidth;
    rect.size.Y_OFF = newHeight;
    rect.setAnchor(GUIRect::ANCHOR_VCENTER | GUIRect::ANCHOR_HCENTER);
    RectF targetRect;
    // The new goal is resolved against the screen just as a blend target is above, so both sides
    // of the comparison are computed alike.
    rect.computeRect(targetRect, screenRect);
    changed = !sameRect(targetRect, current);
    return true;
}

void TutorialPage::computeGoalFits(GUIWindow& window)
{
    // Without the setting the window is not moved at all, and the flags restrict nothing.
    if (!m_fitsOnly) {
        for (TutorialGoalEntry& entry : m_goalEntries)
            entry.fits = true;
        return;
    }
    GUIWindowRefs hold(&window);
    GUIGoalBlend& goals = window.getGoalBlend();
    goals.syncTargetGoal();
    // The name is kept only if the window really has such a goal; otherwise it stays empty and
    // nothing is restored at the end.
    const std::wstring saved = goals.hasGoal(goals.getCurrentGoal().getName()) ? goals.getCurrentGoal().getName() : L"";
    GUILabel* label = findTextLabel(false);
    GUIWindow* parent = label ? label->getParent() : nullptr;
    // Setting goals below may run other code, so label and parent are held for the whole loop.
    GUIWindowRefs heldLabel(label);
    GUIWindowRefs heldParent(parent);
    for (TutorialGoalEntry& entry : m_goalEntries) {
        entry.fits = true;
        // If there is no label or it has no parent, nothing can be measured and the entry counts
        // as fitting.
        if (!label || !parent)
            continue;
        // The window is actually put at each goal in turn, because the text's rectangle is
        // measured on the live label. This is why the former goal has to be set again afterwards.
        window.setGoal(entry.goalName);
        RECT text{};
        label->calcTextRect(text);
        // Read after setGoal, since the parent's rectangle may move and resize with the window.
        const RectF& bounds = parent->getAbsoluteRect();
        // The bounds are cut to whole pixels to match the integer text rectangle, and touching
        // edges still fit: with a right bound of 300.8, text ending at 300 fits and text ending at
        // 301 does not.
        entry.fits = text.left >= LONG(std::trunc(bounds.left)) && text.top >= LONG(std::trunc(bounds.top)) &&
                     text.right <= LONG(std::trunc(bounds.right)) && text.bottom <= LONG(std::trunc(bounds.bottom));
    }
    if (!saved.empty())
        window.setGoal(saved);
}

} // namespace Lanthorn
