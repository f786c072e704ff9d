#include "game/progress/SolTutorialManager.h"

namespace Solitaire {

SolTutorialManager* SolTutorialManager::getInstance()
{
    static SolTutorialManager manager;
    return &manager;
}

void SolTutorialManager::loadUserTutorials(Lanthorn::XMLNode& root)
{
}

} // namespace Solitaire
