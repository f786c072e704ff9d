// Tooltips of cards and piles on shipped variants with the shipped English texts: the pile
// lines (kind, size, room, what an empty pile takes), the card lines (suit and value, whether
// it can be moved, what may be put on it), the separators, and translations that ask the
// count formatter for the wrong arguments.
//
// [SECTION] Fixture
// [SECTION] Pile tooltips
// [SECTION] Card tooltips
// [SECTION] Separators
// [SECTION] Translated texts

#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"

#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace Solitaire;
using Lanthorn::XMLNode;

namespace {

std::string narrow(const std::wstring& text)
{
    return Lanthorn::toUtf8(text);
}

// [SECTION] Fixture

// A fresh style manager with one card set, a fresh card manager, and the shipped language file
// with English current, wired to the tooltips; lines are joined with " | ". Cards made by a
// test are released after the manager is gone.
class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"CLASSIC\"/><GAMESTYLE NAME=\"CLASSIC\"/></STYLES>",
                        L"<KARTENSET NAME=\"TEST\" DEFAULT_SIZE=\"88 128\"/>");

        XMLNode texts;
        ASSERT_TRUE(Lanthorn::readXML(texts, Lanthorn::fromOsPath((SOURCE_DIR / "data" / "texte.lng").string()), 0));
        m_languages.load(texts, L"data\\texte.lng");
        ASSERT_EQ(m_languages.getCurrentLanguageName(), L"ENGLISH");
        useLanguageForTooltips(&m_languages);
        tooltipSeparator = L" | ";
    }

    void TearDown() override
    {
        useLanguageForTooltips(nullptr);
        tooltipSeparator = L"\n";
        Kartenmanager::destroyInstance();
        for (Karte* karte : m_karten)
            karte->release();
        m_karten.clear();
        StyleManager::destroyInstance();
    }

    static XMLNode parse(const std::wstring& text) { return parseTableText(text); }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // Loads a shipped variant (data/Level/<name>.sol) on a reset table, without dealing.
    static void loadVariant(const std::string& name)
    {
        XMLNode root;
        const std::filesystem::path file = SOURCE_DIR / "data" / "Level" / (name + ".sol");
        ASSERT_TRUE(Lanthorn::readXML(root, Lanthorn::fromOsPath(file.string()), 0)) << name;
        km()->reset();
        km()->load(root, L"data\\Level\\" + Lanthorn::fromUtf8(name) + L".sol");
    }

    // Loads a variant given as the piles of its root element.
    static void loadInline(const std::wstring& piles)
    {
        km()->reset();
        XMLNode root = parse(L"<VARIANT NAME=\"T\">" + piles + L"</VARIANT>");
        km()->load(root, L"tooltip-test.sol");
    }

    static Kartenstapel* stapel(const std::wstring& name)
    {
        Kartenstapel* found = km()->findStapel(name);
        EXPECT_NE(found, nullptr) << narrow(name);
        return found;
    }

    // Lays cards on a pile, bottom first, written as value and suit letter with "v" for face
    // down: "8D 7C" the eight of diamonds with the seven of clubs on it; "*" is a star card.
    // Returns the cards laid.
    std::vector<Karte*> lay(const std::wstring& stapelName, const std::wstring& cards)
    {
        static const std::wstring VALUES = L"A23456789TJQK";
        static const std::wstring SUITS = L"CDSH"; // KREUZ, KARO, PIK, HERZ
        std::vector<Karte*> laid;
        Kartenstapel* target = stapel(stapelName);
        std::wistringstream in(cards);
        std::wstring token;
        while (target && in >> token) {
            Karte* karte = nullptr;
            if (token == L"*") {
                karte = new Karte(0, FARBE_EXTRA, 0, unsigned(m_karten.size()));
                karte->setVisible(true, 0.0f, 0.0f);
            } else {
                const size_t wert = VALUES.find(token[0]);
                const size_t farbe = token.size() > 1 ? SUITS.find(token[1]) : std::wstring::npos;
                if (wert == std::wstring::npos || farbe == std::wstring::npos) {
                    ADD_FAILURE() << "bad card " << narrow(token);
                    break;
                }
                karte = new Karte(Wert(wert), Farbe(farbe), 0, unsigned(m_karten.size()));
                karte->setVisible(token.size() == 2, 0.0f, 0.0f);
            }
            m_karten.push_back(karte);
            EXPECT_TRUE(target->addKarte(karte, nullptr, true, true)) << narrow(stapelName) << " takes " << narrow(token);
            laid.push_back(karte);
        }
        return laid;
    }

    // A loose card that lies on no pile.
    Karte* looseKarte(const Wert& wert, const Farbe& farbe)
    {
        auto* karte = new Karte(wert, farbe, 0, unsigned(m_karten.size()));
        karte->setVisible(true, 0.0f, 0.0f);
        m_karten.push_back(karte);
        return karte;
    }

    static std::wstring pileText(const std::wstring& name, bool withRules, bool* acceptsMore = nullptr)
    {
        bool more = false;
        const std::wstring text = stapel(name)->getTooltipText(true, withRules, more);
        if (acceptsMore)
            *acceptsMore = more;
        return text;
    }

    static std::wstring cardText(Karte* karte, bool withPile, bool withRules, bool acceptsMore = true)
    {
        return karte->getTooltipText(withPile, withRules, acceptsMore);
    }

    Lanthorn::LanguageManager m_languages;
    std::vector<Karte*> m_karten;
};

