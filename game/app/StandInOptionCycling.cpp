// Stand-in for option cycling and the small option slots: the options' previous and next
// buttons of card set, card back and background, the resolution slider and the card-set set
// boxes change nothing yet. (The shop's wildcard choice lives with the shop.)

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::nextCardSetSet(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::previousCardSetSet(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::nextCardBack(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::previousCardBack(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::nextBackground(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::previousBackground(Lanthorn::GUIWindow&)
{
}

void SolitaireGame2::onResolutionSliderChanged(Lanthorn::GUISlider&, const float&)
{
}

void SolitaireGame2::onCardSetSetToggled(Lanthorn::GUICheckboxButton&, int)
{
}

} // namespace Solitaire
