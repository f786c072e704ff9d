// The game application object's frame update and mouse routing, on the offscreen device with
// the built archive. One object lives for the whole program, built as the program builds it
// (without the intro pictures). Each test then gives it a small GUI of its own (a button at the
// top left, the rest of the screen is table) and the menus the update looks at, and drives the
// game clock with a fake clock.
//
// [SECTION] Environment and fixture
// [SECTION] Frame update
// [SECTION] Mouse routing

#include "tests/game/app/GameObjectTestSupport.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/table/Kartenmanager.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Lanthorn;
using namespace Solitaire;

namespace {

// [SECTION] Environment and fixture

using GameObjectTestSupport::g_game;

const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GameObjectTestSupport::GameEnvironment("quindle-frame-test", false));

} // namespace

namespace {

// The menus the update and the mouse slots look at, each with a bit of its own.
const wchar_t* const TEST_MENUS =
    L"<MENUS><GUIMENUS>"
    L"<GUIMENU NAME=\"INGAMEMENU\" MENU_ID=\"1048576\"/>"
    L"<GUIMENU NAME=\"PAUSEMENU\" MENU_ID=\"2097152\"/>"
    L"<GUIMENU NAME=\"OPTIONENMENU\" MENU_ID=\"4194304\"/>"
    L"<GUIMENU NAME=\"GAME_LOST_MENU\" MENU_ID=\"8388608\"/>"
    L"<GUIMENU NAME=\"AUSWERTUNGMENU\" MENU_ID=\"16777216\"/>"
    L"<GUIMENU NAME=\"NEUESPROFIL\" MENU_ID=\"33554432\"/>"
    L"</GUIMENUS></MENUS>";

class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_game, nullptr);
        game = g_game;
        // A GUI of one button at the top left and the card tooltip window; the rest is table.
        GUISystem* gui = GUISystem::getInstance();
        GameObjectTestSupport::forgetCampaignMap(*game);
        gui->reset();
        const std::wstring buttonGoals = L"<ANIMATION_GOAL NAME=\"AN\">" + GUIWindowTestSupport::placed(0, 0, 100, 100) +
                                         L"</ANIMATION_GOAL><ANIMATION_GOAL NAME=\"AUS\">" +
                                         GUIWindowTestSupport::placed(0, 1000, 100, 100) + L"</ANIMATION_GOAL>";
        XMLNode guiRoot = GUITestSupport::parseNode(
            L"<GUI>" +
            GUIWindowTestSupport::windowText(L"BUTTON", GUIWindowTestSupport::placed(0, 0, 100, 100) + buttonGoals) +
            GUIWindowTestSupport::windowText(L"TMPWINDOW", GUIWindowTestSupport::placed(300, 300, 40, 40)) +
            L"<WINDOW NAME=\"NP_ProfilName_LABEL\" TYPE=\"LABEL\"><WINDOW_PARAMS>" +
            GUIWindowTestSupport::placed(600, 0, 100, 20) + L"</WINDOW_PARAMS></WINDOW>" +
            L"</GUI>");
        gui->load(guiRoot, L"test.gui");
        GUIMenuManagerN& menus = GUIMenuManagerN::getInstance();
        menus.reset();
        XMLNode menusRoot = GUITestSupport::parseNode(TEST_MENUS);
        menus.load(menusRoot, L"test.mnu");
        resetGameState();
        // The game clock runs on the fake clock from here on.
        clock = std::make_unique<Platform::ManualTickSource>(Platform::tickCountMs());
        timer()->update();
        setSoundObserver([this](const std::wstring& name) { sounds.push_back(name); });
    }

    void TearDown() override
    {
        setSoundObserver(nullptr);
        timer()->setPause(1, false);
        clock.reset();
    }

    // The object's state as after loading, with this test's GUI.
    void resetGameState()
    {
        game->windowActive = true;
        game->frameStepAccumulator = 0.0;
        game->cardTooltipWindow = GUISystem::getInstance()->findWindow(L"TMPWINDOW");
        game->cardTooltipShowing = false;
        game->gameNameBanner = nullptr;
        game->helpBanner = nullptr;
        game->gameNameBannerTarget = game->helpBannerTarget = 0.0f;
        game->helpPending = false;
        game->pressedOnTable = false;
        game->resultCounting = false;
        game->resultSkip = false;
        game->tipButton = nullptr;
        game->godBars.clear();
        game->countingLabel = nullptr;
        game->achivementPopup = nullptr;
        // The in-game labels went with the shipped GUI.
        for (GUIWindow** hud : {&game->pointsLabel, &game->points2Label, &game->timeLabel, &game->multiplierLabel,
                                &game->comboLabel, &game->comboAnimation, &game->itemLabel, &game->itemAnimation,
                                &game->medalTotalLabel, &game->endGameWindow})
            *hud = nullptr;
        // The tip recharge stands for the table's time: it runs at one unit per table second.
        game->tipRecharge.position = 0.0f;
        game->tipRecharge.speed = 1.0f;
        game->tipRecharge.running = true;
        game->kartenmanager->setClickMode(CLICKMODE_NONE);
    }

    static PerfTimer* timer() { return LanthornEngine::getInstance()->getPerfTimer(); }

    // One update after `ms` milliseconds of the fake clock.
    void updateAfter(std::uint64_t ms)
    {
        clock->advance(ms);
        timer()->update();
        game->update();
    }

    static void activate(const wchar_t* menu) { GUIMenuManagerN::getInstance().activateMenuByName(menu, 0.0); }

    // The mouse of the input states at (x, y).
    static MouseState& mouseAt(float x, float y)
    {
        MouseState& mouse = DirectInputInterface::getInputStates()->mouse;
        mouse.absoluteX = x;
        mouse.absoluteY = y;
        return mouse;
    }

    SolitaireGame2* game = nullptr;
    std::unique_ptr<Platform::ManualTickSource> clock;
    std::vector<std::wstring> sounds;
};

