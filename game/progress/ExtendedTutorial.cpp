// One guided lesson: its pages, its start and the way from page to page (see
// ExtendedTutorial.h).

#include "game/progress/ExtendedTutorial.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/progress/ExtendedTutorialPage.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"

namespace Solitaire {

// Runs one lesson as a chain of pages. The constructor builds a map from page name to page,
// start() activates the start page, and onKarte() and onGUIClick() ask the current page for a
// result code that goOn() turns into the next page or the end. m_currentPage is the state they
// share: while it is null, card actions and clicks return false and update() does nothing. Pages
// refer to each other by name only, so a link is looked up when it is followed.
ExtendedTutorial::ExtendedTutorial(Lanthorn::XMLNode& node, const std::wstring& file) : Lanthorn::NamedObject(node)
{
    for (Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != L"EXTENDED_TUTORIALPAGE")
            continue;
        auto* page = new ExtendedTutorialPage(*child, file);
        ExtendedTutorialPage*& slot = m_pages[page->getName()];
        // operator[] makes a null slot for a new name, so a filled slot means the name was used
        // before. The slot is a reference into the map: the earlier page is released here and the
        // assignment below overwrites its pointer.
        if (slot) {
            Lanthorn::logDataError(file, child->getLine(),
                                   L"lesson \"" + getName() + L"\" has a second page \"" + page->getName() +
                                       L"\"; it replaces the first");
            slot->release();
        }
        slot = page;
    }
    if (Lanthorn::XMLNode* names = node.getChild(L"STOP_CANCEL_TUTORIALS"))
        for (const Lanthorn::XMLProperty* name : names->properties())
            m_stopCancelTutorials.push_back(name->getValue());
    if (const Lanthorn::XMLAttribute* start = node.getAttribute(L"START_PAGE"))
        m_startPage = start->getValue();
    // Must come last: a page may link to one that stands later in the file, and the start name has
    // to be read already.
    checkPageNames(node, file);
}

ExtendedTutorial::~ExtendedTutorial()
{
    for (auto& page : m_pages)
        page.second->release();
}

void ExtendedTutorial::checkPageNames(Lanthorn::XMLNode& node, const std::wstring& file) const
{
    const std::wstring lesson = L"lesson \"" + getName() + L"\"";
    if (!findPage(m_startPage))
        Lanthorn::logDataError(file, node.getLine(),
                               lesson + L" has no start page \"" + m_startPage + L"\"; it never starts");
    for (const auto& page : m_pages)
        for (const std::wstring& next : page.second->getNextPageNames())
            if (!findPage(next))
                Lanthorn::logDataError(file, node.getLine(),
                                       lesson + L": page \"" + page.first + L"\" leads to \"" + next +
                                           L"\", which the lesson does not have; the lesson ends there");
}

ExtendedTutorialPage* ExtendedTutorial::findPage(const std::wstring& name) const
{
    const auto found = m_pages.find(name);
    return found == m_pages.end() ? nullptr : found->second;
}

// [SECTION] Running

bool ExtendedTutorial::start()
{
    ExtendedTutorialPage* startPage = findPage(m_startPage);
    if (!startPage)
        return false;
    // These checks come before the first change, so a refused start leaves the tutorials, the
    // clickable lists and the profile as they were.
    Profil* profil = ProfilManager::getInstance()->getActiveProfil();
    if (!profil || !profil->shouldShowTutorial(getName()))
        return false;
    stopCancelTutorials();
    m_currentPage = startPage;
    m_currentPage->setActive(true);
    profil->setTutorialShown(getName());
    return true;
}

// Needs an active profile, which start() has checked before it calls this.
void ExtendedTutorial::stopCancelTutorials()
{
    Profil* profil = ProfilManager::getInstance()->getActiveProfil();
    Lanthorn::TutorialManager* strips = Lanthorn::TutorialManager::getInstance();
    for (const std::wstring& name : m_stopCancelTutorials) {
        // Marks each listed tutorial as shown, whether or not it is on screen; the rest of the
        // loop body matters only for the one now displayed.
        profil->setTutorialShown(name);
        const Lanthorn::TutorialStrip* shown = strips->getCurrentStrip();
        if (!shown || shown->getName() != name)
            continue;
        SolTutorialManager::getInstance()->startNextQueued();
        // Ending the strip may have started a queued one, which stays on screen.
        shown = strips->getCurrentStrip();
        if (shown && shown->getName() == name)
            strips->hideStrip();
    }
}

bool ExtendedTutorial::onKarte(const std::wstring& userName, const bool& success)
{
    if (!m_currentPage)
        return false;
    std::wstring next;
    // `next` is filled only when the code is NEXT_PAGE; for other codes it stays empty and goOn()
    // does not use it.
    const int code = m_currentPage->findNextForCard(next, userName, success);
    return goOn(code, next);
}

bool ExtendedTutorial::onGUIClick(const std::wstring& windowName)
{
    if (!m_currentPage)
        return false;
    std::wstring next;
    const int code = m_currentPage->findNextForGui(next, windowName);
    return goOn(code, next);
}

bool ExtendedTutorial::goOn(const int& code, const std::wstring& next)
{
    if (code == ExtendedTutorialPage::NEXT_STAY)
        return true;
    // Any other miss result looks for a page without a name, which ends the lesson too.
    ExtendedTutorialPage* nextPage = nullptr;
    if (code != ExtendedTutorialPage::NEXT_END)
        nextPage = findPage(code == ExtendedTutorialPage::NEXT_PAGE ? next : std::wstring());
    // The old page leaves before the new one enters, because both edit the same clickable lists.
    // The other way round, the old page's _POST edits could remove names the new page has just
    // added. The leaving edits also run when the lesson ends here, and a page that links to itself
    // is left and entered again.
    m_currentPage->setActive(false);
    m_currentPage = nextPage;
    if (!m_currentPage)
        return false;
    m_currentPage->setActive(true);
    return true;
}

void ExtendedTutorial::update(const float& seconds)
{
    if (m_currentPage && m_currentPage->isActive())
        m_currentPage->update(seconds);
}

} // namespace Solitaire
