// Move candidates and hints: which clicks, moves and pairs the table offers and how they rank,
// what collectMoveCandidates answers for each kind, and the hint command's cycle, cost and
// free best hint. Small tables are dealt through exact layout wishes, so each test reads as
// the table it plays on; a real Klondike deal is checked against a count made by hand.
//
// [SECTION] Fixture
// [SECTION] Clicks on face-down cards
// [SECTION] Moves and weights
// [SECTION] Click on the empty pile
// [SECTION] Accordion pairs
// [SECTION] Hints
// [SECTION] A real deal

#include "game/app/DisplayPositions.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/MoveCandidate.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"

#include "engine/core/File.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

// One pile whose cards are pinned by exact wishes, bottom first: "8S 7H" is the eight of spades
// with the seven of hearts on it, both face up; a trailing "v" ("5Dv") deals a card face down
// (face-down cards come first). Values A 2-9 T J Q K, suits C(KREUZ) D(KARO) S(PIK) H(HERZ).
std::wstring pinnedPile(const std::wstring& name, const std::wstring& attributes, const std::wstring& cards,
                        const std::wstring& lists = L"")
{
    static const wchar_t* const WERTE[] = {L"ASS", L"2", L"3", L"4", L"5", L"6", L"7",
                                           L"8", L"9", L"10", L"BUBE", L"DAME", L"KÖNIG"};
    static const wchar_t* const FARBEN[] = {L"KREUZ", L"KARO", L"PIK", L"HERZ"};
    static const std::wstring VALUES = L"A23456789TJQK";
    static const std::wstring SUITS = L"CDSH";
    std::wistringstream in(cards);
    std::wstring token;
    std::wstring wishes;
    unsigned faceDown = 0;
    unsigned faceUp = 0;
    while (in >> token) {
        const size_t wert = VALUES.find(token[0]);
        const size_t farbe = SUITS.find(token.size() > 1 ? token[1] : L'?');
        EXPECT_TRUE(wert != std::wstring::npos && farbe != std::wstring::npos)
            << "bad card " << ::testing::PrintToString(token);
        if (wert == std::wstring::npos || farbe == std::wstring::npos)
            continue;
        const bool down = token.size() > 2 && token[2] == L'v';
        (down ? faceDown : faceUp) += 1;
        wishes += L"<WUNSCH FARBE=\"" + std::wstring(FARBEN[farbe]) + L"\" WERT=\"" + WERTE[wert] + L"\"/>";
    }
    return L"<STAPEL NAME=\"" + name + L"\" INIT_KARTEN_VERDECKT=\"" + std::to_wstring(faceDown) +
           L"\" INIT_KARTEN_SICHTBAR=\"" + std::to_wstring(faceUp) + L"\" " + attributes +
           L"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"><WUENSCHE>" + wishes + L"</WUENSCHE></ANORDNUNG>" + lists +
           L"</STAPEL>";
}

// A name list child: names("QUELLSTAPEL", L"T1 T2") gives <QUELLSTAPEL> "|T1|" "|T2|" </QUELLSTAPEL>.
std::wstring names(const std::wstring& key, const std::wstring& pileNames)
{
    std::wistringstream in(pileNames);
    std::wstring name;
    std::wstring text = L"<" + key + L">";
    while (in >> name)
        text += L" \"|" + name + L"|\"";
    return text + L" </" + key + L">";
}

// Klondike-like column and foundation rules; every pile lists every other as source and target.
const std::wstring TABLEAU =
    L"STAPELTYP=\"TABLEAU\" ACCEPT_KARTEN_FARBE=\"ALLE_WECHSEL\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\" "
    L"ACCEPT_KARTEN_WERT_LEER=\"KÖNIG\" MOVE_STAPEL_FARBE=\"ALLE_WECHSEL\" MOVE_STAPEL_WERT=\"VORHERIGE_MINUS\"";
const std::wstring FOUNDATION =
    L"STAPELTYP=\"BASIS\" IS_ZIELSTAPEL=\"1\" ACCEPT_KARTEN_FARBE=\"VORHERIGE\" ACCEPT_KARTEN_WERT=\"VORHERIGE_PLUS\" "
    L"ACCEPT_STAPEL_SIZE=\"1\" MOVE_STAPEL_MAX_SIZE=\"0\"";

