// The manager of the guided lessons (see ExtendedTutorialManager.h).

#include "game/progress/ExtendedTutorialManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "game/progress/ExtendedTutorial.h"

namespace Solitaire {

// Owns the loaded lessons and passes game events on to at most one of them. load() appends
// lessons, start() picks one by name and keeps it in m_running only if the lesson agrees to start,
// and the event methods go through m_running or do nothing without one. m_running holds no
// reference of its own; it points at a lesson that m_tutorials keeps alive.
const wchar_t* const ExtendedTutorialManager::FILE_NAME = L"data\\exttutorial.tut";

ExtendedTutorialManager* ExtendedTutorialManager::getInstance()
{
    static ExtendedTutorialManager manager;
    return &manager;
}

ExtendedTutorialManager::~ExtendedTutorialManager()
{
    reset();
}

void ExtendedTutorialManager::load(Lanthorn::XMLNode& root, const std::wstring& file)
{
    for (Lanthorn::XMLNode* child : root.children()) {
        if (child->getName() != L"EXTENDED_TUTORIAL") {
            Lanthorn::logDataError(file, child->getLine(), child->getName() + L" is no element of a lesson file; ignored");
            continue;
        }
        if (!child->getAttribute(L"NAME"))
            Lanthorn::logDataError(file, child->getLine(), L"a lesson without NAME; no variant can ask for it");
        m_tutorials.push_back(new ExtendedTutorial(*child, file));
    }
}

void ExtendedTutorialManager::reset()
{
    // Cleared before the releases, so it does not point at a destroyed lesson.
    m_running = nullptr;
    std::vector<ExtendedTutorial*> tutorials;
    // The member list is empty before the first release, so a second reset(), such as the
    // destructor's, releases nothing twice.
    tutorials.swap(m_tutorials);
    for (ExtendedTutorial* tutorial : tutorials)
        tutorial->release();
}

ExtendedTutorial* ExtendedTutorialManager::findTutorial(const std::wstring& name) const
{
    return Lanthorn::findByName(m_tutorials, name);
}

bool ExtendedTutorialManager::start(const std::wstring& name)
{
    m_running = findTutorial(name);
    if (m_running && !m_running->start())
        m_running = nullptr;
    return m_running != nullptr;
}

void ExtendedTutorialManager::update(const float& seconds)
{
    if (m_running)
        m_running->update(seconds);
}

bool ExtendedTutorialManager::onKarte(const std::wstring& userName, const bool& success)
{
    // After its last page the lesson is still m_running, but answers false itself because it has
    // no current page.
    return m_running && m_running->onKarte(userName, success);
}

bool ExtendedTutorialManager::onGUIClick(const std::wstring& windowName)
{
    return m_running && m_running->onGUIClick(windowName);
}

} // namespace Solitaire
