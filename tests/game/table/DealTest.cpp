// Deck and deal: the seeded generator's draws, the uniform index and the shuffle against
// values worked out by hand, the seed of game numbers and names, the deck a variant creates,
// and whole deals of small variants pinned by a readable dump of the table.

#include "game/table/DealRandom.h"

#include "game/progress/AchivementManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"

#include "engine/core/CRandom.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "tests/engine/core/LogCapture.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Seeded generator, index and shuffle

// The generator of the deals is the C library's: seed 1 gives the classic sequence.
TEST(DealRandomTest, SeedOneGivesTheClassicSequence)
{
    Lanthorn::crtSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(Lanthorn::crtRand(), value);
}

struct IndexCase {
    unsigned seed;
    unsigned n;
    unsigned expected;
    unsigned drawsUsed; // how many draws the pick consumed
    const char* why;
};

// Each case: seed, n, the index, and the draws the pick took, worked out by hand.
TEST(DealRandomTest, IndexBelowNDrawsAsWorkedOut)
{
    const IndexCase cases[] = {
        {1, 52, 41, 1, "one draw, 41 below 32760 is kept"},
        {1, 1, 0, 0, "a single choice draws nothing"},
        {1, 0, 0, 0, "no choice at all answers 0 and draws nothing"},
        {10021, 52, 35, 2, "32762 lies in the uneven top (32760..32767) and is drawn again: 9083 % 52"},
        {7, 40000, 16270, 2, "above 32768 two draws join: (61 << 15 | 17422) % 40000"},
        {1, 32768, 41, 1, "32768 still takes one draw"},
    };
    for (const IndexCase& c : cases) {
        Lanthorn::crtSrand(c.seed);
        EXPECT_EQ(dealIndexBelow(c.n), c.expected) << c.why;
        // The draws used show in where the sequence stands afterwards.
        Lanthorn::crtSrand(c.seed);
        for (unsigned i = 0; i < c.drawsUsed; ++i)
            Lanthorn::crtRand();
        const unsigned stateAfterDraws = Lanthorn::crtGetState();
        Lanthorn::crtSrand(c.seed);
        dealIndexBelow(c.n);
        EXPECT_EQ(Lanthorn::crtGetState(), stateAfterDraws) << c.why;
    }
}

// Forward shuffle with seed 1: draws 41, 18467, 6334, 26500 pick 1, 2, 2, 0 for i = 2..5.
TEST(DealRandomTest, ShuffleSwapsForwardInDrawOrder)
{
    Lanthorn::crtSrand(1);
    std::vector<int> list = {0, 1, 2, 3, 4};
    dealShuffle(list);
    EXPECT_EQ(list, (std::vector<int>{4, 1, 3, 2, 0}));
    EXPECT_EQ(Lanthorn::crtRand(), 19169) << "the shuffle of five took exactly four draws";
}

TEST(DealRandomTest, ShortListsStayAndDrawNothing)
{
    Lanthorn::crtSrand(1);
    std::vector<int> empty;
    std::vector<int> one = {7};
    dealShuffle(empty);
    dealShuffle(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{7});
    EXPECT_EQ(Lanthorn::crtRand(), 41);
}

// [SECTION] Game numbers

struct SeedCase {
    std::wstring text;
    unsigned expected;
    const char* why;
};

TEST(DealRandomTest, GameNumberFromText)
{
    const SeedCase cases[] = {
        {L"12345", 12345u, "a number seeds as itself"},
        {L"007", 7u, "leading zeros are read over"},
        {L"0", 0u, "exactly \"0\" is the number 0"},
        {L"  42", 42u, "blanks before the number are skipped"},
        {L"12abc", 12u, "reading stops at the first character that is no digit"},
        {L"4294967295", 4294967295u, "the largest 32-bit number"},
        {L"-1", 4294967295u, "a minus negates modulo 2^32, as stream extraction does"},
        {L"abc", 590u, "a name: 97*1 + 98*2 + 99*3"},
        {L"Klondike", 3751u, "a longer name: weighted sum of its characters"},
        {L"", 0u, "an empty text has no characters to sum"},
        {L"00", 144u, "a zero that is not exactly \"0\" seeds with the sum: 48*1 + 48*2"},
        {L" 0", 128u, "so does a zero after a blank: 32*1 + 48*2"},
        {L"\u00C4", 196u, "a Latin-1 letter is one code unit"},
        {L"\u00E4\u00F6\u00FC", 1476u, "228*1 + 246*2 + 252*3"},
        {L"\U0001F0A1x", 168678u,
         "a character beyond 16 bits counts as its two UTF-16 units: 55356*1 + 56481*2 + 120*3"},
        {L"99999999999", 3762u, "a number too large for 32 bits is no number: the digits are summed"},
    };
    for (const SeedCase& c : cases)
        EXPECT_EQ(gameNumberFromText(c.text), c.expected) << c.why;
}