// A fresh table: a style whose hints last 2.5 s, a game style whose hint costs 30 points, a
// card set with its own hint effect; every sound handed to playSound is recorded.
class MoveCandidatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"><TIP TIP_DAUER=\"2.5\"/></STYLE>"
                        L"<GAMESTYLE NAME=\"G\" TIPP_PENALTY=\"-30\"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\" TIP_EMITTER=\"HINT_FX\"/>");
        resetDisplayPositions();
        pointsDisplayPos = D3DXVECTOR2(500.0f, 20.0f);
        setSoundObserver([this](const std::wstring& name) { m_sounds.push_back(name); });
    }

    void TearDown() override
    {
        setSoundObserver(nullptr);
        resetDisplayPositions();
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }
    static Kartenstapel* stapel(const std::wstring& name) { return km()->findStapel(name); }

    // Loads the piles as a variant and deals it at once with `points` player points.
    static void deal(const std::wstring& piles, float points = 0.0f)
    {
        km()->reset();
        Lanthorn::XMLNode root = parseTableText(L"<VARIANT_FILE GAMESTYLE=\"G\">" + piles + L"</VARIANT_FILE>");
        km()->load(root, L"candidates-test.sol");
        km()->startGame(nullptr, L"1", true, {}, {}, points);
    }

    // The rebuilt candidate list, one describe() line per candidate, best first.
    static std::vector<std::wstring> candidates()
    {
        km()->findMoveCandidates();
        std::vector<std::wstring> lines;
        for (const MoveCandidate& candidate : km()->getMoveCandidates())
            lines.push_back(candidate.describe());
        return lines;
    }

    // The count one pile answers against the manager's pile list, and the lines it appends.
    static unsigned collect(const std::wstring& name, std::vector<std::wstring>& lines)
    {
        std::vector<MoveCandidate> out;
        const unsigned count = stapel(name)->collectMoveCandidates(km()->getStapel(), out, MoveCandidateWeights());
        lines.clear();
        for (const MoveCandidate& candidate : out)
            lines.push_back(candidate.describe());
        return count;
    }

    // The objects the hint effects followed since the last call, in spawn order, joined by
    // commas: "HERZ 7,F1" for a card and its target pile.
    static std::wstring hintFollows()
    {
        std::wstring text;
        for (const PartikelSpawnRecord& record : PartikelManager::getInstance()->getSpawnRecords()) {
            if (record.kind != PartikelSpawnRecord::FOLLOWING)
                continue;
            EXPECT_EQ(record.templateName, L"HINT_FX");
            text += (text.empty() ? L"" : L",") + record.followedName;
        }
        PartikelManager::getInstance()->clearSpawnRecords();
        return text;
    }

    // The top card of a pile, or null.
    static Karte* topKarte(const std::wstring& name)
    {
        std::vector<Karte*> free;
        stapel(name)->getFreeKarten(free);
        return free.empty() ? nullptr : free.back();
    }

    // How many times the paid-hint effect flew at the points display.
    static int pointsEffects()
    {
        int count = 0;
        for (const PartikelSpawnRecord& record : PartikelManager::getInstance()->getSpawnRecords()) {
            if (record.kind == PartikelSpawnRecord::FROM_TO && record.templateName == L"REMOVEPOINTS_EMITTER") {
                EXPECT_EQ(record.from, pointsDisplayPos);
                EXPECT_EQ(record.to, pointsDisplayPos);
                EXPECT_FLOAT_EQ(record.amplitude, 0.25f);
                EXPECT_EQ(record.halfWaves, 2u);
                ++count;
            }
        }
        return count;
    }

    static unsigned tipps() { return StatistikManager::getInstance()->getDefaultStatistik()->tipps; }

    std::vector<std::wstring> m_sounds;
};

// The lines, one per row, for a failure message.
std::string joined(const std::vector<std::wstring>& lines)
{
    std::string text;
    for (const std::wstring& line : lines)
        text += "\n  " + ::testing::PrintToString(line);
    return text;
}

// Expects the candidate lines to be exactly these, in this order (a macro, so that a failure
// names the line of the test).
#define EXPECT_LINES(actual, ...)                                                                         \
    do {                                                                                                  \
        const std::vector<std::wstring> actualLines = (actual);                                          \
        const std::vector<std::wstring> expectedLines = {__VA_ARGS__};                                   \
        EXPECT_EQ(actualLines, expectedLines) << "got:" << joined(actualLines);                          \
    } while (false)

