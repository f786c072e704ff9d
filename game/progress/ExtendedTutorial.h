#pragma once
// Solitaire::ExtendedTutorial: one guided lesson, a chain of pages played on a dealt table.
// Started, it closes the user tutorials it replaces and makes its start page the current one;
// a card action or a window click then leads from page to page until a page ends the lesson
// or names a page the lesson does not have. A lesson plays once per profile: its name is
// recorded as shown when it starts.
//
// Keys of an EXTENDED_TUTORIAL element: NAME, START_PAGE, EXTENDED_TUTORIALPAGE children
// (ExtendedTutorialPage.h; a later page of the same name replaces an earlier one) and the
// first STOP_CANCEL_TUTORIALS child (bare values: names of user tutorials).

#include "engine/core/NamedObject.h"

#include <map>
#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class ExtendedTutorialPage;

// See the file comment. Owned by the lesson manager.
class ExtendedTutorial : public Lanthorn::NamedObject {
public:
    // Reads an EXTENDED_TUTORIAL element; `file` names the lesson file in log lines. A lesson
    // that cannot start (no start page, or one it does not have) and page names that lead
    // nowhere are logged.
    ExtendedTutorial(Lanthorn::XMLNode& node, const std::wstring& file);
    // Releases the pages.
    ~ExtendedTutorial() override;
    ExtendedTutorial(const ExtendedTutorial&) = delete;
    ExtendedTutorial& operator=(const ExtendedTutorial&) = delete;

    // Starts the lesson for the active profile: false without a start page, without an active
    // profile, or when the profile has played it. Otherwise the user tutorials it replaces
    // count as seen (the one on screen closes), the start page becomes current and active,
    // and the lesson counts as shown.
    bool start();
    // A card action on the object of that USERNAME: moves to the page it leads to. False when
    // the lesson is over (or ends now), true while it goes on.
    bool onKarte(const std::wstring& userName, const bool& success);
    // A click on the window of that name: the same with the page's window links.
    bool onGUIClick(const std::wstring& windowName);
    // Advances the current page, when it is active.
    void update(const float& seconds);

    // The current page; null before the start and after the end.
    ExtendedTutorialPage* getCurrentPage() const { return m_currentPage; }
    // The page of that name, or null.
    ExtendedTutorialPage* findPage(const std::wstring& name) const;
    const std::wstring& getStartPage() const { return m_startPage; }
    const std::vector<std::wstring>& getStopCancelTutorials() const { return m_stopCancelTutorials; }

private:
    // Leaves the current page for the one a lookup gave (see ExtendedTutorialPage::NextCode).
    bool goOn(const int& code, const std::wstring& next);
    // Closes the user tutorials this lesson replaces.
    void stopCancelTutorials();
    // Logs a start page or page links that name no page of the lesson.
    void checkPageNames(Lanthorn::XMLNode& node, const std::wstring& file) const;

    std::map<std::wstring, ExtendedTutorialPage*> m_pages; // one reference each
    std::wstring m_startPage;                              // START_PAGE
    ExtendedTutorialPage* m_currentPage = nullptr;
    std::vector<std::wstring> m_stopCancelTutorials; // STOP_CANCEL_TUTORIALS
};

} // namespace Solitaire
