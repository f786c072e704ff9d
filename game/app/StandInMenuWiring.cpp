// Stand-in for the menu wiring: a strip left over from the previous menu goes, and the first
// time a menu is active in a run, the tutorial strip named after it starts (the main menu's
// and the options' strips explain their buttons). A
// display mode that had to be lowered shows the warning menu. The title screen's way on to the
// main menu is the menus file's own link.

#include "game/app/SolitaireGame2.h"

#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/tutorial/TutorialManager.h"

#include <algorithm>

namespace Solitaire {

void SolitaireGame2::onMenuChanged(Lanthorn::GUIMenuN& menu, Lanthorn::GUIMenuN* previous)
{
    if (tutorialManager->getCurrentStrip())
        tutorialManager->hideStrip();
    const std::wstring& name = menu.getName();
    if (std::find(menusWithTutorialShown.begin(), menusWithTutorialShown.end(), name) != menusWithTutorialShown.end())
        return;
    if (!tutorialManager->findStrip(name))
        return;
    menusWithTutorialShown.push_back(name);
    tutorialManager->showStrip(name);
}

void SolitaireGame2::showDisplayModeWarning()
{
    menuManager->activateMenuByName(L"WARNINGMENU", -1.0);
}

} // namespace Solitaire
