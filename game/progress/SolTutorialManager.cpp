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

bool SolTutorialManager::showTutorial(const std::wstring& name, const bool& force, const bool& useCoordinates,
                                      const D3DXVECTOR2& position)
{
    requestedStrips.push_back(name);
    return false;
}

void SolTutorialManager::startNextQueued()
{
    ++nextQueuedCalls;
}

std::wstring SolTutorialManager::getUserTutorialText(const std::wstring& name, long mode) const
{
    auto found = m_userTutorialTexts.find(name);
    return found == m_userTutorialTexts.end() ? std::wstring() : found->second;
}

void SolTutorialManager::setUserTutorialText(const std::wstring& name, const std::wstring& text)
{
    if (text.empty())
        m_userTutorialTexts.erase(name);
    else
        m_userTutorialTexts[name] = text;
}

} // namespace Solitaire