// [SECTION] Clicks on face-down cards

// A column whose top card is face down offers only the click on it, and none of its cards
// moves; a face-down free card of another kind of pile is a click of lower weight; a pile
// without a face-down click, or whose top card is locked, offers none.
TEST_F(MoveCandidatesTest, FaceDownTopCardOffersOnlyItsClick)
{
    const std::wstring lists = names(L"QUELLSTAPEL", L"T1 T2 T3") + names(L"ZIELSTAPEL", L"T1 T2 T3");
    deal(pinnedPile(L"T1", TABLEAU, L"KHv 5Dv", lists) + pinnedPile(L"T2", TABLEAU, L"6S", lists) +
         pinnedPile(L"R", L"STAPELTYP=\"RESERVE\"", L"4Cv") +
         pinnedPile(L"N", L"STAPELTYP=\"RESERVE\" CLICK_ON_VERDECKT=\"\"", L"9Cv") +
         pinnedPile(L"L", L"STAPELTYP=\"RESERVE\" CLICK_ON_VERDECKT_IGNORE_VERDECKT=\"1\"", L"2H"));
    EXPECT_LINES(candidates(), L"click T1 [KARO 5 v] 100", L"click R [KREUZ 4 v] 25", L"click L [HERZ 2 ^] 25");

    std::vector<std::wstring> lines;
    EXPECT_EQ(collect(L"T1", lines), 1u) << "clicks on face-down cards answer 1";
    EXPECT_EQ(collect(L"N", lines), 0u) << "no click action, nothing to pick up";
    EXPECT_TRUE(lines.empty());

    // A locked card can be neither clicked nor moved.
    Karte* locked = topKarte(L"R");
    ASSERT_NE(locked, nullptr);
    locked->setLock(D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    EXPECT_LINES(candidates(), L"click T1 [KARO 5 v] 100", L"click L [HERZ 2 ^] 25");
}

// [SECTION] Moves and weights

// Three columns and an empty foundation. 7H lies in order on 8S: onto 8C it is worth 1, onto
// the foundation 100; 7D lies out of order on 2D and is worth 50 onto 8C; 8C goes to the
// foundation; 8S with 7H on it fits nowhere, and 2D under 7D cannot be picked up.
const std::wstring WEIGHT_TABLE_LISTS =
    names(L"QUELLSTAPEL", L"T1 T2 T3 F1") + names(L"ZIELSTAPEL", L"T1 T2 T3 F1");

std::wstring weightTable()
{
    return pinnedPile(L"T1", TABLEAU, L"8S 7H", WEIGHT_TABLE_LISTS) + pinnedPile(L"T2", TABLEAU, L"8C", WEIGHT_TABLE_LISTS) +
           pinnedPile(L"T3", TABLEAU, L"2D 7D", WEIGHT_TABLE_LISTS) +
           pinnedPile(L"F1", FOUNDATION, L"", names(L"QUELLSTAPEL", L"T1 T2 T3") + names(L"ZIELSTAPEL", L"T1 T2 T3"));
}

TEST_F(MoveCandidatesTest, MovesAreRankedByWhereTheyGo)
{
    deal(weightTable());
    EXPECT_LINES(candidates(),
                 L"move T1 [HERZ 7 ^] -> F1 (empty) 100",
                 L"move T2 [KREUZ 8 ^] -> F1 (empty) 100",
                 L"move T3 [KARO 7 ^] -> F1 (empty) 100",
                 L"move T3 [KARO 7 ^] -> T2 [KREUZ 8 ^] 50",
                 L"move T1 [HERZ 7 ^] -> T2 [KREUZ 8 ^] 1");

    const std::vector<MoveCandidate>& list = km()->getMoveCandidates();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].direction, 1) << "towards a goal pile";
    EXPECT_EQ(list[3].direction, 0);
    EXPECT_TRUE(list[0].wholeRun);
    EXPECT_TRUE(list[0].move);
    EXPECT_EQ(list[0].target, stapel(L"F1"));
    EXPECT_EQ(list[0].targetKarte, nullptr);
    ASSERT_EQ(list[3].run.size(), 1u);
    EXPECT_EQ(list[3].run[0].first, list[3].karte);

    std::vector<std::wstring> lines;
    EXPECT_EQ(collect(L"T3", lines), 2u + 2u) << "two moves, plus 2";
    EXPECT_EQ(collect(L"F1", lines), 0u) << "an empty pile without a click offers nothing";
}

