// Whole games played through the mouse, from the deal to the win: Klondike (draw one),
// FreeCell and Yukon, each one pinned game found by the search tool tools/tablesolver and
// replayed here action by action through the headless player. Each game opens with one drop
// that a foundation refuses, then wins; the win is told once, and points, combos and the
// counters "KARTEN_MOVED" and "KARTEN_MOVE_ERROR" come out as the rules give them.

#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/Text.h"
#include "game/table/GameStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// Scoring with combos: every card reaching a goal pile scores MOVE_ON_ZIEL times the
// multiplier, which rises by 0.1 with each combo step up to 2.0 after ten steps; the win
// scores WIN times the multiplier. Nothing is charged and no time is deducted.
const wchar_t* const COMBO_RULES =
    L"START_SCORE=\"0\" UNDO_PENALTY=\"0\" WRONG_DBL_PENALTY=\"0\" MOVE_ON_ZIEL=\"10\" "
    L"MOVE_FROM_ZIEL_PENALTY=\"-15\" WIN=\"500\" MISCHEN_PENALTY=\"0\" TIPP_PENALTY=\"0\" AUTO_MULTIPLIER=\"1\" "
    L"MULTIPLIER_BONUS=\"0.1\" MIN_MULTIPLIERS_FOR_BONUS=\"0\" MAX_MULTIPLIERS_FOR_BONUS=\"10\" "
    L"SCORE_DOWN_MULTIPLIER=\"0\"";

// The score a won 52-card game reaches under COMBO_RULES when no combo ends on the way: the
// table's start score 1000, the cards 10 x (1.0, 1.1, ... 2.0, 2.0, ...) = 165 + 41 x 20, and
// the win 500 x 2.0.
constexpr float WON_SCORE = 1000.0f + 165.0f + 41.0f * 20.0f + 1000.0f;

struct PinnedGame {
    const char* variant;        // file name in data/Level
    const wchar_t* gameName;
    const wchar_t* refusedDrop; // a drop a foundation refuses, played first
    std::vector<std::wstring> actions;
};

