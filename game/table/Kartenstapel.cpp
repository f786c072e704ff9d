// Solitaire::Kartenstapel: the pile object, its node, templates, its small queries, the style
// and card-set reactions, and cards entering and leaving the pile.
//
// [SECTION] Reading helpers
// [SECTION] Construction
// [SECTION] Reading the pile node
// [SECTION] Templates
// [SECTION] Layouts and cards
// [SECTION] Adding and removing cards
// [SECTION] Pairs
// [SECTION] Position and style manager slots
// [SECTION] Render object
// [SECTION] Tooltip, quick save and undo

#include "game/table/Kartenstapel.h"

#include "game/progress/SolitaireCamera.h"
#include "game/table/Anordnung.h"
#include "game/table/DealRandom.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/SpriteDrawParams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;

namespace Solitaire {

// [SECTION] Reading helpers

namespace {

// Whether the text is a whole decimal number: an optional sign, then digits only.
bool isWholeNumber(const std::wstring& text)
{
    // The index skips one leading sign, and the size test then rejects both empty text and a lone
    // sign. "-12" is checked from index 1 and passes; "+" gives index 1 with size 1 and fails, as
    // does "1.5" because of its dot.
    size_t i = (!text.empty() && (text[0] == L'-' || text[0] == L'+')) ? 1 : 0;
    return i < text.size() && std::all_of(text.begin() + std::ptrdiff_t(i), text.end(),
                                          [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Reads the keys of one pile node with the data-file value reader: numbers convert as the
// property tree converts them (unsigned values base 10, so "-1" is 4294967295; a flag is an
// integer, set when not 0), and a value that is no number, not finite or out of range is
// logged with the file and the pile and leaves the setting as it was. Adds the rule words,
// the 16-bit integers and the integer lists of the pile node.
class PileKeyReader : public StyleValueReader {
public:
    // The two strings handed to the base are the file and the pile that log lines name. A pile
    // read without a source file is logged under "variant file".
    PileKeyReader(XMLNode& node, const std::wstring& file, const std::wstring& pile)
        : StyleValueReader(file.empty() ? std::wstring(L"variant file") : file, L"STAPEL \"" + pile + L"\""),
          m_node(node)
    {
    }

    bool text(const wchar_t* key, std::wstring& out) const { return readText(m_node, key, out); }
    void readUnsigned(const wchar_t* key, unsigned& field) const { StyleValueReader::readUnsigned(m_node, key, field); }
    void readInt(const wchar_t* key, int& field) const { StyleValueReader::readInt(m_node, key, field); }
    void readBool(const wchar_t* key, bool& field) const { StyleValueReader::readBool(m_node, key, field); }
    void readFloat(const wchar_t* key, float& field) const { StyleValueReader::readFloat(m_node, key, field); }
    bool readFloats(const wchar_t* key, std::vector<float>& out, const unsigned& maxCount) const
    {
        return StyleValueReader::readFloats(m_node, key, out, maxCount);
    }

    void readShort(const wchar_t* key, std::int16_t& field) const
    {
        // The number is read into an int first and narrowed after the reader has accepted it
        // within the 16-bit range. A direct cast would turn 40000 into -25536 instead of leaving
        // the field alone.
        int value = field;
        if (StyleValueReader::readInt(m_node, key, value, INT16_MIN, INT16_MAX))
            field = std::int16_t(value);
    }

    void readFarbe(const wchar_t* key, Farbe& field) const
    {
        // The fallback code is passed together with its own word, so that readRuleWord can tell a
        // deliberately written NICHTS from a word it does not know.
        readRuleWord(key, field, farbeFromString, FARBE_NICHTS, farbeToString(FARBE_NICHTS));
    }

    void readWert(const wchar_t* key, Wert& field) const
    {
        readRuleWord(key, field, wertFromString, WERT_NICHTS, wertToString(WERT_NICHTS));
    }

    // Blank-separated integers replacing the list; pieces that are no number are skipped.
    void readIntList(const wchar_t* key, std::vector<int>& field) const
    {
        // The list is cleared once the key is known to be present, so a pile without the key keeps
        // the list copied from its template. With the key, "3 x -1" replaces the list by 3 and -1
        // and logs "x".
        std::wstring value;
        if (!text(key, value))
            return;
        field.clear();
        std::wistringstream pieces(value);
        std::wstring piece;
        while (pieces >> piece) {
            if (isWholeNumber(piece))
                field.push_back(Lanthorn::parseInt(piece));
            else
                report(std::wstring(key) + L" \"" + piece + L"\" is no number; skipped");
        }
    }

private:
    // A rule word turned into its code; a word the vocabulary does not know takes the
    // fallback code (NICHTS) and is logged.
    void readRuleWord(const wchar_t* key, int& field, int (*fromString)(const std::wstring&), const int& fallback,
                      const std::wstring& fallbackWord) const
    {
        // Unlike the number readers, an unknown word does change the field: it becomes the
        // fallback code, and a value copied from a template is lost. The second half of the test
        // keeps the fallback word itself out of the log.
        std::wstring word;
        if (!text(key, word))
            return;
        field = fromString(word);
        if (field == fallback && word != fallbackWord)
            report(L"unknown rule word \"" + word + L"\" in " + key + L"; using " + fallbackWord);
    }

    XMLNode& m_node;
};

// Moves a held reference to `object` (null allowed): the new one is taken first, then the old
// one released, so holding the same object again is safe.
template <class Held>
void holdReference(Held*& held, Held* object)
{
    if (object)
        object->addRef();
    if (held)
        held->release();
    held = object;
}

// a + b without passing the largest unsigned value.
unsigned addSaturating(const unsigned& a, const unsigned& b)
{
    // The comparison subtracts instead of adding, because a + b could wrap around before it was
    // tested. With a = 4294967295 and b = 1 it compares against 4294967294 and returns UNLIMITED,
    // where a plain sum would give 0.
    return a > Kartenstapel::UNLIMITED - b ? Kartenstapel::UNLIMITED : a + b;
}

// The place of a card in its row: the largest distance among the cards it lies on, directly
// or not.
int rowDepth(Karte* karte)
{
    // Each entry of the run pairs a card with its distance. Starting at 0 means that a card whose
    // run is empty counts as the beginning of its row.
    int depth = 0;
    for (const Karte::KarteDistance& entry : karte->getRun(false, Kartenstapel::UNLIMITED, 0))
        depth = std::max(depth, entry.second);
    return depth;
}

bool hasCardSize(const D3DXVECTOR2& size)
{
    // The size is used as a divisor in setStapelPosition, so zero and negative edges must fail.
    // NaN already fails the comparisons with 0; isfinite is needed to turn away infinity.
    return size.x > 0.0f && size.y > 0.0f && std::isfinite(size.x) && std::isfinite(size.y);
}

} // namespace

// [SECTION] Construction

Kartenstapel::Kartenstapel(const unsigned& index) : KartenObjekt(index)
{
    // The signals report later changes, so both slots are also called once by hand to take over
    // the style and card set that are current now. Either may be null at this point; the slots
    // then return and leave the pile as it is.
    StyleManager* manager = StyleManager::getInstance();
    manager->styleChanged.connect(this, &Kartenstapel::onStyleChanged);
    manager->kartensetChanged.connect(this, &Kartenstapel::onKartensetChanged);
    onStyleChanged(manager->getStyle());
    onKartensetChanged(manager->getKartenset());
}

Kartenstapel::~Kartenstapel()
{
    // The cards are detached first, while the layouts that list them still exist. After that the
    // pile gives back its references on the card set and the style.
    forgetKarten();
    if (m_kartenset)
        m_kartenset->release();
    if (m_style)
        m_style->release();
}

void Kartenstapel::forgetKarten()
{
    // Cards hold a pointer back to their pile, which would dangle once the pile is gone. A card
    // that meanwhile names another pile keeps that link. The layouts have to be released last,
    // because this loop finds the cards through them.
    for (Anordnung* anordnung : m_anordnungen)
        for (Karte* karte : anordnung->getKarten())
            if (karte && karte->getStapel() == this)
                karte->setStapel(nullptr, std::wstring());
    clearAnordnungen();
}

void Kartenstapel::clearAnordnungen()
{
    // m_rootAnordnung points at one of the listed layouts and holds no reference of its own. It is
    // therefore not released separately, but it must be reset together with the list.
    for (Anordnung* anordnung : m_anordnungen)
        anordnung->release();
    m_anordnungen.clear();
    m_rootAnordnung = nullptr;
}

Lanthorn::D3DInterface* Kartenstapel::getDevice()
{
    // Taken when first asked for, so piles made in tests build no device interface.
    if (!m_device)
        m_device = Lanthorn::D3DInterface::getInstance();
    return m_device;
}

// [SECTION] Reading the pile node

void Kartenstapel::load(XMLNode& node)
{
    // The order decides which value wins: the template is copied first, then the node's own
    // layouts and settings are laid over it. Layouts come before the settings because the extra
    // card wish needs the root layout, and its result goes into readSettings.
    Lanthorn::NamedObject::load(node);

    if (XMLAttribute* vorlage = node.getAttribute(L"VORLAGE")) {
        // A pile that names itself as its template is skipped without a log line. Copying from
        // itself would append to m_anordnungen while the same list is being walked.
        Kartenstapel* found = Kartenmanager::getInstance()->findStapelVorlage(vorlage->getValue());
        if (found && found != this)
            copyFromTemplate(*found);
        else if (!found)
            PileKeyReader(node, m_sourceFile, getName())
                .report(L"VORLAGE \"" + vorlage->getValue() + L"\" names no pile template; ignored");
    }

    readLayouts(node);

    // The wish counts as 1 when the flag is set, a root layout exists and createExtraCardWish
    // reports success. It is then added to the number of face-down cards to deal.
    unsigned extraCardWish = 0;
    if (XMLAttribute* wish = node.getAttribute(L"AUTO_CREATE_EXTRACARD_WISH")) {
        if (wish->getBool() && m_rootAnordnung)
            extraCardWish = m_rootAnordnung->createExtraCardWish() ? 1 : 0;
    }
    readSettings(node, extraCardWish);
}

void Kartenstapel::readLayouts(XMLNode& node)
{
    // Layouts copied from a template are already in the list here. A layout in the node replaces a
    // copy of the same name, and other names are added to the copies.
    const unsigned count = node.getChildCount(L"ANORDNUNG");
    for (unsigned i = 0; i < count; ++i) {
        XMLNode* child = node.getChild(L"ANORDNUNG", int(i));
        if (!child)
            continue;
        // The reference from new passes to m_anordnungen and is given back by clearAnordnungen or
        // by a later replacement. The name is looked up before the new layout joins the list;
        // afterwards the search could find the new layout itself.
        auto* anordnung = new Anordnung(*child, this);
        if (Anordnung* old = findAnordnung(anordnung->getName())) {
            // The root pointer has to be cleared before the old layout is released, or it would
            // point at a layout the pile no longer holds. The root is chosen again below.
            if (old == m_rootAnordnung)
                m_rootAnordnung = nullptr;
            m_anordnungen.erase(std::find(m_anordnungen.begin(), m_anordnungen.end(), old));
            old->release();
        }
        m_anordnungen.push_back(anordnung);
    }

    // Links between layouts are made by name, so they are resolved after the whole list stands; a
    // layout may name one that comes later in the node. This pass also links the copies taken from
    // a template.
    for (Anordnung* anordnung : m_anordnungen)
        anordnung->resolveNext();

    if (XMLAttribute* root = node.getAttribute(L"ROOT_ANORDNUNG")) {
        m_rootAnordnung = findAnordnung(root->getValue());
        if (!m_rootAnordnung)
            PileKeyReader(node, m_sourceFile, getName())
                .report(L"ROOT_ANORDNUNG \"" + root->getValue() + L"\" names no layout of the pile");
    }
    // This is reached without a root when none was copied or it was replaced, and also when
    // ROOT_ANORDNUNG names an unknown layout. The first layout in the list steps in, so a pile
    // with at least one layout leaves here with a root.
    if (!m_rootAnordnung && !m_anordnungen.empty())
        m_rootAnordnung = m_anordnungen.front();
}

void Kartenstapel::readNameList(XMLNode& node, const wchar_t* name, std::vector<std::wstring>& list)
{
    // The names are appended and the list is not cleared, so a pile built from a template keeps
    // the template's names and adds its own. A name given in both places is then listed twice.
    XMLNode* child = node.getChild(name);
    if (!child)
        return;
    for (Lanthorn::XMLProperty* property : child->properties())
        if (property)
            list.push_back(property->getValue());
}

void Kartenstapel::readPosition(XMLNode& node)
{
    // One number serves both axes: "5" gives (5, 5), while "5 7" gives (5, 7). POSITION_REL is
    // read second and therefore wins when both keys are present, since setRelativePosition
    // overwrites the position as well.
    PileKeyReader keys(node, m_sourceFile, getName());
    std::vector<float> values;
    if (keys.readFloats(L"POSITION", values, 2))
        setStapelPosition(D3DXVECTOR2(values[0], values.size() > 1 ? values[1] : values[0]));
    if (keys.readFloats(L"POSITION_REL", values, 2))
        setRelativePosition(D3DXVECTOR2(values[0], values.size() > 1 ? values[1] : values[0]));
}

void Kartenstapel::readSettings(XMLNode& node, const unsigned& extraCardWish)
{
    // Fields whose key is absent keep what they had, be it their default or the template's value.
    // A setting added here must also be added to copyFromTemplate, or piles built from a template
    // will not inherit it.
    PileKeyReader keys(node, m_sourceFile, getName());
    std::wstring text;

    if (keys.text(L"USERNAME", text))
        setUserName(text);
    if (keys.text(L"STAPELTYP", text))
        m_stapelTyp = stapelTypFromString(text);
    keys.readFloat(L"RENDER_INDEX", m_renderIndex);
    keys.readFloat(L"WILDCARD_PROP", m_wildcardProp);
    keys.readFloat(L"JOKER_PROP", m_jokerProp);
    keys.readShort(L"ABSCHATTUNG", m_abschattung);
    readPosition(node);
    keys.readFarbe(L"INIT_KARTEN_FARBE", m_initKartenFarbe);
    keys.readWert(L"INIT_KARTEN_WERT", m_initKartenWert);
    keys.readUnsigned(L"INIT_KARTEN_SICHTBAR", m_initKartenSichtbar);
    // The wish is added just when the node gives a count of its own. A count of 3 with a wish of 1
    // becomes 4, and an unlimited count stays unlimited instead of wrapping to 0.
    if (node.getAttribute(L"INIT_KARTEN_VERDECKT")) {
        unsigned verdeckt = m_initKartenVerdeckt;
        keys.readUnsigned(L"INIT_KARTEN_VERDECKT", verdeckt);
        m_initKartenVerdeckt = addSaturating(verdeckt, extraCardWish);
    }
    keys.readUnsigned(L"MAX_ANZ_FILL_KARTEN", m_maxAnzFillKarten);
    readNameList(node, L"QUELLSTAPEL", m_quellStapel);
    readNameList(node, L"ZIELSTAPEL", m_zielStapel);
    readNameList(node, L"VERKNÜPFT", m_verknuepft);
    readNameList(node, L"AUTO_FILL", m_autoFillStapel);
    readNameList(node, L"PAIR_GOAL", m_pairGoal);
    keys.readFarbe(L"ACCEPT_KARTEN_FARBE", m_acceptKartenFarbe);
    keys.readWert(L"ACCEPT_KARTEN_WERT", m_acceptKartenWert);
    keys.readFarbe(L"ACCEPT_KARTEN_FARBE_LEER", m_acceptKartenFarbeLeer);
    keys.readWert(L"ACCEPT_KARTEN_WERT_LEER", m_acceptKartenWertLeer);
    keys.readUnsigned(L"ACCEPT_STAPEL_SIZE", m_acceptStapelSize);
    keys.readUnsigned(L"MIN_ACCEPT_STAPEL_SIZE", m_minAcceptStapelSize);
    keys.readFloat(L"SCALE", m_scale);
    keys.readShort(L"MOVE_STAPEL", m_moveStapel);
    keys.readBool(L"CAN_MOVE_STAPEL", m_canMoveStapel);
    keys.readBool(L"MOVE_STAPEL_CHECK", m_moveStapelCheck);
    keys.readBool(L"ACCEPT_STAPEL_CHECK", m_acceptStapelCheck);
    keys.readFarbe(L"MOVE_STAPEL_FARBE", m_moveStapelFarbe);
    keys.readWert(L"MOVE_STAPEL_WERT", m_moveStapelWert);
    keys.readUnsigned(L"MOVE_STAPEL_MAX_SIZE", m_moveStapelMaxSize);
    keys.readUnsigned(L"MOVE_STAPEL_MIN_SIZE", m_moveStapelMinSize);
    keys.readBool(L"MOVE_STAPEL_MAX_SIZE_ANZ_VERKN_LEER", m_moveStapelMaxSizeAnzVerknLeer);
    keys.readBool(L"ONLY_ACTIVE_IF_VERK_LEER", m_onlyActiveIfVerkLeer);
    // Reading this flag as 1 also resets the shuffle mode. MISCHEN_MODE is read further down, so a
    // node that has both keys ends up with the mode it names.
    if (node.getAttribute(L"IS_ZIELSTAPEL")) {
        keys.readUnsigned(L"IS_ZIELSTAPEL", m_isZielStapel);
        if (m_isZielStapel == 1)
            m_mischenMode = 0; // a goal pile is never shuffled
    }
    keys.readBool(L"USE_SINGLE_DBL_CLICK", m_useSingleDblClick);
    // The range is rebuilt from the flag alone, which drops a wrap mode copied from a template.
    // WRAP_MODE must be read after this, or its effect would be overwritten.
    if (node.getAttribute(L"WRAP_AROUND")) {
        bool wrap = m_wrapRange.wrap;
        keys.readBool(L"WRAP_AROUND", wrap);
        m_wrapRange = WrapRange(wrap);
    }
    if (keys.text(L"WRAP_MODE", text))
        m_wrapRange.setWrapMode(text);
    keys.readBool(L"AUTO_FILL", m_autoFill);
    keys.readBool(L"AUTO_FILL_MAKE_VISIBLE", m_autoFillMakeVisible);
    keys.readBool(L"PAIRS", m_pairs);
    keys.readUnsigned(L"ANZAHL_AUFDECKEN", m_anzahlAufdecken);
    if (keys.text(L"CLICK_ON_VERDECKT", text))
        m_clickOnVerdeckt = clickOnVerdecktFromString(text);
    keys.readBool(L"CLICK_ON_VERDECKT_IGNORE_VERDECKT", m_clickOnVerdecktIgnoreVerdeckt);
    if (keys.text(L"CLICK_ON_LEER", text))
        m_clickOnLeer = clickOnLeerFromString(text);
    keys.readUnsigned(L"REST_COUNT_HOLEN", m_restCountHolen);
    // This runs with or without the key, so the start value matches the count the pile begins
    // with, even one from a template. The undo data saves and restores m_restCountHolen but not
    // this start value.
    m_restCountHolenStart = m_restCountHolen;
    if (keys.text(L"MISCHEN_MODE", text))
        m_mischenMode = mischenModeFromString(text);
    keys.readBool(L"DRAW_STAPEL", m_drawStapel);
    keys.readBool(L"DECKE_TOPKARTE_AUF", m_deckeTopkarteAuf);
    keys.readFloat(L"MAKE_KARTEN_VISIBLE_VERH", m_makeKartenVisibleVerh);
    keys.readInt(L"WIN_ON_CARD_COUNT", m_winOnCardCount);
    keys.readBool(L"WIN_ON_CARD_COUNT_EXCL", m_winOnCardCountExcl);
    keys.readBool(L"CAN_EIGENE_KARTEN_AUF_SICH_SELBST_LEGEN", m_canEigeneKartenAufSichSelbstLegen);
    keys.readBool(L"ADD_CARDS_INDUVIDUALLY", m_addCardsIndividually);
    keys.readBool(L"TOPKARTE_IMMER_AUFGEDECKT", m_topkarteImmerAufgedeckt);
    keys.readBool(L"AUTO_MOVE_DEALED_CARDS_TO_GOAL", m_autoMoveDealedCardsToGoal);
    keys.readIntList(L"POST_INIT_KARTEN_AUFDECKEN", m_postInitKartenAufdecken);
    keys.readIntList(L"POST_INIT_KARTEN_VERDECKEN", m_postInitKartenVerdecken);
    keys.readBool(L"ACCEPT_INNERHALB_STAPEL", m_acceptInnerhalbStapel);
}

// [SECTION] Templates

void Kartenstapel::copyFromTemplate(const Kartenstapel& vorlage)
{
    // The position, its relative form, the pending flag and the card size belong together and are
    // copied as a group. With the flag left out, the next card set could recompute the position
    // from a relative value that was not yet derived.
    m_position = vorlage.m_position;
    m_relativePosition = vorlage.m_relativePosition;
    m_relativePending = vorlage.m_relativePending;
    m_offsetUnit = vorlage.m_offsetUnit;
    m_randomOffset = vorlage.m_randomOffset;
    m_randomRotation = vorlage.m_randomRotation;
    m_cardSize = vorlage.m_cardSize;
    m_scale = vorlage.m_scale;

    // The copies are linked by name once the pile's own layouts are read (load).
    for (Anordnung* anordnung : vorlage.m_anordnungen) {
        // Each copy is made for this pile, so the template keeps its own layouts. The root is
        // matched by pointer while copying, because the template's root pointer refers to the
        // template's layout and not to the copy.
        auto* copy = new Anordnung(*anordnung, this);
        m_anordnungen.push_back(copy);
        if (anordnung == vorlage.m_rootAnordnung)
            m_rootAnordnung = copy;
    }

    m_initKartenSichtbar = vorlage.m_initKartenSichtbar;
    m_initKartenVerdeckt = vorlage.m_initKartenVerdeckt;
    m_initKartenFarbe = vorlage.m_initKartenFarbe;
    m_initKartenWert = vorlage.m_initKartenWert;
    m_acceptKartenFarbe = vorlage.m_acceptKartenFarbe;
    m_acceptKartenFarbeLeer = vorlage.m_acceptKartenFarbeLeer;
    m_moveStapelFarbe = vorlage.m_moveStapelFarbe;
    m_acceptKartenWert = vorlage.m_acceptKartenWert;
    m_acceptKartenWertLeer = vorlage.m_acceptKartenWertLeer;
    m_moveStapelWert = vorlage.m_moveStapelWert;
    m_clickOnVerdeckt = vorlage.m_clickOnVerdeckt;
    m_clickOnLeer = vorlage.m_clickOnLeer;
    // The current and the starting count are copied separately, since they may differ by the time
    // the template is used.
    m_restCountHolen = vorlage.m_restCountHolen;
    m_restCountHolenStart = vorlage.m_restCountHolenStart;
    m_wrapRange = vorlage.m_wrapRange;
    m_quellStapel = vorlage.m_quellStapel;
    m_zielStapel = vorlage.m_zielStapel;
    m_verknuepft = vorlage.m_verknuepft;
    m_autoFillStapel = vorlage.m_autoFillStapel;
    m_pairGoal = vorlage.m_pairGoal;

    m_moveStapelMaxSize = vorlage.m_moveStapelMaxSize;
    m_moveStapelMinSize = vorlage.m_moveStapelMinSize;
    m_moveStapel = vorlage.m_moveStapel;
    m_canMoveStapel = vorlage.m_canMoveStapel;
    m_moveStapelMaxSizeAnzVerknLeer = vorlage.m_moveStapelMaxSizeAnzVerknLeer;
    m_maxAnzFillKarten = vorlage.m_maxAnzFillKarten;
    m_moveStapelCheck = vorlage.m_moveStapelCheck;
    m_acceptStapelCheck = vorlage.m_acceptStapelCheck;
    m_acceptStapelSize = vorlage.m_acceptStapelSize;
    m_minAcceptStapelSize = vorlage.m_minAcceptStapelSize;
    m_autoFill = vorlage.m_autoFill;
    m_autoFillMakeVisible = vorlage.m_autoFillMakeVisible;
    m_onlyActiveIfVerkLeer = vorlage.m_onlyActiveIfVerkLeer;
    m_isZielStapel = vorlage.m_isZielStapel;
    m_anzahlAufdecken = vorlage.m_anzahlAufdecken;
    m_useSingleDblClick = vorlage.m_useSingleDblClick;
    m_pairs = vorlage.m_pairs;
    m_stapelTyp = vorlage.m_stapelTyp;
    m_mischenMode = vorlage.m_mischenMode;
    m_drawStapel = vorlage.m_drawStapel;
    m_deckeTopkarteAuf = vorlage.m_deckeTopkarteAuf;
    // Both pointers are counted references and go through holdReference. A plain assignment would
    // leak the objects taken in the constructor and let the destructor release ones that were not
    // acquired.
    holdReference(m_kartenset, vorlage.m_kartenset);
    holdReference(m_style, vorlage.m_style);
    m_makeKartenVisibleVerh = vorlage.m_makeKartenVisibleVerh;
    m_renderIndex = vorlage.m_renderIndex;
    m_wildcardProp = vorlage.m_wildcardProp;
    m_jokerProp = vorlage.m_jokerProp;
    m_abschattung = vorlage.m_abschattung;
    m_winOnCardCount = vorlage.m_winOnCardCount;
    m_winOnCardCountExcl = vorlage.m_winOnCardCountExcl;
    m_canEigeneKartenAufSichSelbstLegen = vorlage.m_canEigeneKartenAufSichSelbstLegen;
    m_addCardsIndividually = vorlage.m_addCardsIndividually;
    m_topkarteImmerAufgedeckt = vorlage.m_topkarteImmerAufgedeckt;
    m_clickOnVerdecktIgnoreVerdeckt = vorlage.m_clickOnVerdecktIgnoreVerdeckt;
    m_autoMoveDealedCardsToGoal = vorlage.m_autoMoveDealedCardsToGoal;
    m_acceptInnerhalbStapel = vorlage.m_acceptInnerhalbStapel;
    m_postInitKartenAufdecken = vorlage.m_postInitKartenAufdecken;
    m_postInitKartenVerdecken = vorlage.m_postInitKartenVerdecken;
}

// [SECTION] Layouts and cards

Kartenstapel::Anordnung* Kartenstapel::findAnordnung(const std::wstring& name) const
{
    // The pointer returned is borrowed; no reference is added for the caller. Should two layouts
    // share a name, the earlier one is found.
    for (Anordnung* anordnung : m_anordnungen)
        if (anordnung->getName() == name)
            return anordnung;
    return nullptr;
}

void Kartenstapel::getPosition(D3DXVECTOR2& out) const
{
    // With cards present, the answer is the position of the first card and not that of the pile.
    // The stored position serves for an empty pile or one without a root layout.
    Karte* first = m_rootAnordnung ? m_rootAnordnung->findFirstKarte() : nullptr;
    if (first)
        first->getPosition(out, false);
    else
        out = m_position;
}

void Kartenstapel::getKarten(std::vector<Karte*>& out, const bool& faceDown, const bool& faceUp) const
{
    // The output is emptied before the root is tested, so a pile without a root yields an empty
    // list and not the caller's old entries.
    out.clear();
    if (m_rootAnordnung)
        m_rootAnordnung->collectKarten(faceDown, faceUp, out);
}

unsigned Kartenstapel::getKartenCount() const
{
    // The count is not stored; each call collects the face-up and face-down cards anew. Keep the
    // result when it is needed repeatedly in a loop.
    std::vector<Karte*> karten;
    getKarten(karten, true, true);
    return unsigned(karten.size());
}

bool Kartenstapel::isEmpty() const
{
    return getKartenCount() == 0;
}

void Kartenstapel::setAllVisible(const bool& faceUp, const float& speed)
{
    // This walks the pile's whole list of layouts directly, unlike getKarten, which asks the root.
    // Entries without a card are skipped.
    for (Anordnung* anordnung : m_anordnungen)
        for (Karte* karte : anordnung->getKarten())
            if (karte)
                karte->setVisible(faceUp, speed, 0.0f);
}

bool Kartenstapel::isAccordion() const
{
    // All three settings must agree. The result changes two things elsewhere: addRun leaves the
    // links of the moved cards in place, and sendPair sends one card of the pair to the goal
    // instead of both.
    return m_pairs && m_acceptKartenFarbe == FARBE_PAIR_ACCORDION && m_acceptKartenWert == WERT_PAIR_ACCORDION;
}

// [SECTION] Adding and removing cards

bool Kartenstapel::hasRoomFor(const unsigned& count) const
{
    // Without a root layout the answer is false even for a count of 0, because there is nowhere to
    // put a card.
    if (!m_rootAnordnung)
        return false;
    const unsigned room = m_rootAnordnung->getCapacity(true);
    return room == UNLIMITED || room >= count;
}

// A card can be placed in a free slot, paired with another card, or both. The result is true when
// at least one of these happened; on false, the card was neither placed nor sent away.
bool Kartenstapel::addKarte(Karte* karte, Karte* onto, const bool& relink, const bool& noPairs)
{
    if (!karte)
        return false;

    // Pair mode is a card laid on another card of this same pile. The card then takes no new slot,
    // and the card beneath it is the sole candidate as partner. noPairs turns off every kind of
    // pairing; sendPair uses it so that its own moves do not start further pairs.
    const bool pairMode = !noPairs && m_acceptInnerhalbStapel && m_pairs && onto && onto != karte &&
                          onto->getStapel() == this;
    const bool mayPair = pairMode || (!noPairs && m_pairs);
    std::vector<Karte*> partners;
    bool placed = false;

    if (pairMode) {
        partners.push_back(onto);
    } else {
        // The card goes to the layout that holds the card it is laid on. Without such a card, or
        // when no layout contains it, the root layout is used.
        Anordnung* layout = m_rootAnordnung;
        if (onto) {
            for (Anordnung* anordnung : m_anordnungen) {
                if (anordnung->containsKarte(onto)) {
                    layout = anordnung;
                    break;
                }
            }
        }
        if (layout) {
            // The free cards are collected before the new card is placed, so they show the layout
            // as the player left it. The card itself is taken out of the list because it may
            // already lie here, and it must not become its own partner.
            layout->getFreeKarten(partners);
            partners.erase(std::remove(partners.begin(), partners.end(), karte), partners.end());
            unsigned slotCount = 0;
            if (Anordnung* target = layout->findFreeAnordnung(slotCount)) {
                target->addKarte(karte);
                placed = true;
            }
        }
    }

    // The goal of a pair is chosen before anything else changes: a card that neither found a
    // place nor a partner with a goal stays where it was.
    Kartenstapel* goal = nullptr;
    if (mayPair && !partners.empty() && !m_pairGoal.empty())
        goal = findPairGoal();
    // An accordion pair sends one card to the goal, any other pair two, and the goal needs room
    // for all of them. If it has too little, the pairing is dropped: a placed card stays on the
    // pile, and an unplaced one is refused below.
    if (goal && !goal->hasRoomFor(pairMode && isAccordion() ? 1 : 2))
        goal = nullptr;
    if (!placed && !goal)
        return false;

    if (!pairMode) {
        // In pair mode no slot was filled, so scaling and relinking are skipped. Without a style
        // the speed is 0.
        const float speed = m_style ? m_style->anordnenSpeed : 0.0f;
        karte->setScale(m_scale, speed, 0.0f);
        if (relink && m_rootAnordnung)
            m_rootAnordnung->relink();
    }
    // A goal is chosen only when there are partners, so front() is valid here. The first free card
    // becomes the partner, and the pair leaves after the relinking above.
    if (goal)
        sendPair(karte, partners.front(), pairMode, goal);
    return true;
}

bool Kartenstapel::addRun(const Run& run, Karte* target)
{
    if (run.empty() || !m_rootAnordnung)
        return false;
    // A pile that forms pairs skips this test, because its cards can leave for the goal and need
    // not all find a slot. Other piles refuse the whole run up front instead of taking part of it.
    if (!m_pairs && !hasRoomFor(unsigned(run.size())))
        return false;

    const bool accordion = isAccordion();
    bool allPlaced = true;
    for (size_t i = 0; i < run.size(); ++i) {
        Karte* karte = run[i].first;
        if (!karte)
            continue;
        // Cards of a run are still linked to one another and to where they came from, so the links
        // are cut before each card is placed. An accordion card keeps them here, and sendPair
        // later compares the places of the two cards in the row.
        if (!accordion)
            karte->detachLinks(false, true, true);
        Karte* onto = nullptr;
        // Each card is laid on the one before it: a run A, B, C on target T puts A on T, B on A
        // and C on B. Without a target, every card goes to the root layout.
        if (target)
            onto = i == 0 ? target : run[i - 1].first;
        // A card that finds no place does not stop the loop; the rest are still tried. A result of
        // false can therefore mean that part of the run was placed.
        if (!addKarte(karte, onto, false, false))
            allPlaced = false;
    }
    // addKarte was told not to relink, so the links are rebuilt once here for the whole run.
    if (m_rootAnordnung)
        m_rootAnordnung->relink();
    return allPlaced;
}

bool Kartenstapel::removeKarte(Karte* karte, const bool& relink)
{
    // Nothing is changed when the root layout does not give up the card, so false also tells
    // sendPair that the card was not on this pile. After a success the card names no pile until
    // another one takes it.
    if (!karte || !m_rootAnordnung || !m_rootAnordnung->removeKarte(karte))
        return false;
    karte->setStapel(nullptr, std::wstring());
    karte->setTooltipOutdated(true);
    if (relink)
        m_rootAnordnung->relink();
    return true;
}

void Kartenstapel::relink()
{
    if (m_rootAnordnung)
        m_rootAnordnung->relink();
}

// [SECTION] Pairs

Kartenstapel* Kartenstapel::findPairGoal() const
{
    // A copy is shuffled so that m_pairGoal keeps its order for undoing, copying and later calls.
    // Names that match no pile are passed over, and the first existing pile in shuffled order is
    // the goal. Its room is checked by addKarte.
    std::vector<std::wstring> names = m_pairGoal;
    dealShuffle(names);
    Kartenmanager* manager = Kartenmanager::getInstance();
    for (const std::wstring& name : names)
        if (Kartenstapel* stapel = manager->findStapel(name))
            return stapel;
    return nullptr;
}

void Kartenstapel::sendPair(Karte* karte, Karte* partner, const bool& pairMode, Kartenstapel* goal)
{
    bool moveKarte = true;
    bool movePartner = true;
    if (pairMode && isAccordion()) {
        // Only one card of an accordion pair leaves: the one further along the row.
        const int depthKarte = rowDepth(karte);
        const int depthPartner = rowDepth(partner);
        moveKarte = depthPartner < depthKarte;
        movePartner = !moveKarte;
    }
    for (Karte* moving : {karte, partner}) {
        if ((moving == karte && !moveKarte) || (moving == partner && !movePartner))
            continue;
        // wasHere is false for a card that was paired without having been placed on this pile. The
        // goal takes the card with noPairs set, so arriving there cannot set off another pair.
        const bool wasHere = removeKarte(moving, true);
        if (goal->addKarte(moving, nullptr, true, true))
            continue;
        // The goal found no slot after all: the card stays on this pile rather than on none.
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 10,
                             L"Pair goal \"" + goal->getName() + L"\" took no card; \"" +
                                 moving->getName() + L"\" stays on \"" + getName() + L"\"");
        // A card returns here if it came from here, and the played card does so in any case,
        // because its caller has been promised a place for it. noPairs keeps this call from
        // entering sendPair again.
        if (wasHere || moving == karte)
            addKarte(moving, nullptr, true, true);
    }
    // Both cards are updated, including one that stayed behind, because its neighbour may have
    // gone. Then both piles are laid out anew with the style's speed.
    karte->updateLinkOffsets();
    partner->updateLinkOffsets();
    const float speed = m_style ? m_style->anordnenSpeed : 0.0f;
    goal->arrange(speed);
    arrange(speed);
}

// [SECTION] Position and style manager slots

void Kartenstapel::setStapelPosition(const D3DXVECTOR2& position)
{
    m_position = position;
    // The relative position counts in card sizes: (176, 256) with cards of 88 by 128 gives (2, 2).
    // onKartensetChanged uses it to keep the pile's place in the layout when the card size
    // changes.
    if (hasCardSize(m_cardSize)) {
        m_relativePosition = D3DXVECTOR2(position.x / m_cardSize.x, position.y / m_cardSize.y);
        m_relativePending = false;
    } else {
        // No card size yet: the relative position is derived once a card set arrives.
        m_relativePending = true;
    }
}

void Kartenstapel::setRelativePosition(const D3DXVECTOR2& relative)
{
    // This is the inverse of setStapelPosition: (2, 1.5) with cards of 88 by 128 gives (176, 192).
    // The relative value is now the leading one, so the pending flag is cleared and a later card
    // set recomputes the position from it.
    m_relativePosition = relative;
    m_relativePending = false;
    m_position = D3DXVECTOR2(relative.x * m_cardSize.x, relative.y * m_cardSize.y);
}

void Kartenstapel::updateOffsetUnit()
{
    if (!m_style)
        return;
    // The offset starts again from the style's value each time, so the card set's factors do not
    // pile up over repeated changes. It depends on both objects, which is why both slots call this
    // method.
    m_offsetUnit = m_style->verschiebung;
    if (m_kartenset) {
        m_offsetUnit.x *= m_kartenset->verschiebungMult.x;
        m_offsetUnit.y *= m_kartenset->verschiebungMult.y;
    }
}

void Kartenstapel::onStyleChanged(Style* style)
{
    if (!style)
        return;
    // A null style was turned away above, so the pile keeps its last style. The reference must be
    // moved before updateOffsetUnit, which reads m_style.
    holdReference(m_style, style);
    updateOffsetUnit();
    m_randomOffset = style->randVerschiebung;
    m_randomRotation = style->randRotation;
    arrange(0.0f);
}

void Kartenstapel::onKartensetChanged(Kartenset* kartenset)
{
    if (!kartenset)
        return;
    holdReference(m_kartenset, kartenset);
    updateOffsetUnit();
    // The size is copied, so a later change to the card set's size reaches the pile when this slot
    // runs again, even for the same set.
    m_cardSize = kartenset->cardSize;
    // A pending pile keeps its table position and derives the relative one, or stays pending if
    // the size is still unusable. Otherwise the pile moves with the size: relative (2, 1) goes
    // from (176, 128) at 88 by 128 to (220, 160) at 110 by 160.
    if (m_relativePending) {
        if (hasCardSize(m_cardSize))
            setStapelPosition(m_position);
    } else {
        m_position = D3DXVECTOR2(m_relativePosition.x * m_cardSize.x, m_relativePosition.y * m_cardSize.y);
    }
    arrange(0.0f);
}

// [SECTION] Render object

void Kartenstapel::getTableRect(Lanthorn::RectF& out, SolitaireCamera* camera) const
{
    // The rectangle is built around the pile's own position, not the first card's. With position
    // (100, 50), camera position (10, 20) and zoom 2 the centre is (210, 120); a width of 88 at
    // scale 1 then spans 122 to 298.
    D3DXVECTOR2 centre = m_position;
    float zoom = 1.0f;
    if (camera) {
        // The same mapping as the camera's tableToScreen: screen = camera position + table x zoom.
        zoom = camera->getZoom();
        centre = camera->getPosition() + centre * zoom;
    }
    float w = m_cardSize.x;
    float h = m_cardSize.y;
    // The card size is fitted to the picture's ratio when the set has a picture for this kind of
    // pile. Without one, the plain card size is used.
    if (m_kartenset && m_kartenset->getStapel(m_stapelTyp))
        Karte::fitToRatio(w, h, m_kartenset->getStapelRatio(m_stapelTyp));
    out.left = centre.x - w * m_scale * zoom / 2.0f;
    out.right = centre.x + w * m_scale * zoom / 2.0f;
    out.top = centre.y - h * m_scale * zoom / 2.0f;
    out.bottom = centre.y + h * m_scale * zoom / 2.0f;
}

void Kartenstapel::setSelectState(const int& state, const float& time)
{
    // The base keeps the state for the pile itself; the loop then passes it on to the face-up and
    // face-down cards that getKarten finds.
    KartenObjekt::setSelectState(state, time);
    std::vector<Karte*> karten;
    getKarten(karten, true, true);
    for (Karte* karte : karten)
        karte->setSelectState(state, time);
}

std::wstring Kartenstapel::describe() const
{
    std::vector<Karte*> karten;
    getKarten(karten, true, true);
    // The text has the form "name (type) 2 [a, b*]", where the star marks a card lying face up.
    std::wstring text = getName() + L" (" + stapelTypToString(m_stapelTyp) + L") " +
                        Lanthorn::formatUnsigned(unsigned(karten.size())) + L" [";
    for (size_t i = 0; i < karten.size(); ++i) {
        if (i > 0)
            text += L", ";
        text += karten[i]->getName();
        if (karten[i]->isVisible())
            text += L"*";
    }
    return text + L"]";
}

// [SECTION] Tooltip, quick save and undo

Kartenstapel::KartenstapelUndoData::KartenstapelUndoData(Kartenstapel* stapel)
    : UndoData(stapel)
    , relativePosition(stapel->m_relativePosition)
    , scale(stapel->m_scale)
    , restCountHolen(stapel->m_restCountHolen)
{
}

void Kartenstapel::KartenstapelUndoData::restore()
{
    // The cast relies on the constructor, which accepts no other owner than a Kartenstapel.
    auto* stapel = static_cast<Kartenstapel*>(m_owner);
    if (!stapel)
        return;
    // A pile placed in table units before any card size was known keeps that placement until
    // a card set arrives; only a real change of the relative position moves it.
    if (stapel->m_relativePosition != relativePosition)
        stapel->setRelativePosition(relativePosition);
    stapel->m_scale = scale;
    // The redeals left come back with the step, so undoing a recycle returns its redeal.
    stapel->m_restCountHolen = restCountHolen;
    // The tooltip is marked outdated after the values are back, since the restored step may change
    // what it shows.
    stapel->setTooltipOutdated();
}

void Kartenstapel::saveUndoStep()
{
    // The pile's base saves its step before the pile's own data is appended to it. Each layout
    // then saves a step too, so that stepUndo can move the pile and its layouts together.
    UndoObjekt::saveUndoStep();
    appendUndoData(new KartenstapelUndoData(this));
    for (Anordnung* anordnung : m_anordnungen)
        anordnung->saveUndoStep();
}

void Kartenstapel::discardUndoSteps(const int& firstStep)
{
    // The layouts must drop the same steps as the pile, or a later stepUndo would combine states
    // from different moves.
    UndoObjekt::discardUndoSteps(firstStep);
    for (Anordnung* anordnung : m_anordnungen)
        anordnung->discardUndoSteps(firstStep);
}

int Kartenstapel::stepUndo(const int& delta)
{
    // The layouts receive the requested delta, not the change the pile reports. The return value
    // speaks for the pile's own steps; the results of the layouts are not passed on.
    const int change = UndoObjekt::stepUndo(delta);
    for (Anordnung* anordnung : m_anordnungen)
        anordnung->stepUndo(delta);
    return change;
}

} // namespace Solitaire