// Moves leaving a goal pile: onto a column worth 5 (direction -1), onto another goal pile 10
// (direction 0); a whole run moves onto the column with the run in the candidate.
TEST_F(MoveCandidatesTest, MovesFromGoalPilesAndWholeRuns)
{
    const std::wstring goal = L"STAPELTYP=\"BASIS\" IS_ZIELSTAPEL=\"1\" ACCEPT_KARTEN_FARBE=\"VORHERIGE\" "
                              L"ACCEPT_KARTEN_WERT=\"VORHERIGE_PLUS\" ACCEPT_STAPEL_SIZE=\"1\"";
    const std::wstring all = names(L"QUELLSTAPEL", L"T1 T2 T3 G1 G2") + names(L"ZIELSTAPEL", L"T1 T2 T3 G1 G2");
    deal(pinnedPile(L"T1", TABLEAU, L"JC", all) + pinnedPile(L"T2", TABLEAU, L"5D TH 9S 8H", all) +
         pinnedPile(L"T3", TABLEAU, L"9C", all) + pinnedPile(L"G1", goal, L"8D", all) + pinnedPile(L"G2", goal, L"", all));
    EXPECT_LINES(candidates(),
                 L"move T1 [KREUZ BUBE ^] -> G2 (empty) 100",
                 L"move T2 [HERZ 8 ^] -> G2 (empty) 100",
                 L"move T3 [KREUZ 9 ^] -> G2 (empty) 100",
                 L"move T2 [HERZ 10 ^] -> T1 [KREUZ BUBE ^] 50",
                 L"move G1 [KARO 8 ^] -> G2 (empty) 10",
                 L"move G1 [KARO 8 ^] -> T3 [KREUZ 9 ^] 5",
                 L"move T2 [HERZ 8 ^] -> T3 [KREUZ 9 ^] 1");
    const std::vector<MoveCandidate>& list = km()->getMoveCandidates();
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[3].run.size(), 3u) << "the ten takes the nine and the eight along";
    EXPECT_TRUE(list[3].wholeRun);
    EXPECT_EQ(list[4].direction, 0) << "goal to goal";
    EXPECT_EQ(list[5].direction, -1) << "away from a goal pile";
}

// A pile that takes its own cards back: a run is never offered onto one of its own cards, but
// a single card may go from under others onto its pile's top card.
TEST_F(MoveCandidatesTest, OwnPileMovesNeverLandOnTheMovedRun)
{
    const std::wstring self = L"STAPELTYP=\"TABLEAU\" CAN_EIGENE_KARTEN_AUF_SICH_SELBST_LEGEN=\"1\"";
    const std::wstring lists = names(L"QUELLSTAPEL", L"T1") + names(L"ZIELSTAPEL", L"T1");
    struct Case {
        std::wstring attributes;
        std::vector<std::wstring> expected;
        const char* why;
    };
    const Case cases[] = {
        {L"", {}, "every run of the column ends in its top card, the only free card"},
        {L"MOVE_STAPEL=\"0\" MOVE_STAPEL_CHECK=\"0\"",
         {L"move T1 [PIK 9 ^] -> T1 [KREUZ 7 ^] 1", L"move T1 [HERZ 8 ^] -> T1 [KREUZ 7 ^] 1"},
         "a card picked up alone may go onto its own pile's top card"},
    };
    for (const Case& c : cases) {
        deal(pinnedPile(L"T1", self + L" " + c.attributes, L"9S 8H 7C", lists));
        const std::vector<std::wstring> lines = candidates();
        EXPECT_EQ(lines, c.expected) << c.why << "; got:" << joined(lines);
    }
}

// [SECTION] Click on the empty pile

