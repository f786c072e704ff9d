// Stand-in for the in-game and campaign displays: there is no campaign map and no chapter
// progress bar to refresh yet.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::refreshCampaignMap()
{
}

void SolitaireGame2::refreshChapterProgress()
{
}

} // namespace Solitaire
