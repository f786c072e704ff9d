// Stand-in for the god powers: cards arriving home charge nothing, a used click mode has no
// effect, and the god bars' clicks, tooltips and filling do nothing yet.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::onCardHome(Karte& card)
{
}

void SolitaireGame2::onClickModeUsed(const ClickMode& mode)
{
}

void SolitaireGame2::onGodTooltip(Lanthorn::GUIWindow&, Lanthorn::GUITooltipParam&, std::wstring&)
{
}

void SolitaireGame2::onGodClicked(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onGodBarFull(Lanthorn::GUIProgressBar&)
{
}

} // namespace Solitaire
