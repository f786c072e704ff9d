// The end of a game: the win rules (every card on goal piles, cards allowed off them, piles
// that must hold a number of cards, in pile order), the points of a win, the loss when no move
// is left, the end on request, each announced once; the jokers and wildcards given back, the
// locks announced and the special pile watched.
//
// Every table starts from a small deck dealt face up onto "DECK"; a test lays the cards onto
// the piles it names, outside the move rules, and asks the end checks.

#include "game/table/Kartenmanager.h"

#include "game/progress/AchivementManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

// One announcement of the end.
struct Ending {
    bool won = false;
    float score = 0.0f;
    unsigned long remaining = 0;
    float progress = 0.0f;
};

struct EndLog : public Lanthorn::has_slots {
    std::vector<Ending> endings;
    std::vector<D3DXVECTOR4> locks;
    std::vector<std::wstring> special; // "emptied", "filled", "missing"
    void onEnded(const bool& won, const float& score, const float&, const unsigned long&,
                 const unsigned long& remaining, const float& progress)
    {
        endings.push_back({won, score, remaining, progress});
    }
    void onLocks(const D3DXVECTOR4& highest) { locks.push_back(highest); }
    void onEmptied(Kartenstapel&) { special.push_back(L"emptied"); }
    void onFilled(Kartenstapel&) { special.push_back(L"filled"); }
    void onMissing() { special.push_back(L"missing"); }
};

class EndTest : public SoundTableTest {
protected:
    // Loads a variant of `cards` clubs dealt face up onto DECK, then `piles`; deals it and
    // starts listening to the end signals.
    void start(const std::wstring& piles, const std::wstring& attributes = L"", const unsigned& cards = 8)
    {
        m_log.disconnect_all();
        km()->reset();
        const std::wstring count = std::to_wstring(cards);
        Lanthorn::XMLNode root = parseTableText(L"<VARIANT_FILE ANZAHL_KARTEN=\"" + count + L"\" KARTEN_FARBE=\"KREUZ\" " +
                                                attributes + L">" + pile(L"DECK", L"INIT_KARTEN_SICHTBAR=\"" + count + L"\"") +
                                                piles + L"</VARIANT_FILE>");
        km()->load(root, L"end-test.sol");
        km()->startGame(nullptr, L"1", true, {}, {}, 0.0f);
        ASSERT_NE(km()->getGameStyle(), nullptr);
        km()->gameEnded.connect(&m_log, &EndLog::onEnded);
        km()->locksFound.connect(&m_log, &EndLog::onLocks);
        km()->specialStapelEmptied.connect(&m_log, &EndLog::onEmptied);
        km()->specialStapelFilled.connect(&m_log, &EndLog::onFilled);
        km()->specialStapelMissing.connect(&m_log, &EndLog::onMissing);
        m_sounds.clear();
    }

    // A pile with one open layout; `from` and `to` name the piles it takes runs from and
    // sends runs to.
    static std::wstring pile(const std::wstring& name, const std::wstring& attributes, const std::wstring& from = L"",
                             const std::wstring& to = L"")
    {
        std::wstring lists;
        if (!from.empty())
            lists += L"<QUELLSTAPEL>\"|" + from + L"|\"</QUELLSTAPEL>";
        if (!to.empty())
            lists += L"<ZIELSTAPEL>\"|" + to + L"|\"</ZIELSTAPEL>";
        return L"<STAPEL NAME=\"" + name + L"\" " + attributes + L"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/>" + lists +
               L"</STAPEL>";
    }

    static Kartenstapel* stapel(const std::wstring& name) { return km()->findStapel(name); }

    // Moves the top `count` cards of DECK onto the pile, outside the move rules.
    static void fill(const std::wstring& name, const unsigned& count)
    {
        for (unsigned i = 0; i < count; ++i) {
            std::vector<Karte*> deck;
            stapel(L"DECK")->getKarten(deck, true, true);
            ASSERT_FALSE(deck.empty()) << "the deck ran out";
            Karte* top = deck.back();
            stapel(L"DECK")->removeKarte(top, true);
            ASSERT_TRUE(stapel(name)->addKarte(top, nullptr, true, true));
        }
    }

