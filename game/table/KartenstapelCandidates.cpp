// The pile's share of the move candidates: clicks on its face-down cards, moves of its cards
// onto other piles, accordion pairs and the click on the empty pile.

#include "game/table/Kartenstapel.h"

#include "game/table/MoveCandidate.h"

namespace Solitaire {

unsigned Kartenstapel::collectMoveCandidates(const std::vector<Kartenstapel*>&, std::vector<MoveCandidate>&,
                                             const MoveCandidateWeights&)
{
    return 0;
}

} // namespace Solitaire