TEST(DealRandomTest, GameNumberTextRoundTrips)
{
    for (unsigned number : {0u, 7u, 12345u, 4294967295u}) {
        const std::wstring text = gameNumberToText(number);
        EXPECT_EQ(text.find_first_not_of(L"0123456789"), std::wstring::npos);
        EXPECT_EQ(gameNumberFromText(text), number) << "typed in again, the text reseeds the same deal";
    }
    EXPECT_EQ(gameNumberToText(1000000u), L"1000000") << "no grouping";
}

// [SECTION] Fixture

// A fresh style manager (one style, one game style, one card set of 88 x 128), a fresh card
// manager and empty progress records; every sound handed to playSound is recorded.
class DealTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
        ASSERT_NE(StyleManager::getInstance()->getKartenset(), nullptr);
        setSoundObserver([this](const std::wstring& name) { m_sounds.push_back(name); });
    }

    void TearDown() override
    {
        setSoundObserver(nullptr);
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    static Lanthorn::XMLNode parse(const std::wstring& text) { return parseTableText(text); }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // Resets the manager and loads a variant given as the root element's attributes and
    // children.
    static void loadVariant(const std::wstring& attributes, const std::wstring& children)
    {
        km()->reset();
        Lanthorn::XMLNode root = parse(L"<VARIANT_FILE " + attributes + L">" + children + L"</VARIANT_FILE>");
        km()->load(root, L"deal-test.sol");
    }

    // Loads the variant and starts a game with that number, dealt at once.
    static void startVariant(const std::wstring& attributes, const std::wstring& children,
                             const std::wstring& gameName = L"12345")
    {
        loadVariant(attributes, children);
        km()->startGame(nullptr, gameName, true, {}, {}, 0.0f);
    }

    // The cards in creation order, one word pair each: "KREUZ ASS, KARO ASS, ...".
    static std::wstring creationOrder()
    {
        std::wstring text;
        for (Karte* karte : km()->getKarten())
            text += (text.empty() ? L"" : L" ") + dumpKarte(*karte);
        return text;
    }

    static Kartenstapel* stapel(const std::wstring& name) { return km()->findStapel(name); }

    static std::vector<Karte*> kartenOf(const std::wstring& name)
    {
        std::vector<Karte*> karten;
        if (Kartenstapel* found = stapel(name))
            found->getKarten(karten, true, true);
        return karten;
    }

    std::vector<std::wstring> m_sounds;
};

// [SECTION] Creating the deck

struct DeckCase {
    std::wstring attributes;
    std::wstring expected; // the cards in creation order
    const char* why;
};

TEST_F(DealTest, DeckFollowsSuitAndValueFilters)
{
    const DeckCase cases[] = {
        {L"ANZAHL_KARTEN=\"5\"", L"[KREUZ ASS v] [KREUZ 2 v] [KREUZ 3 v] [KREUZ 4 v] [KREUZ 5 v]",
         "suit by suit, values from the ace up"},
        {L"ANZAHL_KARTEN=\"5\" ALTERNATE_CARD_CREATION=\"1\"",
         L"[KREUZ ASS v] [KARO ASS v] [PIK ASS v] [HERZ ASS v] [KREUZ 2 v]", "value by value, the suits in code order"},
        {L"ANZAHL_KARTEN=\"4\" KARTEN_FARBE=\"ROT\" KARTEN_WERT=\"FIGUREN\"",
         L"[KARO BUBE v] [KARO DAME v] [KARO KÖNIG v] [HERZ BUBE v]", "red suits only, face cards only"},
        {L"ANZAHL_KARTEN=\"3\" KARTEN_FARBE=\"SCHWARZ\" KARTEN_WERT=\"g10 kBUBE\"",
         L"[KREUZ 10 v] [KREUZ BUBE v] [PIK 10 v]", "both value codes must hold: at least 10 and at most BUBE"},
        {L"ANZAHL_KARTEN=\"3\" KARTEN_FARBE=\"PIK\" KARTEN_WERT=\"ZAHLEN\" ALTERNATE_CARD_CREATION=\"1\"",
         L"[PIK ASS v] [PIK 2 v] [PIK 3 v]", "ZAHLEN in the deck filter includes the ace"},
        {L"ANZAHL_KARTEN=\"3\" KARTEN_FARBE=\"HERZ\" KARTEN_WERT=\"KÖNIG\"",
         L"[HERZ KÖNIG v] [HERZ KÖNIG v] [HERZ KÖNIG v]", "one combination repeats pass after pass"},
        {L"ANZAHL_KARTEN=\"1\" ANZAHL_STERNE=\"2\" STERNETYP=\"3\"",
         L"[KREUZ ASS v] [EXTRA 3 v] [EXTRA 3 v]", "star cards follow the regular ones, valued STERNETYP"},
    };
    for (const DeckCase& c : cases) {
        loadVariant(c.attributes, L"");
        km()->createKarten();
        EXPECT_EQ(creationOrder(), c.expected) << c.why;
        for (size_t i = 0; i < km()->getKarten().size(); ++i)
            EXPECT_EQ(km()->getKarten()[i]->getIndex(), i) << "a card's index is its place in the card list";
    }
}