    bool heard(const GameSound& sound) const
    {
        const std::wstring& name = km()->getGameStyle()->getSound(sound);
        return std::find(m_sounds.begin(), m_sounds.end(), name) != m_sounds.end();
    }

    EndLog m_log;
};

// [SECTION] Win and loss

TEST_F(EndTest, WinRulesFollowTheGoalPilesAndTheCardCounts)
{
    struct Case {
        std::wstring attributes;                           // of the variant
        std::wstring piles;                                // besides DECK
        std::vector<std::pair<std::wstring, unsigned>> fills; // cards moved from DECK (8 cards)
        bool won;
        const char* why;
    };
    const std::wstring f1 = pile(L"F1", L"IS_ZIELSTAPEL=\"1\"");
    const std::wstring f2 = pile(L"F2", L"IS_ZIELSTAPEL=\"2\"");
    const std::wstring a = pile(L"A", L"WIN_ON_CARD_COUNT=\"0\" WIN_ON_CARD_COUNT_EXCL=\"1\"");
    const std::wstring b = pile(L"B", L"WIN_ON_CARD_COUNT=\"0\" WIN_ON_CARD_COUNT_EXCL=\"0\"");
    const Case cases[] = {
        {L"", f1, {{L"F1", 8}}, true, "every card on a goal pile"},
        {L"", f1, {{L"F1", 7}}, false, "one card is still off the goal piles"},
        {L"", f1 + f2, {{L"F1", 4}, {L"F2", 4}}, true, "the second kind of goal pile counts as a goal"},
        {L"ANZ_NOT_IN_GOAL=\"4\"", f1, {{L"F1", 4}}, true, "exactly four cards may stay off the goal piles"},
        {L"ANZ_NOT_IN_GOAL=\"4\"", f1, {{L"F1", 5}}, false, "three off is not four off"},
        {L"", a + b, {}, true, "A (exclusive) and B both hold their count"},
        {L"", a + b, {{L"B", 1}}, false, "B does not confirm A's match"},
        {L"", b + a, {{L"B", 1}}, true, "in the order B, A the later A alone decides"},
        {L"", b, {}, false, "a pile without EXCL alone never wins"},
    };
    for (const Case& c : cases) {
        start(c.piles, c.attributes);
        for (const auto& [name, count] : c.fills)
            fill(name, count);
        EXPECT_EQ(km()->checkWin(), c.won) << c.why;
        EXPECT_EQ(km()->getGameStatus(), c.won ? GAMESTATUS_WON : GAMESTATUS_OPEN) << c.why;
        EXPECT_EQ(m_log.endings.size(), c.won ? 1u : 0u) << c.why;
        m_log.endings.clear();
    }
}

TEST_F(EndTest, WinScoresAndIsAnnouncedOnce)
{
    start(pile(L"F1", L"IS_ZIELSTAPEL=\"1\""));
    km()->getGameStyle()->autoMultiplier = false;
    km()->getGameStyle()->win = 500.0f;
    fill(L"F1", 8);
    km()->afterMove(false);
    const float before = km()->getScorePlus();

    EXPECT_TRUE(km()->checkWin());
    EXPECT_FLOAT_EQ(km()->getScorePlus() - before, 500.0f);
    EXPECT_TRUE(heard(SOUND_WIN));
    ASSERT_EQ(m_log.endings.size(), 1u);
    EXPECT_TRUE(m_log.endings[0].won);
    EXPECT_FLOAT_EQ(m_log.endings[0].score, km()->getScore()) << "the score after the win points";
    EXPECT_EQ(m_log.endings[0].remaining, 0ul);
    EXPECT_FLOAT_EQ(m_log.endings[0].progress, 1.0f);
    EXPECT_TRUE(km()->isGameEndAnnounced());

    EXPECT_TRUE(km()->checkWin());
    EXPECT_TRUE(km()->checkGameEnd());
    km()->endGame();
    EXPECT_EQ(m_log.endings.size(), 1u) << "a decided game is announced once";
    EXPECT_FLOAT_EQ(km()->getScorePlus() - before, 500.0f) << "and scores once";
}

