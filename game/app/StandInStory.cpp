// Stand-in for the story runtime: no story part runs yet, so none draws into the story
// picture.

#include "game/app/SolitaireGame2.h"

namespace Solitaire {

void SolitaireGame2::drawStoryImage(Lanthorn::GUIWindow&, const bool&)
{
}

} // namespace Solitaire
