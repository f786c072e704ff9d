// Achievements: goals and page options from the definition file, lookup by name and alias,
// the medal signal that fires only when the medal changes, a profile's state read and written
// back, definitions that cannot be read as meant, and the shipped definition file with its
// texts.
//
// [SECTION] Fixture
// [SECTION] Definitions and medals
// [SECTION] A profile's state
// [SECTION] The shipped file

#include "game/progress/AchivementManager.h"

#include "tests/engine/core/LogCapture.h"

#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Solitaire;
using Lanthorn::toNarrow;
using Lanthorn::XMLNode;
namespace fs = std::filesystem;

namespace {

// [SECTION] Fixture

// Records every medal an achievement announces.
struct MedalListener : public Lanthorn::has_slots {
    // Holds one entry per signal in order of arrival, so comparing the whole vector checks how
    // many signals came as well as which medals they carried.
    std::vector<AchivementMedal> medals;
    void onMedal(Achivement&, const AchivementMedal& medal) { medals.push_back(medal); }
};

// The manager is one shared instance, so state set by one test would reach the next; SetUp and
// TearDown both empty it, and each test starts from the same five definitions.
class AchivementManagerTest : public ::testing::Test {
protected:
    AchivementManager* manager = AchivementManager::getInstance();

    void SetUp() override
    {
        // load adds to what is already there, so leftovers have to go first.
        manager->clear();
        Lanthorn::XMLNode root;
        // The last argument 1 goes with markup passed as text; the shipped files further down are
        // read by path with 0. MOVES is deliberately both an alias of KARTEN_MOVED and the name of
        // the last achievement, and LOCKED has no UNLOCKED attribute; several tests depend on
        // both.
        ASSERT_TRUE(Lanthorn::readXML(root,
                                      L"<ACHIVEMENTS>"
                                      L"<ACHIVEMENT NAME=\"KARTEN_MOVED\" GOALS=\"5 20 100\" UNLOCKED=\"1\">"
                                      L"<NAMEN>\"|CARDS_MOVED|\" \"|MOVES|\"</NAMEN></ACHIVEMENT>"
                                      L"<ACHIVEMENT NAME=\"ONE_GOAL\" GOALS=\"10\" UNLOCKED=\"1\"/>"
                                      L"<ACHIVEMENT NAME=\"TWO_GOALS\" GOALS=\"5  20\" UNLOCKED=\"1\" ADD_PRE=\"0\">"
                                      L"<POST_TEXT_ID> \"|_NONE|\" \"|_B|\" \"|_S|\" \"|_G|\" \"|_MORE|\" </POST_TEXT_ID>"
                                      L"</ACHIVEMENT>"
                                      L"<ACHIVEMENT NAME=\"LOCKED\" GOALS=\"1 2 3\"/>"
                                      L"<ACHIVEMENT NAME=\"MOVES\" GOALS=\"1\" UNLOCKED=\"1\"/>"
                                      L"</ACHIVEMENTS>",
                                      1));
        manager->load(root);
    }
    void TearDown() override { manager->clear(); }

    // Accepts a name or an alias, which must belong to a loaded achievement, because the result is
    // dereferenced. ASSERT_NE cannot be used here, since it needs a function returning void.
    Achivement& get(const std::wstring& name)
    {
        Achivement* found = manager->findAchivement(name);
        EXPECT_NE(found, nullptr);
        return *found;
    }
};

// [SECTION] Definitions and medals

TEST_F(AchivementManagerTest, GoalsFromTheFile)
{
    // A GOALS list with fewer than three numbers is filled up with its last one: "10" gives 10,
    // 10, 10 and "5  20" gives 5, 20, 20. The double blank in the latter must not count as an
    // empty goal.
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
        // Index 0 is expected to repeat the bronze goal, for example 5 for KARTEN_MOVED.
        EXPECT_FLOAT_EQ(a.goals[0], c.bronze);
    }
}

