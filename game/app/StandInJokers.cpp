// Stand-in for jokers, wildcards and finds: locks, combos, card actions and jokers found on the
// table show nothing yet, and the shop sells nothing. The end of the game's tutorials lets game
// time run again.

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "game/progress/ExtendedTutorialManager.h"
#include "game/table/KartenObjekt.h"

namespace Solitaire {

void SolitaireGame2::onLocksFound(const D3DXVECTOR4& locks)
{
}

void SolitaireGame2::onCombo(const unsigned long& count)
{
}

// A card action leads a running guided lesson on.
void SolitaireGame2::onCardAction(KartenObjekt& object, bool success)
{
    ExtendedTutorialManager::getInstance()->onKarte(object.getUserName(), success);
}

void SolitaireGame2::onJokerFound(Karte& card)
{
}

void SolitaireGame2::onBuyWildcard(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onBuyJoker(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onTutorialClosed()
{
    engine->getPerfTimer()->setPause(7, false);
}

} // namespace Solitaire