TEST_F(DealTest, SecondDeckShowsTheNextBack)
{
    loadVariant(L"ANZAHL_KARTEN=\"104\" ANZAHL_STERNE=\"3\"", L"");
    km()->createKarten();
    const std::vector<Karte*>& karten = km()->getKarten();
    ASSERT_EQ(karten.size(), 107u);
    EXPECT_EQ(dumpKarte(*karten[52]), L"[KREUZ ASS v]") << "the second deck starts again";
    EXPECT_EQ(karten[51]->getBackNumber(), 0);
    EXPECT_EQ(karten[52]->getBackNumber(), 1);
    EXPECT_EQ(karten[103]->getBackNumber(), 1);
    // Star cards alternate between the first two backs, starting from the first.
    EXPECT_EQ(karten[104]->getBackNumber(), 0);
    EXPECT_EQ(karten[105]->getBackNumber(), 1);
    EXPECT_EQ(karten[106]->getBackNumber(), 0);
}

TEST_F(DealTest, StyleBackgroundGivesEveryCardTheChosenBack)
{
    StyleManager::getInstance()->getStyle()->useStyleBackground = true;
    StyleManager::getInstance()->setCardsBgNr(2);
    loadVariant(L"ANZAHL_KARTEN=\"104\" ANZAHL_STERNE=\"2\"", L"");
    km()->createKarten();
    for (Karte* karte : km()->getKarten())
        EXPECT_EQ(karte->getBackNumber(), 2) << "card " << karte->getIndex();
}

// A deck filter that allows no card at all stops after one empty pass instead of looping.
TEST_F(DealTest, DeckThatAllowsNoCardStops)
{
    LogCapture log;
    loadVariant(L"ANZAHL_KARTEN=\"52\" KARTEN_WERT=\"ASS KÖNIG\" ANZAHL_STERNE=\"1\"",
                pile(L"T1", L"INIT_KARTEN_SICHTBAR=\"3\""));
    km()->startGame(nullptr, L"1", true, {}, {}, 0.0f);
    EXPECT_EQ(creationOrder(), L"[EXTRA 0 v]") << "only the star card exists";
    EXPECT_TRUE(kartenOf(L"T1").empty()) << "the deal never hands out a star card by the pile rule";
    EXPECT_NE(log.text.find("allows no card"), std::string::npos) << log.text;
}

// "-1" reads as the largest unsigned number: the deck is capped and the deal ends with it.
TEST_F(DealTest, HugeCountsStayBounded)
{
    LogCapture log;
    startVariant(L"ANZAHL_KARTEN=\"-1\" ANZAHL_STERNE=\"-1\"",
                 pile(L"T1", L"INIT_KARTEN_VERDECKT=\"-1\" INIT_KARTEN_SICHTBAR=\"-1\""));
    const size_t regular = std::count_if(km()->getKarten().begin(), km()->getKarten().end(),
                                         [](Karte* karte) { return karte->getFarbe() != FARBE_EXTRA; });
    EXPECT_EQ(regular, size_t(Kartenmanager::MAX_ANZAHL_KARTEN));
    EXPECT_LE(km()->getKarten().size(), size_t(Kartenmanager::MAX_ANZAHL_KARTEN + Kartenmanager::MAX_ANZAHL_STERNE));
    EXPECT_EQ(kartenOf(L"T1").size(), regular) << "every regular card is dealt; star cards need a wish";
}

// [SECTION] Dealing

TEST_F(DealTest, FixedGameNumberGivesThePinnedDeal)
{
    const std::wstring variant = L"ANZAHL_KARTEN=\"8\" ALTERNATE_CARD_CREATION=\"1\"";
    const std::wstring piles = pile(L"T1", L"INIT_KARTEN_VERDECKT=\"3\" INIT_KARTEN_SICHTBAR=\"1\"") +
                               pile(L"T2", L"INIT_KARTEN_SICHTBAR=\"2\"") + pile(L"F1", L"IS_ZIELSTAPEL=\"1\"");
    startVariant(variant, piles, L"12345");
    // Worked out from seed 12345: the shuffle of eight, then one draw per card dealt.
    EXPECT_EQ(dumpTable(*km()), L"T1: [HERZ 2 v][KREUZ ASS v][PIK ASS v][KARO ASS ^]\n"
                                L"T2: [KREUZ 2 ^][HERZ ASS ^]\n"
                                L"F1:\n"
                                L"(none): [KARO 2 v][PIK 2 v]");
    EXPECT_EQ(km()->getGameName(), L"12345");
    EXPECT_EQ(km()->getGameStatus(), GAMESTATUS_OPEN);
    EXPECT_EQ(km()->getUndoPosition(), 0) << "the dealt table is the first undo step";
    EXPECT_TRUE(km()->isEvaluationPending());

    startVariant(variant, piles, L"12345");
    const std::wstring again = dumpTable(*km());
    startVariant(variant, piles, L"12346");
    EXPECT_NE(dumpTable(*km()), again) << "another number deals otherwise";
}

