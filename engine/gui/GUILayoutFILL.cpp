// Lanthorn::GUILayoutFILL and the docking both fill layouts share (see GUILayoutFILL.h).
//
// The free space is held as its top-left corner (start) and bottom-right corner (end), each a
// fraction of the window plus pixels per axis, so the placements written into the children stay
// right for the window's size of the moment.

#include "engine/gui/GUILayoutFILL.h"

#include "engine/core/RectF.h"
#include "engine/gui/GUIRect.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowOptions.h"

#include <cmath>

namespace Lanthorn {

namespace {

enum class Side { LEFT, RIGHT, TOP, BOTTOM, FILL };

// The side a LAYOUT_PARAM names; false for any other text.
bool sideOf(const std::wstring& param, Side& side)
{
    static const struct {
        const wchar_t* word;
        Side side;
    } words[] = {{L"LEFT", Side::LEFT}, {L"RIGHT", Side::RIGHT}, {L"TOP", Side::TOP}, {L"BOTTOM", Side::BOTTOM},
                 {L"FILL", Side::FILL}};
    for (const auto& entry : words)
        if (param == entry.word) {
            side = entry.side;
            return true;
        }
    return false;
}

// One axis of a placement block: a fraction of the window's extent plus pixels.
struct Term {
    float rel;
    float off;
};

Term xOf(const GUIRectParams& block)
{
    return {block.X_REL, block.X_OFF};
}

Term yOf(const GUIRectParams& block)
{
    return {block.Y_REL, block.Y_OFF};
}

void setX(GUIRectParams& block, const Term& term)
{
    block.X_REL = term.rel;
    block.X_OFF = term.off;
}

void setY(GUIRectParams& block, const Term& term)
{
    block.Y_REL = term.rel;
    block.Y_OFF = term.off;
}

Term plus(const Term& a, const Term& b)
{
    return {a.rel + b.rel, a.off + b.off};
}

Term minus(const Term& a, const Term& b)
{
    return {a.rel - b.rel, a.off - b.off};
}

// The term, or nothing when it comes to fewer than 0 pixels along an extent of that many pixels:
// free space that children have overrun, or a child whose size shows as none.
Term notNegative(const Term& term, float extent)
{
    return term.rel * extent + term.off < 0.0f ? Term{0.0f, 0.0f} : term;
}

// Whether the four terms the layout works with are finite.
bool isFinite(const GUIRectParams& block)
{
    return std::isfinite(block.X_REL) && std::isfinite(block.Y_REL) && std::isfinite(block.X_OFF) &&
           std::isfinite(block.Y_OFF);
}

// The space of a window still free for docking, and the docking of one child into it.
class FreeSpace {
public:
    // All of the window whose absolute rectangle is `window`.
    explicit FreeSpace(const RectF& window) : m_window(window)
    {
        m_end.X_REL = 1.0f;
        m_end.Y_REL = 1.0f;
    }

    // Docks a child's placement `rect` to the side, shifted by (offsetX, offsetY) pixels, and
    // takes its strip from the free space. When a number of the result would not be finite,
    // neither `rect` nor the free space changes.
    void dock(GUIRect& rect, Side side, float offsetX, float offsetY)
    {
        const float width = m_window.right - m_window.left;
        const float height = m_window.bottom - m_window.top;
        GUIRect placed = rect;
        GUIRectParams& position = placed.position;
        GUIRectParams& size = placed.size;
        GUIRectParams start = m_start;
        GUIRectParams end = m_end;
        const Term freeWidth = notNegative(minus(xOf(end), xOf(start)), width);
        const Term freeHeight = notNegative(minus(yOf(end), yOf(start)), height);
        switch (side) {
        case Side::TOP: {
            setX(position, xOf(start));
            setY(position, yOf(start));
            setX(size, freeWidth);
            const Term strip = notNegative(yOf(placed.getEffectiveSize(m_window)), height);
            setY(start, plus(yOf(start), strip));
            break;
        }
        case Side::BOTTOM: {
            setX(position, xOf(start));
            setX(size, freeWidth);
            const Term strip = notNegative(yOf(placed.getEffectiveSize(m_window)), height);
            setY(position, minus(yOf(end), strip));
            setY(end, minus(yOf(end), strip));
            break;
        }
        case Side::LEFT: {
            setX(position, xOf(start));
            setY(position, yOf(start));
            setY(size, freeHeight);
            const Term strip = notNegative(xOf(placed.getEffectiveSize(m_window)), width);
            setX(start, plus(xOf(start), strip));
            break;
        }
        case Side::RIGHT: {
            // The width is measured after the height is set: an aspect-bound width follows it.
            setY(position, yOf(start));
            setY(size, freeHeight);
            const Term strip = notNegative(xOf(placed.getEffectiveSize(m_window)), width);
            setX(position, minus(xOf(end), strip));
            setX(end, minus(xOf(end), strip));
            break;
        }
        case Side::FILL: {
            setX(position, xOf(start));
            setY(position, yOf(start));
            setX(size, freeWidth);
            setY(size, freeHeight);
            const Term strip = notNegative(xOf(placed.getEffectiveSize(m_window)), width);
            setX(end, minus(xOf(end), strip));
            break;
        }
        }
        position.X_OFF += offsetX;
        position.Y_OFF += offsetY;
        if (!isFinite(position) || !isFinite(size) || !isFinite(start) || !isFinite(end))
            return;
        rect = placed;
        m_start = start;
        m_end = end;
    }

private:
    RectF m_window;
    GUIRectParams m_start; // top-left corner of the free space
    GUIRectParams m_end;   // bottom-right corner of the free space
};

} // namespace

std::wstring GUILayoutFILL::getKindName() const
{
    return L"DEFAULT";
}

void GUILayoutFILL::layout(GUIWindow& window)
{
    dockChildren(window, 0.0f, 0.0f);
}

void GUILayoutFILL::dockChildren(GUIWindow& window, float offsetX, float offsetY)
{
    FreeSpace space(window.getAbsoluteRect());
    for (GUIWindow* child : window.children()) {
        const GUIWindowOptions& options = child->getOptions();
        Side side;
        if (options.usableForLayoutManager && sideOf(options.layoutParam, side))
            space.dock(child->getGuiRect(), side, offsetX, offsetY);
    }
}

} // namespace Lanthorn