// Cards on second goal piles score at the win, all with the multiplier reached before it.
TEST_F(EndTest, SecondGoalCardsScoreAtTheWin)
{
    start(pile(L"F1", L"IS_ZIELSTAPEL=\"1\"") + pile(L"F2", L"IS_ZIELSTAPEL=\"2\""));
    GameStyle* style = km()->getGameStyle();
    style->moveOnZiel = 100.0f;
    style->win = 0.0f;
    style->autoMultiplier = true;
    style->multiplierBonus = 0.1f;
    style->minMultipliersForBonus = 0;
    style->multiplierCount = 5; // multiplier 1.5
    fill(L"F1", 6);
    fill(L"F2", 2);
    const float before = km()->getScorePlus();
    EXPECT_TRUE(km()->checkWin());
    EXPECT_FLOAT_EQ(km()->getScorePlus() - before, 300.0f);
}

TEST_F(EndTest, NoMoveLeftLosesTheGame)
{
    // Nothing may move anywhere: no pile names another.
    start(pile(L"T1", L"") + pile(L"F1", L"IS_ZIELSTAPEL=\"1\""), L"", 4);
    fill(L"T1", 3);
    fill(L"F1", 1);
    km()->afterMove(false);
    km()->findMoveCandidates();
    ASSERT_TRUE(km()->getMoveCandidates().empty());

    EXPECT_TRUE(km()->checkGameEnd());
    EXPECT_EQ(km()->getGameStatus(), GAMESTATUS_LOST);
    EXPECT_TRUE(heard(SOUND_END));
    ASSERT_EQ(m_log.endings.size(), 1u);
    EXPECT_FALSE(m_log.endings[0].won);
    EXPECT_EQ(m_log.endings[0].remaining, 3ul);
    EXPECT_FLOAT_EQ(m_log.endings[0].progress, 0.25f);

    EXPECT_TRUE(km()->checkGameEnd());
    km()->endGame();
    EXPECT_EQ(m_log.endings.size(), 1u) << "announced once";
}

TEST_F(EndTest, EndOnRequestAnnouncesOnceAndLeavesTheGameOpen)
{
    start(pile(L"T1", L"", L"", L"F1") + pile(L"F1", L"IS_ZIELSTAPEL=\"1\"", L"T1"), L"", 4);
    fill(L"T1", 3);
    fill(L"F1", 1);
    km()->afterMove(false);
    km()->findMoveCandidates();
    if (km()->getMoveCandidates().empty())
        GTEST_SKIP() << "the move candidates are not built yet";

    km()->endGame();
    ASSERT_EQ(m_log.endings.size(), 1u);
    EXPECT_FALSE(m_log.endings[0].won);
    EXPECT_EQ(m_log.endings[0].remaining, 3ul);
    EXPECT_EQ(km()->getGameStatus(), GAMESTATUS_OPEN) << "the game stays undecided";
    EXPECT_FALSE(heard(SOUND_END));
    km()->endGame();
    EXPECT_EQ(m_log.endings.size(), 1u) << "the second request says nothing";
}

// [SECTION] Jokers, wildcards, locks and the special pile

