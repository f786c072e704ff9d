#pragma once
// Lanthorn::TutorialManager: the process-wide owner of the tutorial strips and templates.
//
// It reads tutorial files (the engine's "data\tutorial.tut" at start-up): their animation
// files, the strip, page and point templates, and the strips. The game's tutorials copy the
// templates into strips of their own and register them here. The manager starts one strip by
// name (the current strip), hides it, and passes every frame's real seconds to the current
// page of every strip. It holds one reference on each strip and template and releases them at
// exit: strips, page templates, strip templates, point templates.
//
// A tutorial file is a property file; children of the root, each kind read in this order:
// ANIMATIONEN (every one; FILE names an animation file), VORLAGEN (the first; its
// STRIP_VORLAGE, then PAGE_VORLAGE, then PTS_VORLAGE children), STRIP (every one). A template
// can only use templates read before it. What cannot be read or found is logged with the file
// and line and skipped; strips and templates of earlier files stay.
//
// While a page places its window it asks, through keepClearRequested, for the places on the
// screen that the window should rather leave in view (the game answers with the piles on its
// table): then the first goal that covers none of them nor what the page points at is taken,
// and the page's cells decide only when every goal covers one (TutorialPage::chooseClearGoal).

#include "engine/core/RectF.h"
#include "engine/core/Signals.h"

#include <string>
#include <vector>

namespace Lanthorn {

class PictureRecord;
class TutPoint;
class TutorialPage;
class TutorialStrip;
class XMLNode;

class TutorialManager {
public:
    // The manager of the process, created empty on the first call.
    static TutorialManager* getInstance();
    TutorialManager(const TutorialManager&) = delete;
    TutorialManager& operator=(const TutorialManager&) = delete;
    ~TutorialManager();

    // [SECTION] Loading

    // Reads the root of a tutorial file (see the top of this file); `file` names it in log
    // lines. Everything read is appended; names are not checked for duplicates.
    void load(XMLNode& root, const std::wstring& file = L"tutorial file");
    // Reads the tutorial file of that engine path and loads it; false, with a log line, when
    // it cannot be read. A damaged file is logged and what could be read of it is loaded.
    bool loadFile(const std::wstring& path);
    // Appends a strip and holds a reference on it.
    void addStrip(TutorialStrip* strip);

    // [SECTION] Lookups

    // The first strip of that name, or null.
    TutorialStrip* findStrip(const std::wstring& name) const;
    // The first template of that name, or null.
    TutorialStrip* findStripTemplate(const std::wstring& name) const;
    TutorialPage* findPageTemplate(const std::wstring& name) const;
    TutPoint* findPointTemplate(const std::wstring& name) const;
    const std::vector<TutorialStrip*>& getStrips() const { return m_strips; }

    // [SECTION] Showing

    // Starts the first strip of that name and makes it the current strip; null, with the
    // current strip unchanged, when there is none.
    TutorialStrip* showStrip(const std::wstring& name);
    // Hides the current strip, if any; there is no current strip afterwards.
    void hideStrip();
    // The strip showStrip started, or null.
    TutorialStrip* getCurrentStrip() const { return m_currentStrip; }
    // The current strip's current page, or null.
    TutorialPage* getCurrentPage() const;
    // Passes the real seconds of the last update to the current page of every strip.
    void update(const double& seconds);
    // Notes what the pages of every strip draw into the record (TutorialPage::recordPicture).
    void recordPicture(PictureRecord& record) const;

    // Releases every strip and template, as at exit, and leaves the manager empty.
    void reset();

    // Emitted while a page places its window: receivers append the screen rectangles the
    // window should rather not cover.
    signal1<std::vector<RectF>&> keepClearRequested;

private:
    TutorialManager() = default;
    void loadAnimations(XMLNode& root);
    void loadTemplates(XMLNode& root);

    std::vector<TutorialStrip*> m_strips;
    std::vector<TutorialPage*> m_pageTemplates;
    std::vector<TutorialStrip*> m_stripTemplates;
    std::vector<TutPoint*> m_pointTemplates;
    TutorialStrip* m_currentStrip = nullptr;
};

} // namespace Lanthorn