// The click on an empty stock is offered while it would fetch a card: not when its fetches are
// used up ("HOLEN_xMULT" with "REST_COUNT_HOLEN" 0), not when the linked pile is empty, not
// without a fetching word.
TEST_F(MoveCandidatesTest, EmptyPileClickOnlyWhileItFetches)
{
    struct Case {
        std::wstring clickOnLeer;
        std::wstring restCount;
        std::wstring wasteCards;
        bool offered;
        const char* why;
    };
    const Case cases[] = {
        {L"HOLEN_VERKN_VERDECKT", L"", L"5Cv", true, "fetches the waste"},
        {L"HOLEN_VERKN_VERDECKT HOLEN_xMULT", L"1", L"5Cv", true, "one fetch left"},
        {L"HOLEN_VERKN_VERDECKT HOLEN_xMULT", L"0", L"5Cv", false, "no fetch left"},
        {L"HOLEN_VERKN_ALLE STAPEL_VERDECKEN", L"", L"", false, "nothing to fetch: the click would change nothing"},
        {L"STAPEL_VERDECKEN", L"", L"5Cv", false, "a click that fetches nothing"},
        {L"", L"", L"5Cv", false, "no click action"},
    };
    for (const Case& c : cases) {
        const std::wstring rest = c.restCount.empty() ? L"" : L" REST_COUNT_HOLEN=\"" + c.restCount + L"\"";
        deal(pinnedPile(L"STOCK", L"STAPELTYP=\"VORRAT\" CLICK_ON_LEER=\"" + c.clickOnLeer + L"\"" + rest, L"",
                  names(L"VERKNÜPFT", L"WASTE")) +
             pinnedPile(L"WASTE", L"STAPELTYP=\"MUELL\" CLICK_ON_VERDECKT=\"\"", c.wasteCards));
        std::vector<std::wstring> lines;
        const unsigned count = collect(L"STOCK", lines);
        if (c.offered) {
            EXPECT_EQ(count, 2u) << c.why;
            EXPECT_EQ(lines, std::vector<std::wstring>{L"click empty STOCK 10"}) << c.why;
        } else {
            EXPECT_EQ(count, 0u) << c.why;
            EXPECT_TRUE(lines.empty()) << c.why << ":" << joined(lines);
        }
    }
}

// [SECTION] Accordion pairs

// In a row 5H 9C JH 2H the last card pairs with the card one place before it (JH) and three
// places before it (5H); JH does not pair with 5H two places before it, and cards that share
// neither suit nor value never pair.
TEST_F(MoveCandidatesTest, AccordionPairsOneOrThreePlacesApart)
{
    // Dealt as a plain row (a pair pile would read the wishes as pair sums), then made the
    // accordion.
    deal(pinnedPile(L"ROW", L"STAPELTYP=\"TABLEAU\"", L"5H 9C JH 2H"));
    Kartenstapel* row = stapel(L"ROW");
    row->setPairs(true);
    row->setAcceptInnerhalbStapel(true);
    row->setAcceptKartenFarbe(FARBE_PAIR_ACCORDION);
    row->setAcceptKartenWert(WERT_PAIR_ACCORDION);
    EXPECT_LINES(candidates(), L"move ROW [HERZ 2 ^] -> ROW [HERZ BUBE ^] 1",
                 L"move ROW [HERZ 2 ^] -> ROW [HERZ 5 ^] 1");
    const std::vector<MoveCandidate>& list = km()->getMoveCandidates();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[0].wholeRun);
    EXPECT_EQ(list[0].direction, 0);
    EXPECT_EQ(list[0].run.size(), 4u) << "the run is the whole row";

    std::vector<std::wstring> lines;
    EXPECT_EQ(collect(L"ROW", lines), 2u + 2u);
}

// [SECTION] Hints

// Each press shows the next candidate, best first, and starts again after the last; each press
// plays "TIPP", counts one hint and costs TIPP_PENALTY with the points effect at the display.
TEST_F(MoveCandidatesTest, HintCycleShowsEveryCandidateAndCharges)
{
    deal(weightTable(), 1000.0f);
    km()->findMoveCandidates();
    PartikelManager::getInstance()->clearSpawnRecords();
    const std::wstring expected[] = {L"HERZ 7,F1", L"KREUZ 8,F1", L"KARO 7,F1", L"KARO 7,T2",
                                     L"HERZ 7,T2", L"HERZ 7,F1"};
    float points = km()->getPlayerPoints();
    for (unsigned press = 0; press < 6; ++press) {
        m_sounds.clear();
        km()->showTipp(false);
        EXPECT_EQ(pointsEffects(), 1) << "press " << press;
        EXPECT_EQ(hintFollows(), expected[press]) << "press " << press;
        EXPECT_EQ(m_sounds, std::vector<std::wstring>{L"TIPP"}) << "press " << press;
        EXPECT_FLOAT_EQ(km()->getPlayerPoints(), points - 30.0f) << "press " << press;
        points = km()->getPlayerPoints();
        EXPECT_EQ(tipps(), press + 1);
    }
}

