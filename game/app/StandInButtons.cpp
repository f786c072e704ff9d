// Stand-in for the main button dispatcher: every window's click comes here. "H_Exit" ends the
// program with exit code 0, "O_Back" steps back through the menus, and a tutorial page's next
// button moves its strip on (the strip is hidden after its last page).

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialStrip.h"

namespace Solitaire {

void SolitaireGame2::onWindowClicked(Lanthorn::GUIWindow& window)
{
    const std::wstring& name = window.getName();
    if (name == L"H_Exit") {
        engine->quit(0);
    } else if (name == L"O_Back") {
        menuManager->stepHistory(-1, -1.0);
    } else if (name == L"TUT_Next") {
        if (Lanthorn::TutorialStrip* strip = tutorialManager->getCurrentStrip()) {
            strip->nextPage();
            if (strip->isFinished())
                tutorialManager->hideStrip();
        }
    }
}

} // namespace Solitaire
