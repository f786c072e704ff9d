#pragma once
// Solitaire::ExtendedTutorialPage: one step of a guided lesson. While it is the lesson's
// current page it restricts which cards and piles may be clicked (through the card manager's
// lists of clickable USERNAMEs), shows its tutorial strip after a short delay, keeps the
// strip's arrows on the named cards, piles and windows, and names the page that follows a
// card action or a window click.
//
// Keys of an EXTENDED_TUTORIALPAGE element, read in this order: NAME, SHOW_TIMER (0.5
// seconds), CLEAR_CARDS, CLEAR_STAPEL, the first CARD_TO_ADD, STAPEL_TO_ADD, CARD_TO_REMOVE and
// STAPEL_TO_REMOVE children (bare USERNAMEs), END_ON_NF, CLEAR_CARDS_POST, CLEAR_STAPEL_POST,
// the four lists again with "_POST", END_ON_NF_FAIL, NEXT and NEXT_FAIL children (KARTE,
// NEXT), NEXT_GUI children (GUI, NEXT), STRIP_VORLAGE (a strip template of the engine's
// tutorial file), TUTORIAL_PAGE children (PAGE_VORLAGE, TEXT_ID, PFEIL_VORLAGE_START,
// PFEIL_VORLAGE_END, the first PFEIL_KO and GUI children).
//
// [SECTION] Reading (ExtendedTutorialPage.cpp)
// [SECTION] Activating and leaving
// [SECTION] The next page
// [SECTION] Strip, arrows and texts

#include "engine/core/NamedObject.h"

#include <map>
#include <string>
#include <vector>

namespace Lanthorn {
class TutorialPage;
class TutorialStrip;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

// One text box of a lesson page: its text, and the cards, piles and windows its arrows point
// at. Its page copy lives in the page's strip; the entry holds a reference on it.
struct ExtendedTutorialPageEntry {
    std::vector<std::wstring> arrowObjects; // PFEIL_KO: USERNAMEs of cards and piles
    std::vector<std::wstring> arrowWindows; // GUI: window names
    std::wstring textId;                    // TEXT_ID
    std::wstring arrowStartTemplate;        // PFEIL_VORLAGE_START: point template of each tail
    std::wstring arrowEndTemplate;          // PFEIL_VORLAGE_END: point template of each head
    Lanthorn::TutorialPage* page = nullptr; // the copy in the strip, or null
};

// See the file comment. Belongs to one lesson, which releases it.
class ExtendedTutorialPage : public Lanthorn::NamedObject {
public:
    // What findNextForCard and findNextForGui answer.
    enum NextCode : int {
        NEXT_STAY = 0, // nothing changes
        NEXT_END = 1,  // the lesson ends
        NEXT_PAGE = 2, // the page of the name given out follows
    };

    // Reads an EXTENDED_TUTORIALPAGE element (see the file comment); `file` names the lesson
    // file in log lines. A named strip template makes the page a strip of its own, registered
    // with the engine's tutorial manager under the page's name.
    ExtendedTutorialPage(Lanthorn::XMLNode& node, const std::wstring& file);
    // Releases the strip and the entries' page copies.
    ~ExtendedTutorialPage() override;
    ExtendedTutorialPage(const ExtendedTutorialPage&) = delete;
    ExtendedTutorialPage& operator=(const ExtendedTutorialPage&) = delete;

    // Activates (true) or leaves (false) the page: starts its show delay again and edits the
    // card manager's clickable lists with the page's own lists, or with its "_POST" lists when
    // leaving.
    void setActive(const bool& active);
    bool isActive() const { return m_active; }
    // Advances an active page by the elapsed seconds: after the show delay its strip is shown
    // once (a strip without pages never); from then on its arrows follow their cards, piles and
    // windows every frame.
    void update(const float& seconds);

    // The page that follows a card action: NEXT_PAGE with its name when the USERNAME is listed
    // for a success (or a failure), else the miss result the page gives for that case.
    int findNextForCard(std::wstring& next, const std::wstring& userName, const bool& success) const;
    // The page that follows a click on the window: NEXT_PAGE with its name when listed, else
    // NEXT_STAY.
    int findNextForGui(std::wstring& next, const std::wstring& windowName) const;
    // Every page name the page may go on to, for checking the lesson once read.
    std::vector<std::wstring> getNextPageNames() const;

    // The text of one of the entries' page copies, as the strip asks for it when it shows that
    // page: the language text of the entry's TEXT_ID, no key. Other pages are left alone.
    void onTextRequested(Lanthorn::TutorialPage& page, const std::wstring& textId, std::wstring& text, bool& useTextId);

    Lanthorn::TutorialStrip* getStrip() const { return m_strip; }
    const std::vector<ExtendedTutorialPageEntry*>& getEntries() const { return m_entries; }
    float getShowDelay() const { return m_showDelay; }

private:
    // The clickable-list edits of one side (entering or leaving).
    struct ListEdits {
        std::vector<std::wstring> cardsToAdd;
        std::vector<std::wstring> pilesToAdd;
        std::vector<std::wstring> cardsToRemove;
        std::vector<std::wstring> pilesToRemove;
        bool clearCards = false;
        bool clearPiles = false;
    };

    // Reading.
    void readListEdits(Lanthorn::XMLNode& node, ListEdits& edits, const std::wstring& suffix);
    void readNextMap(Lanthorn::XMLNode& node, const std::wstring& element, const std::wstring& key,
                     std::map<std::wstring, std::wstring>& out, const std::wstring& file);
    void readStrip(Lanthorn::XMLNode& node, const std::wstring& file);
    void readEntry(Lanthorn::XMLNode& node, const std::wstring& file);

    // The card manager's lists edited by one side.
    static void applyListEdits(const ListEdits& edits);
    // Shows the strip through the game's tutorial manager, forced and without coordinates.
    void showStrip();
    // Rebuilds the arrows of every entry with a page copy.
    void placeArrows();
    void placeArrows(ExtendedTutorialPageEntry& entry);

    ListEdits m_onEnter;
    ListEdits m_onLeave;
    std::map<std::wstring, std::wstring> m_nextOnSuccess; // NEXT: USERNAME to page name
    int m_missOnSuccess = NEXT_STAY;                      // END_ON_NF
    std::map<std::wstring, std::wstring> m_nextOnFailure; // NEXT_FAIL
    int m_missOnFailure = NEXT_STAY;                      // END_ON_NF_FAIL
    std::map<std::wstring, std::wstring> m_nextOnWindow;  // NEXT_GUI: window name to page name
    Lanthorn::TutorialStrip* m_strip = nullptr;           // one reference held
    std::vector<ExtendedTutorialPageEntry*> m_entries;    // owned
    bool m_active = false;
    float m_timer = 0.5f;
    float m_showDelay = 0.5f; // SHOW_TIMER
};

} // namespace Solitaire