// [SECTION] Pile tooltips

struct PileCase {
    const char* variant;
    const wchar_t* pile;
    const wchar_t* cards; // laid bottom first before asking
    bool withRules;
    const wchar_t* expected;
    bool acceptsMore;
};

// Kind, size (one card singular, none plural), room only while it is below 14, and with the
// rules what an empty pile takes; acceptsMore follows the room, unlimited counting as room.
TEST_F(TooltipTest, PileTellsKindSizeRoomAndWhatItTakesWhenEmpty)
{
    const PileCase cases[] = {
        {"KlondikeDrawOne", L"T1", L"", true, L"Tableau | 0 cards | Takes: king", true},
        {"KlondikeDrawOne", L"T1", L"5Dv 8D 7C", false, L"Tableau | 3 cards", true},
        {"KlondikeDrawOne", L"STOCK", L"2Cv", true, L"Stock | 1 card | Takes: any card", true},
        {"KlondikeDrawOne", L"F1", L"", true, L"Foundation | 0 cards | Room for 13 more cards | Takes: ace", true},
        {"KlondikeDrawOne", L"F1", L"AH 2H", false, L"Foundation | 2 cards | Room for 11 more cards", true},
        {"FreeCell", L"C1", L"", true, L"Cell | 0 cards | Room for 1 more card | Takes: any card", true},
        {"FreeCell", L"C1", L"9H", true, L"Cell | 1 card | Room for 0 more cards | Takes: nothing", false},
        {"FreeCell", L"C1", L"9H", false, L"Cell | 1 card | Room for 0 more cards", false},
        {"Golf", L"F", L"5H", true, L"Foundation | 1 card | Takes: any card", true},
    };
    for (const PileCase& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + narrow(c.pile) + " [" + narrow(c.cards) + "]");
        loadVariant(c.variant);
        lay(c.pile, c.cards);
        bool acceptsMore = !c.acceptsMore;
        EXPECT_EQ(narrow(pileText(c.pile, c.withRules, &acceptsMore)), narrow(c.expected));
        EXPECT_EQ(acceptsMore, c.acceptsMore);
    }
}

