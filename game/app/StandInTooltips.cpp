// Stand-in for the card tooltips and info tabs: remembers the card manager's tooltip text and
// whether it shows, which the frame update reads. Until the tooltip screen is built, tooltips
// show in the cursor's tooltip window whatever the player's tooltip type ("TOOLTIP_OBEN", the
// window at the top, stays off); the tooltip texts of cards and points and the info tabs'
// banners are left as the GUI files have them.

#include "game/app/SolitaireGame2.h"

#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltip.h"

namespace Solitaire {

namespace {

// Switches the tooltip window of that name on or off, when there is one.
void enableTooltip(Lanthorn::GUISystem* gui, const wchar_t* name, bool enabled)
{
    if (auto* tooltip = dynamic_cast<Lanthorn::GUITooltip*>(gui->findWindow(name)))
        tooltip->setEnabled(enabled);
}

} // namespace

void SolitaireGame2::onCardTooltipText(const std::wstring& text, const bool& show)
{
    cardTooltipText = text;
    cardTooltipShowing = show;
}

void SolitaireGame2::onTooltipTypeChanged(TooltipType)
{
    enableTooltip(guiSystem, L"TOOLTIP_OBEN", false);
    enableTooltip(guiSystem, L"TOOLTIP_CURSOR", true);
}

void SolitaireGame2::onCardTooltipRequested(Lanthorn::GUIWindow&, Lanthorn::GUITooltipParam&, std::wstring&)
{
}

void SolitaireGame2::onPointsTooltip(Lanthorn::GUIWindow&, Lanthorn::GUITooltipParam&, std::wstring&)
{
}

void SolitaireGame2::onHelpTabMarked(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onHelpTabUnmarked(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onStatistikTabMarked(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onStatistikTabUnmarked(Lanthorn::GUIWindow&)
{
}

} // namespace Solitaire
