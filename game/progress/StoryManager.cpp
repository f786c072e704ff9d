#include "game/progress/StoryManager.h"

#include "game/progress/StoryPart.h"

namespace Solitaire {

StoryManager* StoryManager::getInstance()
{
    static StoryManager manager;
    return &manager;
}

void StoryManager::load(Lanthorn::XMLNode& root)
{
}

bool StoryPart::onClick(const D3DXVECTOR2& point)
{
    return false;
}

} // namespace Solitaire
