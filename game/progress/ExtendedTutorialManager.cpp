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

bool ExtendedTutorialManager::start(const std::wstring& name)
{
    return false;
}

} // namespace Solitaire
