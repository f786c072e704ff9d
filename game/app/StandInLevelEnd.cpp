// Stand-in for the level end and results: nothing happens yet when a game ends, since no game
// can be started from the screens so far.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::onGameEnd(const bool& won, const float& points, const float& time, const unsigned long& stars,
                               const unsigned long& restCards, const float& ratio)
{
}

} // namespace Solitaire
