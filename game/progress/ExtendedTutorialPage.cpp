// One page of a guided lesson: reading it, the clickable lists it edits, the page that follows,
// and its strip with the arrows and texts (see ExtendedTutorialPage.h).

#include "game/progress/ExtendedTutorialPage.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/progress/SolTutorialManager.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"

#include <algorithm>

namespace Solitaire {

namespace {

// The engine's tutorial overlay: templates, and the strips shown by name.
Lanthorn::TutorialManager* engineTutorials()
{
    return Lanthorn::TutorialManager::getInstance();
}

// The bare values of the node's first child of that name, appended to the list.
void appendBareValues(Lanthorn::XMLNode& node, const std::wstring& child, std::vector<std::wstring>& out)
{
    Lanthorn::XMLNode* list = node.getChild(child);
    if (!list)
        return;
    for (const Lanthorn::XMLProperty* value : list->properties())
        out.push_back(value->getValue());
}

// An absent key leaves `out` as it was, so the field's initial value is the default. A present key
// is true for any integer but 0: 2 and -1 both count as true.
void readFlag(Lanthorn::XMLNode& node, const std::wstring& key, bool& out)
{
    if (const Lanthorn::XMLAttribute* attribute = node.getAttribute(key))
        out = attribute->getInt() != 0;
}

void readInt(Lanthorn::XMLNode& node, const std::wstring& key, int& out)
{
    if (const Lanthorn::XMLAttribute* attribute = node.getAttribute(key))
        out = attribute->getInt();
}

void readText(Lanthorn::XMLNode& node, const std::wstring& key, std::wstring& out)
{
    if (const Lanthorn::XMLAttribute* attribute = node.getAttribute(key))
        out = attribute->getValue();
}

// Takes every occurrence of each name out of the list.
void removeAll(std::vector<std::wstring>& list, const std::vector<std::wstring>& names)
{
    // std::remove moves the kept names to the front in their old order and erase cuts off the
    // rest. The list {a, b, a, c} with the names {a} becomes {b, c}.
    for (const std::wstring& name : names)
        list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

// Where an arrow at the window points: the centre of its rectangle on screen.
D3DXVECTOR2 windowArrowHead(const Lanthorn::GUIWindow& window)
{
    const Lanthorn::RectF& r = window.getAbsoluteRect();
    // Left edge plus half the width, and the same for the height: a window from 100 to 300 across
    // and 50 to 90 down gives (200, 70).
    return D3DXVECTOR2(r.left + (r.right - r.left) * 0.5f, r.top + (r.bottom - r.top) * 0.5f);
}

// Adds an arrow from a copy of `start` to a copy of `end` placed at `head` to the page.
void addArrow(Lanthorn::TutorialPage& page, const Lanthorn::TutPoint& start, const Lanthorn::TutPoint& end,
              const D3DXVECTOR2& head)
{
    auto* tail = new Lanthorn::TutPoint(start);
    auto* tip = new Lanthorn::TutPoint(end);
    // Only the copy is moved, so the template keeps its own offset for the next arrow.
    tip->setOffset(head);
    page.addPointPair(tail, tip);
    // Drops the two references that came from `new`. addPointPair is not handed them, unlike
    // addPage in readEntry(), so the page has to hold its own for the arrow to live on.
    tail->release();
    tip->release();
}

} // namespace

// [SECTION] Reading

ExtendedTutorialPage::ExtendedTutorialPage(Lanthorn::XMLNode& node, const std::wstring& file)
    : Lanthorn::NamedObject(node)
{
    // Two fields take the delay: m_timer is counted down by update(), while m_showDelay keeps the
    // full value so that setActive() can restore it.
    if (const Lanthorn::XMLAttribute* delay = node.getAttribute(L"SHOW_TIMER"))
        m_showDelay = m_timer = delay->getFloat();
    readFlag(node, L"CLEAR_CARDS", m_onEnter.clearCards);
    readFlag(node, L"CLEAR_STAPEL", m_onEnter.clearPiles);
    readListEdits(node, m_onEnter, L"");
    // Not a flag but the result code that findNextForCard() returns as it stands when a successful
    // action's card has no link; END_ON_NF_FAIL is its counterpart for failed actions.
    readInt(node, L"END_ON_NF", m_missOnSuccess);
    readFlag(node, L"CLEAR_CARDS_POST", m_onLeave.clearCards);
    readFlag(node, L"CLEAR_STAPEL_POST", m_onLeave.clearPiles);
    readListEdits(node, m_onLeave, L"_POST");
    readInt(node, L"END_ON_NF_FAIL", m_missOnFailure);
    readNextMap(node, L"NEXT", L"KARTE", m_nextOnSuccess, file);
    readNextMap(node, L"NEXT_FAIL", L"KARTE", m_nextOnFailure, file);
    readNextMap(node, L"NEXT_GUI", L"GUI", m_nextOnWindow, file);
    // The strip must exist before the entries are read, because readEntry() attaches each text box
    // to m_strip and leaves the box out when there is none.
    readStrip(node, file);
    for (Lanthorn::XMLNode* child : node.children())
        if (child->getName() == L"TUTORIAL_PAGE")
            readEntry(*child, file);
}

// An entry's page is null when its text box was left out. Otherwise the entry gives back only its
// own reference, since the strip holds another to the same page.
ExtendedTutorialPage::~ExtendedTutorialPage()
{
    for (ExtendedTutorialPageEntry* entry : m_entries) {
        if (entry->page)
            entry->page->release();
        delete entry;
    }
    if (m_strip)
        m_strip->release();
}

// The suffix selects the set of keys: an empty one reads CARD_TO_ADD, applied on entering, and
// "_POST" reads CARD_TO_ADD_POST, applied on leaving. The names are appended, so nothing already
// in `edits` is lost.
void ExtendedTutorialPage::readListEdits(Lanthorn::XMLNode& node, ListEdits& edits, const std::wstring& suffix)
{
    appendBareValues(node, L"CARD_TO_ADD" + suffix, edits.cardsToAdd);
    appendBareValues(node, L"STAPEL_TO_ADD" + suffix, edits.pilesToAdd);
    appendBareValues(node, L"CARD_TO_REMOVE" + suffix, edits.cardsToRemove);
    appendBareValues(node, L"STAPEL_TO_REMOVE" + suffix, edits.pilesToRemove);
}

// Every `element` child maps its `key` attribute to its NEXT attribute; a later entry of the
// same key wins. One that lacks either attribute is logged and ignored.
void ExtendedTutorialPage::readNextMap(Lanthorn::XMLNode& node, const std::wstring& element, const std::wstring& key,
                                       std::map<std::wstring, std::wstring>& out, const std::wstring& file)
{
    for (Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != element)
            continue;
        const Lanthorn::XMLAttribute* from = child->getAttribute(key);
        const Lanthorn::XMLAttribute* to = child->getAttribute(L"NEXT");
        if (from && to)
            out[from->getValue()] = to->getValue();
        else
            Lanthorn::logDataError(file, child->getLine(),
                                   element + L" of lesson page \"" + getName() + L"\" lacks " + (from ? L"NEXT" : key) +
                                       L"; ignored");
    }
}

// The page's strip: a copy of the named template, given the page's name and registered.
void ExtendedTutorialPage::readStrip(Lanthorn::XMLNode& node, const std::wstring& file)
{
    const Lanthorn::XMLAttribute* name = node.getAttribute(L"STRIP_VORLAGE");
    if (!name)
        return;
    const Lanthorn::TutorialStrip* source = engineTutorials()->findStripTemplate(name->getValue());
    if (!source) {
        Lanthorn::logDataError(file, node.getLine(),
                               L"lesson page \"" + getName() + L"\" names the strip template \"" + name->getValue() +
                                   L"\", which the tutorial file does not define; the page shows no strip");
        return;
    }
    if (engineTutorials()->findStrip(getName()))
        Lanthorn::logDataError(file, node.getLine(),
                               L"a tutorial strip named \"" + getName() +
                                   L"\" is already registered; it is shown in place of this lesson page's strip");
    m_strip = new Lanthorn::TutorialStrip(*source);
    // showStrip() asks for the strip by the page's name, so the copy must drop the template's name
    // before it is registered.
    m_strip->setName(getName());
    engineTutorials()->addStrip(m_strip);
}

// One TUTORIAL_PAGE: a text box of the strip, a copy of its page template.
void ExtendedTutorialPage::readEntry(Lanthorn::XMLNode& node, const std::wstring& file)
{
    auto* entry = new ExtendedTutorialPageEntry();
    // Stored before the early returns below, so the destructor frees the entry in every case. An
    // entry that ends up without a text box stays in the list with a null page, and placeArrows()
    // passes over it.
    m_entries.push_back(entry);
    readText(node, L"TEXT_ID", entry->textId);
    readText(node, L"PFEIL_VORLAGE_START", entry->arrowStartTemplate);
    readText(node, L"PFEIL_VORLAGE_END", entry->arrowEndTemplate);
    appendBareValues(node, L"PFEIL_KO", entry->arrowObjects);
    appendBareValues(node, L"GUI", entry->arrowWindows);
    // An empty name is not reported, since an entry may do without arrows; only a name that finds
    // no template is.
    for (const std::wstring* point : {&entry->arrowStartTemplate, &entry->arrowEndTemplate})
        if (!point->empty() && !engineTutorials()->findPointTemplate(*point))
            Lanthorn::logDataError(file, node.getLine(),
                                   L"lesson page \"" + getName() + L"\" names the point template \"" + *point +
                                       L"\", which the tutorial file does not define; its arrows are left out");

    const Lanthorn::XMLAttribute* name = node.getAttribute(L"PAGE_VORLAGE");
    if (!name)
        return;
    const Lanthorn::TutorialPage* source = engineTutorials()->findPageTemplate(name->getValue());
    // A text box needs both its template and the strip. When both are missing, the log names the
    // template.
    if (!source || !m_strip) {
        Lanthorn::logDataError(file, node.getLine(),
                               L"lesson page \"" + getName() +
                                   (source ? L"\" has no strip for its text box" :
                                             L"\" names the page template \"" + name->getValue() +
                                                 L"\", which the tutorial file does not define") +
                                   L"; the text box is left out");
        return;
    }
    entry->page = new Lanthorn::TutorialPage(*source, m_strip);
    entry->page->setName(getName());
    // The box's text is not set here but supplied by onTextRequested() when the box asks for it.
    entry->page->textRequested.connect(this, &ExtendedTutorialPage::onTextRequested);
    entry->page->addRef(); // one for the entry, one the strip takes over
    m_strip->addPage(entry->page);
}

// [SECTION] Activating and leaving

void ExtendedTutorialPage::setActive(const bool& active)
{
    m_active = active;
    // Reloaded on entering as well as on leaving, so a page that is entered again waits its full
    // delay before its strip shows.
    m_timer = m_showDelay;
    applyListEdits(active ? m_onEnter : m_onLeave);
}

// Works directly on the table's own lists through references, so an edit outlasts the page that
// made it: names stay clickable until a later page, or this page's leaving edits, take them out.
void ExtendedTutorialPage::applyListEdits(const ListEdits& edits)
{
    Kartenmanager* table = Kartenmanager::getInstance();
    std::vector<std::wstring>& cards = table->getAllowedKartenUsernames();
    std::vector<std::wstring>& piles = table->getAllowedStapelUsernames();
    if (edits.clearCards)
        cards.clear();
    if (edits.clearPiles)
        piles.clear();
    // Clearing comes first, then removing, then adding, so a name that is both removed and added
    // ends up in the list. With {A, B, A}, removing {A} and adding {A, C} gives {B, A, C}; adding
    // first would lose A. Adding does not look for duplicates, but removeAll() takes out every
    // copy of a name.
    removeAll(cards, edits.cardsToRemove);
    removeAll(piles, edits.pilesToRemove);
    cards.insert(cards.end(), edits.cardsToAdd.begin(), edits.cardsToAdd.end());
    piles.insert(piles.end(), edits.pilesToAdd.begin(), edits.pilesToAdd.end());
}

// [SECTION] The next page

int ExtendedTutorialPage::findNextForCard(std::wstring& next, const std::wstring& userName, const bool& success) const
{
    // Success and failure have separate links and separate miss codes, so the same card can lead
    // to different pages. If the success map links K to P2, a successful action on K sets `next`
    // to P2 and returns NEXT_PAGE; for a card without a link `next` is left untouched.
    const std::map<std::wstring, std::wstring>& map = success ? m_nextOnSuccess : m_nextOnFailure;
    const auto found = map.find(userName);
    if (found == map.end())
        return success ? m_missOnSuccess : m_missOnFailure;
    next = found->second;
    return NEXT_PAGE;
}

int ExtendedTutorialPage::findNextForGui(std::wstring& next, const std::wstring& windowName) const
{
    const auto found = m_nextOnWindow.find(windowName);
    // Unlike a card, a window without a link has no configurable result: the page stays, so
    // clicking elsewhere in the interface cannot end the lesson.
    if (found == m_nextOnWindow.end())
        return NEXT_STAY;
    next = found->second;
    return NEXT_PAGE;
}

// Serves the check of links when the lesson is loaded. A page linked several times is listed
// several times, and the miss codes are not included because they carry no page name.
std::vector<std::wstring> ExtendedTutorialPage::getNextPageNames() const
{
    std::vector<std::wstring> names;
    for (const auto* map : {&m_nextOnSuccess, &m_nextOnFailure, &m_nextOnWindow})
        for (const auto& next : *map)
            names.push_back(next.second);
    return names;
}

// [SECTION] Strip, arrows and texts

void ExtendedTutorialPage::update(const float& seconds)
{
    // Counts down to the one moment the strip is shown. With a delay of 0.5 and frames of 0.2 the
    // timer goes 0.3, 0.1, -0.1, so the third update shows the strip; landing exactly on 0 does so
    // too. Until then the method returns early and no arrows are placed. Afterwards the timer is
    // no longer positive, so later updates skip this block and the strip is not requested again.
    if (m_timer > 0.0f) {
        m_timer -= seconds;
        if (m_timer > 0.0f)
            return;
        // A strip without pages would stop the game clock with nothing to close it by.
        if (m_strip && !m_strip->getPages().empty())
            showStrip();
    }
    // Runs on every update once the wait is over, so the arrow tips are worked out anew from the
    // objects and windows as they are now.
    placeArrows();
}

void ExtendedTutorialPage::showStrip()
{
    SolTutorialManager::getInstance()->showTutorial(getName(), true, false, D3DXVECTOR2(0.0f, 0.0f));
}

void ExtendedTutorialPage::placeArrows()
{
    // The overload for a single entry uses the text box without a test, so entries whose box was
    // left out are filtered here.
    for (ExtendedTutorialPageEntry* entry : m_entries)
        if (entry->page)
            placeArrows(*entry);
}

void ExtendedTutorialPage::placeArrows(ExtendedTutorialPageEntry& entry)
{
    // The old arrows go first; otherwise each update would add another set on top of the last.
    // Clearing before the template check also means an entry that lacks a template shows none.
    entry.page->clearPointPairs();
    const Lanthorn::TutPoint* start = engineTutorials()->findPointTemplate(entry.arrowStartTemplate);
    const Lanthorn::TutPoint* end = engineTutorials()->findPointTemplate(entry.arrowEndTemplate);
    if (!start || !end)
        return;
    SolTutorialManager* tutorials = SolTutorialManager::getInstance();
    // One arrow for each object found under the listed names. The tail keeps the place its
    // template gives it; only the tip is moved, by pointAtTable() instead of the offset that
    // addArrow() sets for windows.
    for (KartenObjekt* objekt : Kartenmanager::getInstance()->findStapelByUsername(entry.arrowObjects)) {
        auto* tail = new Lanthorn::TutPoint(*start);
        auto* tip = new Lanthorn::TutPoint(*end);
        tutorials->pointAtTable(*tip, *objekt);
        entry.page->addPointPair(tail, tip);
        tail->release();
        tip->release();
    }
    Lanthorn::GUISystem* gui = Lanthorn::GUISystem::getInstance();
    // A name without a window is passed over silently. As the arrows are rebuilt on each update, a
    // window that appears later gets its arrow then.
    for (const std::wstring& name : entry.arrowWindows)
        if (const Lanthorn::GUIWindow* window = gui->findWindow(name))
            addArrow(*entry.page, *start, *end, windowArrowHead(*window));
}

// Finds the entry by the address of its text box, because readEntry() gives all boxes of this
// lesson page the same name. A box that belongs to no entry leaves both outputs unchanged.
void ExtendedTutorialPage::onTextRequested(Lanthorn::TutorialPage& page, const std::wstring&, std::wstring& text,
                                           bool& useTextId)
{
    for (const ExtendedTutorialPageEntry* entry : m_entries) {
        if (entry->page != &page)
            continue;
        // TEXT_ID is resolved to the language's string here, so `text` carries the wording itself
        // and useTextId is switched off.
        text = Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->getString(entry->textId);
        useTextId = false;
        return;
    }
}

} // namespace Solitaire
