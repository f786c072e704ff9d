#pragma once
// Solitaire::ExtendedTutorialManager: the guided lessons of the lesson file
// ("data\exttutorial.tut"), of which one runs at a time. A variant names its lesson in the
// catalogue and starting a game of it starts the lesson; the game hands the manager every
// frame's game time, every card action and every window click, which the running lesson turns
// into its next page.
//
// The lesson file's root holds EXTENDED_TUTORIAL elements (ExtendedTutorial.h), each appended
// as one lesson; a lookup by name takes the first. Other elements are logged and ignored.

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class ExtendedTutorial;

// See the file comment. One process-wide instance.
class ExtendedTutorialManager {
public:
    // The lesson file the game reads while loading.
    static const wchar_t* const FILE_NAME;

    // The process-wide manager.
    static ExtendedTutorialManager* getInstance();
    ExtendedTutorialManager(const ExtendedTutorialManager&) = delete;
    ExtendedTutorialManager& operator=(const ExtendedTutorialManager&) = delete;
    // Releases the lessons.
    ~ExtendedTutorialManager();

    // Appends the lessons of the lesson file's root; `file` names it in log lines.
    void load(Lanthorn::XMLNode& root, const std::wstring& file = FILE_NAME);
    // Releases every lesson and forgets the running one, as at exit.
    void reset();

    // Starts the first lesson of that name and makes it the running one; false, with no lesson
    // running, when there is none or it does not start (see ExtendedTutorial::start).
    bool start(const std::wstring& name);
    // True once a lesson started, also after its last page, until a later start fails.
    bool isRunning() const { return m_running != nullptr; }
    // Advances the running lesson's current page by the frame's game seconds.
    void update(const float& seconds);
    // Hands a card action (the object's USERNAME, whether the action succeeded) to the running
    // lesson; true while the lesson goes on, false when none runs.
    bool onKarte(const std::wstring& userName, const bool& success);
    // Hands the name of a clicked window to the running lesson, which may move on with it;
    // true while the lesson goes on, false when none runs.
    bool onGUIClick(const std::wstring& windowName);

    // The first lesson of that name, or null.
    ExtendedTutorial* findTutorial(const std::wstring& name) const;
    // The running lesson, or null.
    ExtendedTutorial* getRunning() const { return m_running; }

private:
    ExtendedTutorialManager() = default;

    std::vector<ExtendedTutorial*> m_tutorials; // one reference each, in file order
    ExtendedTutorial* m_running = nullptr;
};

} // namespace Solitaire
