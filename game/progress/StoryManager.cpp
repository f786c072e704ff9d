#include "game/progress/StoryManager.h"

namespace Solitaire {

StoryManager* StoryManager::getInstance()
{
    static StoryManager manager;
    return &manager;
}

void StoryManager::load(Lanthorn::XMLNode& root)
{
}

} // namespace Solitaire
