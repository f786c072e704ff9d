// Stand-ins for what the frame update calls of screens that are not built yet: the in-game
// labels and the achievement popup (which no achievement's new medal reaches yet). Each is
// replaced by its screen's own file.
//
// [SECTION] In-game displays
// [SECTION] Achievement popup

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

// [SECTION] In-game displays

void SolitaireGame2::refreshHud()
{
    // The in-game labels are not built yet.
}

// [SECTION] Achievement popup

bool SolitaireGame2::canShowAchivementPopup(Achivement* achivement)
{
    // No popup is built yet, so none can show.
    return false;
}

bool SolitaireGame2::showAchivementPopup(Achivement* achivement)
{
    return false;
}

void SolitaireGame2::onAchivementMedalChanged(Achivement&, const AchivementMedal&)
{
}

} // namespace Solitaire