// [SECTION] Frame update

TEST_F(GameObjectTest, TableAdvancesInFixedStepsOfGameTime)
{
    activate(L"INGAMEMENU");
    updateAfter(10);
    EXPECT_FLOAT_EQ(game->tipRecharge.position, 0.0f) << "0.01 s is less than a step: the table waits";
    updateAfter(10);
    EXPECT_NEAR(game->tipRecharge.position, 1.0f / 60.0f, 1e-6) << "0.02 s: exactly one step";
    EXPECT_NEAR(game->frameStepAccumulator, 0.02 - 1.0 / 60.0, 1e-9);

    game->tipRecharge.position = 0.0f;
    game->tipRecharge.speed = 0.1f;
    updateAfter(3000);
    EXPECT_NEAR(game->tipRecharge.position, 0.1f, 1e-5) << "a stall of 3 s moves the table by 1 s";
    EXPECT_LT(game->frameStepAccumulator, 1.0 / 60.0);
}

TEST_F(GameObjectTest, PauseMenuStopsTheTableAndHidesTheCardTooltip)
{
    activate(L"PAUSEMENU");
    timer()->setPause(1, true);
    game->cardTooltipShowing = true;
    GUISystem::getInstance()->onMouseAxis(mouseAt(320, 320), ACHSE_X); // the cursor rests on the card tooltip
    ASSERT_EQ(GUISystem::getInstance()->getMarkedWindow(), game->cardTooltipWindow);
    updateAfter(100);
    EXPECT_FLOAT_EQ(game->tipRecharge.position, 0.0f);
    EXPECT_FALSE(game->cardTooltipShowing);
    EXPECT_FLOAT_EQ(game->cardTooltipWindow->getAbsoluteRect().left, -1000.0f) << "parked off the screen";
    EXPECT_EQ(GUISystem::getInstance()->getMarkedWindow(), nullptr);

    // Back in the game with the clock paused again (leaving the pause menu released its slot):
    // no table time passes either.
    activate(L"INGAMEMENU");
    EXPECT_EQ(timer()->getPauseMask() & 2u, 0u) << "the pause menu's slot is free again";
    timer()->setPause(1, true);
    updateAfter(100);
    EXPECT_FLOAT_EQ(game->tipRecharge.position, 0.0f);
}

