#pragma once
// Solitaire::SolTutorialManager: the game's own tutorials, shown through the engine's tutorial
// overlay.
//
// It reads the game's tutorial files (the one read while loading and each variant's own when
// the variant starts): every USER_TUTORIAL becomes a strip copied from an engine strip
// template, with pages copied from page templates whose texts come from the language table.
// It shows one strip at a time framed by the tutorial menu, queues further requests, shows
// each tutorial once per player profile unless forced, moves the strip on when the player
// clicks one of the next-on-click windows and, after the last strip, returns to the menu that
// was active before the tutorial menu. Pages with a pile kind point arrows at every pile of
// that kind. It signals when a strip starts and when the last one ends, so that game time
// stands still meanwhile.
//
// A tutorial file's root: TUTORIAL_MENU (attribute), NEXT_ON_CLICK (the first; bare values:
// USER_IDs of windows), USER_TUTORIAL (NAME, STRIP; TUTORIAL_PAGE children: NAME, STAPEL_TYP,
// PFEIL_VORLAGE_START, PFEIL_VORLAGE_GOAL, USE_MODE, TEXT children, PAGE) and USER_COORDS
// (STRIP, PAGE, POINT). A file that does not read cleanly is logged and loads nothing; names
// that find no template or pile kind are logged with the file and line.
//
// [SECTION] Loading and texts (SolTutorialManager.cpp)
// [SECTION] Showing, queue and clicks (SolTutorialManager.cpp)
// [SECTION] User tutorials and their pages (SolTutorialManagerPages.cpp)

#include "engine/core/NamedObject.h"
#include "engine/core/RectF.h"
#include "engine/core/Signals.h"
#include "game/progress/UserTutorialText.h"
#include "game/table/RuleWords.h"
#include "platform/D3DXMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {
class GUIMenuManagerN;
class GUIWindow;
class TutorialManager;
class TutorialPage;
class TutPoint;
class TutorialStrip;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

class KartenObjekt;
class Profil;
class ProfilManager;

// One request for a tutorial strip that waits while another strip shows.
struct TutorialRequest {
    std::wstring name;
    bool force = false;
    bool useCoordinates = false;
    D3DXVECTOR2 coordinates{0.0f, 0.0f};
};

// See the file comment. One process-wide instance.
class SolTutorialManager : public Lanthorn::has_slots {
public:
    class UserTutorialPage;

    // One user tutorial: its name is its strip's name; it keeps its pages (one reference each).
    class UserTutorial : public Lanthorn::NamedObject {
    public:
        // Reads a USER_TUTORIAL element; registers its strip with the engine's tutorial manager
        // when the strip template exists and at least one page was made. `file` names the file
        // in log lines.
        UserTutorial(Lanthorn::XMLNode& node, const std::wstring& file);
        ~UserTutorial() override;
        UserTutorial(const UserTutorial&) = delete;
        UserTutorial& operator=(const UserTutorial&) = delete;

        // Points each page's arrows at the piles of its pile kind on the table now.
        void placePileArrows();
        // Every page's text in that mode that is not empty, each followed by a line break.
        void getText(std::wstring& out, bool longMode) const;
        const std::vector<UserTutorialPage*>& getPages() const { return m_pages; }

    private:
        std::vector<UserTutorialPage*> m_pages;
    };

    // One page of a user tutorial and its copy inside the strip (one reference held on it).
    class UserTutorialPage : public Lanthorn::NamedObject {
    public:
        // Reads a TUTORIAL_PAGE element; copies its page template into `strip` (when both
        // exist) and supplies the copy's text.
        UserTutorialPage(Lanthorn::XMLNode& node, Lanthorn::TutorialStrip* strip, const std::wstring& file);
        ~UserTutorialPage() override;
        UserTutorialPage(const UserTutorialPage&) = delete;
        UserTutorialPage& operator=(const UserTutorialPage&) = delete;

        // Every text of the page in that mode that is not empty, each followed by a line
        // break; empty when the page's modes lack the mode.
        void getText(std::wstring& out, bool longMode) const;
        // The copy's text request: the long texts of all the page's texts, each followed by a
        // line break, as a literal.
        void onTextRequested(Lanthorn::TutorialPage& page, const std::wstring& textId, std::wstring& text,
                             bool& useTextId);
        // Replaces the copy's arrows with one from the start to the goal template per pile of
        // the page's kind; nothing without a copy or a pile kind.
        void placePileArrows(SolTutorialManager& manager);

        Lanthorn::TutorialPage* getPage() const { return m_page; }
        bool hasPileKind() const { return m_hasPileKind; }
        StapelTyp getPileKind() const { return m_pileKind; }
        std::uint8_t getModes() const { return m_modes; }
        const std::vector<UserTutorialText>& getTexts() const { return m_texts; }

    private:
        bool m_hasPileKind = false;
        StapelTyp m_pileKind = STAPELTYP_BASIS;
        std::vector<UserTutorialText> m_texts;
        Lanthorn::TutorialPage* m_page = nullptr;
        std::wstring m_arrowStart;
        std::wstring m_arrowGoal;
        std::uint8_t m_modes = USER_TUTORIAL_ALL_MODES;
    };