TEST_F(DealTest, SameNumberOrNameRedealsTheSameTable)
{
    const std::wstring piles = pile(L"T1", L"INIT_KARTEN_VERDECKT=\"5\" INIT_KARTEN_SICHTBAR=\"1\"") +
                               pile(L"T2", L"INIT_KARTEN_SICHTBAR=\"20\"") +
                               pile(L"T3", L"INIT_KARTEN_VERDECKT=\"30\"");
    for (const std::wstring name : {L"777", L"Gl\u00FCck"}) {
        startVariant(L"", piles, name);
        const std::wstring first = dumpTable(*km());
        startVariant(L"", piles, name);
        EXPECT_EQ(dumpTable(*km()), first);
    }
    // A new random game keeps its number, and that number typed in deals it again.
    startVariant(L"", piles, L"");
    const std::wstring number = km()->getGameName();
    EXPECT_FALSE(number.empty());
    EXPECT_EQ(number.find_first_not_of(L"0123456789"), std::wstring::npos);
    const std::wstring random = dumpTable(*km());
    startVariant(L"", piles, number);
    EXPECT_EQ(dumpTable(*km()), random);
}

TEST_F(DealTest, EveryCardEndsOnExactlyOnePileOrNone)
{
    // T1 holds only two cards although it asks for five: the rest goes on to T2, none is lost.
    startVariant(L"", L"<STAPEL NAME=\"T1\" INIT_KARTEN_VERDECKT=\"5\">"
                      L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"2\"/></STAPEL>" +
                          pile(L"T2", L"INIT_KARTEN_SICHTBAR=\"60\""));
    EXPECT_EQ(kartenOf(L"T1").size(), 2u);
    EXPECT_EQ(kartenOf(L"T2").size(), 50u);
    std::set<Karte*> seen;
    for (Kartenstapel* s : km()->getStapel()) {
        std::vector<Karte*> karten;
        s->getKarten(karten, true, true);
        for (Karte* karte : karten) {
            EXPECT_TRUE(seen.insert(karte).second) << "a card lies on two piles";
            EXPECT_EQ(karte->getStapel(), s);
        }
    }
    EXPECT_EQ(seen.size(), 52u);
}

TEST_F(DealTest, PileRuleAndFaceOrder)
{
    startVariant(L"", pile(L"T1", L"INIT_KARTEN_VERDECKT=\"3\" INIT_KARTEN_SICHTBAR=\"1\" INIT_KARTEN_FARBE=\"HERZ\"") +
                          pile(L"T2", L"INIT_KARTEN_SICHTBAR=\"6\" INIT_KARTEN_WERT=\"ASS\""));
    const std::vector<Karte*> t1 = kartenOf(L"T1");
    ASSERT_EQ(t1.size(), 4u);
    for (size_t i = 0; i < t1.size(); ++i) {
        EXPECT_EQ(t1[i]->getFarbe(), FARBE_HERZ);
        EXPECT_EQ(t1[i]->isVisible(), i == 3) << "three face down, then one face up";
    }
    EXPECT_EQ(kartenOf(L"T2").size(), 4u) << "only four aces exist: the pile gets fewer cards";
    for (Karte* karte : kartenOf(L"T2"))
        EXPECT_EQ(karte->getWert(), WERT_ASS);
}

TEST_F(DealTest, WishesPlaceTheirCardsWithNameLockAndKey)
{
    const std::wstring wishes =
        L"<WUENSCHE><WUNSCH FARBE=\"HERZ\" WERT=\"ASS\" USERNAME=\"first\" LOCK=\"0 1\"/>"
        L"<WUNSCH WERT=\"VORHERIGE_PLUS\" VISIBLE=\"1\"/></WUENSCHE>";
    const std::wstring keyWish =
        L"<WUENSCHE><WUNSCH POSITION=\"1\" FARBE=\"PIK\" WERT=\"KÖNIG\" KEY=\"0 1\"/></WUENSCHE>";
    startVariant(L"", pile(L"T1", L"INIT_KARTEN_VERDECKT=\"4\"", L"", wishes) +
                          pile(L"T2", L"INIT_KARTEN_VERDECKT=\"3\"", L"", keyWish));
    const std::vector<Karte*> t1 = kartenOf(L"T1");
    ASSERT_EQ(t1.size(), 4u);
    EXPECT_EQ(dumpKarte(*t1[0]), L"[HERZ ASS v L first]") << "locked, and the key below keeps it locked";
    EXPECT_EQ(t1[1]->getWert(), WERT_ASS + 1) << "one above the card it lies on";
    EXPECT_TRUE(t1[1]->isVisible()) << "the wish turns it face up";
    const std::vector<Karte*> t2 = kartenOf(L"T2");
    ASSERT_EQ(t2.size(), 3u);
    EXPECT_EQ(dumpKarte(*t2[1]), L"[PIK KÖNIG v]");
    EXPECT_EQ(t2[1]->key.end, D3DXVECTOR4(0.0f, 1.0f, 0.0f, 0.0f));
}