TEST_F(GameObjectTest, InactiveWindowStopsTheTableButNotTheGui)
{
    activate(L"INGAMEMENU");
    game->windowActive = false;
    game->resultCounting = true;
    game->resultCountdown = 0.5f;
    GUIWindow* button = GUISystem::getInstance()->findWindow(L"BUTTON");
    ASSERT_NE(button, nullptr);
    button->blendToGoal(L"AUS");
    ASSERT_TRUE(button->getGoalBlend().isBlending());
    for (int i = 0; i < 10; ++i)
        updateAfter(100);
    EXPECT_FLOAT_EQ(game->tipRecharge.position, 0.0f) << "the table stands";
    EXPECT_FLOAT_EQ(game->resultCountdown, 0.5f) << "so does the result count-down";
    EXPECT_FALSE(button->getGoalBlend().isBlending()) << "the GUI went on animating";

    game->windowActive = true;
    updateAfter(600);
    EXPECT_FALSE(game->resultCounting) << "active again, the count-down ran out";
    EXPECT_TRUE(GUIMenuManagerN::getInstance().findMenu(L"AUSWERTUNGMENU")->isActive());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), L"COUNT_POINTS"), sounds.end());
}

TEST_F(GameObjectTest, LostGameMenuHoldsTheCountdownAndAClickSkipsIt)
{
    activate(L"GAME_LOST_MENU");
    game->resultCounting = true;
    game->resultCountdown = 2.0f;
    updateAfter(500);
    EXPECT_FLOAT_EQ(game->resultCountdown, 2.0f) << "the lost-game menu holds the count-down";

    activate(L"INGAMEMENU");
    game->onMouseButtonDown(mouseAt(500, 500), MOUSE_LEFT);
    EXPECT_TRUE(game->resultSkip);
    updateAfter(16);
    EXPECT_FALSE(game->resultCounting) << "the results show in the same update";
    EXPECT_TRUE(GUIMenuManagerN::getInstance().findMenu(L"AUSWERTUNGMENU")->isActive());
}

TEST_F(GameObjectTest, OptionsPreviewChangesItsBackgroundOnceASecond)
{
    activate(L"OPTIONENMENU");
    game->optionsBackgroundTimers[0] = game->optionsBackgroundTimers[1] = 0.0;
    for (int i = 0; i < 7; ++i)
        updateAfter(500);
    EXPECT_NEAR(game->optionsBackgroundTimers[0], 3.5, 1e-9);
    EXPECT_NEAR(game->optionsBackgroundTimers[1], 0.5, 1e-9) << "three changes, each starting the second again";
}

TEST_F(GameObjectTest, NewProfileNameTakenShowsInTheWarningStyle)
{
    activate(L"NEUESPROFIL");
    auto* label = dynamic_cast<GUILabel*>(GUISystem::getInstance()->findWindow(L"NP_ProfilName_LABEL"));
    ASSERT_NE(label, nullptr);
    Profil* anna = new Profil(L"Anna");
    game->profilManager->addProfil(anna);
    label->setText(L"Anna");
    updateAfter(16);
    EXPECT_EQ(label->getFontStyleName(GUILabel::STYLE_NORMAL), L"NP_FontStyle_ERR");
    EXPECT_EQ(label->getFontStyleName(GUILabel::STYLE_MARKED), L"NP_FontStyle_ERR");
    label->setText(L"Ann");
    updateAfter(16);
    EXPECT_EQ(label->getFontStyleName(GUILabel::STYLE_NORMAL), L"NP_FontStyle_OK");
    game->profilManager->removeProfil(anna);
}

// [SECTION] Mouse routing

TEST_F(GameObjectTest, PressAndReleaseOnTheGuiNeverReachTheTable)
{
    activate(L"INGAMEMENU");
    game->onMouseButtonDown(mouseAt(50, 50), MOUSE_LEFT);
    EXPECT_FALSE(game->pressedOnTable);
    game->onMouseButtonUp(mouseAt(50, 50), MOUSE_LEFT);
    EXPECT_EQ(sounds, (std::vector<std::wstring>{L"KLICK2", L"KLICK"}));
    EXPECT_FALSE(game->pressedOnTable);
}

