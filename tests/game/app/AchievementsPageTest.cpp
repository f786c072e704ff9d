// The achievements page and the extras screen's wallpapers, on the offscreen device with the
// built archive. One game object lives for the whole program, built as the program builds it;
// each test gives it a small page of its own (medal windows named after shipped achievements,
// their progress labels, a cup) and achievements with goals of its own, whose medal pictures
// come from the archive.
//
// [SECTION] Environment and fixture
// [SECTION] Achievements page
// [SECTION] Wallpapers

#include "tests/game/app/GameObjectTestSupport.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/AchivementManager.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;
using GUIWindowTestSupport::placed;
using GUIWindowTestSupport::windowText;
namespace fs = std::filesystem;

namespace {

// [SECTION] Environment and fixture

using GameObjectTestSupport::g_game;

// gtest must receive the environment before its tests start, hence the call in a namespace-scope
// initialiser. It takes over the object and deletes it itself.
const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GameObjectTestSupport::GameEnvironment("quindle-achievements-page-test", true));

// A medal window named after the achievement, with a tooltip, and its progress label.
std::wstring entryText(const std::wstring& name, float x, bool labelVisible = true)
{
    // The label is tied to its medal only by its name, TEXT_ plus the achievement's name. The
    // names go into the markup unescaped, so they must be free of quotes and angle brackets.
    return windowText(name, placed(x, 100, 80, 80) + L"<TOOLTIP NAME=\"DEF\" TEXT_ID=\"TT_TEST\" TOOLTIP_ID=\"0\"/>") +
           L"<WINDOW NAME=\"TEXT_" + name + L"\" TYPE=\"LABEL\"><WINDOW_PARAMS>" + placed(x, 190, 80, 20) +
           L"<OPTIONS VISIBLE=\"" + (labelVisible ? L"1" : L"0") +
           L"\"/></WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"TEST_PERCENT\"/></WINDOW>";
}

// A cup: a progress bar from 0 to 100 with a tooltip.
std::wstring cupText(const std::wstring& name)
{
    // The bar starts at 0, so any other value found later was written by filling the page. Its
    // tooltip text takes one number with one decimal.
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"PROGRESSBAR\"><WINDOW_PARAMS>" + placed(600, 100, 50, 100) +
           L"<TOOLTIP NAME=\"DEF\" TEXT_ID=\"TT_CUP\" TOOLTIP_ID=\"0\"/></WINDOW_PARAMS>"
           L"<PROGRESSBAR_PARAMS MAX_WERT=\"100\" AKT_WERT=\"0\" TYP=\"BOTTOM_TOP\"/></WINDOW>";
}

