// The shipped variants play by the rules of the games they are named after, as a player meets
// them: on pinned deals, moves made through the mouse (drags, clicks, double and right clicks,
// by the headless player) that the game forbids leave the table as it was, and the moves it
// allows change it. Besides the table of moves: Pyramid's empty waste is no way out of the
// pyramid, and the waste of the games that deal three cards at a time fans its last three.
//
// [SECTION] Moves
// [SECTION] Helpers
// [SECTION] Tests

#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/Text.h"
#include "game/table/TableDump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Moves

// One move tried on a pinned deal: the actions that lead there (each of them must change the
// table), then the action tried, which changes the table when the game allows it and leaves it
// as it was when not. Actions are written as the headless player reads them.
struct MoveCase {
    const wchar_t* gameName;
    std::vector<std::wstring> before;
    std::wstring action;
    bool allowed;
    const char* why;
};

// The moves tried on one variant (file name in data/Level).
struct VariantMoves {
    const char* variant;
    std::vector<MoveCase> moves;
};

// The first 15 actions of the pinned FreeCell game 7: two free cells and the column T6 are
// empty afterwards.
const std::vector<std::wstring> FREECELL_EMPTY_COLUMN = {
    L"KARO ASS > F1", L"KARO 4 > T7", L"KREUZ 8 > T3", L"KARO DAME > T1", L"KARO 3 > T2",
    L"HERZ 8 > T5", L"PIK 9 > T8", L"KREUZ 3 > T7", L"HERZ 6 > C1", L"KREUZ DAME > T5",
    L"KARO 8 > C2", L"KREUZ BUBE > T1", L"KARO 2 > F1", L"KARO 3 > F1", L"KREUZ 7 > T8",
};

