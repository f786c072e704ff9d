// Stand-in for the help pages and credits: there are no help topics with pages yet. Showing a
// page only remembers the help position, and no position has a page before or after it.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::showHelpPage(const int& topic, const int& page)
{
    helpTopic = topic;
    helpPage = page;
}

void SolitaireGame2::stepHelpPage(int&, int&, const bool&)
{
}

} // namespace Solitaire
