// Stand-in for the campaign map: its level buttons, buildings and their tooltips do nothing
// yet.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::onLevelClicked(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onLevelMarked(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onLevelUnmarked(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onLevelTooltip(Lanthorn::GUIWindow&, Lanthorn::GUITooltipParam&, std::wstring&)
{
}

void SolitaireGame2::onBuildingMarked(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onBuildingTooltip(Lanthorn::GUIWindow&, Lanthorn::GUITooltipParam&, std::wstring&)
{
}

} // namespace Solitaire