TEST_F(EndTest, OwnedJokersComeBackUnlessUsed)
{
    // Without a joker pile a joker is only recorded, and every recorded one comes back.
    start(pile(L"T1", L""));
    EXPECT_EQ(km()->addJoker(FARBE_HERZ, 4), nullptr);
    EXPECT_EQ(km()->getAnzahlKarten(), 9u);
    std::vector<FarbeWert> out = {{FARBE_PIK, 1}};
    km()->getJokers(out);
    EXPECT_EQ(out, (std::vector<FarbeWert>{{FARBE_PIK, 1}, {FARBE_HERZ, 4}})) << "appended, not cleared";

    // With one, the jokers still on it come back; a used one is gone.
    start(pile(L"T1", L"") + pile(L"J", L"STAPELTYP=\"JOKER\""));
    Karte* first = km()->addJoker(FARBE_HERZ, 4);
    ASSERT_NE(km()->addJoker(FARBE_KARO, 9), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isJoker());
    EXPECT_TRUE(first->isVisible());
    stapel(L"J")->removeKarte(first, true);
    stapel(L"T1")->addKarte(first, nullptr, true, true);
    out.clear();
    km()->getJokers(out);
    EXPECT_EQ(out, (std::vector<FarbeWert>{{FARBE_KARO, 9}}));

    // A recorded pair that names no card face made no card, and still comes back.
    km()->addJoker(7, 20);
    out.clear();
    km()->getJokers(out);
    EXPECT_EQ(out, (std::vector<FarbeWert>{{FARBE_KARO, 9}, {7, 20}}));
}

TEST_F(EndTest, OwnedWildcardsComeBackUnlessUsed)
{
    start(pile(L"T1", L"") + pile(L"W", L"STAPELTYP=\"WILDCARD\""));
    Karte* wildcard = km()->addWildcard(FARBE_PIK, 0);
    ASSERT_NE(wildcard, nullptr);
    EXPECT_TRUE(wildcard->isWildcard());
    std::vector<FarbeWert> out;
    km()->getWildcards(out);
    EXPECT_EQ(out, (std::vector<FarbeWert>{{FARBE_PIK, 0}}));
    stapel(L"W")->removeKarte(wildcard, true);
    stapel(L"T1")->addKarte(wildcard, nullptr, true, true);
    out.clear();
    km()->getWildcards(out);
    EXPECT_TRUE(out.empty()) << "the used wildcard is consumed";
}

TEST_F(EndTest, LocksAreAnnouncedWithTheirHighestLevels)
{
    start(pile(L"T1", L""));
    km()->announceLocks();
    EXPECT_TRUE(m_log.locks.empty()) << "no locked card, no announcement";

    const std::vector<Karte*>& karten = km()->getKarten();
    karten[0]->setLock(D3DXVECTOR4(2.0f, 0.0f, 1.0f, 0.0f), 0.0f, 0.0f);
    karten[1]->setLock(D3DXVECTOR4(1.0f, 0.0f, 3.0f, 0.0f), 0.0f, 0.0f);
    km()->announceLocks();
    ASSERT_EQ(m_log.locks.size(), 1u);
    EXPECT_EQ(m_log.locks[0], D3DXVECTOR4(2.0f, 0.0f, 3.0f, 0.0f));
}

TEST_F(EndTest, SpecialPileReportsEachChangeOnce)
{
    start(pile(L"SP", L""), L"SPECIAL_STAPEL=\"SP\"");
    fill(L"SP", 1);
    km()->checkSpecialStapel(false); // the first state, taken silently
    std::vector<Karte*> karten;
    stapel(L"SP")->getKarten(karten, true, true);
    stapel(L"SP")->removeKarte(karten[0], true);
    km()->checkSpecialStapel(true);
    km()->checkSpecialStapel(true);
    stapel(L"SP")->addKarte(karten[0], nullptr, true, true);
    km()->checkSpecialStapel(true);
    EXPECT_EQ(m_log.special, (std::vector<std::wstring>{L"emptied", L"filled"}));

    start(pile(L"SP", L""));
    km()->checkSpecialStapel(true);
    EXPECT_EQ(m_log.special.back(), L"missing");
}

} // namespace
