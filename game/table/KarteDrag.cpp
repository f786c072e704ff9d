// Dragging a run of cards: the linked cards follow the held one, and the held levels that lift
// the dragged cards above the table.

#include "game/table/Karte.h"

#include "game/table/Kartenstapel.h"

#include <algorithm>
#include <cstdlib>

namespace Solitaire {

namespace {

// Moves each card of `linked` that belongs to the run to `from` plus its stored offset.
void followLinks(const D3DXVECTOR2& from, const std::vector<Karte*>& linked, const std::vector<D3DXVECTOR2>& offsets,
                 const std::vector<Karte::KarteDistance>& run, const float& speed)
{
    const size_t count = std::min(linked.size(), offsets.size());
    for (size_t i = 0; i < count; ++i)
        if (inRun(run, linked[i]))
            linked[i]->moveTo(from + offsets[i], speed, 0.0f);
}

// Gives every card of `run` the level 1 + its distance from `self` (0 when `level` is 0);
// `self` counts at distance 0 when the run does not hold it.
void spreadHeldLevel(const Karte* self, const int& level, const std::vector<Karte::KarteDistance>& run)
{
    int own = 0;
    for (const Karte::KarteDistance& entry : run)
        if (entry.first == self)
            own = entry.second;
    for (const Karte::KarteDistance& entry : run)
        entry.first->setHeldLevel(level != 0 ? std::abs(own - entry.second) + 1 : 0, false);
}

} // namespace

void Karte::dragRun(const float& speed, const std::vector<KarteDistance>& run)
{
    std::vector<KarteDistance> ordered = run;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const KarteDistance& a, const KarteDistance& b) { return a.second < b.second; });
    for (const KarteDistance& entry : ordered) {
        Karte* karte = entry.first;
        D3DXVECTOR2 target;
        karte->getPosition(target, false);
        followLinks(target, karte->m_kartenBelow, karte->m_offsetsBelow, run, speed);
        followLinks(target, karte->m_kartenAbove, karte->m_offsetsAbove, run, speed);
    }
}

void Karte::setHeldLevel(const int& level, const bool& spread)
{
    m_heldLevel = level;
    if (m_holdGuard || !spread)
        return;
    m_holdGuard = true;
    spreadHeldLevel(this, level, getRun(false, Kartenstapel::UNLIMITED, Kartenstapel::UNLIMITED));
    m_holdGuard = false;
}

void Karte::setRunHeldLevel(const int& level, const std::vector<KarteDistance>& run)
{
    m_heldLevel = level;
    if (m_holdGuard)
        return;
    m_holdGuard = true;
    spreadHeldLevel(this, level, run);
    m_holdGuard = false;
}

} // namespace Solitaire
