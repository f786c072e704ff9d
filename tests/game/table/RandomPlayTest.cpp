// Random play on every shipped variant: with fixed seeds, many random drags, clicks, double
// and right clicks, shuffles and undos through the mouse path of the headless player. After
// each step every card must lie on exactly one pile, the table must come to rest, and a game
// may end at most once. A decided game is dealt again under the next game number. Now and
// then the running game is quick-saved; now and then its game is dealt afresh and the last
// save restored into it, which must give back the table as it was saved, and play goes on.

#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// The steps played on each variant. Under the address sanitizer a step costs about ten times
// as much; a third of the steps there still plays every kind of action hundreds of times.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RANDOM_PLAY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(RANDOM_PLAY_SANITIZED)
constexpr int STEPS = 1000;
#else
constexpr int STEPS = 3000;
#endif
// Of every 1000 steps, about this many first quick-save the running game, and about this many
// first restore the last save into a fresh deal of its game.
constexpr unsigned SAVES_PER_1000 = 15;
constexpr unsigned RESTORES_PER_1000 = 8;

// The variant file names of data/Level (without ".sol"), sorted: a new variant is played as
// soon as it is added.
std::vector<std::string> variantNames()
{
    std::vector<std::string> names;
    const std::filesystem::path folder = std::filesystem::path(QUINDLE_SOURCE_DIR) / "data" / "Level";
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".sol")
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Plays random actions; the generator is the standard Mersenne twister, reduced by modulo so
// that a seed plays the same game everywhere.
class RandomPlayer {
public:
    explicit RandomPlayer(const std::uint32_t& seed) : m_random(seed) {}

    // True in about `perThousand` of 1000 calls.
    bool chance(const unsigned& perThousand) { return below(1000) < perThousand; }

    unsigned below(const unsigned& n) { return n == 0 ? 0 : unsigned(m_random() % n); }

    // One random action, in the player's words (empty when the table offers nothing to it).
    std::wstring nextAction()
    {
        const unsigned roll = below(100);
        if (roll < 35)
            return randomDrag();
        if (roll < 45)
            return L"click " + randomStapel()->getName();
        if (roll < 55)
            return randomKarte(false, L"click ");
        if (roll < 63)
            return randomKarte(true, L"double ");
        if (roll < 68)
            return L"right " + randomStapel()->getName();
        if (roll < 70)
            return L"right double";
        if (roll < 78)
            return L"undo";
        if (roll < 81)
            return L"free undo";
        if (roll < 84)
            return L"shuffle";
        if (roll < 87)
            return L"shuffle pile";
        return candidateAction();
    }

private:
    Kartenstapel* randomStapel()
    {
        const std::vector<Kartenstapel*>& stapel = TablePlayer::km()->getStapel();
        return stapel[below(unsigned(stapel.size()))];
    }

    // The cards lying on piles, face-up ones only when asked.
    static std::vector<Karte*> kartenOnStapel(const bool& faceUpOnly)
    {
        std::vector<Karte*> karten;
        for (Karte* karte : TablePlayer::km()->getKarten())
            if (karte->getStapel() && (!faceUpOnly || karte->isVisible()))
                karten.push_back(karte);
        return karten;
    }

    std::wstring randomKarte(const bool& faceUpOnly, const std::wstring& verb)
    {
        const std::vector<Karte*> karten = kartenOnStapel(faceUpOnly);
        if (karten.empty())
            return std::wstring();
        return verb + TablePlayer::karteReference(karten[below(unsigned(karten.size()))]);
    }

    std::wstring randomDrag()
    {
        const std::vector<Karte*> karten = kartenOnStapel(true);
        if (karten.empty())
            return std::wstring();
        Karte* karte = karten[below(unsigned(karten.size()))];
        return TablePlayer::karteReference(karte) + L" > " + randomStapel()->getName();
    }

    // One of the table's own move candidates, so that games also make progress.
    std::wstring candidateAction()
    {
        const std::vector<MoveCandidate>& candidates = TablePlayer::km()->getMoveCandidates();
        if (candidates.empty())
            return std::wstring();
        return TablePlayer::describe(candidates[below(unsigned(candidates.size()))]);
    }

    std::mt19937 m_random;
};

class RandomPlayTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RandomPlayTest, EveryCardStaysOnExactlyOnePile)
{
    const std::string variant = GetParam();
    TablePlayer player;
    unsigned gameNumber = 1;
    ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, variant, std::to_wstring(gameNumber)))
        << Lanthorn::toUtf8(player.lastError());
    RandomPlayer random(20261214u + unsigned(variant.size()));
    std::vector<std::wstring> played;
    std::unique_ptr<Lanthorn::XMLNode> saved; // the last quick save, of game savedGameNumber
    std::wstring savedDump;                   // the table when it was saved
    unsigned savedGameNumber = 0;
    for (int step = 0; step < STEPS; ++step) {
        if (TablePlayer::km()->getGameStatus() != GAMESTATUS_OPEN) {
            EXPECT_EQ(player.gameEndedCount(), 1) << variant << " game " << gameNumber << ": the end is told once";
            ++gameNumber;
            played.clear();
            ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, variant, std::to_wstring(gameNumber)));
        }
        std::wstring action;
        if (random.chance(SAVES_PER_1000)) {
            saved = std::make_unique<Lanthorn::XMLNode>(L"QUICK_SAVE");
            TablePlayer::km()->saveQuickSave(*saved);
            savedDump = dumpTable(*TablePlayer::km());
            savedGameNumber = gameNumber;
            action = L"(quick save)";
        } else if (saved && random.chance(RESTORES_PER_1000)) {
            // The saved game dealt afresh, then the save restored into it; play goes on from there.
            gameNumber = savedGameNumber;
            played.clear();
            ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, variant, std::to_wstring(gameNumber)));
            ASSERT_TRUE(TablePlayer::km()->loadQuickSave(*saved))
                << variant << " game " << gameNumber << ", step " << step << ": the quick save was refused";
            EXPECT_EQ(Lanthorn::toUtf8(dumpTable(*TablePlayer::km())), Lanthorn::toUtf8(savedDump))
                << variant << " game " << gameNumber << ", step " << step << ": the restored table differs";
            player.settle();
            action = L"(quick restore)";
        } else {
            action = random.nextAction();
            if (action.empty())
                continue;
            player.perform(action); // a refused or unreachable action is part of random play
        }
        played.push_back(action);
        const std::wstring misplaced = TablePlayer::misplacedKarten();
        const bool atRest = player.isAtRest();
        if (!misplaced.empty() || !atRest || player.gameEndedCount() > 1) {
            std::string history;
            for (size_t i = played.size() > 12 ? played.size() - 12 : 0; i < played.size(); ++i)
                history += "\n  " + Lanthorn::toUtf8(played[i]);
            FAIL() << variant << " game " << gameNumber << ", step " << step << " \"" << Lanthorn::toUtf8(action)
                   << "\": " << Lanthorn::toUtf8(misplaced) << (atRest ? "" : " the table does not come to rest")
                   << (player.gameEndedCount() > 1 ? " the end was told twice" : "") << "\nlast actions:" << history
                   << "\ntable:\n"
                   << Lanthorn::toUtf8(dumpTable(*TablePlayer::km()));
        }
    }
    EXPECT_GT(TablePlayer::counter(L"KARTEN_MOVED"), 0.0f) << variant << ": random play never moved a card";
}

INSTANTIATE_TEST_SUITE_P(ShippedVariants, RandomPlayTest, ::testing::ValuesIn(variantNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