// What a shown hint marks: the moved run as the card to move and the target pile (with its
// cards) as where it goes, for the hint's time; an unpicked card keeps no mark.
TEST_F(MoveCandidatesTest, ShownMoveMarksRunAndTarget)
{
    deal(weightTable());
    km()->findMoveCandidates();
    km()->showTipp(false); // 7H onto the foundation
    Karte* sieben = topKarte(L"T1");
    ASSERT_NE(sieben, nullptr);
    EXPECT_EQ(sieben->getSelectState(), SELECT_TIP_KARTE);
    EXPECT_FLOAT_EQ(sieben->getSelectTime(), 2.5f) << "the style's TIP_DAUER";
    EXPECT_EQ(stapel(L"F1")->getSelectState(), SELECT_TIP_ZIEL);
    EXPECT_EQ(topKarte(L"T2")->getSelectState(), SELECT_NONE);

    // An empty-pile click marks the pile; a face-down click marks the card as where to look.
    deal(pinnedPile(L"STOCK", L"STAPELTYP=\"VORRAT\" CLICK_ON_LEER=\"HOLEN_VERKN_VERDECKT\"", L"",
              names(L"VERKNÜPFT", L"WASTE")) +
         pinnedPile(L"WASTE", L"STAPELTYP=\"MUELL\"", L"5Cv"));
    EXPECT_LINES(candidates(), L"click WASTE [KREUZ 5 v] 25", L"click empty STOCK 10");
    PartikelManager::getInstance()->clearSpawnRecords();
    km()->showTipp(false);
    km()->showTipp(false);
    EXPECT_EQ(topKarte(L"WASTE")->getSelectState(), SELECT_TIP_ZIEL);
    EXPECT_EQ(stapel(L"STOCK")->getSelectState(), SELECT_TIP_KARTE);
    EXPECT_EQ(hintFollows(), L"KREUZ 5,STOCK");
}

// The best hint shows the first candidate towards a goal pile, free of charge and uncounted,
// and leaves the cycle where it was; without such a candidate, or without any, nothing
// happens at all.
TEST_F(MoveCandidatesTest, BestHintIsFreeAndOnlyTowardsAGoal)
{
    deal(weightTable(), 1000.0f);
    km()->findMoveCandidates();
    PartikelManager::getInstance()->clearSpawnRecords();
    km()->showTipp(true);
    km()->showTipp(true);
    EXPECT_EQ(hintFollows(), L"HERZ 7,F1,HERZ 7,F1");
    EXPECT_EQ(m_sounds, (std::vector<std::wstring>{L"TIPP", L"TIPP"}));
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 1000.0f);
    EXPECT_EQ(tipps(), 0u);
    km()->showTipp(false);
    EXPECT_EQ(hintFollows(), L"HERZ 7,F1") << "the cycle still starts at the first candidate";
    const unsigned counted = tipps();

    struct Case {
        std::wstring piles;
        const char* why;
    };
    const std::wstring lists = names(L"QUELLSTAPEL", L"T1 T2") + names(L"ZIELSTAPEL", L"T1 T2");
    const Case cases[] = {
        {pinnedPile(L"T1", TABLEAU, L"8S", lists) + pinnedPile(L"T2", TABLEAU, L"7H", lists), "only a move between columns"},
        {pinnedPile(L"T1", TABLEAU, L"8S", lists), "no candidate at all"},
    };
    for (const Case& c : cases) {
        deal(c.piles, 1000.0f);
        km()->findMoveCandidates();
        PartikelManager::getInstance()->clearSpawnRecords();
        m_sounds.clear();
        km()->showTipp(true);
        EXPECT_EQ(hintFollows(), L"") << c.why;
        EXPECT_TRUE(m_sounds.empty()) << c.why;
    }
    // An empty list also makes the paid hint do nothing.
    km()->showTipp(false);
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 1000.0f);
    EXPECT_EQ(tipps(), counted);
}

