// Dragging a run of cards: the linked cards follow the held one, and the held levels that lift
// the dragged cards above the table.

#include "game/table/Karte.h"

namespace Solitaire {

void Karte::dragRun(const float&, const std::vector<KarteDistance>&) {}

void Karte::setHeldLevel(const int& level, const bool&)
{
    m_heldLevel = level;
}

void Karte::setRunHeldLevel(const int& level, const std::vector<KarteDistance>&)
{
    m_heldLevel = level;
}

} // namespace Solitaire
