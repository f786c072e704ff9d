// Statistics: every counting operation reaches every recording set alike, the maxima keep the
// largest value, and the game's sets come and go by name while "DEFAULT" stays.

#include "game/progress/StatistikManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Solitaire;

namespace {

class StatistikManagerTest : public ::testing::Test {
protected:
    StatistikManager* manager = StatistikManager::getInstance();

    void SetUp() override { manager->reset(); }
    void TearDown() override { manager->reset(); }
};

TEST_F(StatistikManagerTest, EveryCounterReachesEveryRecordingSet)
{
    Statistik* game = manager->startStatistik(L"STATS");
    Statistik* variant = manager->startStatistik(L"VAR_STATS");

    struct Case {
        const char* counter;
        std::function<void()> count;
        std::function<float(const Statistik&)> read;
        float expected;
    } cases[] = {
        {"UNDOS", [&] { manager->addUndos(3); }, [](const Statistik& s) { return float(s.undos); }, 3},
        {"TIPPS", [&] { manager->incTipps(); }, [](const Statistik& s) { return float(s.tipps); }, 1},
        {"MIX", [&] { manager->incMix(); }, [](const Statistik& s) { return float(s.mix); }, 1},
        {"TIME", [&] { manager->addTime(1.25f); }, [](const Statistik& s) { return s.time; }, 1.25f},
        {"COMBOS", [&] { manager->incCombos(); }, [](const Statistik& s) { return float(s.combos); }, 1},
        {"ANZ_COMBOS", [&] { manager->incAnzCombos(); }, [](const Statistik& s) { return float(s.anzCombos); }, 1},
        {"CLICK", [&] { manager->incClick(); }, [](const Statistik& s) { return float(s.click); }, 1},
        {"DBL_CLICK", [&] { manager->incDblClick(); }, [](const Statistik& s) { return float(s.dblClick); }, 1},
        {"FAIL_DBL_CLICK", [&] { manager->incFailDblClick(); },
         [](const Statistik& s) { return float(s.failDblClick); }, 1},
        {"MOVED", [&] { manager->addMoved(4); }, [](const Statistik& s) { return float(s.moved); }, 4},
        {"MOUSE_KM", [&] { manager->addMouseKm(37); }, [](const Statistik& s) { return float(s.mouseKm); }, 37},
        {"MAX_COMBO", [&] { manager->setMaxCombo(6); }, [](const Statistik& s) { return float(s.maxCombo); }, 6},
        {"multiplier", [&] { manager->setMaxMultiplier(2.5f); }, [](const Statistik& s) { return s.maxMultiplier; },
         2.5f},
    };
    for (const Case& c : cases) {
        c.count();
        EXPECT_FLOAT_EQ(c.read(*manager->getDefaultStatistik()), c.expected) << c.counter << " in DEFAULT";
        EXPECT_FLOAT_EQ(c.read(*game), c.expected) << c.counter << " in STATS";
        EXPECT_FLOAT_EQ(c.read(*variant), c.expected) << c.counter << " in VAR_STATS";
    }
}

TEST_F(StatistikManagerTest, MaximaKeepTheLargestValue)
{
    Statistik& stats = *manager->getDefaultStatistik();
    manager->setMaxCombo(5);
    manager->setMaxCombo(3);
    EXPECT_EQ(stats.maxCombo, 5u);
    EXPECT_FLOAT_EQ(stats.maxMultiplier, 1.0f);
    manager->setMaxMultiplier(0.5f);
    EXPECT_FLOAT_EQ(stats.maxMultiplier, 1.0f) << "starts at 1, a smaller multiplier is no record";
    manager->setMaxMultiplier(3.0f);
    manager->setMaxMultiplier(2.0f);
    EXPECT_FLOAT_EQ(stats.maxMultiplier, 3.0f);
}

TEST_F(StatistikManagerTest, SetsComeAndGoByName)
{
    Statistik* first = manager->startStatistik(L"STATS");
    first->addRef(); // kept by the test past its removal
    Statistik* second = manager->startStatistik(L"STATS");
    ASSERT_EQ(manager->getRecording().size(), 2u);
    EXPECT_EQ(manager->getRecording()[1], second) << "the second start replaces the first";

    manager->incClick();
    EXPECT_EQ(first->click, 0u) << "a replaced set no longer records";
    EXPECT_EQ(first->getRefCount(), 1) << "the list let go of it";
    first->release();

    manager->removeStatistik(L"STATS");
    ASSERT_EQ(manager->getRecording().size(), 1u);
    EXPECT_EQ(manager->getRecording()[0]->getName(), L"DEFAULT");

    manager->incClick();
    manager->reset();
    ASSERT_EQ(manager->getRecording().size(), 1u);
    EXPECT_EQ(manager->getDefaultStatistik()->click, 0u) << "reset starts a fresh DEFAULT";
}

TEST_F(StatistikManagerTest, CountingWithNothingRecordingDoesNothing)
{
    manager->removeStatistik(L"DEFAULT");
    EXPECT_TRUE(manager->getRecording().empty());
    EXPECT_EQ(manager->getDefaultStatistik(), nullptr);
    manager->incClick();
    manager->addTime(1.0f);
    manager->reset();
    EXPECT_NE(manager->getDefaultStatistik(), nullptr);
}

} // namespace