// A wish's VISIBLE is the low eight bits read as a signed number: above 0 the card starts face
// up, below 0 face down, 0 leaves it as the pile deals it.
TEST_F(DealTest, WishVisibleTurnsTheCardEitherWay)
{
    struct Case {
        const wchar_t* visible;
        bool downSlotUp; // the card dealt where the pile deals face down
        bool upSlotUp;   // the card dealt where the pile deals face up
        const char* why;
    };
    const Case cases[] = {
        {L"1", true, true, "face up"},
        {L"-1", false, false, "face down"},
        {L"255", false, false, "the low eight bits of 255 are -1"},
        {L"-255", true, true, "the low eight bits of -255 are 1"},
        {L"0", false, true, "as the pile deals"},
        {L"256", false, true, "the low eight bits of 256 are 0"},
    };
    for (const Case& c : cases) {
        const std::wstring wishes =
            L"<WUENSCHE><WUNSCH WERT=\"ASS\" VISIBLE=\"" + std::wstring(c.visible) + L"\"/></WUENSCHE>";
        startVariant(L"", pile(L"T1", L"INIT_KARTEN_VERDECKT=\"1\"", L"", wishes) +
                              pile(L"T2", L"INIT_KARTEN_SICHTBAR=\"1\"", L"", wishes));
        ASSERT_EQ(kartenOf(L"T1").size(), 1u) << c.why;
        ASSERT_EQ(kartenOf(L"T2").size(), 1u) << c.why;
        EXPECT_EQ(kartenOf(L"T1")[0]->getWert(), WERT_ASS) << c.why << ": the wish chose the card";
        EXPECT_EQ(kartenOf(L"T1")[0]->isVisible(), c.downSlotUp) << c.why;
        EXPECT_EQ(kartenOf(L"T2")[0]->isVisible(), c.upSlotUp) << c.why;
    }
}

TEST_F(DealTest, LockWithoutAKeyInPlayOpensAtTheStart)
{
    const std::wstring wishes = L"<WUENSCHE><WUNSCH WERT=\"7\" LOCK=\"1 0 1\"/></WUENSCHE>";
    startVariant(L"", pile(L"T1", L"INIT_KARTEN_SICHTBAR=\"2\"", L"", wishes));
    const std::vector<Karte*> t1 = kartenOf(L"T1");
    ASSERT_FALSE(t1.empty());
    EXPECT_EQ(t1[0]->getWert(), 6);
    EXPECT_FALSE(t1[0]->isLocked());
}

// Piles made from one template share their wishes; once the first pile has used the reserved
// cards, a relational wish of the second is filled from the deck, and a card that fits any of
// its allowed values will do.
TEST_F(DealTest, RelationalWishMatchesAnyOfItsValues)
{
    const std::wstring vorlage =
        L"<STAPEL_VORLAGE NAME=\"V\" INIT_KARTEN_SICHTBAR=\"2\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\">"
        L"<WUENSCHE><WUNSCH POSITION=\"1\" WERT=\"PLUS_MINUS\"/></WUENSCHE></ANORDNUNG></STAPEL_VORLAGE>";
    for (const wchar_t* number : {L"1", L"2", L"3", L"4", L"5"}) {
        startVariant(L"", vorlage + L"<STAPEL NAME=\"T1\" VORLAGE=\"V\"/><STAPEL NAME=\"T2\" VORLAGE=\"V\"/>", number);
        const std::vector<Karte*> t2 = kartenOf(L"T2");
        ASSERT_EQ(t2.size(), 2u) << "game " << number;
        const int difference = std::abs(t2[1]->getWert() - t2[0]->getWert());
        EXPECT_TRUE(difference == 1 || difference == 12) << "game " << number << ": one above or one below";
    }
}

