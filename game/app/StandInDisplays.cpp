// Stand-in for the in-game and campaign displays: there is no campaign map to refresh yet.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::refreshCampaignMap()
{
}

} // namespace Solitaire
