// Stand-in for what the frame update calls of a screen that is not built yet: the achievement
// popup (which no achievement's new medal reaches yet). It is replaced by its screen's own
// file.
//
// [SECTION] Achievement popup

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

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
