// Stand-in for the GUI callbacks and game-event reactions. What the program needs already is
// here: the window's activation pauses the frame update (and shows the pause overlay) and the
// clock forgets the time spent inactive; a table position for a tutorial arrow is turned into
// a screen position by the table camera. The table's finds and piles show nothing yet.

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "game/progress/SolitaireCamera.h"

namespace Solitaire {

void SolitaireGame2::onExtraCardFound(Karte& card, unsigned long found, unsigned long stars)
{
}

void SolitaireGame2::onWildcardFound(Karte& card)
{
}

void SolitaireGame2::onCardsUnlocked(const D3DXVECTOR4& unlocked)
{
}

void SolitaireGame2::onSpecialStapelMissing()
{
}

void SolitaireGame2::onSpecialStapelEmptied(Kartenstapel& pile)
{
}

void SolitaireGame2::onSpecialStapelFilled(Kartenstapel& pile)
{
}

void SolitaireGame2::onActivated(const bool& active)
{
    windowActive = active;
    if (active) {
        engine->getPerfTimer()->update();
        engine->getPerfTimer()->update();
    }
}

void SolitaireGame2::onMarkedWindowChanged(Lanthorn::GUIWindow* window)
{
}

void SolitaireGame2::onTablePositionRequest(D3DXVECTOR2& position)
{
    D3DXVECTOR2 screen;
    camera->tableToScreen(screen, position, false);
    position = screen;
}

} // namespace Solitaire