// The actions of `first`, then those of `more`.
std::vector<std::wstring> followedBy(std::vector<std::wstring> first, const std::vector<std::wstring>& more)
{
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

const VariantMoves VARIANT_MOVES[] = {
    {"KlondikeDrawOne",
     {
         {L"1", {}, L"KREUZ ASS > F1", true, "an ace starts a foundation"},
         {L"1", {L"KREUZ ASS > F1"}, L"HERZ ASS > F1", false, "a foundation builds in its suit"},
         {L"1", {L"KREUZ ASS > F1"}, L"HERZ ASS > F2", true, "another ace starts another foundation"},
         {L"1", {}, L"KREUZ 7 > T5", true, "a black seven on a red eight"},
         {L"1", {}, L"HERZ 7 > T5", false, "not a red seven on a red eight"},
         {L"1", {}, L"PIK 4 > T1", false, "not a rank too low"},
         {L"1", {}, L"click STOCK", true, "the stock deals a card"},
         {L"1", {L"click STOCK"}, L"HERZ 10 > T6", false, "the waste card follows the column rules too"},
         {L"1", {L"click STOCK"}, L"KREUZ 7 > WASTE", false, "nothing is dropped on the waste"},
     }},
    {"KlondikeDrawThree",
     {
         // The first deal from the stock fans KREUZ 8, HERZ ASS and KARO 2 (on top).
         {L"11", {L"click STOCK"}, L"KARO 2 > T3", true, "the top card of the fan plays"},
         {L"11", {L"click STOCK"}, L"HERZ ASS > F1", false, "the card under it waits"},
         {L"11", {L"click STOCK", L"KARO 2 > T3"}, L"HERZ ASS > F1", true, "and plays once uncovered"},
         {L"11", {L"click STOCK", L"KARO 2 > T3", L"HERZ ASS > F1"}, L"KREUZ 8 > T1", true,
          "so does the last card of the fan"},
         {L"11", {}, L"click STOCK", true, "the stock deals"},
     }},
    {"SpiderOneSuit",
     {
         {L"1", {}, L"PIK 4@T1 > T4", true, "one rank lower"},
         {L"1", {}, L"PIK 10@T2 > T3", true, "a ten on a jack"},
         {L"1", {}, L"PIK 4@T1 > T8", false, "not two ranks lower"},
         {L"1", {}, L"PIK ASS@T5 > F1", false, "a single card never goes to a foundation"},
         {L"1", {}, L"click STOCK", true, "the stock deals a card onto each column"},
     }},
    {"SpiderTwoSuits",
     {
         {L"1", {}, L"PIK 4@T1 > T4", true, "one rank lower in the other suit"},
         {L"1", {}, L"KREUZ 2@T8 > T9", true, "one rank lower in the same suit"},
         {L"1", {L"KREUZ 3@T9 > T1"}, L"PIK 4@T1 > T10", false, "a run in two suits stays"},
         {L"1", {}, L"PIK ASS@T7 > F1", false, "a single card never goes to a foundation"},
     }},
    {"SpiderFourSuits",
     {
         {L"1", {}, L"KARO 4@T1 > T4", true, "one rank lower in any suit"},
         {L"1", {}, L"KARO 4@T1 > T8", false, "not two ranks higher"},
         {L"1", {L"KREUZ 3@T9 > T1"}, L"KARO 4@T1 > T10", false, "a run in two suits stays"},
         {L"1", {L"PIK ASS@T5 > T8"}, L"PIK 2@T8 > T9", true, "a run in one suit moves"},
         {L"1", {}, L"click STOCK", true, "the stock deals a card onto each column"},
     }},
    {"FreeCell",
     {
         {L"7", {}, L"KARO ASS > F1", true, "an ace starts a foundation"},
         {L"7", {}, L"KARO 4 > T7", true, "a red four on a black five"},
         {L"7", {}, L"KARO 4 > T5", false, "not on a nine"},
         {L"7", {L"KARO ASS > F1"}, L"KARO ASS > C1", false, "foundation cards stay"},
         {L"7", {L"PIK KÖNIG > C1"}, L"HERZ BUBE > C1", false, "a free cell holds one card"},
         {L"7", FREECELL_EMPTY_COLUMN, L"HERZ 10 > T1", true,
          "two empty free cells and an empty column move a run of four"},
         {L"7", followedBy(FREECELL_EMPTY_COLUMN, {L"KREUZ DAME > C3", L"HERZ 5 > C4"}), L"PIK 9 > T6", false,
          "with no empty free cell, a run of three does not go into the empty column"},
     }},
    {"Yukon",
     {
         {L"1", {}, L"KARO 8 > T3", true, "a card moves with the cards on it, in order or not"},
         {L"1", {}, L"KREUZ 3 > T1", true, "a black three on a red four"},
         {L"1", {}, L"KARO 4 > T1", false, "not a red four on a red four"},
         {L"1", {L"HERZ 4 > T7"}, L"PIK KÖNIG > T1", true, "a king fills an empty column"},
         {L"1", {L"HERZ 4 > T7"}, L"KARO 5 > T1", false, "only a king fills an empty column"},
     }},
    {"Pyramid",
     {
         // The uncovered row: KARO 8, KARO KÖNIG, PIK 10, KARO 5, PIK 7, PIK DAME, HERZ 2; the
         // stock's top card is PIK 8.
         {L"3", {}, L"KARO 8 > KARO 5", true, "two uncovered cards adding up to 13 pair"},
         {L"3", {}, L"KARO 8 > PIK 10", false, "eight and ten do not"},
         {L"3", {}, L"KARO KÖNIG > DISCARD", true, "a king leaves alone"},
         {L"3", {}, L"PIK DAME > DISCARD", false, "a queen does not"},
         {L"3", {}, L"PIK 10 > WASTE", false, "the empty waste takes no pyramid card"},
         {L"3", {L"KARO KÖNIG > DISCARD"}, L"right PIK 10", false, "nor does a right click send one there"},
         {L"3", {L"click STOCK"}, L"KARO 5 > WASTE", true, "a pyramid card pairs with the waste card"},
         {L"3", {L"click STOCK"}, L"PIK 8 > KARO 5", true, "and the waste card with a pyramid card"},
         {L"3", {L"click STOCK"}, L"PIK 10 > WASTE", false, "but only to 13"},
     }},
    {"Golf",
     {
         {L"1", {}, L"PIK KÖNIG > F", false, "not two ranks apart"},
         {L"1", {}, L"KARO BUBE > F", false, "not the same rank"},
         {L"1", {}, L"click STOCK", true, "the stock deals onto the foundation"},
         {L"1", {L"click STOCK"}, L"KREUZ 4 > F", true, "one rank lower"},
         {L"1", {L"click STOCK"}, L"KARO 8 > F", false, "a covered card stays"},
     }},
    {"TriPeaks",
     {
         {L"1", {}, L"PIK 2 > F", true, "one rank lower"},
         {L"1", {}, L"HERZ 6 > F", false, "not three ranks apart"},
         {L"1", {L"PIK 2 > F"}, L"KARO ASS > F", true, "an ace on a two"},
         {L"1", {L"PIK 2 > F", L"KARO ASS > F"}, L"PIK KÖNIG > F", true, "and a king on an ace"},
     }},
    {"FortyThieves",
     {
         {L"1", {}, L"KREUZ ASS@T4 > F1", true, "an ace starts a foundation"},
         {L"1", {}, L"PIK 5@T2 > T1", true, "one rank lower in suit"},
         {L"1", {}, L"KARO 8@T10 > T3", false, "not in another suit"},
         {L"1", {L"PIK 5@T2 > T1"}, L"PIK 6@T1 > T7", false, "one card at a time"},
         {L"1", {}, L"click STOCK", true, "the stock deals onto the waste"},
     }},
    {"Canfield",
     {
         // Game 18: the base card is KREUZ 8; the reserve shows PIK 8; the stock's first three
         // fan as KREUZ 6, PIK 6 and KARO 8.
         {L"18", {}, L"PIK 8 > F2", true, "a card of the base rank starts a foundation"},
         {L"18", {}, L"PIK 8 > T3", true, "the reserve's card goes on a column"},
         {L"18", {L"click STOCK"}, L"KARO 8 > F2", true, "the top card of the fan plays"},
         {L"18", {L"click STOCK"}, L"PIK 6 > T1", false, "the card under it waits"},
         // Game 1: the base card is KREUZ 4.
         {L"1", {}, L"KREUZ 5 > F1", true, "a foundation builds up in suit"},
         {L"1", {}, L"KREUZ 6 > F1", false, "not a rank too high"},
         {L"1", {}, L"KREUZ 5 > T1", false, "a column builds down in alternating colours"},
         // Game 17: the base card is KREUZ DAME; the fan's top card is HERZ 6.
         {L"17", {L"click STOCK"}, L"HERZ 6 > T2", true, "a red six on a black seven"},
         {L"17", {}, L"PIK 7 > T4", false, "not on a card of the same rank"},
     }},
    {"Scorpion",
     {
         {L"1", {}, L"KREUZ 8 > T2", true, "a card moves with the cards on it, in order or not"},
         {L"1", {}, L"KREUZ 3 > T5", true, "one rank lower in suit"},
         {L"1", {}, L"PIK 3 > T5", false, "not in another suit"},
         {L"1", {L"KARO 3 > T1"}, L"PIK KÖNIG > T5", true, "a king fills an empty column"},
         {L"1", {L"KARO 3 > T1"}, L"KARO DAME > T5", false, "only a king fills an empty column"},
         {L"1", {}, L"click STOCK", true, "the stock deals its last three cards"},
     }},
};

// [SECTION] Helpers

// Carries out `action` through the player and tells whether the table reads otherwise
// afterwards. The test fails when the action cannot be carried out at all.
bool changesTable(TablePlayer& player, const std::wstring& action)
{
    const std::wstring before = dumpTable(*TablePlayer::km());
    EXPECT_TRUE(player.perform(action)) << Lanthorn::toUtf8(action) << ": " << Lanthorn::toUtf8(player.lastError());
    return dumpTable(*TablePlayer::km()) != before;
}

// Where a pile's cards lie, bottom first: each card's x offset from the pile (where its move
// ends) and whether it shows its face.
using Placement = std::vector<std::pair<float, bool>>;

// Fails unless the pile's cards lie as `expected` says (offsets to half a unit).
void expectLayout(const Kartenstapel& stapel, const Placement& expected)
{
    std::vector<Karte*> karten;
    stapel.getKarten(karten, true, true);
    ASSERT_EQ(karten.size(), expected.size());
    for (size_t i = 0; i < karten.size(); ++i) {
        D3DXVECTOR2 at;
        karten[i]->getPosition(at, false);
        EXPECT_NEAR(at.x - stapel.getStapelPosition().x, expected[i].first, 0.5f) << "card " << i;
        EXPECT_EQ(karten[i]->isVisible(), expected[i].second) << "card " << i;
    }
}

// The game's pile of that name; the test fails when there is none.
Kartenstapel* stapel(const std::wstring& name)
{
    Kartenstapel* found = TablePlayer::km()->findStapel(name);
    EXPECT_NE(found, nullptr) << Lanthorn::toUtf8(name);
    return found;
}

// [SECTION] Tests

class VariantRulesTest : public ::testing::TestWithParam<VariantMoves> {};

TEST_P(VariantRulesTest, MovesTakeEffectOnlyWhereTheGameAllowsThem)
{
    const VariantMoves& variant = GetParam();
    for (const MoveCase& move : variant.moves) {
        SCOPED_TRACE(Lanthorn::toUtf8(move.action) + " (" + move.why + ")");
        TablePlayer player;
        ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, variant.variant, move.gameName))
            << Lanthorn::toUtf8(player.lastError());
        for (const std::wstring& action : move.before)
            ASSERT_TRUE(changesTable(player, action)) << "the way there: " << Lanthorn::toUtf8(action);
        EXPECT_EQ(changesTable(player, move.action), move.allowed);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedVariants, VariantRulesTest, ::testing::ValuesIn(VARIANT_MOVES),
                         [](const ::testing::TestParamInfo<VariantMoves>& info) { return std::string(info.param.variant); });

