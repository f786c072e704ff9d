// Stand-in for the card tooltips and info tabs: remembers the card manager's tooltip text and
// whether it shows, which the frame update reads; the tooltip window itself comes with the
// table screen.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::onCardTooltipText(const std::wstring& text, const bool& show)
{
    cardTooltipText = text;
    cardTooltipShowing = show;
}

} // namespace Solitaire