// The pinned games: each list was printed by tools/tablesolver (best-first search over the
// table's move candidates), which scanned game numbers with "--nodes 8000" and took the first
// won game; the command in each comment prints the list again. Replayed here unchanged.
const PinnedGame PINNED_GAMES[] = {
    // tablesolver KlondikeDrawOne --first 5 --count 1 (lower games not won within the budget): 125 actions.
    {"KlondikeDrawOne", L"5", L"PIK 8 > F1",
     {
        L"HERZ ASS > F1", L"PIK 8 > T1", L"PIK 5 > T6", L"click HERZ 6", L"click KARO 2", L"click KREUZ 8",
        L"click HERZ 5", L"click KREUZ 6", L"click PIK 9", L"click KREUZ ASS", L"KREUZ ASS > F2",
        L"click KARO 5", L"click HERZ DAME", L"HERZ DAME > T4", L"KREUZ BUBE > T4", L"click KARO BUBE",
        L"click KREUZ 2", L"KREUZ 2 > F2", L"KREUZ 3 > F2", L"PIK ASS > F3", L"click PIK 3", L"click PIK 7",
        L"click PIK DAME", L"PIK DAME > T3", L"HERZ BUBE > T3", L"PIK 2 > F3", L"KREUZ 9 > T5", L"KARO 10 > T4",
        L"PIK KÖNIG > T5", L"HERZ 2 > F1", L"click HERZ 3", L"HERZ 3 > F1", L"click KREUZ 4", L"KREUZ 4 > F2",
        L"click KREUZ DAME", L"KREUZ DAME > T2", L"click KREUZ KÖNIG", L"click KARO 7", L"KARO 7 > T1",
        L"click KREUZ 5", L"KREUZ 5 > F2", L"click KREUZ 10", L"KREUZ 10 > T3", L"KARO 9 > T3", L"HERZ 10 > T7",
        L"click KARO ASS", L"KARO ASS > F4", L"click KARO DAME", L"click KARO 8", L"KARO 8 > T5",
        L"click STOCK", L"click HERZ 6", L"click KARO 2", L"KARO 2 > F4", L"KARO 3 > F4", L"click KREUZ 8",
        L"KREUZ 8 > T3", L"click HERZ 5", L"click KREUZ 6", L"KREUZ 6 > F2", L"click PIK 9", L"click KARO 5",
        L"click KARO BUBE", L"KARO BUBE > T2", L"click PIK 3", L"PIK 3 > F3", L"click PIK 7", L"PIK 7 > T5",
        L"KARO 6 > T5", L"KREUZ 7 > F2", L"KREUZ 8 > F2", L"PIK 10 > T2", L"HERZ 9 > T2", L"PIK 7 > T6",
        L"click KREUZ KÖNIG", L"click KARO DAME", L"click STOCK", L"click HERZ 6", L"click HERZ 5",
        L"click PIK 9", L"PIK 7 > T5", L"PIK 9 > T7", L"HERZ 8 > T7", L"HERZ 4 > F1", L"HERZ 5 > F1",
        L"HERZ 6 > F1", L"click KARO 5", L"click KREUZ KÖNIG", L"KREUZ KÖNIG > T1", L"click KARO DAME",
        L"KARO DAME > T1", L"PIK BUBE > T1", L"KARO 4 > F4", L"KARO 5 > F4", L"PIK 6 > T2", L"PIK 4 > F3",
        L"PIK 5 > F3", L"PIK 6 > F3", L"KARO 6 > F4", L"KARO 7 > F4", L"PIK 7 > F3", L"PIK 8 > F3",
        L"KARO 8 > F4", L"KARO 9 > F4", L"KREUZ 9 > F2", L"KREUZ 10 > F2", L"KARO 10 > F4", L"KREUZ BUBE > F2",
        L"HERZ 7 > F1", L"HERZ 8 > F1", L"PIK 9 > F3", L"HERZ 9 > F1", L"HERZ 10 > F1", L"PIK 10 > F3",
        L"PIK BUBE > F3", L"KARO BUBE > F4", L"KARO DAME > F4", L"KREUZ DAME > F2", L"KREUZ KÖNIG > F2",
        L"HERZ BUBE > F1", L"PIK DAME > F3", L"KARO KÖNIG > F4", L"HERZ DAME > F1", L"HERZ KÖNIG > F1",
        L"PIK KÖNIG > F3",
     }},
    // tablesolver FreeCell --first 7 --count 1 (lower games not won within the budget): 88 actions.
    {"FreeCell", L"7", L"KARO 4 > F1",
     {
        L"KARO ASS > F1", L"KARO 4 > T7", L"KREUZ 8 > T3", L"KARO DAME > T1", L"KARO 3 > T2", L"HERZ 8 > T5",
        L"PIK 9 > T8", L"KREUZ 3 > T7", L"HERZ 6 > C1", L"KREUZ DAME > T5", L"KARO 8 > C2", L"KREUZ BUBE > T1",
        L"KARO 2 > F1", L"KARO 3 > F1", L"KREUZ 7 > T8", L"HERZ 6 > T8", L"PIK KÖNIG > T6", L"HERZ BUBE > T5",
        L"KREUZ 10 > T5", L"KARO 9 > T5", L"KREUZ 4 > T4", L"KREUZ 3 > T3", L"KARO 4 > F1", L"HERZ 2 > T3",
        L"HERZ ASS > F2", L"PIK ASS > F3", L"HERZ 2 > F2", L"HERZ 3 > F2", L"HERZ 5 > T1", L"HERZ 4 > T7",
        L"KREUZ ASS > F4", L"KREUZ 2 > F4", L"PIK 2 > F3", L"KREUZ 3 > F4", L"KREUZ 4 > F4", L"HERZ 4 > F2",
        L"HERZ 5 > F2", L"HERZ 6 > F2", L"KARO 6 > T8", L"KARO 10 > T6", L"KREUZ 5 > F4", L"PIK 6 > T7",
        L"KARO 9 > T3", L"KARO KÖNIG > T1", L"KARO 9 > T1", L"PIK BUBE > T5", L"KARO 8 > T4", L"KREUZ 9 > T6",
        L"PIK 10 > T4", L"KARO 5 > F1", L"PIK 7 > T6", L"KARO 9 > T4", L"KARO 7 > T4", L"HERZ 7 > F2",
        L"HERZ DAME > T3", L"PIK 3 > F3", L"PIK 4 > F3", L"KREUZ 6 > F4", L"PIK 5 > F3", L"PIK 6 > F3",
        L"PIK 7 > F3", L"PIK 8 > F3", L"KARO 6 > F1", L"KARO 7 > F1", L"KARO 8 > F1", L"KREUZ 7 > F4",
        L"KREUZ 8 > F4", L"KARO 9 > F1", L"KREUZ 9 > F4", L"KREUZ 10 > F4", L"KARO 10 > F1", L"KREUZ BUBE > F4",
        L"HERZ 8 > F2", L"HERZ 9 > F2", L"PIK 9 > F3", L"PIK 10 > F3", L"PIK BUBE > F3", L"KARO BUBE > F1",
        L"KARO DAME > F1", L"HERZ 10 > F2", L"HERZ BUBE > F2", L"KREUZ DAME > F4", L"KARO KÖNIG > F1",
        L"HERZ DAME > F2", L"KREUZ KÖNIG > F4", L"HERZ KÖNIG > F2", L"PIK DAME > F3", L"PIK KÖNIG > F3",
     }},
    // tablesolver Yukon --first 4 --count 1 (lower games not won within the budget): 98 actions.
    {"Yukon", L"4", L"HERZ BUBE > F1",
     {
        L"HERZ BUBE > T1", L"PIK 7 > T1", L"KREUZ 6 > T4", L"PIK 10 > T1", L"HERZ DAME > T1", L"PIK 3 > T5",
        L"HERZ 8 > T1", L"KREUZ 2 > T7", L"KREUZ ASS > F1", L"KREUZ 2 > F1", L"KARO BUBE > T2",
        L"KREUZ BUBE > T2", L"HERZ ASS > T3", L"HERZ 5 > T4", L"HERZ ASS > F2", L"PIK 2 > T7", L"HERZ 2 > T5",
        L"KREUZ DAME > T3", L"HERZ KÖNIG > T1", L"KREUZ 7 > T1", L"KARO 7 > T3", L"HERZ 4 > T4",
        L"KREUZ 6 > T2", L"PIK 6 > T3", L"HERZ 9 > T2", L"PIK 8 > T2", L"HERZ 2 > F2", L"KARO 2 > T5",
        L"HERZ 7 > T2", L"HERZ 5 > T3", L"PIK BUBE > T6", L"PIK ASS > F3", L"PIK 2 > F3", L"HERZ 3 > F2",
        L"PIK 5 > T2", L"PIK 4 > T3", L"KARO 3 > T4", L"HERZ 9 > T7", L"HERZ 6 > T1", L"KARO KÖNIG > T2",
        L"KARO DAME > T3", L"KARO 9 > T3", L"KARO 8 > T6", L"HERZ 6 > T1", L"HERZ 5 > T7", L"KREUZ 8 > T3",
        L"KREUZ 10 > T2", L"PIK 9 > T7", L"HERZ 10 > T1", L"KARO ASS > F4", L"KARO 2 > F4", L"KARO 3 > F4",
        L"PIK 3 > F3", L"PIK 4 > F3", L"KARO 4 > F4", L"KARO 5 > F4", L"KREUZ 3 > F1", L"KREUZ 4 > F1",
        L"PIK KÖNIG > T4", L"KREUZ 5 > F1", L"KREUZ KÖNIG > T3", L"HERZ 4 > F2", L"PIK 5 > F3", L"HERZ 5 > F2",
        L"HERZ 6 > F2", L"KREUZ 6 > F1", L"KREUZ 7 > F1", L"HERZ 7 > F2", L"HERZ 8 > F2", L"PIK 6 > F3",
        L"PIK 7 > F3", L"PIK 8 > F3", L"HERZ 9 > F2", L"HERZ 10 > F2", L"KARO 10 > T3", L"KARO 6 > F4",
        L"KARO 7 > F4", L"KARO 8 > F4", L"PIK 9 > F3", L"KREUZ 8 > F1", L"KREUZ 9 > F1", L"KREUZ 10 > F1",
        L"HERZ BUBE > F2", L"KARO 9 > F4", L"KARO 10 > F4", L"KREUZ BUBE > F1", L"KREUZ DAME > F1",
        L"HERZ DAME > F2", L"HERZ KÖNIG > F2", L"KREUZ KÖNIG > F1", L"PIK 10 > F3", L"KARO BUBE > F4",
        L"PIK DAME > T2", L"PIK BUBE > F3", L"PIK DAME > F3", L"KARO DAME > F4", L"KARO KÖNIG > F4",
        L"PIK KÖNIG > F3",
     }},
};

