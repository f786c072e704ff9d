// The game's user tutorials and their pages: strips and pages copied from the engine's
// templates, their texts and their pile arrows (see SolTutorialManager.h).

#include "game/progress/SolTutorialManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"

#include <algorithm>
#include <vector>

namespace Solitaire {

// [SECTION] Points on the table

bool SolTutorialManager::tableRect(const KartenObjekt& objekt, Lanthorn::RectF& out)
{
    // Each card's place with its size, in table units: a pile's own place (its first card's)
    // and every card on it, or the card alone.
    std::vector<std::pair<D3DXVECTOR2, D3DXVECTOR2>> cards;
    if (const auto* pile = dynamic_cast<const Kartenstapel*>(&objekt)) {
        // The pile's own place counts as a card, so an empty pile still gives a box of one card.
        D3DXVECTOR2 place;
        pile->getPosition(place);
        cards.emplace_back(place, pile->getCardSize());
        std::vector<Karte*> onPile;
        pile->getKarten(onPile, true, true);
        for (const Karte* card : onPile) {
            card->getPosition(place, false);
            cards.emplace_back(place, card->getCardSize());
        }
    } else if (const auto* card = dynamic_cast<const Karte*>(&objekt)) {
        D3DXVECTOR2 place;
        card->getPosition(place, false);
        cards.emplace_back(place, card->getCardSize());
    }
    // `any` lets the first corner seed both low and high; starting from (0, 0) would stretch the
    // box to the origin. It stays false only for an object that is neither pile nor card.
    bool any = false;
    D3DXVECTOR2 low(0.0f, 0.0f), high(0.0f, 0.0f);
    for (const auto& [centre, size] : cards) {
        for (const float dx : {-0.5f, 0.5f}) {
            for (const float dy : {-0.5f, 0.5f}) {
                // Positions are centres: a card at (100, 50) of size (40, 60) has its corners at x
                // 80 and 120, y 20 and 80. All four are converted, since a conversion that flips
                // or turns the table changes which corner is lowest; the minimum and maximum then
                // give an upright box around every card.
                D3DXVECTOR2 corner(centre.x + dx * size.x, centre.y + dy * size.y);
                convertTablePosition(corner);
                low = any ? D3DXVECTOR2(std::min(low.x, corner.x), std::min(low.y, corner.y)) : corner;
                high = any ? D3DXVECTOR2(std::max(high.x, corner.x), std::max(high.y, corner.y)) : corner;
                any = true;
            }
        }
    }
    if (!any)
        return false;
    out = Lanthorn::RectF(low.x, low.y, high.x, high.y);
    return true;
}

void SolTutorialManager::pointAtTable(Lanthorn::TutPoint& point, const KartenObjekt& objekt)
{
    // For an object that is neither pile nor card the box stays zero, so the point lands at (0, 0)
    // without a size. A box from (80, 20) to (120, 80) gives the offset (80, 20) and the size (40,
    // 60).
    Lanthorn::RectF box(0.0f, 0.0f, 0.0f, 0.0f);
    tableRect(objekt, box);
    point.setOffset(D3DXVECTOR2(box.left, box.top));
    point.setSize(D3DXVECTOR2(box.right - box.left, box.bottom - box.top));
}

void SolTutorialManager::appendPilePlaces(std::vector<Lanthorn::RectF>& out)
{
    Lanthorn::RectF box;
    for (const Kartenstapel* pile : Kartenmanager::getInstance()->getStapel())
        if (tableRect(*pile, box))
            out.push_back(box);
}

// [SECTION] User tutorials

SolTutorialManager::UserTutorial::UserTutorial(Lanthorn::XMLNode& node, const std::wstring& file)
    : Lanthorn::NamedObject(node)
{
    Lanthorn::TutorialManager* strips = Lanthorn::TutorialManager::getInstance();
    const Lanthorn::XMLAttribute* stripName = node.getAttribute(L"STRIP");
    Lanthorn::TutorialStrip* source = stripName ? strips->findStripTemplate(stripName->getValue()) : nullptr;
    if (!source) {
        Lanthorn::logDataError(file, node.getLine(),
                               L"USER_TUTORIAL \"" + getName() + L"\": no strip template \"" +
                                   (stripName ? stripName->getValue() : std::wstring()) + L"\"; it shows nothing");
        // The tutorial still exists, but without pages: its text is empty and it has registered no
        // strip.
        return;
    }
    auto* strip = new Lanthorn::TutorialStrip(*source);
    strip->setName(getName());
    // m_pages also keeps pages whose template was missing. Those never reach the strip, which is
    // why the strip's own list is tested below.
    for (Lanthorn::XMLNode* child : node.children())
        if (child->getName() == L"TUTORIAL_PAGE")
            m_pages.push_back(new UserTutorialPage(*child, strip, file));
    // A strip without pages would frame nothing the player could click on: it is not shown.
    if (strip->getPages().empty())
        Lanthorn::logDataError(file, node.getLine(), L"USER_TUTORIAL \"" + getName() + L"\" has no page; it shows nothing");
    else
        strips->addStrip(strip);
    // Gives back the reference from new. A registered strip lives on through the engine manager's
    // reference; the page copies are held by m_pages as well.
    strip->release();
}

SolTutorialManager::UserTutorial::~UserTutorial()
{
    for (UserTutorialPage* page : m_pages)
        page->release();
}

void SolTutorialManager::UserTutorial::placePileArrows()
{
    for (UserTutorialPage* page : m_pages)
        page->placePileArrows(*SolTutorialManager::getInstance());
}

void SolTutorialManager::UserTutorial::getText(std::wstring& out, bool longMode) const
{
    out.clear();
    std::wstring text;
    for (const UserTutorialPage* page : m_pages) {
        page->getText(text, longMode);
        // A page's text already ends with a line break, so this second one leaves a blank line
        // after each page: pages A and B give A, a blank line, B, a blank line.
        if (!text.empty())
            out += text + L"\n";
    }
}

// [SECTION] Pages

SolTutorialManager::UserTutorialPage::UserTutorialPage(Lanthorn::XMLNode& node, Lanthorn::TutorialStrip* strip,
                                                       const std::wstring& file)
    : Lanthorn::NamedObject(node)
{
    if (const Lanthorn::XMLAttribute* kind = node.getAttribute(L"STAPEL_TYP")) {
        // BASIS is also what an unknown word is read as, so the result alone cannot show an error
        // and the accepted spellings are compared one by one. A misspelt BASSIS is logged, yet the
        // page still has a pile kind and its arrows point at the BASIS piles.
        m_pileKind = stapelTypFromString(kind->getValue());
        m_hasPileKind = true;
        if (m_pileKind == STAPELTYP_BASIS && kind->getValue() != L"BASIS" && kind->getValue() != L"2" &&
            kind->getValue() != L"FOUNDATION")
            Lanthorn::logDataError(file, node.getLine(),
                                   L"STAPEL_TYP \"" + kind->getValue() + L"\" is no pile kind; read as BASIS");
    }
    if (const Lanthorn::XMLAttribute* start = node.getAttribute(L"PFEIL_VORLAGE_START"))
        m_arrowStart = start->getValue();
    if (const Lanthorn::XMLAttribute* goal = node.getAttribute(L"PFEIL_VORLAGE_GOAL"))
        m_arrowGoal = goal->getValue();
    readUserTutorialModes(node, m_modes);
    // Read before the page template is looked up, so getText works even for a page that has no
    // copy in the strip.
    for (const Lanthorn::XMLNode* child : node.children())
        if (child->getName() == L"TEXT")
            m_texts.emplace_back(*child);

    const Lanthorn::XMLAttribute* pageName = node.getAttribute(L"PAGE");
    Lanthorn::TutorialPage* source =
        pageName ? Lanthorn::TutorialManager::getInstance()->findPageTemplate(pageName->getValue()) : nullptr;
    if (!source) {
        Lanthorn::logDataError(file, node.getLine(),
                               L"TUTORIAL_PAGE \"" + getName() + L"\": no page template \"" +
                                   (pageName ? pageName->getValue() : std::wstring()) + L"\"; the page is left out");
        return;
    }
    if (!strip)
        return;
    m_page = new Lanthorn::TutorialPage(*source, strip);
    m_page->setName(getName());
    m_page->textRequested.connect(this, &UserTutorialPage::onTextRequested);
    // The strip takes one reference; the page keeps one so that it outlives a strip released
    // before it.
    m_page->addRef();
    // addPage takes over the reference from new, unlike addStrip and addPointPair, whose callers
    // release their own.
    strip->addPage(m_page);
}

SolTutorialManager::UserTutorialPage::~UserTutorialPage()
{
    // The copy may live on inside the registered strip; without the disconnect a later text
    // request would call this destroyed object.
    if (m_page) {
        m_page->textRequested.disconnect(this);
        m_page->release();
    }
}

void SolTutorialManager::UserTutorialPage::getText(std::wstring& out, bool longMode) const
{
    out.clear();
    // Tested after the clearing, so a page that lacks the mode gives an empty text, which the
    // tutorial's getText leaves out.
    if (!(m_modes & userTutorialModeBit(longMode)))
        return;
    std::wstring text;
    for (const UserTutorialText& entry : m_texts) {
        entry.getText(text, longMode);
        if (!text.empty())
            out += text + L"\n";
    }
}

void SolTutorialManager::UserTutorialPage::onTextRequested(Lanthorn::TutorialPage& page, const std::wstring&,
                                                           std::wstring& text, bool& useTextId)
{
    if (&page != m_page)
        return;
    text.clear();
    std::wstring line;
    // The long texts are used whatever m_modes says, and an empty one still adds its line break:
    // A, an empty text and B make three lines here, but two in getText.
    for (const UserTutorialText& entry : m_texts) {
        entry.getText(line, true);
        text += line + L"\n";
    }
    useTextId = false;
}

void SolTutorialManager::UserTutorialPage::placePileArrows(SolTutorialManager& manager)
{
    if (!m_page || !m_hasPileKind)
        return;
    // The old pairs go first, so that repeated calls, as on each click, do not heap up arrows.
    // When a template is missing, the page is left with none.
    m_page->clearPointPairs();
    Lanthorn::TutorialManager* templates = Lanthorn::TutorialManager::getInstance();
    const Lanthorn::TutPoint* startTemplate = templates->findPointTemplate(m_arrowStart);
    const Lanthorn::TutPoint* goalTemplate = templates->findPointTemplate(m_arrowGoal);
    if (!startTemplate || !goalTemplate)
        return;
    for (Kartenstapel* pile : Kartenmanager::getInstance()->getStapelByTyp(m_pileKind)) {
        // Only the goal is fitted to the pile; the start stays where its template puts it. Three
        // piles of the kind give three pairs, and no pile gives no arrow.
        auto* start = new Lanthorn::TutPoint(*startTemplate);
        auto* goal = new Lanthorn::TutPoint(*goalTemplate);
        manager.pointAtTable(*goal, *pile);
        // The page holds its own references.
        m_page->addPointPair(start, goal);
        start->release();
        goal->release();
    }
}

} // namespace Solitaire
