// The quick save: the running game written into a property node of the player's profile and
// restored from it into a freshly dealt table of the same variant.
//
// Cards and piles are named in the node by their index in the manager's lists ("ID"); each
// pile writes its layouts ("ANNORDNUNG") with the indexes of their cards, bottom first. A
// restore first checks the whole node against the table (every ID a number, every pile ID
// naming a pile of this table, every card in exactly one layout afterwards, no layout
// over-full), so a damaged or foreign node is refused before anything changes. A card that
// the fresh table lacks (a wildcard or joker bought during the saved game) is left out.
//
// [SECTION] Helpers
// [SECTION] Checking a node before a restore
// [SECTION] Cards and piles
// [SECTION] The whole table

#include "game/table/Kartenmanager.h"

#include "game/table/Anordnung.h"
#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>

namespace Solitaire {

namespace {

// [SECTION] Helpers

const wchar_t* const KEY_KARTE = L"KARTE";
const wchar_t* const KEY_STAPEL = L"STAPEL";
const wchar_t* const KEY_ANORDNUNG = L"ANNORDNUNG"; // spelled with a double N in the save
const wchar_t* const KEY_ID = L"ID";
const wchar_t* const KEY_REST_COUNT_HOLEN = L"REST_COUNT_HOLEN";

// Reads a text that holds nothing but decimal digits and fits 32 bits unsigned. False for
// anything else: an empty text, a sign, blanks, letters, a number too large.
bool readDecimal(const std::wstring& text, unsigned& out)
{
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + std::uint64_t(c - L'0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    out = unsigned(value);
    return true;
}

// Adds an attribute whose value is the four components of `v`, joined by blanks.
void addVectorAttribute(Lanthorn::XMLNode& node, const wchar_t* name, const D3DXVECTOR4& v)
{
    auto* attribute = new Lanthorn::XMLAttribute(name);
    {
        std::unique_ptr<Lanthorn::XMLValueList> list(attribute->getValueList(L' '));
        const float components[4] = {v.x, v.y, v.z, v.w};
        for (float component : components)
            list->insert(new Lanthorn::XMLProperty(component), unsigned(-1));
    } // destroying the list joins the pieces into the value
    node.addAttribute(attribute);
}

// Reads up to four blank-separated floats; missing components and those that are no finite
// number stay 0, further ones are ignored.
D3DXVECTOR4 readVector(Lanthorn::XMLAttribute& attribute)
{
    float components[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::unique_ptr<Lanthorn::XMLValueList> list(attribute.getValueList(L' '));
    for (unsigned i = 0; i < 4 && i < list->size(); ++i)
        Lanthorn::readFloat(*list->get(i), L"Quick save: " + attribute.getName(), components[i]);
    return D3DXVECTOR4(components[0], components[1], components[2], components[3]);
}

// [SECTION] Checking a node before a restore

// Checks a quick-save node against the table it is to be restored into. The table is what a
// restore would produce: layouts the node names hold the cards it lists, every other layout
// keeps its cards. Collects the first problem found as a readable reason.
class QuickSaveCheck {
public:
    explicit QuickSaveCheck(const Kartenmanager& manager)
    {
        for (Karte* karte : manager.getKarten())
            m_karten.emplace(karte->getIndex(), karte); // the first card of an index is the one restored
        for (Kartenstapel* stapel : manager.getStapel())
            m_stapel.emplace(stapel->getIndex(), stapel);
        m_allKarten = manager.getKarten();
        m_allStapel = manager.getStapel();
    }

    // True when the node can be restored; otherwise `reason` says why not.
    bool run(const Lanthorn::XMLNode& node, std::wstring& reason)
    {
        auto isKarte = [this](unsigned id) { return m_karten.count(id) > 0; };
        auto isStapel = [this](unsigned id) { return m_stapel.count(id) > 0; };
        if (!checkIds(node, KEY_KARTE, isKarte, L"card", true) ||
            !checkIds(node, KEY_STAPEL, isStapel, L"pile", false) ||
            !checkLayouts(node) || !checkUnnamedLayouts() || !checkEveryKartePlaced()) {
            reason = m_reason;
            return false;
        }
        return true;
    }

    // The card IDs of the node that name no card of this table, in ascending order.
    const std::set<unsigned>& missingKarten() const { return m_missingKarten; }

private:
    bool fail(const std::wstring& reason)
    {
        m_reason = reason;
        return false;
    }

    // Reads the "ID" of a child into `id`; false (with a reason) when it is missing or no number.
    bool readId(const Lanthorn::XMLNode& child, unsigned& id)
    {
        const Lanthorn::XMLAttribute* attribute = child.getAttribute(KEY_ID);
        if (!attribute)
            return fail(L"a " + child.getName() + L" entry has no ID");
        if (!readDecimal(attribute->getValue(), id))
            return fail(L"the " + child.getName() + L" ID \"" + attribute->getValue() + L"\" is not a number");
        return true;
    }

    // Every child named `key` has a numeric ID, no two of them the same, naming an object of
    // this table (`known`, the cards or the piles, called `what` in the reason). With
    // `leaveOutUnknown` an ID the table lacks is noted as missing instead.
    bool checkIds(const Lanthorn::XMLNode& node, const wchar_t* key, const std::function<bool(unsigned)>& known,
                  const std::wstring& what, const bool& leaveOutUnknown)
    {
        std::set<unsigned> seen;
        for (const Lanthorn::XMLNode* child : node.children()) {
            if (child->getName() != key)
                continue;
            unsigned id = 0;
            if (!readId(*child, id))
                return false;
            const std::wstring number = Lanthorn::formatUnsigned(id);
            if (!seen.insert(id).second)
                return fail(what + L" " + number + L" has two " + key + L" entries");
            if (known(id))
                continue;
            if (!leaveOutUnknown)
                return fail(L"the " + std::wstring(key) + L" ID " + number + L" names no " + what + L" of this table");
            m_missingKarten.insert(id);
        }
        return true;
    }

    // The layouts of every pile entry (whose ID is known to be good by now).
    bool checkLayouts(const Lanthorn::XMLNode& node)
    {
        for (const Lanthorn::XMLNode* child : node.children()) {
            if (child->getName() != KEY_STAPEL)
                continue;
            Kartenstapel* stapel = m_stapel.at(child->getAttribute(KEY_ID)->getUnsigned());
            for (const Lanthorn::XMLNode* layout : child->children())
                if (layout->getName() == KEY_ANORDNUNG && !checkLayout(*stapel, *layout))
                    return false;
        }
        return true;
    }

    // One "ANNORDNUNG" child: a layout of the pile (unless it lists nothing), named once, its
    // entries card IDs, each card listed once, no more cards of this table than it holds. An
    // entry naming a card the table lacks is noted as missing and left out.
    bool checkLayout(Kartenstapel& stapel, const Lanthorn::XMLNode& layoutNode)
    {
        const Lanthorn::XMLAttribute* name = layoutNode.getAttribute(L"NAME");
        Kartenstapel::Anordnung* anordnung = name ? stapel.findAnordnung(name->getValue()) : nullptr;
        if (!anordnung) {
            // A layout the pile does not have is skipped by the restore: harmless only when empty.
            if (layoutNode.getPropertyCount() == 0)
                return true;
            return fail(L"pile " + stapel.getName() + L" has no layout \"" + (name ? name->getValue() : L"") +
                        L"\" for the cards listed under it");
        }
        if (!m_named.insert(anordnung).second)
            return fail(L"layout " + anordnung->getName() + L" of pile " + stapel.getName() + L" is listed twice");
        unsigned placed = 0;
        for (const Lanthorn::XMLProperty* value : layoutNode.properties()) {
            unsigned id = 0;
            if (!readDecimal(value->getValue(), id))
                return fail(L"layout " + anordnung->getName() + L" of pile " + stapel.getName() + L" lists \"" +
                            value->getValue() + L"\", which is not a card ID");
            auto found = m_karten.find(id);
            if (found == m_karten.end()) {
                if (!m_listedMissing.insert(id).second)
                    return fail(L"card " + Lanthorn::formatUnsigned(id) + L", which this table does not have, is "
                                L"listed twice");
                m_missingKarten.insert(id);
                continue;
            }
            if (!place(found->second, anordnung))
                return false;
            ++placed;
        }
        const unsigned maxCards = anordnung->getMaxCards();
        if (maxCards != Kartenstapel::UNLIMITED && placed > maxCards)
            return fail(L"layout " + anordnung->getName() + L" of pile " + stapel.getName() + L" lists more than its " +
                        Lanthorn::formatUnsigned(maxCards) + L" cards");
        return true;
    }

    // Records that the card ends in the layout; false when it already ends in one.
    bool place(Karte* karte, Kartenstapel::Anordnung* anordnung)
    {
        auto [entry, added] = m_placedIn.emplace(karte, anordnung);
        if (added)
            return true;
        const std::wstring card = L"card " + Lanthorn::formatUnsigned(karte->getIndex());
        if (entry->second == anordnung)
            return fail(card + L" is listed twice in layout " + anordnung->getName());
        return fail(card + L" would lie in two layouts (" + entry->second->getName() + L" and " +
                    anordnung->getName() + L")");
    }

    // Layouts the node does not name keep their cards.
    bool checkUnnamedLayouts()
    {
        for (Kartenstapel* stapel : m_allStapel)
            for (Kartenstapel::Anordnung* anordnung : stapel->getAnordnungen())
                if (!m_named.count(anordnung))
                    for (Karte* karte : anordnung->getKarten())
                        if (!place(karte, anordnung))
                            return false;
        return true;
    }

    bool checkEveryKartePlaced()
    {
        for (Karte* karte : m_allKarten)
            if (!m_placedIn.count(karte))
                return fail(L"card " + Lanthorn::formatUnsigned(karte->getIndex()) + L" (" + karte->getName() +
                            L") would lie in no layout");
        return true;
    }

    std::unordered_map<unsigned, Karte*> m_karten;
    std::unordered_map<unsigned, Kartenstapel*> m_stapel;
    std::vector<Karte*> m_allKarten;
    std::vector<Kartenstapel*> m_allStapel;
    std::set<Kartenstapel::Anordnung*> m_named;
    std::unordered_map<Karte*, Kartenstapel::Anordnung*> m_placedIn;
    std::set<unsigned> m_listedMissing;  // layout entries naming cards the table lacks
    std::set<unsigned> m_missingKarten;  // every card ID of the node the table lacks
    std::wstring m_reason;
};

// "52, 53": the IDs joined for a log line.
std::wstring idList(const std::set<unsigned>& ids)
{
    std::wstring text;
    for (unsigned id : ids)
        text += (text.empty() ? L"" : L", ") + Lanthorn::formatUnsigned(id);
    return text;
}

} // namespace

// [SECTION] Cards and piles

void Karte::saveState(Lanthorn::XMLNode& node)
{
    // The face state the card has or is about to have (a parked turn counts).
    node.addAttribute(new Lanthorn::XMLAttribute(L"VISIBLE", isVisible()));
    addVectorAttribute(node, L"LOCK", lock.end);
    addVectorAttribute(node, L"KEY", key.end);
}

void Karte::loadState(Lanthorn::XMLNode& node)
{
    if (Lanthorn::XMLAttribute* visible = node.getAttribute(L"VISIBLE"))
        setVisible(visible->getBool(), 0.0f, 0.0f);
    if (Lanthorn::XMLAttribute* value = node.getAttribute(L"LOCK"))
        setLock(readVector(*value), 0.0f, 0.0f);
    if (Lanthorn::XMLAttribute* value = node.getAttribute(L"KEY"))
        setKey(readVector(*value), 0.0f, 0.0f);
}

void Kartenstapel::saveState(Lanthorn::XMLNode& node)
{
    // The redeals left, so a restored game does not get its used redeals back.
    node.addAttribute(new Lanthorn::XMLAttribute(KEY_REST_COUNT_HOLEN, m_restCountHolen));
    for (Anordnung* anordnung : m_anordnungen) {
        auto* child = new Lanthorn::XMLNode(KEY_ANORDNUNG);
        anordnung->saveState(*child);
        node.addChild(child);
    }
}

void Kartenstapel::loadState(Lanthorn::XMLNode& node)
{
    if (Lanthorn::XMLAttribute* rest = node.getAttribute(KEY_REST_COUNT_HOLEN)) {
        unsigned value = 0;
        if (readDecimal(rest->getValue(), value))
            m_restCountHolen = value;
        else
            Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 100,
                                 L"Quick save: pile " + getName() + L" has REST_COUNT_HOLEN \"" + rest->getValue() +
                                     L"\", which is not a number; the pile keeps " +
                                     Lanthorn::formatUnsigned(m_restCountHolen));
    }
    for (Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != KEY_ANORDNUNG)
            continue;
        Lanthorn::XMLAttribute* name = child->getAttribute(L"NAME");
        if (Anordnung* anordnung = name ? findAnordnung(name->getValue()) : nullptr)
            anordnung->loadState(*child);
    }
    std::vector<Karte*> karten;
    getKarten(karten, true, true);
    for (Karte* karte : karten) {
        karte->setStapel(this, getName());
        karte->setTooltipOutdated();
        karte->setScale(m_scale, 0.0f, 0.0f);
    }
}

// [SECTION] The whole table

void Kartenmanager::saveQuickSave(Lanthorn::XMLNode& node)
{
    if (m_gameStatus != GAMESTATUS_OPEN)
        return;
    for (Karte* karte : m_karten) {
        auto* child = new Lanthorn::XMLNode(KEY_KARTE);
        child->addAttribute(new Lanthorn::XMLAttribute(KEY_ID, karte->getIndex()));
        karte->saveState(*child);
        node.addChild(child);
    }
    for (Kartenstapel* stapel : m_stapel) {
        auto* child = new Lanthorn::XMLNode(KEY_STAPEL);
        child->addAttribute(new Lanthorn::XMLAttribute(KEY_ID, stapel->getIndex()));
        stapel->saveState(*child);
        node.addChild(child);
    }
    node.addAttribute(new Lanthorn::XMLAttribute(L"SCORE_PLUS", m_scorePlus));
    node.addAttribute(new Lanthorn::XMLAttribute(L"SCORE_MINUS", m_scoreMinus));
    node.addAttribute(new Lanthorn::XMLAttribute(L"GAMESTATUS", int(m_gameStatus)));
    node.addAttribute(new Lanthorn::XMLAttribute(L"TIME", m_time));
    node.addAttribute(new Lanthorn::XMLAttribute(L"GAME_NAME", m_gameName));
}

bool Kartenmanager::loadQuickSave(Lanthorn::XMLNode& node)
{
    std::wstring reason;
    QuickSaveCheck check(*this);
    if (!check.run(node, reason)) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 100,
                             L"Quick save of " + m_name + L" refused: " + reason +
                                 L"; the table keeps its fresh deal");
        return false;
    }
    if (!check.missingKarten().empty())
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 100,
                             L"Quick save of " + m_name + L": this table has no card " +
                                 idList(check.missingKarten()) +
                                 L" (a wildcard or joker added during the saved game); left out");

    // Every history, the manager's own included, starts again with the restored table.
    discardUndoSteps(0);
    for (Karte* karte : m_karten)
        karte->discardUndoSteps(0);
    for (Kartenstapel* stapel : m_stapel)
        stapel->discardUndoSteps(0);

    std::unordered_map<unsigned, Karte*> karten;
    for (Karte* karte : m_karten)
        karten.emplace(karte->getIndex(), karte);
    std::unordered_map<unsigned, Kartenstapel*> stapel;
    for (Kartenstapel* pile : m_stapel)
        stapel.emplace(pile->getIndex(), pile);

    // The check has made sure that every ID is a number and every pile ID names a pile of
    // this table; a card ID the table lacks is left out.
    for (Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != KEY_KARTE)
            continue;
        auto found = karten.find(child->getAttribute(KEY_ID)->getUnsigned());
        if (found != karten.end())
            found->second->loadState(*child);
    }
    for (Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() == KEY_STAPEL)
            stapel[child->getAttribute(KEY_ID)->getUnsigned()]->loadState(*child);
    }

    Style* style = StyleManager::getInstance()->getStyle();
    const float speed = style ? style->anordnenSpeed : 0.0f;
    for (Kartenstapel* pile : m_stapel) {
        pile->relink();
        pile->arrange(speed);
    }

    if (Lanthorn::XMLAttribute* score = node.getAttribute(L"SCORE")) {
        const float value = score->getFloat();
        if (std::isfinite(value)) {
            m_scorePlus = value;
            m_scoreMinus = 0.0f;
        }
    }
    Lanthorn::readFloat(node, L"SCORE_PLUS", m_scorePlus);
    Lanthorn::readFloat(node, L"SCORE_MINUS", m_scoreMinus);
    Lanthorn::readFloat(node, L"TIME", m_time);
    if (Lanthorn::XMLAttribute* status = node.getAttribute(L"GAMESTATUS"))
        m_gameStatus = std::uint8_t(status->getInt());
    if (Lanthorn::XMLAttribute* gameName = node.getAttribute(L"GAME_NAME"))
        m_gameName = gameName->getValue();

    afterMove(false);
    refreshStates();
    saveUndoStep();
    return true;
}

} // namespace Solitaire