// The paid hint ends the running combo when the game style says AUTO_MULTIPLIER; a hint that
// costs nothing shows no points effect but still counts.
TEST_F(MoveCandidatesTest, PaidHintEndsTheComboByTheGameStyle)
{
    struct Case {
        bool autoMultiplier;
        float penalty;
        unsigned comboAfter;
        int effects;
    };
    const Case cases[] = {{true, -30.0f, 0u, 1}, {false, 0.0f, 3u, 0}};
    for (const Case& c : cases) {
        deal(weightTable(), 1000.0f);
        GameStyle* style = km()->getGameStyle();
        ASSERT_NE(style, nullptr);
        style->autoMultiplier = c.autoMultiplier;
        style->tippPenalty = c.penalty;
        for (int i = 0; i < 3; ++i)
            style->addCombo();
        km()->findMoveCandidates();
        PartikelManager::getInstance()->clearSpawnRecords();
        const unsigned before = tipps();
        km()->showTipp(false);
        EXPECT_EQ(style->getComboCount(), c.comboAfter) << "AUTO_MULTIPLIER " << c.autoMultiplier;
        EXPECT_EQ(pointsEffects(), c.effects) << "penalty " << c.penalty;
        EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 1000.0f + c.penalty);
        EXPECT_EQ(tipps(), before + 1);
    }
}

// [SECTION] A real deal

// Klondike game 12345 as shipped, against a count made by hand from its dealt table.
TEST_F(MoveCandidatesTest, KlondikeDealOffersWhatACountByHandFinds)
{
    const std::filesystem::path file =
        std::filesystem::path(QUINDLE_SOURCE_DIR) / "data" / "Level" / "KlondikeDrawOne.sol";
    km()->reset();
    ASSERT_TRUE(km()->loadFile(Lanthorn::fromOsPath(file.string())));
    km()->startGame(nullptr, L"12345", true, {}, {}, 0.0f);
    // T1 3C, T2 4H, T3 2H, T4 4C, T5 5H, T6 6H and T7 AD lie face up on face-down cards; the
    // stock's top card is the ace of hearts. By hand: the ace goes to each of the four empty
    // foundations; 3C onto 4H, 2H onto 3C and 4C onto 5H (none lies in order where it is, so
    // each is worth 50); nothing fits on 6H; the stock offers its click.
    const std::wstring table = dumpTable(*km());
    const std::wstring columns = table.substr(table.find(L"T1:"));
    ASSERT_EQ(columns, L"T1: [KREUZ 3 ^]\n"
                       L"T2: [HERZ BUBE v][HERZ 4 ^]\n"
                       L"T3: [HERZ KÖNIG v][KARO KÖNIG v][HERZ 2 ^]\n"
                       L"T4: [KREUZ 7 v][HERZ 7 v][PIK 9 v][KREUZ 4 ^]\n"
                       L"T5: [PIK 7 v][PIK 10 v][KARO 6 v][KREUZ 9 v][HERZ 5 ^]\n"
                       L"T6: [KREUZ 2 v][PIK BUBE v][KARO 2 v][KREUZ 10 v][KREUZ 5 v][HERZ 6 ^]\n"
                       L"T7: [KARO 9 v][PIK 8 v][PIK 4 v][PIK KÖNIG v][KARO DAME v][KARO 5 v][KARO ASS ^]")
        << "the deal the count below was made on";
    ASSERT_NE(table.find(L"[HERZ ASS v]\nWASTE:"), std::wstring::npos) << "the stock's top card";
    EXPECT_LINES(candidates(),
                 L"move T7 [KARO ASS ^] -> F1 (empty) 100",
                 L"move T7 [KARO ASS ^] -> F2 (empty) 100",
                 L"move T7 [KARO ASS ^] -> F3 (empty) 100",
                 L"move T7 [KARO ASS ^] -> F4 (empty) 100",
                 L"move T1 [KREUZ 3 ^] -> T2 [HERZ 4 ^] 50",
                 L"move T3 [HERZ 2 ^] -> T1 [KREUZ 3 ^] 50",
                 L"move T4 [KREUZ 4 ^] -> T5 [HERZ 5 ^] 50",
                 L"click STOCK [HERZ ASS v] 25");
}

} // namespace
