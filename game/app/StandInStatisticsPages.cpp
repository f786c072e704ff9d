// Stand-in for the highscore and statistics pages: there are no pages to fill yet.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::fillHighscorePage()
{
}

void SolitaireGame2::fillStatisticsPage()
{
}

} // namespace Solitaire