// The room line appears from 13 free places down and not from 14; a layout of no limit never
// shows one; a pile without any layout has no room.
TEST_F(TooltipTest, RoomLineOnlyBelowFourteen)
{
    loadInline(L"<STAPEL NAME=\"A\" STAPELTYP=\"RESERVE\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"14\"/></STAPEL>"
               L"<STAPEL NAME=\"B\" STAPELTYP=\"RESERVE\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"13\"/></STAPEL>"
               L"<STAPEL NAME=\"C\" STAPELTYP=\"RESERVE\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
               L"<STAPEL NAME=\"D\" STAPELTYP=\"ABLAGE\"/>");
    EXPECT_EQ(narrow(pileText(L"A", false)), "Reserve | 0 cards");
    EXPECT_EQ(narrow(pileText(L"B", false)), "Reserve | 0 cards | Room for 13 more cards");
    lay(L"A", L"2C");
    EXPECT_EQ(narrow(pileText(L"A", false)), "Reserve | 1 card | Room for 13 more cards");
    EXPECT_EQ(narrow(pileText(L"C", false)), "Reserve | 0 cards");
    bool acceptsMore = false;
    EXPECT_EQ(narrow(pileText(L"C", true, &acceptsMore)), "Reserve | 0 cards | Takes: any card");
    EXPECT_TRUE(acceptsMore);
    ASSERT_EQ(stapel(L"D")->getRootAnordnung(), nullptr);
    EXPECT_EQ(narrow(pileText(L"D", true, &acceptsMore)), "Discard pile | 0 cards | Room for 0 more cards | Takes: nothing");
    EXPECT_FALSE(acceptsMore);
}