TEST_F(GameObjectTest, TheSecondOfTwoQuickClicksOnTheGuiIsAClickToo)
{
    // The second click of a quick pair arrives as a double click instead of a press.
    struct Counter : has_slots {
        int clicks = 0;
        void onClicked(GUIWindow&) { ++clicks; }
    } counter;
    GUIWindow* button = GUISystem::getInstance()->findWindow(L"BUTTON");
    ASSERT_NE(button, nullptr);
    button->clicked.connect(&counter, &Counter::onClicked);
    game->onMouseAxis(mouseAt(50, 50), ACHSE_X);
    game->onMouseButtonDown(mouseAt(50, 50), MOUSE_LEFT);
    game->onMouseButtonUp(mouseAt(50, 50), MOUSE_LEFT);
    game->onMouseDoubleClick(mouseAt(50, 50), MOUSE_LEFT);
    game->onMouseButtonUp(mouseAt(50, 50), MOUSE_LEFT);
    EXPECT_EQ(counter.clicks, 2);
}

TEST_F(GameObjectTest, DragFromTheTableEndsOnTheTableOverTheGui)
{
    activate(L"INGAMEMENU");
    game->onMouseButtonDown(mouseAt(500, 500), MOUSE_LEFT);
    EXPECT_TRUE(game->pressedOnTable) << "the press reached the card manager";
    GUISystem::getInstance()->onMouseAxis(mouseAt(50, 50), ACHSE_X);
    game->onMouseButtonUp(mouseAt(50, 50), MOUSE_LEFT);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"KLICK"});
    EXPECT_FALSE(game->pressedOnTable) << "the release reached the card manager too";
}

TEST_F(GameObjectTest, PressesGoToTheMenusThenTheBannersThenTheTable)
{
    activate(L"INGAMEMENU");

    game->gameNameBannerTarget = 1.0f;
    game->helpBannerTarget = 1.0f;
    game->onMouseButtonDown(mouseAt(500, 500), MOUSE_LEFT);
    EXPECT_FLOAT_EQ(game->gameNameBannerTarget, 0.0f);
    EXPECT_FLOAT_EQ(game->helpBannerTarget, 1.0f);
    EXPECT_FALSE(game->pressedOnTable);
    game->onMouseButtonDown(mouseAt(500, 500), MOUSE_LEFT);
    EXPECT_FLOAT_EQ(game->helpBannerTarget, 0.0f);
    EXPECT_FALSE(game->pressedOnTable);
    game->onMouseButtonDown(mouseAt(500, 500), MOUSE_LEFT);
    EXPECT_TRUE(game->pressedOnTable) << "the third press reaches the cards";
    EXPECT_TRUE(sounds.empty());
}

TEST_F(GameObjectTest, ArmedBonusIsCancelledByAnyButtonButTheLeft)
{
    activate(L"INGAMEMENU");
    struct Case {
        LanthornMouseButton button;
        bool cancels; // true: the bonus is dropped and the press goes no further
    };
    const Case cases[] = {
        {MOUSE_RIGHT, true},
        {MOUSE_MIDDLE, true},
        {MOUSE_LEFT, false}, // the card manager carries the bonus out
    };
    for (const Case& c : cases) {
        game->kartenmanager->setClickMode(CLICKMODE_REMOVE);
        game->pressedOnTable = false;
        game->onMouseButtonDown(mouseAt(500, 500), c.button);
        EXPECT_EQ(game->pressedOnTable, !c.cancels) << int(c.button);
        if (c.cancels) {
            EXPECT_EQ(game->kartenmanager->getClickMode(), CLICKMODE_NONE) << int(c.button);
        }
        game->onMouseButtonUp(mouseAt(500, 500), c.button);
    }
}

TEST_F(GameObjectTest, OutsideAGameTheTableGetsNoPress)
{
    activate(L"OPTIONENMENU");
    game->onMouseButtonDown(mouseAt(500, 500), MOUSE_LEFT);
    EXPECT_FALSE(game->pressedOnTable);
}

} // namespace
