// Medals of the campaign: a finished level's medal from its variant's goals, the goal kinds a
// variant sets, a chapter's medal from its levels' results and stars, and how far a chapter is
// from a wanted medal. Each rule is a table of cases.
//
// [SECTION] Fixture
// [SECTION] Level medals
// [SECTION] Chapter medals
// [SECTION] Chapter progress

#include "game/progress/LevelResult.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/Profil.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <limits>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// A catalogue of one game with the given keys holding one variant with the given keys.
class LevelResultTest : public ::testing::Test {
protected:
    // Both arguments are pasted into the tags as they are, so they must be complete attributes or
    // empty. Tests call this once for each case, and the accessors below look at the first entry,
    // so each load has to replace the catalogue before it.
    void load(const std::wstring& gameKeys, const std::wstring& variantKeys)
    {
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root,
                                      L"<C><KATEGORIE NAME=\"KAMPAGNE\"><GAME NAME=\"KAPITEL_0\" " + gameKeys +
                                          L"><VARIANTE NAME=\"LEVEL_0\" FILE=\"l.sol\" PREVIEW_FILE=\"\" " +
                                          variantKeys + L"/></GAME></KATEGORIE></C>",
                                      1));
        catalogue.load(root);
    }

    // at() throws when loading left no category or game, so a failed load cannot lead to a read
    // past the end.
    const SolSolitaire& game() const { return *catalogue.getCategories().at(0)->getGames().at(0); }
    const SolVariant& variant() const { return *game().getVariants().at(0); }

    SolitaireManager catalogue;
};

// A chapter record with the chapter's own result and its levels' results; every level has
// `stored` stars kept from earlier and `current` found in the present attempt.
Profil::Kapitel chapter(int result, const std::vector<int>& levelResults, unsigned stored = 0, unsigned current = 0)
{
    // Both star counts are given to each level, so a chapter's sum is the count times the number
    // of levels: two levels with 2 current stars make 4.
    Profil::Kapitel kapitel;
    kapitel.result = result;
    for (int levelResult : levelResults) {
        Profil::Level level;
        level.result = levelResult;
        level.starsFound = stored;
        level.starsFoundRun = current;
        // The size before the push is the level's index, so levels are numbered from 0.
        level.number = unsigned(kapitel.levels.size());
        kapitel.levels.push_back(level);
    }
    return kapitel;
}

// [SECTION] Level medals

struct LevelCase {
    // A goal key lists its values for gold, silver and bronze in that order; a key with a single
    // value can serve all three.
    const wchar_t* goals; // the variant's goal keys
    float points;
    float time;
    unsigned extraCards;
    // The largest unsigned value, 4294967295, stands in the table for a number of cards that no
    // real limit would admit.
    unsigned restCards;
    float verh;
    // Unlike the other values this one reaches calcResult() inside a Statistik object and not as
    // an argument.
    unsigned maxCombo; // of the running game's statistics
    int expected;
    const char* why;
};

// The medals are tried from gold down, and a medal is earned when all goals in its slot hold. With
// points 100 80 60, combo 5 5 0, 100 points and a combo of 2, gold and silver both fail on the
// combo, and bronze asks for 60 and 0. Slots do not build on each other: combo 0 5 0 gives gold
// although silver's combo is missed.
TEST_F(LevelResultTest, ALevelEarnsTheFirstMedalWhoseGoalsAllHold)
{
    // The limits differ in kind. Points, stars and combo are reached by equality, time must stay
    // strictly below its goal, and a rest-card limit is met by equality again. NaN fails both the
    // points and the time goals, because the comparison has to succeed for a medal.
    const LevelCase cases[] = {
        {L"PUNKTE=\"100 80 60\"", 90, 0, 0, 0, 0, 0, RESULT_SILVER, "90 points reach silver's 80"},
        {L"PUNKTE=\"100 80 60\"", 100, 0, 0, 0, 0, 0, RESULT_GOLD, "reaching the goal is enough"},
        {L"PUNKTE=\"100 80 60\"", 60, 0, 0, 0, 0, 0, RESULT_BRONZE, ""},
        {L"PUNKTE=\"100 80 60\"", 59, 0, 0, 0, 0, 0, RESULT_OPEN, "below every goal: played, no medal"},
        {L"PUNKTE=\"100 80 60\"", NOT_A_NUMBER, 0, 0, 0, 0, 0, RESULT_OPEN, "points that are no number"},
        {L"TIME=\"60 90 120\"", 0, 60, 0, 0, 0, 0, RESULT_SILVER, "a time equal to the gold goal misses it"},
        {L"TIME=\"60 90 120\"", 0, 59.5f, 0, 0, 0, 0, RESULT_GOLD, ""},
        {L"TIME=\"60 90 120\"", 0, NOT_A_NUMBER, 0, 0, 0, 0, RESULT_OPEN, "a time that is no number"},
        {L"REST_CARDS=\"0 0 0\"", 0, 0, 0, 0, 0, 0, RESULT_GOLD, "no card left meets a limit of 0"},
        {L"REST_CARDS=\"0 0 0\"", 0, 0, 0, 1, 0, 0, RESULT_OPEN, "one card left does not"},
        {L"REST_CARDS=\"0 2 5\"", 0, 0, 0, 4294967295u, 0, 0, RESULT_OPEN, "no limit is no free pass"},
        {L"COMBO=\"8 6 4\"", 0, 0, 0, 0, 0, 7, RESULT_SILVER, "the longest combo 7 against 8, 6, 4"},
        {L"EXTRA_CARDS=\"3 2 1\"", 0, 0, 2, 0, 0, 0, RESULT_SILVER, "two stars found"},
        {L"VERH=\"0.5\"", 0, 0, 0, 0, 0.4f, 0, RESULT_OPEN, "one ratio goal for all three medals"},
        {L"PUNKTE=\"100 80 60\" COMBO=\"0 5 0\"", 100, 0, 0, 0, 0, 2, RESULT_GOLD, "gold is tried first"},
        {L"PUNKTE=\"100 80 60\" COMBO=\"5 5 0\"", 100, 0, 0, 0, 0, 2, RESULT_BRONZE, "every goal of a slot holds"},
        {L"", 0, 1e30f, 0, 4294967295u, 0, 0, RESULT_GOLD, "a level without goals is gold"},
    };
    for (const LevelCase& c : cases) {
        load(L"", c.goals);
        Statistik game(L"STATS");
        // This local hides the fixture's game() inside the loop; only variant() is needed here.
        game.maxCombo = c.maxCombo;
        // The failure text narrows the goals character by character, which is exact because the
        // keys are plain ASCII.
        EXPECT_EQ(variant().calcResult(c.points, c.time, c.extraCards, c.restCards, c.verh, game), c.expected)
            << std::string(c.goals, c.goals + std::wcslen(c.goals)) << ": " << c.why;
    }
}