// An empty pile's rules in each of their shapes: suit alone, value alone, both, and a rule
// that takes nothing (no "Takes" then).
TEST_F(TooltipTest, EmptyPileRulesInEachShape)
{
    struct RuleCase {
        const wchar_t* rules;
        const char* expected;
    };
    const RuleCase cases[] = {
        {L"ACCEPT_KARTEN_FARBE_LEER=\"ALLES\" ACCEPT_KARTEN_WERT_LEER=\"ALLES\"", "Reserve | 0 cards | Takes: any card"},
        {L"ACCEPT_KARTEN_FARBE_LEER=\"ALLES\" ACCEPT_KARTEN_WERT_LEER=\"DAME\"", "Reserve | 0 cards | Takes: queen"},
        {L"ACCEPT_KARTEN_FARBE_LEER=\"HERZ\" ACCEPT_KARTEN_WERT_LEER=\"ALLES\"", "Reserve | 0 cards | Takes: heart"},
        {L"ACCEPT_KARTEN_FARBE_LEER=\"PIK\" ACCEPT_KARTEN_WERT_LEER=\"ASS\"", "Reserve | 0 cards | Takes: spade ace"},
        {L"ACCEPT_KARTEN_FARBE_LEER=\"NICHTS\" ACCEPT_KARTEN_WERT_LEER=\"ASS\"", "Reserve | 0 cards"},
        {L"ACCEPT_KARTEN_FARBE_LEER=\"ROT\" ACCEPT_KARTEN_WERT_LEER=\"NICHTS\"", "Reserve | 0 cards"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(narrow(c.rules));
        loadInline(L"<STAPEL NAME=\"P\" STAPELTYP=\"RESERVE\" " + std::wstring(c.rules) +
                   L"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>");
        EXPECT_EQ(narrow(pileText(L"P", true)), c.expected);
    }
}

// [SECTION] Card tooltips

struct CardCase {
    const char* variant;
    const wchar_t* pile;
    const wchar_t* cards; // laid bottom first
    int asked;            // index of the card asked, bottom first
    bool withPile;
    bool withRules;
    bool acceptsMore;
    const wchar_t* expected;
};

// A face-up card: its pile's lines when asked with the pile, suit and value, whether it can be
// moved, and, on top of its pile with rules asked for, what may be laid on it.
TEST_F(TooltipTest, CardTellsItselfItsMoveAndWhatGoesOnIt)
{
    const CardCase cases[] = {
        // Alternating colours one lower: a red six on the seven of clubs.
        {"KlondikeDrawOne", L"T1", L"5Dv 8D 7C", 2, true, true, true,
         L"Tableau | 3 cards | club 7 | Can be moved | Takes: red 6"},
        {"KlondikeDrawOne", L"T1", L"5Dv 8D 7C", 2, false, true, true, L"club 7 | Can be moved | Takes: red 6"},
        {"KlondikeDrawOne", L"T1", L"5Dv 8D 7C", 2, true, false, true, L"Tableau | 3 cards | club 7 | Can be moved"},
        // The caller's flag off: no accept line.
        {"KlondikeDrawOne", L"T1", L"5Dv 8D 7C", 2, true, true, false, L"Tableau | 3 cards | club 7 | Can be moved"},
        // A card with a card on it never shows an accept line.
        {"KlondikeDrawOne", L"T1", L"5Dv 8D 7C", 1, true, true, true, L"Tableau | 3 cards | diamond 8 | Can be moved"},
        // Face down: only the pile's lines, or nothing without the pile.
        {"KlondikeDrawOne", L"T1", L"5Dv 8D 7C", 0, true, true, true, L"Tableau | 3 cards"},
        {"KlondikeDrawOne", L"T1", L"5Dv 8D 7C", 0, false, true, true, L""},
        // Same suit one higher on a foundation.
        {"KlondikeDrawOne", L"F1", L"AH 2H", 1, true, true, true,
         L"Foundation | 2 cards | Room for 11 more cards | heart 2 | Can be moved | Takes: heart 3"},
        // A full cell takes nothing, whatever its rules say.
        {"FreeCell", L"C1", L"9H", 0, true, true, true,
         L"Cell | 1 card | Room for 0 more cards | heart 9 | Can be moved | Takes: nothing"},
        // Any suit, one higher or lower: several values listed; none on a king.
        {"Golf", L"F", L"5H", 0, false, true, true, L"heart 5 | Cannot be moved | Takes: 4, 6"},
        {"Golf", L"F", L"AH", 0, false, true, true, L"heart ace | Cannot be moved | Takes: 2"},
        {"Golf", L"F", L"KH", 0, false, true, true, L"heart king | Cannot be moved"},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + narrow(c.pile) + " [" + narrow(c.cards) + "] #" +
                     std::to_string(c.asked));
        loadVariant(c.variant);
        const std::vector<Karte*> laid = lay(c.pile, c.cards);
        ASSERT_LT(size_t(c.asked), laid.size());
        EXPECT_EQ(narrow(cardText(laid[size_t(c.asked)], c.withPile, c.withRules, c.acceptsMore)), narrow(c.expected));
    }
}

// Building the text clears the outdated flag of the card and, through it, of its pile.
TEST_F(TooltipTest, BuildingTheTextClearsTheOutdatedFlag)
{
    loadVariant("KlondikeDrawOne");
    Karte* karte = lay(L"T1", L"7C")[0];
    karte->setTooltipOutdated();
    stapel(L"T1")->setTooltipOutdated();
    cardText(karte, true, true);
    EXPECT_FALSE(karte->isTooltipOutdated());
    EXPECT_FALSE(stapel(L"T1")->isTooltipOutdated());
}

// A star card and a card on no pile: the star card shows only its pile, the loose card only
// itself.
TEST_F(TooltipTest, StarCardAndLooseCard)
{
    loadVariant("KlondikeDrawOne");
    Karte* star = lay(L"T2", L"*")[0];
    EXPECT_EQ(narrow(cardText(star, true, true)), "Tableau | 1 card");
    EXPECT_EQ(narrow(cardText(star, false, true)), "");
    EXPECT_EQ(narrow(cardText(looseKarte(WERT_DAME, FARBE_PIK), true, true)), "spade queen");
}

