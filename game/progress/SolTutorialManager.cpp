#include "game/progress/SolTutorialManager.h"

#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"

namespace Solitaire {

namespace {

// The most requests kept: a long session asks again and again, the list stays small.
constexpr std::size_t MAX_KEPT_REQUESTS = 256;
// The next button of every strip page.
const wchar_t* const NEXT_BUTTON = L"TUT_Next";

} // namespace

SolTutorialManager* SolTutorialManager::getInstance()
{
    static SolTutorialManager manager;
    return &manager;
}

void SolTutorialManager::loadUserTutorials(Lanthorn::XMLNode& root)
{
}

Profil* SolTutorialManager::getProfil() const
{
    if (m_profil)
        return m_profil;
    return ProfilManager::getInstance()->getActiveProfil();
}

bool SolTutorialManager::showTutorial(const std::wstring& name, const bool& force, const bool& useCoordinates,
                                      const D3DXVECTOR2& coordinates)
{
    if (m_requests.size() >= MAX_KEPT_REQUESTS)
        m_requests.erase(m_requests.begin());
    m_requests.push_back(TutorialRequest{name, force, useCoordinates, coordinates});
    // A variant or level without a tutorial asks with an empty name: there is nothing to show,
    // and nothing to remember as seen.
    if (name.empty())
        return false;
    Profil* profil = getProfil();
    if (!profil || (!force && !profil->shouldShowTutorial(name)))
        return false;
    Lanthorn::TutorialManager* strips = Lanthorn::TutorialManager::getInstance();
    const bool shown = strips->findStrip(name) && strips->showStrip(name);
    if (!force)
        profil->setTutorialShown(name);
    if (shown)
        tutorialStarted();
    return shown;
}

bool SolTutorialManager::onGUIClick(Lanthorn::GUIWindow& window)
{
    if (window.getName() != NEXT_BUTTON)
        return false;
    Lanthorn::TutorialManager* strips = Lanthorn::TutorialManager::getInstance();
    if (Lanthorn::TutorialStrip* strip = strips->getCurrentStrip()) {
        strip->nextPage();
        if (strip->isFinished()) {
            strips->hideStrip();
            tutorialsEnded();
        }
    }
    return true;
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
