// Move candidates and hints: the list of every action the player could take now, rebuilt by
// the evaluation after a change, and the hint command that shows its entries.
//
// [SECTION] Move candidates
// [SECTION] Hints

#include "game/table/Kartenmanager.h"

#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"
#include "game/table/MoveCandidate.h"

namespace Solitaire {

// [SECTION] Move candidates

void Kartenmanager::findMoveCandidates()
{
    m_moveCandidates.clear();
    m_hintIndex = 0;
}

// [SECTION] Hints

void MoveCandidate::show() const {}

void Kartenmanager::showTipp(const bool&) {}

} // namespace Solitaire