class PlayThroughTest : public ::testing::TestWithParam<PinnedGame> {};

TEST_P(PlayThroughTest, PinnedGameIsWonOnceWithItsPointsCombosAndCounters)
{
    const PinnedGame& game = GetParam();
    TablePlayer player(playerStylesText(false, COMBO_RULES));
    std::vector<std::wstring> sounds;
    setSoundObserver([&sounds](const std::wstring& name) { sounds.push_back(name); });
    ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, game.variant, game.gameName))
        << Lanthorn::toUtf8(player.lastError());
    Kartenmanager* km = TablePlayer::km();
    const float startScore = km->getScore();
    EXPECT_FLOAT_EQ(startScore, 1000.0f);

    // The refused drop: the run goes back, the error sound plays and is counted once.
    const std::wstring dealt = dumpTable(*km);
    ASSERT_TRUE(player.perform(game.refusedDrop)) << Lanthorn::toUtf8(player.lastError());
    EXPECT_EQ(dumpTable(*km), dealt) << "a refused drop changes nothing";
    EXPECT_EQ(TablePlayer::counter(L"KARTEN_MOVE_ERROR"), 1.0f);
    EXPECT_EQ(TablePlayer::counter(L"KARTEN_MOVED"), 0.0f);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"ERROR_MOVE"), 1);

    int drags = 0;
    for (size_t i = 0; i < game.actions.size(); ++i) {
        const std::wstring& action = game.actions[i];
        ASSERT_EQ(km->getGameStatus(), GAMESTATUS_OPEN) << "decided before action " << i;
        ASSERT_TRUE(player.perform(action)) << "action " << i << " \"" << Lanthorn::toUtf8(action)
                                            << "\": " << Lanthorn::toUtf8(player.lastError());
        if (action.find(L" > ") != std::wstring::npos)
            ++drags;
    }

    EXPECT_EQ(km->getGameStatus(), GAMESTATUS_WON);
    EXPECT_EQ(player.gameEndedCount(), 1);
    EXPECT_TRUE(player.gameWon());
    EXPECT_EQ(km->getKartenOnZiel(), 52u);
    EXPECT_FLOAT_EQ(km->getScore(), WON_SCORE) << "every card scored with the multiplier of its combo step";
    ASSERT_NE(km->getGameStyle(), nullptr);
    EXPECT_EQ(km->getGameStyle()->getComboCount(), 54u)
        << "one combo step per card, then the win check's two: the second goal piles' cards (none here) and the win";
    EXPECT_EQ(TablePlayer::counter(L"KARTEN_MOVED"), float(drags)) << "one count per accepted drop";
    EXPECT_EQ(TablePlayer::counter(L"KARTEN_MOVE_ERROR"), 1.0f);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), L"WIN"), 1);

    // A decided game moves nothing more and tells its end no second time.
    ASSERT_TRUE(player.perform(L"right double"));
    EXPECT_EQ(player.gameEndedCount(), 1);
    EXPECT_FLOAT_EQ(km->getScore(), WON_SCORE);
    setSoundObserver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(PinnedGames, PlayThroughTest, ::testing::ValuesIn(PINNED_GAMES),
                         [](const ::testing::TestParamInfo<PinnedGame>& info) {
                             return std::string(info.param.variant);
                         });