// Pyramid: no card may go to the empty waste, so the hints never offer it, and a pyramid
// without pairs or kings is lost once the stock and the waste are used up.
TEST(PyramidWasteTest, TheEmptyWasteIsNoWayOutOfThePyramid)
{
    TablePlayer player;
    // Game 33 uncovers PIK DAME, KREUZ 6, KARO DAME, PIK 6, PIK 5, KARO 2 and KREUZ DAME: no
    // pair, no king.
    ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, "Pyramid", L"33")) << Lanthorn::toUtf8(player.lastError());
    Kartenmanager* km = TablePlayer::km();
    Kartenstapel* waste = stapel(L"WASTE");
    ASSERT_NE(waste, nullptr);
    ASSERT_TRUE(waste->isEmpty());
    for (const MoveCandidate& candidate : km->getMoveCandidates())
        EXPECT_NE(candidate.target, waste) << "hint: " << Lanthorn::toUtf8(TablePlayer::describe(candidate));

    // The stock goes to the discard pile by hand: nothing is left to deal or to turn over.
    Kartenstapel* stock = stapel(L"STOCK");
    Kartenstapel* discard = stapel(L"DISCARD");
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(discard, nullptr);
    std::vector<Karte*> karten;
    stock->getKarten(karten, true, true);
    for (Karte* karte : karten) {
        ASSERT_TRUE(stock->removeKarte(karte, true));
        ASSERT_TRUE(discard->addKarte(karte, nullptr, true, true));
    }
    stock->arrange(0.0f);
    discard->arrange(0.0f);
    km->refreshStates();
    ASSERT_TRUE(player.settle()) << Lanthorn::toUtf8(player.lastError());
    EXPECT_EQ(km->getGameStatus(), GAMESTATUS_LOST);
    EXPECT_EQ(player.gameEndedCount(), 1);
    EXPECT_FALSE(player.gameWon());
}

