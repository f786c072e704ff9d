// The game's tutorial manager: loading, texts, showing, the queue and clicks (see
// SolTutorialManager.h); the user tutorials and their pages are in SolTutorialManagerPages.cpp.

#include "game/progress/SolTutorialManager.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"

#include <algorithm>

namespace Solitaire {

namespace {

// The most requests kept for getRequests: a long session asks again and again.
constexpr std::size_t MAX_KEPT_REQUESTS = 256;

// The text of an attribute, empty when the node has none.
std::wstring attributeText(const Lanthorn::XMLNode& node, const wchar_t* key)
{
    const Lanthorn::XMLAttribute* attribute = node.getAttribute(key);
    return attribute ? attribute->getValue() : std::wstring();
}

} // namespace

SolTutorialManager* SolTutorialManager::getInstance()
{
    static SolTutorialManager manager;
    return &manager;
}

SolTutorialManager::SolTutorialManager()
    : m_menuManager(&Lanthorn::GUIMenuManagerN::getInstance()),
      m_tutorialManager(Lanthorn::TutorialManager::getInstance()),
      m_profilManager(ProfilManager::getInstance())
{
}

SolTutorialManager::~SolTutorialManager()
{
    reset();
}

// Gives back the references the manager holds: the running strip's, the profile's through
// setProfil, and one for each user tutorial. The strip is not hidden and no signal follows, so
// startNextQueued is the call that ends a tutorial on screen.
void SolTutorialManager::reset()
{
    if (m_runningStrip)
        m_runningStrip->release();
    m_runningStrip = nullptr;
    m_running = false;
    setProfil(nullptr);
    for (UserTutorial* tutorial : m_userTutorials)
        tutorial->release();
    m_userTutorials.clear();
    m_userCoords.clear();
    m_nextOnClick.clear();
    m_queue.clear();
    m_requests.clear();
    m_tutorialMenu.clear();
}

// [SECTION] Loading and texts

void SolTutorialManager::loadUserTutorials(Lanthorn::XMLNode& root, const std::wstring& file)
{
    // Later files add to what earlier ones set: a TUTORIAL_MENU replaces the name, while
    // NEXT_ON_CLICK names and USER_COORDS are appended. A file without the attribute keeps the
    // name already known.
    if (const Lanthorn::XMLAttribute* menu = root.getAttribute(L"TUTORIAL_MENU"))
        m_tutorialMenu = menu->getValue();
    if (const Lanthorn::XMLNode* names = root.getChild(L"NEXT_ON_CLICK"))
        for (const Lanthorn::XMLProperty* name : names->properties())
            m_nextOnClick.push_back(name->getValue());
    for (Lanthorn::XMLNode* child : root.children()) {
        if (child->getName() == L"USER_TUTORIAL") {
            const Lanthorn::XMLAttribute* name = child->getAttribute(L"NAME");
            if (!name || name->getValue().empty()) {
                Lanthorn::logDataError(file, child->getLine(), L"USER_TUTORIAL without a NAME; skipped");
                continue;
            }
            // The first definition of a name wins; a file read again adds no tutorial.
            if (m_tutorialManager->findStrip(name->getValue()))
                continue;
            // The constructor registers the strip it makes under the tutorial's name, so a second
            // USER_TUTORIAL of that name in the same file already meets it in the findStrip test
            // above.
            m_userTutorials.push_back(new UserTutorial(*child, file));
        } else if (child->getName() == L"USER_COORDS") {
            m_userCoords.push_back(UserCoords{attributeText(*child, L"STRIP"), attributeText(*child, L"PAGE"),
                                              attributeText(*child, L"POINT")});
        }
    }
}

bool SolTutorialManager::loadUserTutorialFile(const std::wstring& path, bool optional)
{
    Lanthorn::XMLNode root;
    bool recovered = false;
    if (!Lanthorn::readXML(root, path, 0, recovered)) {
        // A variant without a tutorial file simply has none.
        if (!optional || Lanthorn::fileExists(path, Lanthorn::GOBManager::getInstance()->getDefaultOrder()))
            Lanthorn::logDataError(path, 0, L"cannot be read (" + Lanthorn::describeReadFailure(path) +
                                                L"); its tutorials are not shown");
        return false;
    }
    // Half a tutorial would show pages out of order or strips without their end: a damaged
    // file loads nothing.
    if (recovered) {
        Lanthorn::logDataError(path, 0, L"is damaged; its tutorials are not shown");
        return false;
    }
    loadUserTutorials(root, path);
    return true;
}

std::wstring SolTutorialManager::getUserTutorialText(const std::wstring& name, bool longMode) const
{
    std::wstring text;
    for (const UserTutorial* tutorial : m_userTutorials) {
        if (tutorial->getName() == name) {
            tutorial->getText(text, longMode);
            break;
        }
    }
    return text;
}

// [SECTION] Showing, queue and clicks

Profil* SolTutorialManager::getProfil() const
{
    if (m_profil)
        return m_profil;
    return m_profilManager->getActiveProfil();
}

void SolTutorialManager::setProfil(Profil* profil)
{
    // The new reference is taken before the old one is dropped. Handing over the profile already
    // held would otherwise release it, perhaps for the last time, before it is kept again.
    if (profil)
        profil->addRef();
    if (m_profil)
        m_profil->release();
    m_profil = profil;
}

bool SolTutorialManager::showTutorial(const std::wstring& name, const bool& force, const bool& useCoordinates,
                                      const D3DXVECTOR2& coordinates)
{
    // Recorded before any test, so refused requests and empty names count too. At 256 entries the
    // oldest goes first, which leaves 256 after the push.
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
    if (m_running) {
        // Only put aside: nothing is recorded as seen yet. startNextQueued passes the request
        // through showTutorial again, where the profile is asked a second time.
        m_queue.push_back(TutorialRequest{name, force, useCoordinates, coordinates});
        return true;
    }
    m_running = true;
    Lanthorn::TutorialStrip* strip = m_tutorialManager->findStrip(name);
    if (!strip) {
        // Recorded, so that a screen without a strip is not asked for again.
        if (!force)
            profil->setTutorialShown(name);
        m_running = false;
        return false;
    }
    // The profile stays while the strip starts, whatever the listeners below do with it.
    profil->addRef();
    // Offsets and arrows are set on the registered strip before showStrip, so the first page
    // appears with its points in place.
    if (useCoordinates)
        applyUserCoords(*strip, name, coordinates);
    placePileArrows(name);
    // This reference belongs to m_runningStrip; endRunningStrip or reset gives it back.
    strip->addRef();
    m_runningStrip = strip;
    m_tutorialManager->showStrip(name);
    if (!force)
        profil->setTutorialShown(name);
    profil->release();
    m_menuManager->activateMenuByName(m_tutorialMenu, -1.0);
    // Emitted last, so a listener finds the running strip set and the tutorial menu already asked
    // for.
    tutorialStarted();
    return true;
}

void SolTutorialManager::applyUserCoords(Lanthorn::TutorialStrip& strip, const std::wstring& name,
                                         const D3DXVECTOR2& coordinates)
{
    for (const UserCoords& entry : m_userCoords) {
        if (entry.strip != name)
            continue;
        Lanthorn::TutorialPage* page = strip.findPage(entry.page);
        if (Lanthorn::TutPoint* point = page ? page->findPoint(entry.point) : nullptr)
            point->setOffset(coordinates);
    }
}

void SolTutorialManager::placePileArrows(const std::wstring& name)
{
    for (UserTutorial* tutorial : m_userTutorials)
        if (tutorial->getName() == name)
            tutorial->placePileArrows();
}

void SolTutorialManager::refreshPileArrows()
{
    if (m_runningStrip)
        placePileArrows(m_runningStrip->getName());
}

void SolTutorialManager::endRunningStrip()
{
    // The members are cleared before the strip is hidden, so code reached from the hiding sees no
    // running strip and cannot end it twice. The local pointer carries the manager's reference to
    // the release at the end.
    Lanthorn::TutorialStrip* strip = m_runningStrip;
    m_runningStrip = nullptr;
    m_running = false;
    if (!strip)
        return;
    // hideStrip acts on the engine's current strip; if another one has taken its place, only this
    // strip is hidden.
    if (m_tutorialManager->getCurrentStrip() == strip)
        m_tutorialManager->hideStrip();
    else
        strip->hide();
    strip->release();
}

void SolTutorialManager::startNextQueued()
{
    endRunningStrip();
    while (!m_queue.empty() && !m_running) {
        // Copied because the erase destroys the queue's own entry, and removed before the call
        // because listeners may queue more. A request that shows nothing is dropped and the loop
        // goes on until one starts.
        const TutorialRequest request = m_queue.front();
        m_queue.erase(m_queue.begin());
        showTutorial(request.name, request.force, request.useCoordinates, request.coordinates);
    }
    if (m_running)
        return;
    returnToMenuBeforeTutorial();
    // Tested again because the menu change may run code that starts a tutorial; tutorialsEnded
    // would then come too early.
    if (!m_running)
        tutorialsEnded();
}

void SolTutorialManager::returnToMenuBeforeTutorial()
{
    // Offsets count back from the present menu at 0. With a history position of 2 and the tutorial
    // menu at 0 and -1, the loop stops at -2, the oldest entry, and steps there without looking at
    // its name. When the present menu is another one, the offset stays 0.
    int offset = 0;
    const int oldest = -m_menuManager->getHistoryPosition();
    while (offset > oldest) {
        const Lanthorn::GUIMenuN* menu = m_menuManager->getHistoryMenu(offset);
        if (!menu || menu->getName() != m_tutorialMenu)
            break;
        --offset;
    }
    m_menuManager->stepHistory(offset, -1.0);
}

bool SolTutorialManager::onGUIClick(Lanthorn::GUIWindow& window)
{
    if (std::find(m_nextOnClick.begin(), m_nextOnClick.end(), window.getUserId()) == m_nextOnClick.end())
        return false;
    // A next-on-click window is claimed even while nothing runs, so the caller handles the click
    // no further.
    if (!m_running || !m_runningStrip)
        return true;
    Lanthorn::TutorialStrip* strip = m_runningStrip;
    // startNextQueued drops the manager's reference, so this one keeps the strip valid to the end
    // of the method.
    strip->addRef();
    // The piles may have changed since the last page, so the arrows are set anew before the next
    // page shows.
    placePileArrows(strip->getName());
    strip->nextPage();
    if (strip->isFinished()) {
        startNextQueued();
    } else {
        // The player may have switched tutorials off while the strip showed.
        const Profil* profil = getProfil();
        if (profil && !profil->isTutorialEnabled(strip->getName()))
            startNextQueued();
    }
    strip->release();
    return true;
}

} // namespace Solitaire
