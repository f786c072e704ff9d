// Achievements: goals from the definition file, lookup by name and alias, and the medal signal
// that fires only when the medal changes.

#include "game/progress/AchivementManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// Records every medal an achievement announces.
struct MedalListener : public Lanthorn::has_slots {
    std::vector<AchivementMedal> medals;
    void onMedal(Achivement&, const AchivementMedal& medal) { medals.push_back(medal); }
};

class AchivementManagerTest : public ::testing::Test {
protected:
    AchivementManager* manager = AchivementManager::getInstance();

    void SetUp() override
    {
        manager->clear();
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root,
                                      L"<ACHIVEMENTS>"
                                      L"<ACHIVEMENT NAME=\"KARTEN_MOVED\" GOALS=\"5 20 100\" UNLOCKED=\"1\">"
                                      L"<NAMEN>\"|CARDS_MOVED|\" \"|MOVES|\"</NAMEN></ACHIVEMENT>"
                                      L"<ACHIVEMENT NAME=\"ONE_GOAL\" GOALS=\"10\" UNLOCKED=\"1\"/>"
                                      L"<ACHIVEMENT NAME=\"TWO_GOALS\" GOALS=\"5  20\" UNLOCKED=\"1\"/>"
                                      L"<ACHIVEMENT NAME=\"LOCKED\" GOALS=\"1 2 3\"/>"
                                      L"<ACHIVEMENT NAME=\"MOVES\" GOALS=\"1\" UNLOCKED=\"1\"/>"
                                      L"</ACHIVEMENTS>",
                                      1));
        manager->load(root);
    }
    void TearDown() override { manager->clear(); }

    Achivement& get(const std::wstring& name)
    {
        Achivement* found = manager->findAchivement(name);
        EXPECT_NE(found, nullptr);
        return *found;
    }
};

TEST_F(AchivementManagerTest, GoalsFromTheFile)
{
    struct Case {
        const wchar_t* name;
        float bronze, silver, gold;
    } cases[] = {
        {L"KARTEN_MOVED", 5, 20, 100},
        {L"ONE_GOAL", 10, 10, 10},
        {L"TWO_GOALS", 5, 20, 20},
    };
    for (const Case& c : cases) {
        const Achivement& a = get(c.name);
        EXPECT_FLOAT_EQ(a.goals[MEDAL_BRONZE], c.bronze);
        EXPECT_FLOAT_EQ(a.goals[MEDAL_SILVER], c.silver);
        EXPECT_FLOAT_EQ(a.goals[MEDAL_GOLD], c.gold);
        EXPECT_FLOAT_EQ(a.goals[0], c.bronze);
    }
}

TEST_F(AchivementManagerTest, LookupByNameOrAliasFirstMatchWins)
{
    Achivement* moved = manager->findAchivement(L"KARTEN_MOVED");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(manager->findAchivement(L"CARDS_MOVED"), moved);
    EXPECT_EQ(manager->findAchivement(L"MOVES"), moved) << "an earlier alias beats a later name";
    EXPECT_EQ(manager->findAchivement(L"karten_moved"), nullptr) << "names are compared exactly";
    EXPECT_EQ(manager->findAchivement(L"KARTEN_MOVE_ERROR"), nullptr);
    EXPECT_EQ(manager->findAchivement(L""), nullptr);
}

TEST_F(AchivementManagerTest, MedalSignalOnlyWhenTheMedalChanges)
{
    struct Step {
        const wchar_t* name;
        float value;
        std::vector<AchivementMedal> heard;
        const char* why;
    } steps[] = {
        {L"KARTEN_MOVED", 4, {}, "below bronze"},
        {L"KARTEN_MOVED", 5, {MEDAL_BRONZE}, "reaching bronze"},
        {L"KARTEN_MOVED", 6, {}, "still bronze"},
        {L"KARTEN_MOVED", 150, {MEDAL_GOLD}, "past silver straight to gold: one signal"},
        {L"KARTEN_MOVED", 0, {MEDAL_NONE}, "back to nothing"},
        {L"ONE_GOAL", 10, {MEDAL_GOLD}, "a single goal jumps to gold"},
        {L"LOCKED", 50, {}, "a locked achievement never announces"},
    };
    for (const Step& step : steps) {
        MedalListener listener;
        Achivement& a = get(step.name);
        a.medalChanged.connect(&listener, &MedalListener::onMedal);
        a.setValue(step.value);
        EXPECT_EQ(listener.medals, step.heard) << step.why;
        EXPECT_FLOAT_EQ(a.value, step.value) << step.why;
    }
    EXPECT_EQ(get(L"LOCKED").getMedal(), MEDAL_NONE);
}

TEST_F(AchivementManagerTest, ResetIsSilent)
{
    MedalListener listener;
    Achivement& a = get(L"KARTEN_MOVED");
    a.setValue(30);
    a.medalChanged.connect(&listener, &MedalListener::onMedal);
    manager->reset();
    EXPECT_FLOAT_EQ(a.value, 0.0f);
    EXPECT_EQ(a.getMedal(), MEDAL_NONE);
    EXPECT_TRUE(listener.medals.empty());
}

} // namespace