// The games that deal three cards at a time: the cards of earlier deals lie face down in one
// stack where the waste lies, the last three dealt fan out to the right of it, and once the
// top one is played the other two stay where they were.
TEST(DrawThreeWasteTest, TheLastThreeCardsDealtFanOut)
{
    struct Case {
        const char* variant;
        const wchar_t* gameName;
        const wchar_t* play; // plays the top card of the first three
    };
    const Case cases[] = {
        {"KlondikeDrawThree", L"11", L"KARO 2 > T3"},
        {"Canfield", L"17", L"HERZ 6 > T2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        TablePlayer player;
        ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, c.variant, c.gameName))
            << Lanthorn::toUtf8(player.lastError());
        Kartenstapel* waste = stapel(L"WASTE");
        ASSERT_NE(waste, nullptr);
        const float step = 0.22f * waste->getCardSize().x * waste->getOffsetUnit().x;
        ASSERT_TRUE(player.perform(L"click STOCK")) << Lanthorn::toUtf8(player.lastError());
        expectLayout(*waste, {{0.0f, true}, {step, true}, {2 * step, true}});
        ASSERT_TRUE(player.perform(c.play)) << Lanthorn::toUtf8(player.lastError());
        expectLayout(*waste, {{0.0f, true}, {step, true}});
        ASSERT_TRUE(player.perform(L"click STOCK")) << Lanthorn::toUtf8(player.lastError());
        expectLayout(*waste, {{0.0f, false}, {0.0f, false}, {0.0f, true}, {step, true}, {2 * step, true}});
    }
}

} // namespace