TEST_F(AchivementManagerTest, PageOptionsFromTheFile)
{
    const Achivement& plain = get(L"KARTEN_MOVED");
    EXPECT_TRUE(plain.addPre && plain.addPost) << "both standard texts by default";
    EXPECT_EQ(plain.postTextIds[0], L"");
    const Achivement& own = get(L"TWO_GOALS");
    EXPECT_FALSE(own.addPre);
    EXPECT_TRUE(own.addPost);
    // Joining the four entries checks them in one comparison, as a swapped or shifted value would
    // change the string. The fifth value in the definition, _MORE, must not turn up.
    EXPECT_EQ(own.postTextIds[0] + own.postTextIds[1] + own.postTextIds[2] + own.postTextIds[3], L"_NONE_B_S_G")
        << "the first four values, by medal";
}

TEST_F(AchivementManagerTest, DefinitionsThatCannotBeReadAsMeantAreLogged)
{
    XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(root,
                                  L"<ACHIVEMENTS>\n<ACHIVEMENT GOALS=\"1\"/>\n"
                                  L"<ACHIVEMENT NAME=\"ONE_GOAL\" GOALS=\"ten\" UNLOCKED=\"1\"/>\n</ACHIVEMENTS>",
                                  1));
    LogCapture log;
    // The second argument is the path that the messages put before the line number.
    manager->load(root, L"data\\broken.acv");
    EXPECT_NE(log.text.find("data\\broken.acv:2: an ACHIVEMENT without NAME"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("data\\broken.acv:3: GOALS \"ten\" holds \"ten\", no number"), std::string::npos)
        << log.text;
    EXPECT_NE(log.text.find("data\\broken.acv:3: the name ONE_GOAL already names an earlier achievement"),
              std::string::npos)
        << log.text;
    // Five definitions from the fixture plus these two make 7, since neither a missing name nor a
    // duplicate one drops a definition.
    EXPECT_EQ(manager->getAchivements().size(), 7u) << "both are kept";
    // Index 1 is the fixture's ONE_GOAL, because the list keeps the order of loading.
    EXPECT_EQ(manager->findAchivement(L"ONE_GOAL"), manager->getAchivements()[1]) << "the first is found";
}

TEST_F(AchivementManagerTest, LookupByNameOrAliasFirstMatchWins)
{
    Achivement* moved = manager->findAchivement(L"KARTEN_MOVED");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(manager->findAchivement(L"CARDS_MOVED"), moved);
    // The search settles each achievement, name and aliases together, before moving to the next.
    // Looking through all names first would return the last definition instead.
    EXPECT_EQ(manager->findAchivement(L"MOVES"), moved) << "an earlier alias beats a later name";
    EXPECT_EQ(manager->findAchivement(L"karten_moved"), nullptr) << "names are compared exactly";
    EXPECT_EQ(manager->findAchivement(L"KARTEN_MOVE_ERROR"), nullptr);
    EXPECT_EQ(manager->findAchivement(L""), nullptr);
}

TEST_F(AchivementManagerTest, MedalSignalOnlyWhenTheMedalChanges)
{
    // The KARTEN_MOVED rows build on each other, as the value and medal stay from one row to the
    // next; reordering them changes what is heard. Going from 6 to 150, for example, passes both
    // 20 and 100 but yields gold alone.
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
        // A new listener for each step means that it hears only this step's setValue. The
        // connection has to end with the listener, because the achievement outlives it.
        MedalListener listener;
        Achivement& a = get(step.name);
        a.medalChanged.connect(&listener, &MedalListener::onMedal);
        a.setValue(step.value);
        EXPECT_EQ(listener.medals, step.heard) << step.why;
        EXPECT_FLOAT_EQ(a.value, step.value) << step.why;
    }
    // The value 50 was stored and lies above all three goals (1, 2, 3), so only the lock holds the
    // medal back.
    EXPECT_EQ(get(L"LOCKED").getMedal(), MEDAL_NONE);
}

TEST_F(AchivementManagerTest, ResetIsSilent)
{
    MedalListener listener;
    Achivement& a = get(L"KARTEN_MOVED");
    // With 30 the medal is silver (20 reached, 100 not), so the reset really changes it. The
    // listener is connected afterwards so that it does not hear this step.
    a.setValue(30);
    a.medalChanged.connect(&listener, &MedalListener::onMedal);
    manager->reset();
    EXPECT_FLOAT_EQ(a.value, 0.0f);
    EXPECT_EQ(a.getMedal(), MEDAL_NONE);
    EXPECT_TRUE(listener.medals.empty());
}