TEST_F(DealTest, LastCardOfAPileIsNeverMadeAWildcardByChance)
{
    const std::wstring wish = L"<WUENSCHE><WUNSCH POSITION=\"3\" IS_WILDCARD_PROP=\"1\"/></WUENSCHE>";
    startVariant(L"GLOBAL_MAKE_WILDCARD_VERH=\"2\"",
                 pile(L"T1", L"INIT_KARTEN_SICHTBAR=\"4\" WILDCARD_PROP=\"1\"") +
                     pile(L"T2", L"INIT_KARTEN_SICHTBAR=\"4\" WILDCARD_PROP=\"1\"", L"", wish));
    const std::vector<Karte*> t1 = kartenOf(L"T1");
    const std::vector<Karte*> t2 = kartenOf(L"T2");
    ASSERT_EQ(t1.size(), 4u);
    ASSERT_EQ(t2.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(t1[i]->isWildcard());
    EXPECT_FALSE(t1[3]->isWildcard()) << "the pile's last card";
    EXPECT_TRUE(t2[3]->isWildcard()) << "unless a wish gives it a wildcard chance";
}

TEST_F(DealTest, PostDealTurnsByDepth)
{
    startVariant(L"", pile(L"T1", L"INIT_KARTEN_VERDECKT=\"4\" POST_INIT_KARTEN_AUFDECKEN=\"0 2\"") +
                          pile(L"T2", L"INIT_KARTEN_SICHTBAR=\"3\" POST_INIT_KARTEN_VERDECKEN=\"1\""));
    std::wstring faces;
    for (Karte* karte : kartenOf(L"T1"))
        faces += karte->isVisible() ? L"^" : L"v";
    EXPECT_EQ(faces, L"v^v^") << "depth counts the cards lying on a card: the top card has depth 0";
    faces.clear();
    for (Karte* karte : kartenOf(L"T2"))
        faces += karte->isVisible() ? L"^" : L"v";
    EXPECT_EQ(faces, L"^v^");
}

TEST_F(DealTest, SoundsAndDelaysOnlyWithoutInstant)
{
    const std::wstring piles = pile(L"T1", L"INIT_KARTEN_VERDECKT=\"4\"") + pile(L"T2", L"INIT_KARTEN_VERDECKT=\"3\"") +
                               pile(L"T3", L"INIT_KARTEN_VERDECKT=\"5\"");
    startVariant(L"", piles);
    EXPECT_TRUE(km()->getScheduledSounds().empty());
    for (Karte* karte : kartenOf(L"T3"))
        EXPECT_EQ(karte->getDelayBits(), 0) << "placed without delay";

    loadVariant(L"", piles);
    km()->startGame(nullptr, L"12345", false, {}, {}, 0.0f);
    const std::wstring moveStart = km()->getGameStyle()->getSound(SOUND_MOVE_START);
    ASSERT_EQ(km()->getScheduledSounds().size(), 2u) << "piles of more than three cards";
    EXPECT_EQ(km()->getScheduledSounds()[0], ScheduledSound(0.0f, moveStart));
    EXPECT_FLOAT_EQ(km()->getScheduledSounds()[1].first, 0.4f) << "the pile index counts the pile of three";
    const std::vector<Karte*> t3 = kartenOf(L"T3");
    ASSERT_EQ(t3.size(), 5u);
    // Third pile to receive cards (ordinal 2), card 2 of 5: 2 / 5 + 0.2 * 2 seconds.
    EXPECT_FLOAT_EQ(t3[2]->getDelayTimer(), 0.8f);
}

// Without start positions in the game style, dealt cards wait above the table (a table height
// plus 1000 above its top edge, centred) and fly in one after another.
TEST_F(DealTest, DealtCardsWaitAboveTheTable)
{
    loadVariant(L"", pile(L"T1", L"INIT_KARTEN_SICHTBAR=\"2\""));
    ASSERT_TRUE(km()->getGameStyle()->startPositions.empty());
    // The table is the empty pile's rectangle of one card, 88 x 128 around (0, 0).
    const Lanthorn::RectF bounds = km()->getTableBounds();
    ASSERT_FLOAT_EQ(bounds.bottom - bounds.top, 128.0f);
    km()->startGame(nullptr, L"3", false, {}, {}, 0.0f);
    const std::vector<Karte*> t1 = kartenOf(L"T1");
    ASSERT_EQ(t1.size(), 2u);
    for (Karte* karte : t1) {
        D3DXVECTOR2 now;
        karte->getPosition(now, true);
        EXPECT_FLOAT_EQ(now.x, (bounds.left + bounds.right) / 2);
        EXPECT_FLOAT_EQ(now.y, bounds.top - 128.0f - 1000.0f);
    }
    EXPECT_FLOAT_EQ(t1[1]->getDelayTimer(), 0.5f) << "the second of two cards leaves half a second later";
}

// [SECTION] Start of a game

TEST_F(DealTest, OwnedWildcardsAndJokersJoinTheirPiles)
{
    loadVariant(L"ANZAHL_KARTEN=\"4\"",
                pile(L"T1", L"INIT_KARTEN_SICHTBAR=\"4\"") + pile(L"W", L"STAPELTYP=\"WILDCARD\""));
    km()->startGame(nullptr, L"5", true, {{FARBE_HERZ, 4}, {FARBE_KREUZ, 1}}, {{FARBE_PIK, 9}}, 250.0f);
    EXPECT_EQ(dumpTable(*km()).substr(dumpTable(*km()).find(L"W:")), L"W: [KREUZ 2 ^ W][HERZ 5 ^ W]")
        << "sorted by value";
    EXPECT_EQ(km()->getJokers(), (std::vector<FarbeWert>{{FARBE_PIK, 9}})) << "no joker pile: only recorded";
    EXPECT_EQ(km()->getAnzahlKarten(), 7u) << "each owned card counts";
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 250.0f);
}