// A pile that pairs neighbours the accordion way explains the pairing on a line of its own.
TEST_F(TooltipTest, AccordionPairingLine)
{
    loadInline(L"<STAPEL NAME=\"ROW\" STAPELTYP=\"TABLEAU\" PAIRS=\"1\" ACCEPT_INNERHALB_STAPEL=\"1\" "
               L"ACCEPT_KARTEN_FARBE=\"PAIR_ACCORDION\" ACCEPT_KARTEN_WERT=\"PAIR_ACCORDION\">"
               L"<ANORDNUNG NAME=\"L\" DELTA_VISIBLE=\"1 0\" MAX_CARDS=\"-1\"/></STAPEL>");
    const std::vector<Karte*> laid = lay(L"ROW", L"9H 4C");
    ASSERT_EQ(laid.size(), 2u);
    const std::string text = narrow(cardText(laid[0], false, true));
    const std::string pairing = "Takes:  heart or 9 ( side by side or three places apart )";
    EXPECT_EQ(text.substr(text.size() - pairing.size()), pairing) << text;
    EXPECT_NE(text.find(" | \n" + pairing), std::string::npos) << text;
    // The pairing line comes in place of the accept line, also for the top card.
    const std::string top = narrow(cardText(laid[1], false, true));
    EXPECT_NE(top.find("club or 4 ( side by side"), std::string::npos) << top;
}

// A value rule that sets a limit instead of naming values ("up to 7") shows its own text.
TEST_F(TooltipTest, LimitRuleShowsItsOwnText)
{
    loadInline(L"<STAPEL NAME=\"P\" STAPELTYP=\"RESERVE\" ACCEPT_KARTEN_FARBE=\"ALLES\" ACCEPT_KARTEN_WERT=\"k7\">"
               L"<ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>");
    Karte* karte = lay(L"P", L"QS")[0];
    const std::string text = narrow(cardText(karte, false, true));
    EXPECT_EQ(text.substr(text.find("Takes:")), "Takes: up to 7") << text;
}

// [SECTION] Separators

// Each tooltip placement has its separator; the same card reads line by line with each, and
// no text ends with a separator.
TEST_F(TooltipTest, SeparatorFollowsThePlacement)
{
    EXPECT_EQ(tooltipSeparatorFor(TOOLTIP_TOP_WINDOW), L" | ");
    EXPECT_EQ(tooltipSeparatorFor(TOOLTIP_AT_CURSOR), L"\n");
    EXPECT_EQ(tooltipSeparatorFor(TOOLTIP_NONE), L" ");

    loadVariant("KlondikeDrawOne");
    Karte* karte = lay(L"T1", L"8D 7C")[1];
    tooltipSeparator = tooltipSeparatorFor(TOOLTIP_AT_CURSOR);
    EXPECT_EQ(narrow(cardText(karte, true, true)), "Tableau\n2 cards\nclub 7\nCan be moved\nTakes: red 6");
    tooltipSeparator = tooltipSeparatorFor(TOOLTIP_NONE);
    EXPECT_EQ(narrow(cardText(karte, true, true)), "Tableau 2 cards club 7 Can be moved Takes: red 6");
    // Nothing after the last line: the trailing separators go, however many.
    tooltipSeparator = L" | ";
    EXPECT_EQ(narrow(pileText(L"T1", false)), "Tableau | 2 cards");
}

// [SECTION] Translated texts