// [SECTION] A profile's state

TEST_F(AchivementManagerTest, StateReadsByNameOrAliasAndWritesEveryAchievementBack)
{
    XMLNode state;
    // 1234567.5 fits a float exactly but has more digits than default stream formatting would
    // keep, so it shows up any rounding on the way out. The entry without NAME and the OTHER
    // element must leave no trace; otherwise a 9 would appear in the saved state.
    ASSERT_TRUE(Lanthorn::readXML(state,
                                  L"<ACHIVEMENT_DATA>\n"
                                  L"<ACHIVEMENT NAME=\"CARDS_MOVED\" VALUE=\"1234567.5\"/>\n"
                                  L"<ACHIVEMENT NAME=\"LOCKED\" VALUE=\"2\" UNLOCKED=\"1\"/>\n"
                                  L"<ACHIVEMENT NAME=\"GONE\" VALUE=\"9\"/>\n"
                                  L"<ACHIVEMENT VALUE=\"9\"/>\n"
                                  L"<OTHER NAME=\"ONE_GOAL\" VALUE=\"9\"/>\n"
                                  L"</ACHIVEMENT_DATA>",
                                  1));
    get(L"ONE_GOAL").setValue(3);
    // The state has no ACHIVEMENT entry for ONE_GOAL, so the 3 just set must be cleared here for
    // it to be saved as 0.
    manager->reset(); // as activation does first
    MedalListener listener;
    get(L"LOCKED").medalChanged.connect(&listener, &MedalListener::onMedal);
    LogCapture log;
    manager->loadState(state);
    // LOCKED goes from no medal to silver during the load, a change that would be announced if it
    // came through setValue on an unlocked achievement.
    EXPECT_TRUE(listener.medals.empty()) << "reading a state announces nothing";
    // The value 2 reaches the second of the goals 1, 2, 3, and counts because the entry also
    // carries UNLOCKED="1".
    EXPECT_EQ(get(L"LOCKED").getMedal(), MEDAL_SILVER) << "unlocked by the profile";
    EXPECT_NE(log.text.find("profile.prf:4: the state of an achievement there is none of (GONE); skipped"),
              std::string::npos)
        << log.text;

    XMLNode saved(L"ACHIVEMENT_DATA");
    manager->saveState(saved);
    // The dump also fixes the order: entries follow the definitions, not the state that was read.
    EXPECT_EQ(Lanthorn::dumpXML(saved),
              L"ACHIVEMENT_DATA("
              L"ACHIVEMENT(NAME=\"KARTEN_MOVED\", VALUE=\"1234567.5\", UNLOCKED=\"1\"), "
              L"ACHIVEMENT(NAME=\"ONE_GOAL\", VALUE=\"0\", UNLOCKED=\"1\"), "
              L"ACHIVEMENT(NAME=\"TWO_GOALS\", VALUE=\"0\", UNLOCKED=\"1\"), "
              L"ACHIVEMENT(NAME=\"LOCKED\", VALUE=\"2\", UNLOCKED=\"1\"), "
              L"ACHIVEMENT(NAME=\"MOVES\", VALUE=\"0\", UNLOCKED=\"1\"))")
        << "under its own name, every digit kept; unmentioned ones at 0 and their default lock; GONE vanishes";

    manager->reset();
    EXPECT_FALSE(get(L"LOCKED").unlocked) << "a reset locks it again";
    // The saved state ends with MOVES at 0. Resolved as findAchivement does it, that entry would
    // land on KARTEN_MOVED and overwrite 1234567.5 with 0, so loadState has to prefer an
    // achievement's own name to an earlier alias.
    manager->loadState(saved);
    XMLNode again(L"ACHIVEMENT_DATA");
    manager->saveState(again);
    EXPECT_EQ(Lanthorn::dumpXML(again), Lanthorn::dumpXML(saved))
        << "the state reads back as written: MOVES, also an earlier alias, keeps its own state";
}

