#include "game/progress/SolTutorialManager.h"

namespace Solitaire {

namespace {

// The most requests kept: a long session asks again and again, the list stays small.
constexpr std::size_t MAX_KEPT_REQUESTS = 256;

} // namespace

SolTutorialManager* SolTutorialManager::getInstance()
{
    static SolTutorialManager manager;
    return &manager;
}

void SolTutorialManager::loadUserTutorials(Lanthorn::XMLNode& root)
{
}

bool SolTutorialManager::showTutorial(const std::wstring& name, const bool& force, const bool& useCoordinates,
                                      const D3DXVECTOR2& coordinates)
{
    if (m_requests.size() >= MAX_KEPT_REQUESTS)
        m_requests.erase(m_requests.begin());
    m_requests.push_back(TutorialRequest{name, force, useCoordinates, coordinates});
    return false;
}

} // namespace Solitaire