// One slot that differs is enough: points 0 0 10 and combo 0 0 2 both count as used. REST_CARDS is
// the odd one, since it is reported even when the key is absent, and only an explicit 0 switches
// it off.
TEST_F(LevelResultTest, UsedGoalsAreTheKindsThatDifferFromTheirDefault)
{
    struct Case {
        const wchar_t* goals;
        const char* expected; // points time extraCards restCards combo, as 0 and 1
    };
    const Case cases[] = {
        {L"", "00010"},                            // any rest-card limit other than 0 counts
        {L"PUNKTE=\"0 0 10\" REST_CARDS=\"0\"", "10000"},
        {L"TIME=\"300\" COMBO=\"0 0 2\"", "01011"},
        {L"EXTRA_CARDS=\"0 0 0 5\"", "00010"}, // the stars on offer are no goal
        {L"EXTRA_CARDS=\"2\"", "00110"},
    };
    for (const Case& c : cases) {
        load(L"", c.goals);
        // All flags start as true, so an output that getUsedGoals() forgets to write shows up as a
        // wrong 1.
        bool used[5] = {true, true, true, true, true};
        variant().getUsedGoals(used[0], used[1], used[2], used[3], used[4]);
        std::string flags;
        for (bool flag : used)
            flags += flag ? '1' : '0';
        EXPECT_EQ(flags, c.expected) << std::string(c.goals, c.goals + std::wcslen(c.goals));
    }
}

// [SECTION] Chapter medals

TEST_F(LevelResultTest, AChapterEarnsTheMedalWhoseThresholdsItsLevelsReach)
{
    // The thresholds are game keys. Each key names a kind of level and lists how many the chapter
    // needs for gold, silver and bronze: GOLD 3 2 1 asks for three gold levels for gold, two for
    // silver and one for bronze.
    struct Case {
        const wchar_t* thresholds;
        Profil::Kapitel kapitel;
        int expected;
        const char* why;
    };
    // Better levels count for the lower kinds too: results 4, 4, 3 are two gold, three silver and
    // three bronze levels. So SILVER 3 and BRONZE 3 are met, and GOLD alone decides for silver.
    const wchar_t* const even = L"GOLD=\"3 2 1\" SILVER=\"3\" BRONZE=\"3\" EXTRA_CARDS=\"0\"";
    // The chapter's own result matters only when the walk over its levels ends early: 4, 1, 4
    // answers open or locked depending on it. A chapter without levels never gets there, so a
    // locked one still earns silver from GOLD 1 0 0. Stars come from the present attempt: two
    // levels with 2 each make 4, below 5 but not below 3, and the stored 5 each are not looked at.
    const Case cases[] = {
        {even, chapter(1, {4, 4, 3}), RESULT_SILVER, "two gold levels are below 3 but not below 2"},
        {even, chapter(1, {4, 5, 4}), RESULT_GOLD, "a perfect level counts as gold"},
        {even, chapter(1, {4, 1, 4}), RESULT_OPEN, "a level without a medal ends the walk"},
        {even, chapter(0, {4, 1, 4}), RESULT_LOCKED, "... and a locked chapter answers 0"},
        {even, chapter(1, {4, 4, 0}), RESULT_OPEN, "a locked level ends it too"},
        {even, chapter(1, {2, 2, 2}), RESULT_OPEN, "bronze levels only: below gold's bronze threshold"},
        {L"GOLD=\"1 1 0\" SILVER=\"3 2 2\" BRONZE=\"3\"", chapter(1, {3, 3, 2}), RESULT_BRONZE,
         "no gold level caps at bronze"},
        {L"EXTRA_CARDS=\"5 3 1\"", chapter(1, {4, 4}, 5, 2), RESULT_SILVER, "the current stars count: 4 of 5"},
        {L"EXTRA_CARDS=\"5 3 1\"", chapter(1, {4, 4}, 0, 0), RESULT_OPEN, "no star at all"},
        {L"", chapter(1, {}), RESULT_GOLD, "no levels and no thresholds"},
        {L"GOLD=\"1 0 0\"", chapter(0, {}), RESULT_SILVER, "thresholds cap a chapter without levels"},
        {even, chapter(1, {4, 4, 7}), RESULT_OPEN, "an unknown result counts nothing, and the walk goes on"},
    };
    for (const Case& c : cases) {
        load(c.thresholds, L"");
        EXPECT_EQ(game().calcResult(c.kapitel), c.expected) << c.why;
    }
}