// A test first calls useAchievements, then loadPage, and then fills the page directly or by
// entering its menu. The replaced achievements are not put back afterwards, so each test that
// depends on them has to define its own.
class AchievementsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_game, nullptr);
        game = g_game;
        // The texts with a percent sign are formats: the page puts the value and goal into
        // TT_TEST, the percentage into TEST_PERCENT and the average into TT_CUP.
        GameObjectTestSupport::loadTexts({{L"TEST_PERCENT", L"%.0f"},
                                          {L"TT_TEST", L"%.0f/%.0f"},
                                          {L"TT_CUP", L"cup %.1f"},
                                          {L"TEST_BOX", L"Point at a medal"},
                                          {L"TEST_SAVED", L"Saved as %s"}});
        // Program starts are recorded in the vector instead of being carried out, so saving a
        // wallpaper opens no file manager during the tests.
        GameObjectTestSupport::recordProgramStarts(started);
    }

    void TearDown() override
    {
        // The starter and the write hook are global and would outlast the fixture, whose vector
        // the recorder fills. Setting both to null puts the normal behaviour back.
        Platform::setProgramStarter(nullptr);
        Platform::setAtomicWriteHook(nullptr);
        // The next useAchievements clears the manager, and the game must not go on pointing at an
        // achievement from this test.
        game->hoveredAchivement = nullptr;
        GameObjectTestSupport::endTutorialStrips();
    }

    // The page (and the extras screen's answer) as the test's GUI, with its menus.
    void loadPage(const std::wstring& windows)
    {
        // The main menu is the one active at the start, so activating the achievements or extras
        // menu afterwards is a real change of menu and runs what entering does.
        GameObjectTestSupport::loadScreens(*game, L"<GUI>" + windows + L"</GUI>",
                                           GameObjectTestSupport::menusText({L"HAUPTMENU", L"ACHIVEMENTS_MENU",
                                                                             L"EXTRASMENU", L"EXTRASMENUW_SAVED"}),
                                           L"HAUPTMENU");
    }

    // The game's achievements replaced by these, each (name, bronze, silver, gold, unlocked,
    // value); the names are shipped ones, so their medal pictures exist.
    struct Definition {
        const wchar_t* name;
        float bronze, silver, gold;
        bool unlocked;
        float value;
    };
    void useAchievements(const std::vector<Definition>& definitions)
    {
        // Clearing removes the shipped achievements too, so the cups' average depends only on the
        // entries the test lists.
        game->achivementManager->clear();
        for (const Definition& d : definitions) {
            auto* achivement = new Achivement(d.name, d.bronze, d.silver, d.gold, d.unlocked);
            // The value is set on the field before the achievement is added, so no medal is
            // announced and no popup is queued.
            achivement->value = d.value;
            game->achivementManager->addAchivement(achivement);
        }
    }

    static GUIWindow* find(const std::wstring& name) { return GUISystem::getInstance()->findWindow(name); }
    static std::wstring labelText(const std::wstring& name) { return labelOf(find(name))->getText(); }
    static std::wstring tooltipText(const std::wstring& name)
    {
        std::wstring text;
        find(name)->getTooltipParam()->getText(text);
        return text;
    }
    static Texture2DAnimation* picture(const std::wstring& name)
    {
        return find(name)->getDrawOptions().getAniBackground();
    }
    static Texture2DAnimation* animation(const std::wstring& name)
    {
        return TextureAnimationLibrary::getInstance()->getAnimation(name);
    }
    static std::wstring text(const std::wstring& key)
    {
        return LanthornEngine::getInstance()->getLanguageManager()->getString(key);
    }
    static std::wstring activeMenu() { return GUIMenuManagerN::getInstance().getActiveMenu()->getName(); }

    SolitaireGame2* game = nullptr;
    // One element per program start, each holding the program followed by its arguments.
    std::vector<std::vector<std::string>> started;
};

// [SECTION] Achievements page

