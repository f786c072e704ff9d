#pragma once
// Lanthorn::TutorialStrip: an ordered sequence of tutorial pages shown one after the other.
//
// Starting a strip blends its show windows and shows its first page; moving on hides the
// current page and shows the next; after the last page, or when hidden, the strip's windows
// are set to their hidden goal and the hide windows blend. The strip owns its pages (one
// reference each). Strips are read from the tutorial file (STRIP, STRIP_VORLAGE) or copied
// from templates by the game's tutorials, and registered with the tutorial manager.
//
// Keys of a strip element: NAME, VORLAGE (a strip template whose windows, blends, speeds,
// CAN_RESET and page copies come first), PAGE children (TutorialPage.h), bare values (window
// names switched to "AN" at the start and "AUS" at the end), BLEND_ON_SHOW and BLEND_ON_HIDE
// (first; window, goal pairs), BLENDSPEED_SHOW, BLENDSPEED_HIDE (0) and CAN_RESET (1).

#include "engine/core/NamedObject.h"
#include "engine/gui/tutorial/TutorialBlendList.h"

#include <string>
#include <vector>

namespace Lanthorn {

class TutorialPage;
class XMLNode;

class TutorialStrip : public NamedObject {
public:
    // The position of a strip without a current page.
    static constexpr unsigned NO_PAGE = 0xFFFFFFFFu;

    // Reads a strip element (see the top of this file); an unknown template is logged.
    explicit TutorialStrip(XMLNode& node);
    // A copy of a template strip: its name, windows, blends, speeds, CAN_RESET and a copy of
    // each page, owned by the new strip. No current page.
    TutorialStrip(const TutorialStrip& source);
    TutorialStrip& operator=(const TutorialStrip&) = delete;
    // Releases the pages; a page someone else still holds belongs to no strip from then on.
    ~TutorialStrip() override;

    // Appends the page; the strip takes over the caller's reference.
    void addPage(TutorialPage* page);
    // The first page of that name, or null.
    TutorialPage* findPage(const std::wstring& name) const;
    // The current page, or null.
    TutorialPage* getCurrentPage() const;

    // Blends the show windows, shows page 0 and sets the strip's windows to "AN".
    void start();
    // Hides the current page and shows the next; past the last page the strip ends.
    void nextPage();
    // Hides the current page, forgets the position and ends the strip.
    void hide();
    // True when there is no current page (past the last, or not started).
    bool isFinished() const { return m_position >= m_pages.size(); }

    unsigned getPosition() const { return m_position; }
    const std::vector<TutorialPage*>& getPages() const { return m_pages; }
    const std::vector<std::wstring>& getWindowNames() const { return m_windowNames; }
    const TutorialBlendList& getBlendOnShow() const { return m_blendOnShow; }
    const TutorialBlendList& getBlendOnHide() const { return m_blendOnHide; }
    bool canReset() const { return m_canReset; }

private:
    // Copies the template's settings and appends copies of its pages.
    void copyFrom(const TutorialStrip& source);
    // Hides the current page when there is one.
    void hideCurrentPage();
    // The strip's windows to "AUS", the hide windows blend.
    void end();

    std::vector<TutorialPage*> m_pages;
    unsigned m_position = NO_PAGE;
    std::vector<std::wstring> m_windowNames;
    TutorialBlendList m_blendOnShow;
    TutorialBlendList m_blendOnHide;
    float m_blendSpeedShow = 0.0f;
    float m_blendSpeedHide = 0.0f;
    bool m_canReset = true;
};

} // namespace Lanthorn
