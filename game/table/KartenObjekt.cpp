// Render lists and the parts of cards and piles that they share: highlight, ready flag, index.
//
// [SECTION] Render list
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

RenderListEntry::RenderListEntry(RenderListEntry&& other) noexcept
    : m_objekt(std::exchange(other.m_objekt, nullptr)), m_depth(other.m_depth)
{
}

RenderListEntry& RenderListEntry::operator=(const RenderListEntry& other)
{
    if (this != &other) {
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
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const RenderListEntry& a, const RenderListEntry& b) { return a.getDepth() < b.getDepth(); });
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
