// Stand-in for the GUI initialisation: every window's click goes to the button dispatcher, the
// cursor's tooltip window shows the tooltips while the other stays off, the banners and the
// card tooltip window are found, and the player's cursor style is applied.

#include "game/app/SolitaireGame2.h"

#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltip.h"
#include "engine/gui/GUIWindow.h"

#include <vector>

namespace Solitaire {

namespace {

// Switches the tooltip window of that name on or off, when there is one.
void enableTooltip(Lanthorn::GUISystem* gui, const wchar_t* name, bool enabled)
{
    if (auto* tooltip = dynamic_cast<Lanthorn::GUITooltip*>(gui->findWindow(name)))
        tooltip->setEnabled(enabled);
}

} // namespace

void SolitaireGame2::initGui()
{
    std::vector<Lanthorn::GUIWindow*> windows;
    guiSystem->getAllWindows(windows);
    for (Lanthorn::GUIWindow* window : windows)
        window->clicked.connect(this, &SolitaireGame2::onWindowClicked);
    enableTooltip(guiSystem, L"TOOLTIP_OBEN", false);
    enableTooltip(guiSystem, L"TOOLTIP_CURSOR", true);
    cardTooltipWindow = guiSystem->findWindow(L"TMPWINDOW");
    gameNameBanner = guiSystem->findWindow(L"I_GameName");
    helpBanner = guiSystem->findWindow(L"I_Help");
    applyCursorMode();
}

void SolitaireGame2::centerHelpBanner()
{
    if (!helpBanner)
        return;
    helpBanner->blendToGoal(L"CENTER", 1.0);
    helpBannerValue = 1.0f;
    helpBannerTarget = 1.0f;
}

} // namespace Solitaire
