// Render lists and the parts of cards and piles that they share: highlight, ready flag, index.
//
// [SECTION] Render list
// [SECTION] Rectangle overlap
// [SECTION] RenderObjekt
// [SECTION] KartenObjekt

#include "game/table/KartenObjekt.h"

#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

namespace Solitaire {

// [SECTION] Render list

RenderListEntry::RenderListEntry(RenderObjekt* objekt, const float& depth) : m_objekt(objekt), m_depth(depth)
{
    if (m_objekt)
        m_objekt->addRef();
}

RenderListEntry::RenderListEntry(const RenderListEntry& other) : RenderListEntry(other.m_objekt, other.m_depth) {}

// The reference travels with the pointer, so the count stays as it is. The entry moved from holds
// null, and its destructor then has nothing to release.
RenderListEntry::RenderListEntry(RenderListEntry&& other) noexcept
    : m_objekt(std::exchange(other.m_objekt, nullptr)), m_depth(other.m_depth)
{
}

RenderListEntry& RenderListEntry::operator=(const RenderListEntry& other)
{
    if (this != &other) {
        // The new object gets its reference before the old one is let go, so an object that both
        // entries hold is counted up, then down, and ends with the count it had.
        if (other.m_objekt)
            other.m_objekt->addRef();
        if (m_objekt)
            m_objekt->release();
        m_objekt = other.m_objekt;
        m_depth = other.m_depth;
    }
    return *this;
}

RenderListEntry& RenderListEntry::operator=(RenderListEntry&& other) noexcept
{
    if (this != &other) {
        // This entry's own reference must go first, or it would be lost when the pointer is
        // overwritten. The other entry's reference is then taken over uncounted.
        if (m_objekt)
            m_objekt->release();
        m_objekt = std::exchange(other.m_objekt, nullptr);
        m_depth = other.m_depth;
    }
    return *this;
}

RenderListEntry::~RenderListEntry()
{
    if (m_objekt)
        m_objekt->release();
}

void RenderList::sortByDepth()
{
    // Depths 2, 1, 2 come out as 1, 2, 2 with the earlier 2 still first, so overlapping objects of
    // equal depth do not swap places between passes that collect in the same order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const RenderListEntry& a, const RenderListEntry& b) { return a.getDepth() < b.getDepth(); });
}

// [SECTION] Rectangle overlap

bool intersectRects(Lanthorn::RectF& out, const Lanthorn::RectF& a, const Lanthorn::RectF& b)
{
    // Ordering the edges first lets the test below work with plain minimum and maximum: a from 10
    // to 0 and b from 5 to 20 overlap from 5 to 10.
    const float aMinX = std::min(a.left, a.right), aMaxX = std::max(a.left, a.right);
    const float aMinY = std::min(a.top, a.bottom), aMaxY = std::max(a.top, a.bottom);
    const float bMinX = std::min(b.left, b.right), bMaxX = std::max(b.left, b.right);
    const float bMinY = std::min(b.top, b.bottom), bMaxY = std::max(b.top, b.bottom);
    // The comparisons are strict, so rectangles that just touch pass and give an overlap of zero
    // width or height. When they miss each other, the output keeps its old value.
    if (bMinX > aMaxX || aMinX > bMaxX || bMinY > aMaxY || aMinY > bMaxY)
        return false;
    out.left = std::max(aMinX, bMinX);
    out.right = std::min(aMaxX, bMaxX);
    out.top = std::max(aMinY, bMinY);
    out.bottom = std::min(aMaxY, bMaxY);
    return true;
}

// [SECTION] RenderObjekt

const float RENDER_DEPTH_DEFAULT = std::bit_cast<float>(std::uint32_t(0x7E7FFFFFu));

float RenderObjekt::getRenderDepth()
{
    return RENDER_DEPTH_DEFAULT;
}

// [SECTION] KartenObjekt

KartenObjekt::KartenObjekt(const unsigned& index) : m_index(index) {}

KartenObjekt::~KartenObjekt() = default;

bool KartenObjekt::isTooltipOutdated()
{
    return m_tooltipOutdated;
}

int KartenObjekt::getSelectState()
{
    return m_selectState;
}

void KartenObjekt::setSelectState(const int& state, const float& time)
{
    m_selectState = state;
    m_selectTime = time;
    // Clearing first removes the colour of an earlier hint. The test below compares whole values,
    // so a state with several bits set also ends up colourless.
    m_selectColor = D3DXCOLOR(0.0f, 0.0f, 0.0f, 0.0f);
    if (state == SELECT_TIP_KARTE || state == SELECT_TIP_ZIEL) {
        // Only the hint states need a card set; without one they stay colourless.
        if (Kartenset* kartenset = StyleManager::getInstance()->getKartenset())
            m_selectColor = kartenset->getTipColor(unsigned(state));
    }
}

bool KartenObjekt::isReady()
{
    return m_ready;
}

unsigned KartenObjekt::getIndex()
{
    return m_index;
}

} // namespace Solitaire