// [SECTION] The shipped file

// The names the game raises: card-table events, the in-game buttons, combos, the campaign's
// level end, the god powers and the time played.
const wchar_t* const RAISED_NAMES[] = {
    L"KARTEN_MOVED", L"KARTEN_MOVE_ERROR", L"KARTEN_MOVE_TO_ZIEL", L"SCORE_CHANGED", L"TIPP_USED",
    L"UNDO_USED",    L"UNDOSTART_USED",    L"REDO_USED",           L"REDOEND_USED",  L"SHUFFLE_USED",
    L"COMBOS",       L"MAX_COMBO",         L"LEVEL_PLAYED",        L"LEVEL_PERFECT", L"EXTRACARDS",
    L"GOD0_USED",    L"GOD1_USED",         L"GOD2_USED",           L"GOD3_USED",     L"AC_TIME",
};

// A shipped data file by its place in the source tree.
std::wstring shipped(const char* file)
{
    // The path starts from the source directory set at build time, so the result does not depend
    // on the directory the test runs in.
    return Lanthorn::fromOsPath((fs::path(QUINDLE_SOURCE_DIR) / "data" / file).string());
}

TEST_F(AchivementManagerTest, TheShippedFileDefinesEveryRaisedNameUnlockedWithItsTexts)
{
    // The fixture's KARTEN_MOVED would otherwise make the shipped one a duplicate, which is
    // logged, and lookups would find the fixture's goals.
    manager->clear();
    XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(root, shipped("achivement.acv"), 0));
    LogCapture log;
    manager->load(root);
    EXPECT_EQ(log.text, "") << "the file loads silently";
    std::vector<std::wstring> unread;
    // This has to follow load, as it collects what the loader left unread.
    root.collectUnread(L"ACHIVEMENTS", unread);
    EXPECT_TRUE(unread.empty()) << "no key the loader does not know: " << toNarrow(unread.empty() ? L"" : unread[0]);

    for (const wchar_t* name : RAISED_NAMES) {
        const Achivement* found = manager->findAchivement(name);
        // The name is compared as well because the lookup also accepts aliases, and an alias of
        // another achievement would pass a mere null check.
        ASSERT_TRUE(found && found->getName() == name) << toNarrow(name) << " is defined by its own name";
        EXPECT_TRUE(found->unlocked) << toNarrow(name) << " can earn medals";
        // The strict comparisons also rule out a shortened GOALS list: a single 10 would become
        // 10, 10, 10 and fail.
        EXPECT_TRUE(0 < found->goals[MEDAL_BRONZE] && found->goals[MEDAL_BRONZE] < found->goals[MEDAL_SILVER] &&
                    found->goals[MEDAL_SILVER] < found->goals[MEDAL_GOLD])
            << toNarrow(name) << ": three rising goals";
    }

    XMLNode textRoot;
    ASSERT_TRUE(Lanthorn::readXML(textRoot, shipped("texte.lng"), 0));
    Lanthorn::LanguageManager texts;
    texts.load(textRoot, L"data\\texte.lng");
    for (const wchar_t* language : {L"ENGLISH", L"DEUTSCH"})
        for (const wchar_t* place : {L"PRE_", L"POST_"})
            for (const wchar_t* medal : {L"NIX", L"BRONZE", L"SILBER", L"GOLD"}) {
                // Builds eight keys for each language, from ACHIVEMENTS_PRE_NIX to
                // ACHIVEMENTS_POST_GOLD.
                const std::wstring key = L"ACHIVEMENTS_" + std::wstring(place) + medal;
                const Lanthorn::Language* texts_ = texts.getLanguage(language);
                // A missing language counts as a missing text, so the check below fails with the
                // key and language named instead of dereferencing null.
                const Lanthorn::Text* text = texts_ ? texts_->getText(key) : nullptr;
                EXPECT_TRUE(text && !text->getBody().empty()) << toNarrow(key) << " in " << toNarrow(language);
            }
}

} // namespace
