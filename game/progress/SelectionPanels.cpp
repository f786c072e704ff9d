// The free-game screen's panels of the catalogue (Solitaire::SolitaireManager): the category,
// game and variant buttons and the frame that scrolls them.
//
// The screen itself is not there yet: until it is, the catalogue builds no buttons and finds
// no frame to connect, so loading the catalogue leaves the GUI as it was.

#include "game/progress/SolitaireManager.h"

namespace Solitaire {

void SolitaireManager::buildCategoriePanel() {}

bool SolitaireManager::connectFreeGameFrame()
{
    return false;
}

} // namespace Solitaire