// Undo and redo across sixty moves of the pinned FreeCell game: each step back puts the table
// and the player's points back as they were before that move, each step forward as they were
// after it, and the score changes only by the undo penalty (0 here; the score is no part of
// the snapshots). A penalty that the score cannot pay refuses the undo and changes nothing.
TEST(UndoAcrossAGameTest, SixtyMovesBackAndForth)
{
    const PinnedGame& game = PINNED_GAMES[1];
    ASSERT_STREQ(game.variant, "FreeCell");
    std::wstring unpayable = PLAYER_CLASSIC_RULES;
    const std::wstring freeUndo = L"UNDO_PENALTY=\"0\"";
    unpayable.replace(unpayable.find(freeUndo), freeUndo.size(), L"UNDO_PENALTY=\"-1000000\"");
    struct Case {
        const char* why;
        std::wstring rules;
        bool refused;
    };
    const Case cases[] = {
        {"no undo penalty", PLAYER_CLASSIC_RULES, false},
        {"a penalty the score cannot pay", unpayable, true},
    };
    struct Step {
        std::wstring table;
        float playerPoints;
        int undoPosition;
    };

    for (const Case& c : cases) {
        TablePlayer player(playerStylesText(false, c.rules));
        ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, game.variant, game.gameName)) << c.why;
        Kartenmanager* km = TablePlayer::km();
        std::vector<Step> steps = {{dumpTable(*km), km->getPlayerPoints(), km->getUndoPosition()}};
        for (size_t i = 0; i < 60; ++i) {
            ASSERT_TRUE(player.perform(game.actions[i])) << c.why << ": action " << i;
            steps.push_back({dumpTable(*km), km->getPlayerPoints(), km->getUndoPosition()});
        }
        ASSERT_GT(km->getPlayerPoints(), 0.0f) << "some cards reached the goal piles";
        const float score = km->getScore();

        if (c.refused) {
            EXPECT_EQ(km->undo(-1, false, false), 0) << c.why;
            ASSERT_TRUE(player.settle());
            EXPECT_EQ(dumpTable(*km), steps.back().table) << c.why;
            EXPECT_FLOAT_EQ(km->getScore(), score) << c.why;
            continue;
        }
        for (size_t i = steps.size() - 1; i > 0; --i) {
            const int delta = steps[i - 1].undoPosition - km->getUndoPosition();
            ASSERT_EQ(km->undo(delta, false, false), delta) << "undo of action " << i - 1;
            ASSERT_TRUE(player.settle());
            ASSERT_EQ(dumpTable(*km), steps[i - 1].table) << "back before action " << i - 1;
            EXPECT_FLOAT_EQ(km->getPlayerPoints(), steps[i - 1].playerPoints) << "before action " << i - 1;
            EXPECT_FLOAT_EQ(km->getScore(), score) << "before action " << i - 1;
        }
        for (size_t i = 1; i < steps.size(); ++i) {
            const int delta = steps[i].undoPosition - km->getUndoPosition();
            ASSERT_EQ(km->undo(delta, false, false), delta) << "redo of action " << i - 1;
            ASSERT_TRUE(player.settle());
            ASSERT_EQ(dumpTable(*km), steps[i].table) << "after action " << i - 1;
            EXPECT_FLOAT_EQ(km->getPlayerPoints(), steps[i].playerPoints) << "after action " << i - 1;
            EXPECT_FLOAT_EQ(km->getScore(), score) << "after action " << i - 1;
        }
    }
}

} // namespace