// A new game started on a played table (without reset and load in between) deals from a
// clean table: the same cards in the same places as the first deal, no card of the last game
// left over, the player's wildcards counted once, the redeals, the score and the history as
// at a first start.
TEST_F(DealTest, SecondStartOnAPlayedTableDealsTheSameTable)
{
    const std::wstring piles =
        pile(L"T1", L"INIT_KARTEN_VERDECKT=\"3\" INIT_KARTEN_SICHTBAR=\"1\"") +
        pile(L"S", L"INIT_KARTEN_VERDECKT=\"40\" REST_COUNT_HOLEN=\"2\"") + pile(L"F1", L"IS_ZIELSTAPEL=\"1\"") +
        pile(L"W", L"STAPELTYP=\"WILDCARD\"");
    const std::vector<FarbeWert> wildcards = {{FARBE_HERZ, 4}};
    SolitaireCamera camera;
    loadVariant(L"SCORE_START=\"300\" AUTO_CHECK_END=\"0\"", piles);
    km()->startGame(&camera, L"12345", true, wildcards, {}, 50.0f);
    const std::wstring first = dumpTable(*km());
    const size_t cards = km()->getKarten().size();
    ASSERT_EQ(cards, 53u);
    ASSERT_EQ(km()->getAnzahlKarten(), 53u);

    // Play on: a card to the goal pile, a redeal used, points and time, a joker added.
    Karte* moved = kartenOf(L"T1").back();
    ASSERT_TRUE(stapel(L"T1")->removeKarte(moved, true));
    ASSERT_TRUE(stapel(L"F1")->addKarte(moved, nullptr, true, true));
    stapel(L"S")->setRestCountHolen(1);
    km()->addPoints(120.0f);
    km()->update(30.0, 30.0, D3DXVECTOR2(0.0f, 0.0f));
    km()->addJoker(FARBE_PIK, 9);
    km()->saveUndoStep();
    ASSERT_EQ(km()->getUndoStepCount(), 2);
    ASSERT_GT(km()->getTime(), 0.0f);

    km()->startGame(&camera, L"12345", true, wildcards, {}, 50.0f);
    EXPECT_EQ(dumpTable(*km()), first) << "no card of the last game is left on the table or beside it";
    EXPECT_EQ(km()->getKarten().size(), cards);
    EXPECT_EQ(km()->getAnzahlKarten(), 53u) << "the owned wildcard counts once";
    for (size_t i = 0; i < km()->getKarten().size(); ++i)
        EXPECT_EQ(km()->getKarten()[i]->getIndex(), i) << "indexes start again from 0";
    EXPECT_EQ(stapel(L"S")->getRestCountHolen(), 2u) << "the redeals of the variant file";
    EXPECT_FLOAT_EQ(km()->getScorePlus(), 300.0f) << "the score starts at SCORE_START";
    EXPECT_FLOAT_EQ(km()->getTime(), 0.0f);
    EXPECT_EQ(km()->getUndoStepCount(), 1) << "the dealt table is the only step";
    EXPECT_EQ(stapel(L"T1")->getUndoStepCount(), 1);
    EXPECT_EQ(km()->undo(-1, true, false), 0) << "nothing leads back into the last game";
    EXPECT_EQ(dumpTable(*km()), first);
}

TEST_F(DealTest, CameraGetsLimitsAndFitsTheTable)
{
    SolitaireCamera camera;
    loadVariant(L"EXTRA_SPACE=\"0.1 0.2\"", pile(L"T1", L"INIT_KARTEN_SICHTBAR=\"3\""));
    km()->startGame(&camera, L"9", true, {}, {}, 0.0f);
    // The room of the layout: the dealt pile with room for a longer column.
    const Lanthorn::RectF bounds = km()->getLayoutRoom();
    const float w = bounds.right - bounds.left;
    const float h = bounds.bottom - bounds.top;
    ASSERT_GT(w, 0.0f);
    const D3DXVECTOR4 expected(bounds.left - 0.1f * w, bounds.top - 0.2f * h, bounds.right + 0.2f * w,
                               bounds.bottom + 0.2f * h);
    EXPECT_EQ(km()->getCameraLimits(), expected);
    EXPECT_EQ(camera.getLimits(), expected);
    EXPECT_TRUE(camera.isClampingToLimits());
    EXPECT_EQ(km()->getCamera(), &camera);
}

// [SECTION] The evaluation that ends the start

// Records the manager's signals about special cards.
struct DealSignalLog : public Lanthorn::has_slots {
    std::vector<unsigned long> extraCounts;
    int wildcards = 0;
    void onExtraCard(Karte&, unsigned long found, unsigned long) { extraCounts.push_back(found); }
    void onWildcard(Karte&) { ++wildcards; }
};

