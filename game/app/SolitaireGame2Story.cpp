// The story picture: the running story part draws itself into the window "T_STORY_BILD" once
// the window's own content is drawn.

#include "game/app/SolitaireGame2.h"
#include "game/story/StoryPart.h"

namespace Solitaire {

void SolitaireGame2::drawStoryImage(Lanthorn::GUIWindow& window, const bool& drawn)
{
    if (drawn && runningStoryPart)
        runningStoryPart->render(window);
}

} // namespace Solitaire