// A translation of the count texts is never trusted as a C format: a wrong conversion or
// several conversions show the placeholder, a missing count text leaves its line out, and an
// empty separator or no language at all still gives a text.
TEST_F(TooltipTest, HostileCountTextsAreFilledSafely)
{
    Lanthorn::LanguageManager hostile;
    XMLNode root = parse(L"<TEXTE DEF_LANGUAGE=\"X\">"
                         L"<TEXT NAME=\"TABLEAU_STAPEL\" LANG=\"X\"> \"|Col|\" </TEXT>"
                         L"<TEXT NAME=\"KARTENSTAPELSIZE\" LANG=\"X\"> \"|%s cards %s %s|\" </TEXT>"
                         L"<TEXT NAME=\"KARTENSTAPELSIZE_EZ\" LANG=\"X\"> \"|%d of %d, %f|\" </TEXT>"
                         L"<TEXT NAME=\"KARTENSTAPELRESTSIZE\" LANG=\"X\"> \"|room %99999999d|\" </TEXT>"
                         L"</TEXTE>");
    hostile.load(root, L"hostile.lng");
    useLanguageForTooltips(&hostile);

    loadInline(L"<STAPEL NAME=\"T\" STAPELTYP=\"TABLEAU\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"5\"/></STAPEL>"
               L"<STAPEL NAME=\"U\" STAPELTYP=\"TABLEAU\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"2\"/></STAPEL>");
    const std::string empty = narrow(pileText(L"T", false));
    EXPECT_EQ(empty.rfind("Col | <?> cards <?> <?> | room ", 0), 0u) << empty;
    EXPECT_LE(empty.size(), size_t(100 + Lanthorn::FORMAT_MAX_FIELD)) << "the field width is capped";
    EXPECT_EQ(empty.substr(empty.size() - 1), "5");

    // One card: the first %d gets the count, the rest show the placeholder; the one-place room
    // text is missing, so its line is left out.
    lay(L"U", L"3C");
    EXPECT_EQ(narrow(pileText(L"U", false)), "Col | 1 of <?>, <?>");

    // An empty separator cannot make the trimming spin.
    tooltipSeparator = L"";
    EXPECT_EQ(narrow(pileText(L"U", false)), "Col1 of <?>, <?>");

    // Without a language every text is empty but the lines still join.
    tooltipSeparator = L" | ";
    useLanguageForTooltips(nullptr);
    EXPECT_EQ(narrow(pileText(L"U", true)), "");
}

// Every key the tooltips look up exists in both shipped languages, and the count texts ask
// for exactly one integer.
TEST_F(TooltipTest, ShippedLanguagesHoldEveryTooltipText)
{
    std::vector<std::wstring> keys = {L"VERSCHIEBBAR", L"NICHT_VERSCHIEBBAR", L"AKZEPTIERT", L"ODER",
                                      L"BENACHBART", L"3_KARTEN_ENTFERNT"};
    const std::vector<std::wstring> countKeys = {L"KARTENSTAPELSIZE", L"KARTENSTAPELSIZE_EZ",
                                                 L"KARTENSTAPELRESTSIZE", L"KARTENSTAPELRESTSIZE_EZ"};
    for (StapelTyp typ = STAPELTYP_VORRAT; typ <= STAPELTYP_ZELLE; ++typ)
        keys.push_back(stapelTypToString(typ));
    for (Farbe farbe = 0; farbe <= 15; ++farbe)
        if (!farbeTextKey(farbe).empty())
            keys.push_back(farbeTextKey(farbe));
    for (Wert wert = 0; wert <= 57; ++wert)
        if (!wertTextKey(wert).empty())
            keys.push_back(wertTextKey(wert));
    for (const std::wstring& languageName : {std::wstring(L"ENGLISH"), std::wstring(L"DEUTSCH")}) {
        const Lanthorn::Language* language = m_languages.getLanguage(languageName);
        ASSERT_NE(language, nullptr) << narrow(languageName);
        for (const std::wstring& key : keys) {
            const Lanthorn::Text* text = language->getText(key);
            EXPECT_TRUE(text && !text->getBody().empty()) << narrow(key) << " in " << narrow(languageName);
        }
        for (const std::wstring& key : countKeys) {
            const Lanthorn::Text* text = language->getText(key);
            ASSERT_NE(text, nullptr) << narrow(key) << " in " << narrow(languageName);
            EXPECT_EQ(Lanthorn::formatArgumentKinds(text->getBody()), L"i") << narrow(key) << " in " << narrow(languageName);
        }
    }
}

} // namespace