TEST_F(DealTest, DealtAceMovesToTheGoalPileWithoutScoring)
{
    startVariant(L"", L"<STAPEL NAME=\"T1\" INIT_KARTEN_SICHTBAR=\"1\" INIT_KARTEN_WERT=\"ASS\" "
                      L"AUTO_MOVE_DEALED_CARDS_TO_GOAL=\"1\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/>"
                      L"<ZIELSTAPEL>\"|F1|\"</ZIELSTAPEL></STAPEL>"
                      L"<STAPEL NAME=\"F1\" IS_ZIELSTAPEL=\"1\" ACCEPT_KARTEN_WERT_LEER=\"ASS\">"
                      L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"13\"/><QUELLSTAPEL>\"|T1|\"</QUELLSTAPEL></STAPEL>" +
                          pile(L"T2", L"INIT_KARTEN_SICHTBAR=\"1\""));
    EXPECT_TRUE(kartenOf(L"T1").empty());
    ASSERT_EQ(kartenOf(L"F1").size(), 1u);
    EXPECT_EQ(kartenOf(L"F1")[0]->getWert(), WERT_ASS);
    EXPECT_EQ(kartenOf(L"T2").size(), 1u) << "dealing goes on with the next pile";
    EXPECT_EQ(km()->getKartenOnZiel(), 1u) << "the start counts the goal piles";
    EXPECT_EQ(kartenOf(L"F1")[0]->getLastGoalKind(), 1u);
    EXPECT_FLOAT_EQ(km()->getScorePlus(), 1000.0f) << "but scores nothing";
}

TEST_F(DealTest, ExposedStarCardIsCollectedAtTheStart)
{
    DealSignalLog signals;
    km()->extraCardFound.connect(&signals, &DealSignalLog::onExtraCard);
    const std::wstring wish = L"<WUENSCHE><WUNSCH FARBE=\"EXTRA\"/></WUENSCHE>";
    startVariant(L"ANZAHL_STERNE=\"1\"", pile(L"T1", L"INIT_KARTEN_SICHTBAR=\"1\"", L"", wish));
    EXPECT_TRUE(kartenOf(L"T1").empty());
    EXPECT_EQ(km()->getExtraCardsFound(), 1u);
    EXPECT_EQ(signals.extraCounts, std::vector<unsigned long>{1});
    Karte* star = km()->getKarten().back();
    EXPECT_EQ(star->getFarbe(), FARBE_EXTRA);
    EXPECT_EQ(star->getStapel(), nullptr) << "it stays in the card list but on no pile";
}

TEST_F(DealTest, FreeWildcardGoesToTheWildcardPile)
{
    DealSignalLog signals;
    km()->wildcardFound.connect(&signals, &DealSignalLog::onWildcard);
    const std::wstring wish = L"<WUENSCHE><WUNSCH IS_WILDCARD_PROP=\"1\"/></WUENSCHE>";
    startVariant(L"", pile(L"T1", L"INIT_KARTEN_SICHTBAR=\"1\"", L"", wish) + pile(L"W", L"STAPELTYP=\"WILDCARD\""));
    EXPECT_TRUE(kartenOf(L"T1").empty());
    ASSERT_EQ(kartenOf(L"W").size(), 1u);
    EXPECT_TRUE(kartenOf(L"W")[0]->isWildcard());
    EXPECT_EQ(signals.wildcards, 1);
}

// An owned pair that names no card face (a damaged profile) is kept for the player but makes
// no card.
TEST_F(DealTest, OwnedPairOutsideTheFacesMakesNoCard)
{
    LogCapture log;
    loadVariant(L"ANZAHL_KARTEN=\"4\"", pile(L"J", L"STAPELTYP=\"JOKER\""));
    km()->startGame(nullptr, L"5", true, {}, {{7, 20}, {FARBE_KARO, 0}}, 0.0f);
    EXPECT_EQ(dumpTable(*km()).substr(0, dumpTable(*km()).find(L"\n")), L"J: [KARO ASS ^ J]");
    EXPECT_EQ(km()->getJokers().size(), 2u) << "both pairs stay recorded";
    EXPECT_NE(log.text.find("is no card"), std::string::npos) << log.text;
}

// The manager's part of a table snapshot brings back the points and the counts.
TEST_F(DealTest, UndoSnapshotRestoresPointsAndCounts)
{
    startVariant(L"", pile(L"T1", L"INIT_KARTEN_SICHTBAR=\"2\""));
    ASSERT_EQ(km()->getUndoPosition(), 0);
    const size_t cards = km()->getKarten().size();
    km()->addPoints(100.0f);
    km()->addJoker(FARBE_HERZ, 3); // no joker pile: recorded only
    km()->saveUndoStep();
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 100.0f);
    EXPECT_EQ(km()->stepUndo(-1), -1);
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 0.0f);
    EXPECT_EQ(km()->getKarten().size(), cards);
    km()->addPoints(-250.0f);
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 0.0f) << "never below 0";
}

} // namespace