    // Emitted when a strip starts; the game stops game time meanwhile.
    Lanthorn::signal0 tutorialStarted;
    // Emitted when the queue is done and no strip runs any more.
    Lanthorn::signal0 tutorialsEnded;
    // Emitted with a card-table position; the receiver rewrites it as a screen position.
    Lanthorn::signal1<D3DXVECTOR2&> convertTablePosition;

    // The process-wide manager.
    static SolTutorialManager* getInstance();
    ~SolTutorialManager() override;
    SolTutorialManager(const SolTutorialManager&) = delete;
    SolTutorialManager& operator=(const SolTutorialManager&) = delete;

    // [SECTION] Loading and texts

    // Reads the root of one tutorial file (see the top of this file); `file` names it in log
    // lines.
    void loadUserTutorials(Lanthorn::XMLNode& root, const std::wstring& file = L"tutorial file");
    // Reads the tutorial file of that engine path; false, with a log line, when it cannot be
    // read (an optional file that does not exist is no error and is not logged). A file that
    // does not read cleanly is logged and loads nothing.
    bool loadUserTutorialFile(const std::wstring& path, bool optional);
    // The text of the first user tutorial of that name in that mode; empty when there is none.
    std::wstring getUserTutorialText(const std::wstring& name, bool longMode) const;

    // [SECTION] Showing, queue and clicks

    // The profile whose tutorials are tracked: the one handed over by setProfil, else the
    // active profile (null when none is).
    Profil* getProfil() const;
    // Tracks the tutorials of a profile that is not active yet (a new profile while it is
    // created), holding a reference on it; null goes back to the active profile.
    void setProfil(Profil* profil);
    // Shows the strip of that name, or queues the request while a strip shows. Unless forced,
    // only a strip the profile still wants to see, recorded as seen once shown (a name
    // without a strip is recorded too). With coordinates, the strip's coordinate overrides move
    // their points there. True when the strip started or the request was queued.
    bool showTutorial(const std::wstring& name, const bool& force, const bool& useCoordinates,
                      const D3DXVECTOR2& coordinates);
    // Ends the running strip and starts the first queued request that starts; when none does,
    // returns to the latest menu that is not the tutorial menu and emits tutorialsEnded.
    void startNextQueued();
    // Offers a clicked window; true when it is a next-on-click window (the caller then handles
    // the click no further). Moves the running strip to its next page; after its last page,
    // or when the player switched tutorials off meanwhile, as startNextQueued.
    bool onGUIClick(Lanthorn::GUIWindow& window);
    // Points the running strip's pile arrows at the piles again, for a table that was laid
    // out after the strip started (a game's start tutorial shows before the deal).
    void refreshPileArrows();
    // Makes the point stand for a card or pile on the table: its box the screen rectangle the
    // object's cards take (a pile's place and every card on it), the offset that box's
    // top-left corner. A page's arrow stops at that box's edge, so it crosses none of them.
    void pointAtTable(Lanthorn::TutPoint& point, const KartenObjekt& objekt);
    // The screen rectangle the object's cards take (a pile's place and every card on it, or
    // the card alone); false, with `out` untouched, for an object that is neither.
    bool tableRect(const KartenObjekt& objekt, Lanthorn::RectF& out);
    // Appends the screen rectangle of every pile on the table (its place and its cards), so
    // that a tutorial box can keep clear of them.
    void appendPilePlaces(std::vector<Lanthorn::RectF>& out);

    // [SECTION] State

    bool isRunning() const { return m_running; }
    Lanthorn::TutorialStrip* getRunningStrip() const { return m_runningStrip; }
    const std::vector<TutorialRequest>& getQueue() const { return m_queue; }
    const std::wstring& getTutorialMenu() const { return m_tutorialMenu; }
    const std::vector<std::wstring>& getNextOnClick() const { return m_nextOnClick; }
    const std::vector<UserTutorial*>& getUserTutorials() const { return m_userTutorials; }
    const std::vector<UserCoords>& getUserCoords() const { return m_userCoords; }
    // Every request showTutorial was given since the last clearRequests (at most the latest
    // 256), oldest first, so that what the game asks for can be followed.
    const std::vector<TutorialRequest>& getRequests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Forgets every user tutorial, request, name and override (the registered strips stay
    // with the engine's tutorial manager), as a fresh manager; for tests and tools.
    void reset();

private:
    SolTutorialManager();
    // Moves the points the coordinate overrides of the strip name to the coordinates.
    void applyUserCoords(Lanthorn::TutorialStrip& strip, const std::wstring& name, const D3DXVECTOR2& coordinates);
    // Every user tutorial of that name places its pile arrows.
    void placePileArrows(const std::wstring& name);
    // Hides the running strip and forgets it.
    void endRunningStrip();
    // Steps the menu history back past the tutorial menu.
    void returnToMenuBeforeTutorial();

    Lanthorn::GUIMenuManagerN* m_menuManager = nullptr;
    std::wstring m_tutorialMenu;
    Lanthorn::TutorialManager* m_tutorialManager = nullptr;
    ProfilManager* m_profilManager = nullptr;
    std::vector<TutorialRequest> m_queue;
    bool m_running = false;
    Lanthorn::TutorialStrip* m_runningStrip = nullptr; // one reference while it runs
    std::vector<std::wstring> m_nextOnClick;
    Profil* m_profil = nullptr;
    std::vector<UserTutorial*> m_userTutorials;
    std::vector<UserCoords> m_userCoords;
    std::vector<TutorialRequest> m_requests;
};

} // namespace Solitaire