// [SECTION] Chapter progress

TEST_F(LevelResultTest, ProgressCountsWhatIsMissingEachLevelOnce)
{
    // getResultProgress() answers the target when nothing is missing and 0 otherwise, as the cases
    // with 2 and 1 show.
    struct Case {
        const wchar_t* thresholds;
        const wchar_t* levelKeys;
        Profil::Kapitel kapitel;
        int target;
        // Chooses between the stars kept from earlier and those of the present attempt.
        bool useStoredStars;
        int expected;
        // missing gold, silver, bronze, stars | gold, silver, bronze levels, stars, total stars
        std::vector<unsigned> fields;
        const char* why;
    };
    const wchar_t* const threes = L"GOLD=\"3\" SILVER=\"3\" BRONZE=\"3\"";
    // In the first case the levels count as 1 gold, 2 silver and 3 bronze against 3 of each. Two
    // levels must become gold, and as each of them is silver as well, the one missing silver is
    // covered and reported as 0. The star cases need 6: two levels with 2 stored stars leave 2
    // missing, with 1 current star they leave 4. The total of 3 is what the single variant offers,
    // though the record has two levels.
    const Case cases[] = {
        {threes, L"", chapter(1, {4, 3, 2}), RESULT_GOLD, false, 0, {2, 0, 0, 0, 1, 2, 3, 0, 0},
         "two more gold levels; their silver and bronze come with them"},
        {threes, L"", chapter(1, {2, 2, 2}), RESULT_GOLD, false, 0, {3, 0, 0, 0, 0, 0, 3, 0, 0}, ""},
        {L"GOLD=\"3 1 0\" SILVER=\"3 3 1\" BRONZE=\"3\"", L"", chapter(1, {4, 2, 1}), RESULT_SILVER, false, 0,
         {0, 2, 0, 0, 1, 1, 2, 0, 0}, "every level is counted, also past one without a medal"},
        {L"GOLD=\"0\" SILVER=\"0\" BRONZE=\"2\"", L"", chapter(1, {2, 2}), RESULT_BRONZE, false, 2,
         {0, 0, 0, 0, 0, 0, 2, 0, 0}, "the medal is there"},
        {threes, L"", chapter(0, {}), RESULT_OPEN, false, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}, "a target of 1"},
        {L"EXTRA_CARDS=\"6 4 2\"", L"EXTRA_CARDS=\"0 0 0 3\"", chapter(1, {4, 4}, 2, 1), RESULT_GOLD, true, 0, {0, 0, 0, 2, 2, 2, 2, 4, 3},
         "the stored stars: 2 of 6 missing; three stars on offer"},
        {L"EXTRA_CARDS=\"6 4 2\"", L"EXTRA_CARDS=\"0 0 0 3\"", chapter(1, {4, 4}, 2, 1), RESULT_GOLD, false, 0, {0, 0, 0, 4, 2, 2, 2, 2, 3},
         "the current stars"},
    };
    for (const Case& c : cases) {
        load(c.thresholds, c.levelKeys);
        ResultProgress progress;
        // The record is input and output at once: the target has to be set before the call, which
        // fills in the rest.
        progress.target = c.target;
        EXPECT_EQ(game().getResultProgress(c.kapitel, progress, c.useStoredStars), c.expected) << c.why;
        // The order must match the one noted at the fields member. Comparing whole vectors shows
        // every differing count in one failure.
        const std::vector<unsigned> fields = {progress.missingGold,  progress.missingSilver, progress.missingBronze,
                                              progress.missingStars, progress.goldLevels,    progress.silverLevels,
                                              progress.bronzeLevels, progress.starsFound,    progress.totalStars};
        EXPECT_EQ(fields, c.fields) << c.why;
    }
}

} // namespace