TEST_F(AchievementsPageTest, EachEntryShowsItsMedalProgressAndNextGoalAndTheCupTheAverage)
{
    // The label measures progress to the next goal, the cups measure it to gold: a value of 7
    // gives 7/10 on the label but 7/20 in the average. SHUFFLE_USED at 2 of 3 would lift the
    // average from 48.75 to about 52.3 if it were counted without a window.
    useAchievements({{L"KARTEN_MOVED", 5, 10, 20, true, 7},     // bronze: 70 % of silver, 35 % of gold
                     {L"TIPP_USED", 1, 25, 100, true, 250},     // gold, over its goal: 100 %
                     {L"UNDO_USED", 0, 0, 0, true, 3},           // goals of 0: gold at once, 0 %
                     {L"SCORE_CHANGED", 5, 10, 20, false, 12},  // locked: no medal, 60 % of gold
                     {L"SHUFFLE_USED", 1, 2, 3, true, 2}});      // no medal window: not on the page
    loadPage(entryText(L"KARTEN_MOVED", 0) + entryText(L"TIPP_USED", 100) + entryText(L"UNDO_USED", 200) +
             entryText(L"SCORE_CHANGED", 300) + cupText(L"ACH_CUP_TOTAL") + cupText(L"ACH_CUP_SECOND"));
    game->fillAchievementsPage();

    struct Case {
        const wchar_t* name;
        const wchar_t* picture;
        std::wstring label;
        std::wstring tooltip;
    };
    // The words around the numbers follow the medal already held, while the second number is the
    // goal still ahead, so a bronze medal at 7 reads 7/10. Once gold is reached, the gold goal
    // stays, and the value is not capped in the tooltip as it is in the percentage.
    const Case cases[] = {
        {L"KARTEN_MOVED", L"BRONZE_KARTEN_MOVED", L"70",
         text(L"ACHIVEMENTS_PRE_BRONZE") + L"7/10" + text(L"ACHIVEMENTS_POST_BRONZE")},
        {L"TIPP_USED", L"GOLD_TIPP_USED", L"100", text(L"ACHIVEMENTS_PRE_GOLD") + L"250/100" + text(L"ACHIVEMENTS_POST_GOLD")},
        {L"UNDO_USED", L"GOLD_UNDO_USED", L"0", text(L"ACHIVEMENTS_PRE_GOLD") + L"3/0" + text(L"ACHIVEMENTS_POST_GOLD")},
        {L"SCORE_CHANGED", L"NIX_SCORE_CHANGED", text(L"ACHIVEMENTS_LOCKED"), text(L"ACHIVEMENTS_LOCKED2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toUtf8(c.name));
        // A null here would let the next comparison succeed for a medal window without any
        // picture.
        ASSERT_NE(animation(c.picture), nullptr) << "the build drew the picture";
        EXPECT_EQ(picture(c.name), animation(c.picture));
        EXPECT_EQ(labelText(std::wstring(L"TEXT_") + c.name), c.label);
        EXPECT_EQ(tooltipText(c.name), c.tooltip);
    }
    // Were this text empty, a blank label would pass as the locked wording in the loop above.
    ASSERT_FALSE(text(L"ACHIVEMENTS_LOCKED").empty()) << "the shipped texts word a locked achievement";

    // (35 + 100 + 0 + 60) / 4 on every cup.
    for (const wchar_t* cup : {L"ACH_CUP_TOTAL", L"ACH_CUP_SECOND"}) {
        // The sum is 195 over 4 entries. The locked one adds its 60 although its label hides the
        // number, and the tooltip rounds 48.75 to one decimal.
        EXPECT_FLOAT_EQ(dynamic_cast<GUIProgressBar*>(find(cup))->getValue(), 48.75f);
        EXPECT_EQ(tooltipText(cup), L"cup 48.8");
    }
}

TEST_F(AchievementsPageTest, WithoutStandardTextsTheTooltipIsTheAchievementsOwnAndAMissingPictureClearsTheMedal)
{
    // At 12 the silver goal of 10 is passed, so the next goal is 20 and the label shows 12/20 as
    // 60.
    useAchievements({{L"KARTEN_MOVED", 5, 10, 20, true, 12}, {L"NO_PICTURES_FOR_THIS", 5, 10, 20, true, 1}});
    // The two flags control the standard words before and after the numbers. They are set on the
    // new objects, so this has to follow useAchievements and come before the page is filled.
    game->achivementManager->findAchivement(L"KARTEN_MOVED")->addPre = false;
    game->achivementManager->findAchivement(L"KARTEN_MOVED")->addPost = false;
    loadPage(entryText(L"KARTEN_MOVED", 0) + entryText(L"NO_PICTURES_FOR_THIS", 100));
    // The window is given a picture first, so that finding null later proves the page removed it
    // and did not merely leave it empty.
    find(L"NO_PICTURES_FOR_THIS")->getDrawOptions().setAniBackground(animation(L"GOLD_KARTEN_MOVED"));
    game->fillAchievementsPage();

    EXPECT_EQ(tooltipText(L"KARTEN_MOVED"), L"12/20");
    EXPECT_EQ(labelText(L"TEXT_KARTEN_MOVED"), L"60");
    EXPECT_EQ(picture(L"NO_PICTURES_FOR_THIS"), nullptr);
}

TEST_F(AchievementsPageTest, AHiddenLabelCarriesTheTooltipIntoTheTextBoxOnHover)
{
    useAchievements({{L"KARTEN_MOVED", 5, 10, 20, true, 7}});
    loadPage(entryText(L"KARTEN_MOVED", 0, false) +
             L"<WINDOW NAME=\"ACHIVE_TEXT_BOX\" TYPE=\"LABEL\"><WINDOW_PARAMS>" + placed(0, 300, 400, 40) +
             L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"TEST_BOX\"/></WINDOW>");
    // Entering the page fills it, every time (and connects the hover once).
    GUIMenuManagerN::getInstance().activateMenuByName(L"ACHIVEMENTS_MENU", 0.0);
    // Leaving and coming back makes the second fill work on a page that was already filled once,
    // and the label and the empty tooltip have to come out the same.
    GUIMenuManagerN::getInstance().activateMenuByName(L"HAUPTMENU", 0.0);
    GUIMenuManagerN::getInstance().activateMenuByName(L"ACHIVEMENTS_MENU", 0.0);

    const std::wstring shown = text(L"ACHIVEMENTS_PRE_BRONZE") + L"7/10" + text(L"ACHIVEMENTS_POST_BRONZE");
    EXPECT_EQ(labelText(L"TEXT_KARTEN_MOVED"), shown);
    EXPECT_EQ(tooltipText(L"KARTEN_MOVED"), L"") << "the medal shows no tooltip of its own";
    // Emitting the window's signal, in place of calling the game's handler, also tests that
    // entering the page connected it.
    find(L"KARTEN_MOVED")->marked.emit(*find(L"KARTEN_MOVED"));
    EXPECT_EQ(labelText(L"ACHIVE_TEXT_BOX"), shown);
    find(L"KARTEN_MOVED")->unmarked.emit(*find(L"KARTEN_MOVED"));
    EXPECT_EQ(labelText(L"ACHIVE_TEXT_BOX"), L"Point at a medal");
}

TEST_F(AchievementsPageTest, APageWithoutMedalWindowsGivesTheCupsAHundred)
{
    useAchievements({{L"KARTEN_MOVED", 5, 10, 20, true, 1}});
    // The second window has a cup's name but is no progress bar, so filling has to get past it
    // without a bar to set. With no entries there is nothing to divide by, and the average is
    // defined as 100.
    loadPage(cupText(L"ACH_CUP_TOTAL") + windowText(L"ACH_CUP_NO_BAR", placed(0, 0, 10, 10)));
    game->fillAchievementsPage();
    EXPECT_FLOAT_EQ(dynamic_cast<GUIProgressBar*>(find(L"ACH_CUP_TOTAL"))->getValue(), 100.0f);
    EXPECT_EQ(tooltipText(L"ACH_CUP_TOTAL"), L"cup 100.0");
}

// [SECTION] Wallpapers

class WallpaperTest : public AchievementsPageTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because everything below uses its game pointer and texts.
        AchievementsPageTest::SetUp();
        // The texture manager belongs to the shared game and keeps the texture between tests, so
        // only the first test creates it.
        if (!game->d3dInterface->getTextureManager()->getTexture2D(L"WALLPAPER_TEST")) {
            auto* texture = new Texture2D();
            texture->setName(L"WALLPAPER_TEST");
            ASSERT_TRUE(texture->createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
            game->d3dInterface->getTextureManager()->addTexture(texture, true);
        }
        folder = Platform::toOsPath(ApplicationInfo::getInstance()->getSavePath()) + "/Wallpapers";
        // Removes what an earlier run may have left, so a file found later can only come from this
        // test's click.
        fs::remove_all(folder);
        // The window bears the texture's name, and its USER_ID becomes the name of the saved file,
        // Quindle_Test.png.
        loadPage(windowText(L"WALLPAPER_TEST", placed(0, 0, 160, 90), L"", L"USER_ID=\"Quindle_Test\"") +
                 L"<WINDOW NAME=\"EWS_STATUS\" TYPE=\"LABEL\"><WINDOW_PARAMS>" + placed(0, 100, 400, 40) +
                 L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"TEST_SAVED\"/></WINDOW>");
        // Starting on the extras menu lets the tests tell a successful save, which moves on to
        // EXTRASMENUW_SAVED, from a failed one, which stays.
        GUIMenuManagerN::getInstance().activateMenuByName(L"EXTRASMENU", 0.0);
    }
    void TearDown() override
    {
        // remove_all also deletes a plain file, which is what the last failure case leaves at this
        // path.
        fs::remove_all(folder);
        AchievementsPageTest::TearDown();
    }

    void clickWallpaper() { game->onWindowClicked(*find(L"WALLPAPER_TEST")); }

    std::string folder;
};

TEST_F(WallpaperTest, ASavedWallpaperLandsInTheWallpaperFolderWhichIsShown)
{
    clickWallpaper();
    const std::string file = folder + "/Quindle_Test.png";
    std::ifstream png(file, std::ios::binary);
    // A PNG file opens with an 8-byte signature whose bytes 1 to 3 spell PNG; byte 0 is not a
    // letter and is skipped below. A shorter file makes the read itself fail.
    char signature[8] = {};
    ASSERT_TRUE(png.read(signature, 8)) << file;
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    // Must stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", folder}));
    EXPECT_EQ(labelText(L"EWS_STATUS"), L"Saved as " + fromUtf8(file));
    EXPECT_EQ(activeMenu(), L"EXTRASMENUW_SAVED");
}

// The player is told in a box (ButtonsTest checks its words); the log says what failed.
TEST_F(WallpaperTest, AFailingWriteIsLoggedAndClaimsNothing)
{
    // breakIt receives the wallpaper folder's path and arranges the failure before the click;
    // logged is a piece of the message that has to turn up.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> breakIt;
        const char* logged;
    };
    const Case cases[] = {
        {"the file cannot be renamed into place",
         [](const std::string&) {
             // Only the rename step is refused, so the earlier steps of the write go through and
             // the failure comes at the point where the file would get its final name.
             Platform::setAtomicWriteHook([](Platform::AtomicWriteStep step) { return step != Platform::AtomicWriteStep::Rename; });
         },
         "could not be saved as a PNG file: cannot replace"},
        // A file where the folder should be: no folder can be made.
        {"the folder cannot be made", [](const std::string& folder) { std::ofstream(folder) << "in the way"; },
         "cannot be made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case can leave the folder behind, and then the second could not create a plain
        // file at the same path.
        fs::remove_all(folder);
        c.breakIt(folder);
        LogCapture log;
        MyLogger_buff::getInstance().showConsole(true); // the engine's start switched the echo off
        clickWallpaper();
        MyLogger_buff::getInstance().showConsole(false);
        // Left in place, the hook would still be active in the next round, which is meant to fail
        // for the folder alone.
        Platform::setAtomicWriteHook(nullptr);
        // Holds for both cases: the renamed file never appears, and nothing can exist beneath a
        // path that is itself a plain file.
        EXPECT_FALSE(fs::exists(folder + "/Quindle_Test.png"));
        EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
        EXPECT_TRUE(started.empty());
        // The label still shows its raw format, placeholder included, because the path is only put
        // in after a successful save.
        EXPECT_EQ(labelText(L"EWS_STATUS"), L"Saved as %s") << "the status is not filled";
        EXPECT_EQ(activeMenu(), L"EXTRASMENU");
    }
}

} // namespace
