// Solitaire::SolitaireGame2's frame update: what moves with time on the game side.
//
// For now it advances the GUI, the menus and the tutorial strips with the real time of each
// update, and the texture clock; the card table, banners, counters and popups follow.

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/tutorial/TutorialManager.h"

namespace Solitaire {

void SolitaireGame2::update()
{
    const double realDelta = engine->getPerfTimer()->getRealDelta();
    guiSystem->update(realDelta);
    menuManager->update(realDelta);
    tutorialManager->update(realDelta);
    Lanthorn::advanceTextureClock(realDelta);
}

void SolitaireGame2::resetTipRecharge()
{
    tipRecharge.setPosition(0.0f);
}

} // namespace Solitaire
