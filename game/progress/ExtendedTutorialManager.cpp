#include "game/progress/ExtendedTutorialManager.h"

namespace Solitaire {

ExtendedTutorialManager* ExtendedTutorialManager::getInstance()
{
    static ExtendedTutorialManager manager;
    return &manager;
}

void ExtendedTutorialManager::load(Lanthorn::XMLNode& root)
{
}

bool ExtendedTutorialManager::onGUIClick(const std::wstring& windowName)
{
    return false;
}

} // namespace Solitaire
