// Stand-in for the god powers: cards arriving home charge nothing and a used click mode has no
// effect yet.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::onCardHome(Karte& card)
{
}

void SolitaireGame2::onClickModeUsed(const ClickMode& mode)
{
}

} // namespace Solitaire
