// The game application object's menu wiring and profile screens, on the offscreen device with
// the built archive. One object lives for the whole program, built as the program builds it
// (without the intro pictures). Each test gives it a small GUI of its own (the profile panel
// and its template, the new-profile dialog's label and boxes, god bars and the windows the menu
// rows change) and the menus the wiring and the profile rows activate.
//
// [SECTION] Environment and fixture
// [SECTION] Menu wiring: leaving the title
// [SECTION] Menu wiring: rows of the menus
// [SECTION] Profile screens: names
// [SECTION] Profile screens: the dialog, the list and the active profile
// [SECTION] Campaign map: buildings, locked objects, chapters, fireworks, information line

#include "tests/game/app/GameObjectTestSupport.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/PerfTimer.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIAnimationsGoal.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/Profil.h"
#include "game/particles/PartikelManager.h"
#include "game/particles/SolPartikelEmitter.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/table/Kartenmanager.h"
#include "game/progress/StatistikManager.h"
#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;
using GUIWindowTestSupport::placed;
namespace fs = std::filesystem;

namespace {

// [SECTION] Environment and fixture

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(
    new GameObjectTestSupport::GameEnvironment("quindle-screens-test", true));

// Every menu the wiring and the profile rows activate, each with a bit of its own.
const wchar_t* const MENU_NAMES[] = {
    L"STARTMENU",          L"HAUPTMENU",        L"PROFILMENU",           L"NEUESPROFIL",
    L"PROFILE_ERROR_MENU", L"PROFILE_ERROR_CHOOSE_FIRST_MENU",          L"NEUES_PROFILE_ERROR_MENU",
    L"PAUSEMENU",          L"INGAMEMENU",       L"TUTORIALMENU",         L"LEVELAUSWAHLMENU",
    L"CREDITSMENU",        L"OPTIONENMENU",     L"WALLPAPER_FOLDER",     L"WARNINGMENU",
    L"AUSWERTUNGMENU",
};

// Adding a name to MENU_NAMES does two things: the menu appears in the GUI text loaded here, and
// addProfil() marks that menu's strip as already seen.
std::wstring menusText()
{
    return GameObjectTestSupport::menusText(std::vector<std::wstring>(std::begin(MENU_NAMES), std::end(MENU_NAMES)));
}

// A window with the goals of the names given (each at the window's place).
std::wstring goalWindow(const std::wstring& name, const std::vector<std::wstring>& goals,
                        const std::wstring& children = L"", const std::wstring& type = L"WINDOW")
{
    // The window and its goals share one rectangle, so a blend changes which goal is current but
    // not where the window stands. The size also matters to the sparkle test: 50 x 20 at the
    // origin has its centre at (25, 10), the position expected there.
    std::wstring params = placed(0, 0, 50, 20);
    for (const std::wstring& goal : goals)
        params += L"<ANIMATION_GOAL NAME=\"" + goal + L"\">" + placed(0, 0, 50, 20) + L"</ANIMATION_GOAL>";
    return L"<WINDOW TYPE=\"" + type + L"\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + params + L"</WINDOW_PARAMS>" +
           children + L"</WINDOW>";
}

// The text id may be empty, as it is for "C_Version": that label gets its text from the game when
// the credits open. The ids of the others are looked up in the current language.
std::wstring labelText(const std::wstring& name, const std::wstring& textId)
{
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(600, 0, 200, 20) +
           L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"" + textId + L"\"/></WINDOW>";
}

// Only the height differs between the boxes: at y 0, 30 and 60 with a height of 20 they do not
// overlap. Each label starts as O_AUS, so a test that expects another key sees a change made by
// the game.
std::wstring checkboxText(const std::wstring& name, float y)
{
    return L"<WINDOW TYPE=\"CHECKBOX\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(320, y, 200, 20) +
           L"</WINDOW_PARAMS><CHECKBOX_PARAMS CHECKBOX_LOC=\"LEFT\" CHECKBOX_SIZE=\"0.2\"><CHECKBOX_BUTTON_PARAMS/>"
           L"<LABEL_PARAMS TEXT_ID=\"O_AUS\"/></CHECKBOX_PARAMS></WINDOW>";
}

// The campaign map's level buttons: five of chapter 0, one of chapter 1.
std::wstring campaignLevelsText()
{
    // A level button needs a goal for every state the map can show it in, from hidden (AUS)
    // through LOCKED and UNLOCKED to the three medals. The chapter windows in campaignMapText()
    // have no LOCKED goal, because a locked chapter there goes to AUS.
    const std::vector<std::wstring> goals = {L"AUS", L"LOCKED", L"UNLOCKED", L"BRONZE", L"SILBER", L"GOLD"};
    std::wstring text;
    for (const wchar_t* name : {L"LA_KAP_0_LEVEL_00", L"LA_KAP_0_LEVEL_01", L"LA_KAP_0_LEVEL_02", L"LA_KAP_0_LEVEL_03",
                                L"LA_KAP_0_LEVEL_04", L"LA_KAP_1_LEVEL_00"})
        text += goalWindow(name, goals);
    return text;
}

// The campaign map's windows beyond the first building: two more buildings, two objects named
// after unlocks, two chapter windows, the information line and the table's drawing window.
std::wstring campaignMapText()
{
    // LA_FLAGGE is a child of BUILDING_0, not a window beside it. CampaignLevelsTest looks it up
    // through its building and expects the flag to answer with the same chapter tooltip as the
    // building.
    const std::vector<std::wstring> states = {L"AUS", L"UNLOCKED", L"BRONZE", L"SILBER", L"GOLD"};
    return goalWindow(L"BUILDING_0", {L"AN", L"AUS"}, goalWindow(L"LA_FLAGGE", {})) +
           goalWindow(L"BUILDING_2", {L"AN", L"AUS"}) + campaignLevelsText() +
           goalWindow(L"LA_TENT", {L"AN", L"AUS"}) + goalWindow(L"LA_BRIDGE", {L"AN", L"AUS"}) +
           goalWindow(L"LA_KAPITEL_0", states) + goalWindow(L"LA_KAPITEL_1", states) +
           labelText(L"LA_INFO", L"T_LA_INFO") + GUIWindowTestSupport::windowText(L"I_DRAW", placed(100, 50, 800, 600));
}

// Puts together the whole GUI that SetUp() loads. Window names are the contract here: the game and
// the tests find windows by name, so a renamed window has to be renamed in the tests' find() calls
// as well.
std::wstring guiText()
{
    // The bars are named from 1 to 4, while the game's list and Profil::getPercentGod() count from
    // 0. I_GODS_1 is therefore god 0 in the tests.
    std::wstring bars;
    for (int god = 1; god <= 4; ++god)
        bars += L"<WINDOW TYPE=\"PROGRESSBAR\" NAME=\"I_GODS_" + std::to_wstring(god) + L"\"><WINDOW_PARAMS>" +
                placed(0, 500, 100, 20) + L"</WINDOW_PARAMS></WINDOW>";
    return L"<GUI><VORLAGEN><WINDOW TYPE=\"BUTTON\" NAME=\"P_ProfilNameVorlage\"><WINDOW_PARAMS>" +
           placed(0, 0, 200, 30) + L"</WINDOW_PARAMS><BUTTON_PARAMS><LABEL_PARAMS TEXT_ID=\"\"/></BUTTON_PARAMS>"
           L"</WINDOW></VORLAGEN>"
           L"<WINDOW TYPE=\"SCROLL_PANEL\" NAME=\"P_ProfilePanel\"><WINDOW_PARAMS>" +
           placed(100, 100, 300, 200) + L"</WINDOW_PARAMS><SCROLL_PANEL_PARAMS VERTICAL_SCROLL=\"1\"/></WINDOW>" +
           labelText(L"NP_ProfilName_LABEL", L"NEUES_PROFIL") + labelText(L"C_Version", L"") +
           checkboxText(L"T_HELP_CHECKBOX_1", 0) + checkboxText(L"H_HELP_CHECKBOX_2", 30) +
           checkboxText(L"NP_HELP_CHECKBOX_3", 60) + bars +
           goalWindow(L"P_BUTTONS", {}, goalWindow(L"P_B1", {L"ST", L"FG"}) + goalWindow(L"P_B2", {L"ST", L"FG"})) +
           goalWindow(L"I_HG", {L"ST", L"FG", L"ST_ALT"}) + goalWindow(L"I_Undo_Step", {L"ST", L"FG"}) +
           goalWindow(L"LA_LEVELAUSWAHL", {L"AN", L"AUS"}) + goalWindow(L"BUILDING_1", {L"AN", L"AUS"}) +
           campaignMapText() +
           L"<WINDOW TYPE=\"SLIDER\" NAME=\"AufloesungSlider\"><WINDOW_PARAMS>" + placed(10, 400, 300, 20) +
           L"</WINDOW_PARAMS><SLIDER_PARAMS VALUE_RANGE=\"0 5\"/></WINDOW></GUI>";
}

// The base of all fixtures here. It borrows the one game object, gives it a fresh GUI and a known
// state before a test, and takes profiles, hooks and window pointers away afterwards. It derives
// from has_slots so that its own lambda can be connected to the tutorial manager's signal and
// disconnected again by receiver.
class ScreensTest : public ::testing::Test, public has_slots {
public:
    // The order matters: the GUI is loaded first, then the game's window pointers are looked up in
    // it, then the panel is built and a menu made active. The tutorial counter is connected last,
    // so that nothing done while preparing is counted.
    void SetUp() override
    {
        // The game object is shared by all tests and not owned by the fixture, so whatever a test
        // changes in it stays changed until SetUp() or TearDown() puts it back.
        game = GameObjectTestSupport::g_game;
        ASSERT_NE(game, nullptr);
        // Pointers to windows of the previous GUI are of no use after this call. Each one a test
        // relies on has to be looked up again below it.
        GameObjectTestSupport::loadScreens(*game, guiText(), menusText());
        // These members would otherwise carry over from the test before. The music values are the
        // starting point for the music test, which expects state 2 once the table is entered.
        game->storyFlag = false;
        game->firstProfileMode = false;
        game->musicState = 0;
        game->musicRestart = false;
        game->levelPanel = find(L"LA_LEVELAUSWAHL");
        // The position in this list has a meaning: 0 is the box of the menus, 1 the help box and 2
        // the box in the new-profile dialog. The tutorial box test unticks index 2 to decide the
        // new profile's switch.
        const wchar_t* boxes[3] = {L"T_HELP_CHECKBOX_1", L"H_HELP_CHECKBOX_2", L"NP_HELP_CHECKBOX_3"};
        for (int i = 0; i < 3; ++i) {
            game->tutorialBoxes[i] = dynamic_cast<GUICheckbox*>(find(boxes[i]));
            game->tutorialBoxes[i]->getButton()->toggled.connect(game, &SolitaireGame2::onTutorialCheckbox);
        }
        // The list is filled by appending, so it is emptied first; otherwise the bars of an
        // earlier GUI would stand in front and god 0 would point at one of them.
        game->godBars.clear();
        for (int god = 1; god <= 4; ++god)
            game->godBars.push_back(dynamic_cast<GUIProgressBar*>(find(L"I_GODS_" + std::to_wstring(god))));
        // The panel's rows are made from the template in the GUI just loaded, so this has to come
        // after loadScreens().
        game->rebuildProfilePanel();
        // Tests start from the main menu, so that going to STARTMENU or PROFILMENU is a real
        // change of menu.
        activate(L"HAUPTMENU");
        // The shipped strips are left out (only their templates stay): these tests follow what
        // the screens ask for, and a strip would take the menu over.
        tutorials()->reset();
        TutorialManager::getInstance()->reset();
        TutorialManager::getInstance()->loadFile(L"data\\tutorial.tut");
        // Set to zero before connecting: ends signalled by the resets above do not reach the
        // counter, and a test sees only those it causes itself.
        tutorialsEnded = 0;
        tutorials()->tutorialsEnded.connect(this, [this] { ++tutorialsEnded; });
        // From here on, programs the game would start are written into the started list instead,
        // so that the wallpaper test can read the folder without a file browser opening.
        GameObjectTestSupport::recordProgramStarts(started);
    }

    // Undoes SetUp() and whatever the test left behind, hooks first. The routing test also calls
    // it by hand between its cases, so it has to leave a state from which SetUp() can run again.
    void TearDown() override
    {
        // The recorder writes into a member of this fixture, which is gone after the test, so it
        // must not stay installed.
        Platform::setProgramStarter(nullptr);
        // Strips still running are ended before the lambda is disconnected. The disconnection
        // itself is needed because the lambda holds this fixture's pointer, while the tutorial
        // manager lives on.
        GameObjectTestSupport::endTutorialStrips();
        tutorials()->tutorialsEnded.disconnect(this);
        TutorialManager::getInstance()->hideStrip();
        // The clock belongs to the engine and outlives the test. A test that ends in a pausing
        // menu would otherwise hand a stopped clock to the next one.
        LanthornEngine::getInstance()->getPerfTimer()->setPause(1, false);
        LanthornEngine::getInstance()->getPerfTimer()->setPause(7, false);
        game->profilManager->setActiveProfil(nullptr);
        // The list shrinks under the loop, so the first entry is removed again and again until the
        // count is zero; counting an index up would skip entries.
        while (game->profilManager->getProfilCount() > 0)
            game->profilManager->removeProfil(game->profilManager->getProfil(0));
        // A profile still being made is not in the manager's list, so the loop above did not reach
        // it. The tutorial manager may still count strips for it, so it is detached there before
        // the reference is given up.
        if (game->pendingNewProfil) {
            tutorials()->setProfil(nullptr);
            game->pendingNewProfil->release();
            game->pendingNewProfil = nullptr;
        }
        // These lists hold plain pointers to windows of this test's GUI. They are emptied so that
        // the game does not reach for those windows once the next GUI has replaced them.
        game->godBars.clear();
        game->buildings.clear();
        game->buildingPulses.clear();
        game->campaignLevelWindows.clear();
        game->firstProfileMode = false;
    }

    static GUIWindow* find(const std::wstring& name) { return GUISystem::getInstance()->findWindow(name); }
    static SolTutorialManager* tutorials() { return SolTutorialManager::getInstance(); }
    static void activate(const wchar_t* menu) { GUIMenuManagerN::getInstance().activateMenuByName(menu, 0.0); }
    // Returns a readable word when no menu is active, so that a comparison fails with a message
    // and not with a null access.
    static std::wstring activeMenu()
    {
        GUIMenuN* menu = GUIMenuManagerN::getInstance().getActiveMenu();
        return menu ? menu->getName() : L"(none)";
    }
    // Reads the goal a window stands at. The window is used without a null check, so the name has
    // to be one that guiText() contains.
    static std::wstring goalOf(const wchar_t* name)
    {
        return find(name)->getGoalBlend().getCurrentGoal().getName();
    }
    // The names of the strips asked for since the test began, oldest first.
    static std::vector<std::wstring> requestedStrips()
    {
        // The names are copied out, so the result stays valid when a test clears the requests
        // afterwards.
        std::vector<std::wstring> names;
        for (const TutorialRequest& request : tutorials()->getRequests())
            names.push_back(request.name);
        return names;
    }

    // A click on a window of that name which is not part of the GUI: the rows go by the name.
    void click(const std::wstring& name)
    {
        // The window is made for this call alone and released right after it. Its name is all the
        // handler has to go by, so a row can be clicked whatever menu is active and without a
        // button for it in the GUI.
        GUIWindow* window = GUIWindowTestSupport::windowFrom(GUIWindowTestSupport::windowText(name, L""));
        game->onWindowClicked(*window);
        window->release();
    }

    // A listed profile of that name (the manager owns it), active only when asked (the manager
    // makes the first profile it gets active by itself); it has seen every menu strip, so that
    // none pops up.
    Profil* addProfil(const std::wstring& name, bool active = false)
    {
        // The strips are marked as seen before the profile is listed, because listing the first
        // profile makes it active at once, and an active profile can be asked for strips.
        auto* profil = new Profil(name);
        profil->setTutorialShown(L"TUTORIALMENU");
        for (const wchar_t* menu : MENU_NAMES)
            profil->setTutorialShown(menu);
        // After this call the pointer stays usable for the test until the profile is removed; the
        // test must not release it.
        game->profilManager->addProfil(profil);
        // Three outcomes: asked for, the profile becomes active; made active by the manager
        // unasked, that is undone; otherwise the active profile stays. Adding Ann as active and
        // then Bob as inactive leaves Ann active.
        if (active)
            game->profilManager->setActiveProfil(profil);
        else if (game->profilManager->getActiveProfil() == profil)
            game->profilManager->setActiveProfil(nullptr);
        return profil;
    }

    // The title screen is left (the menus file's link makes the profile menu active).
    void leaveTitle()
    {
        // Going to the title makes requests of its own, so they are cleared before the title is
        // left. What requestedStrips() returns afterwards comes from leaving it alone.
        activate(L"STARTMENU");
        tutorials()->clearRequests();
        activate(L"PROFILMENU");
    }

    // The dialog's name field, typed into.
    void typeName(const std::wstring& name) { labelOf(find(L"NP_ProfilName_LABEL"))->setText(name); }

    // Borrowed from the test support in SetUp() and not released here.
    SolitaireGame2* game = nullptr;
    // One entry for each program start, holding the words of its command; the wallpaper test reads
    // the last word as the folder.
    std::vector<std::vector<std::string>> started;
    // How often the tutorial manager said that its strips ended.
    int tutorialsEnded = 0;
};

// [SECTION] Menu wiring: leaving the title

TEST_F(ScreensTest, LeavingTheTitleRoutesByTheProfiles)
{
    // One way to leave the title: how the profiles are prepared, the menu that must be active
    // afterwards, and whether the dialog for the first profile must have been opened.
    struct Case {
        std::function<void(ScreensTest&)> profiles;
        const wchar_t* menu;
        bool firstProfile;
        const char* why;
    };
    // The three rows are the three things the game distinguishes: an empty list, a list without an
    // active profile, and an active profile.
    const Case cases[] = {
        {[](ScreensTest&) {}, L"NEUESPROFIL", true, "no profile at all: the first one is made"},
        {[](ScreensTest& t) { t.addProfil(L"Ann"); }, L"PROFILMENU", false, "profiles, none chosen"},
        {[](ScreensTest& t) { t.addProfil(L"Ann", true); }, L"HAUPTMENU", false, "the active profile plays on"},
    };
    for (const Case& c : cases) {
        c.profiles(*this);
        // The second call changes from the title to the title. This must not count as leaving it,
        // so no new profile may be prepared yet.
        activate(L"STARTMENU");
        activate(L"STARTMENU");
        EXPECT_EQ(activeMenu(), L"STARTMENU") << c.why << ": the title made active again is not left";
        EXPECT_EQ(game->pendingNewProfil, nullptr) << c.why;
        leaveTitle();
        EXPECT_EQ(activeMenu(), c.menu) << c.why;
        EXPECT_EQ(game->firstProfileMode, c.firstProfile) << c.why;
        EXPECT_EQ(game->pendingNewProfil != nullptr, c.firstProfile) << c.why;
        // Each case needs an empty profile list and a fresh GUI, so the fixture is taken down and
        // set up by hand. The last SetUp() is matched by the TearDown() the test framework calls
        // itself.
        TearDown();
        SetUp();
    }
}

TEST_F(ScreensTest, TheFirstProfileDialogAsksForItsStripsAtOnce)
{
    // SetUp() leaves the shipped strips out, so this test loads them itself. Without them the
    // requests would be recorded, but no strip would run over the dialog.
    ASSERT_TRUE(tutorials()->loadUserTutorialFile(L"data\\loctutorials.tut", false));
    leaveTitle();
    const std::vector<std::wstring> requested = requestedStrips();
    // This has to end the test on failure, because front() and back() must not be called on an
    // empty list.
    ASSERT_FALSE(requested.empty());
    EXPECT_EQ(requested.front(), L"TUTORIALMENU");
    EXPECT_EQ(requested.back(), L"NEUESPROFIL");
    EXPECT_EQ(tutorials()->getProfil(), game->pendingNewProfil) << "strips count for the profile being made";
    // The introduction shows over the dialog, the dialog's own strip waits behind it, and both
    // are recorded for the profile being made.
    ASSERT_NE(tutorials()->getRunningStrip(), nullptr);
    EXPECT_EQ(tutorials()->getRunningStrip()->getName(), L"TUTORIALMENU");
    EXPECT_EQ(activeMenu(), L"TUTORIALMENU");
    // Ending the strips brings the dialog back, and by then both strips have been shown. The order
    // recorded in the profile is the order in which they ran.
    GameObjectTestSupport::endTutorialStrips();
    EXPECT_EQ(activeMenu(), L"NEUESPROFIL");
    EXPECT_EQ(game->pendingNewProfil->tutorialsShown, (std::vector<std::wstring>{L"TUTORIALMENU", L"NEUESPROFIL"}));
}

TEST_F(ScreensTest, AnnouncingTheActiveProfileAgainKeepsItsLiveData)
{
    // Ann is active before the title is left, so leaving it announces a profile that is active
    // already. That must not load her saved figures over the running ones.
    Profil* ann = addProfil(L"Ann", true);
    Statistik* live = StatistikManager::getInstance()->getDefaultStatistik();
    ASSERT_NE(live, nullptr);
    // The value is written into the live statistics only and not saved. If the profile were loaded
    // again on the way to the main menu, the 7 would be replaced by the saved figure.
    live->won = 7;
    leaveTitle();
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
    EXPECT_TRUE(ann->isActive());
    EXPECT_EQ(StatistikManager::getInstance()->getDefaultStatistik()->won, 7u)
        << "the games won since the last save are still counted";
}

// [SECTION] Menu wiring: rows of the menus

TEST_F(ScreensTest, PauseMenuHoldsTheClockAndStylesItsButtons)
{
    PerfTimer* clock = LanthornEngine::getInstance()->getPerfTimer();
    // The menu's pause is one bit of the clock's mask, the one of value 2. Testing that bit alone
    // keeps the check independent of other reasons for which the clock may stand still.
    const auto menuPause = [clock] { return (clock->getPauseMask() & 2u) != 0; };
    // Both kinds of game are run in one test, so the second round has to move the buttons from FG
    // to ST and cannot pass on goals left over from the first.
    for (bool story : {false, true}) {
        game->storyFlag = story;
        activate(L"PAUSEMENU");
        EXPECT_TRUE(menuPause());
        EXPECT_EQ(goalOf(L"P_B1"), story ? L"ST" : L"FG");
        EXPECT_EQ(goalOf(L"P_B2"), story ? L"ST" : L"FG");
        // Old and new menu are the same here, which is how a menu made active again is announced.
        // If the wiring treated the old one as left, it would let the clock run while the pause
        // menu is still shown.
        game->onMenuChanged(*GUIMenuManagerN::getInstance().getActiveMenu(), GUIMenuManagerN::getInstance().getActiveMenu());
        EXPECT_TRUE(menuPause()) << "the menu made active again keeps the clock stopped";
        activate(L"INGAMEMENU");
        EXPECT_FALSE(menuPause());
    }
}

TEST_F(ScreensTest, TableLooksAndMusicByTheKindOfGame)
{
    // The first entry to the table, from the main menu and with music state 0. The state has to
    // change to 2, and the restart mark must be false.
    activate(L"INGAMEMENU");
    EXPECT_EQ(game->musicState, 2);
    EXPECT_FALSE(game->musicRestart) << "the music started, restarting";
    EXPECT_EQ(goalOf(L"I_HG"), L"FG") << "no story category is actual";
    EXPECT_EQ(goalOf(L"I_Undo_Step"), L"FG");
    activate(L"PAUSEMENU");
    // The table is entered a second time with the music state unchanged at 2. Now the restart mark
    // must be true, which tells this entry apart from the first.
    activate(L"INGAMEMENU");
    EXPECT_TRUE(game->musicRestart) << "entered again, the music state is the same: it plays on";
    // Three changes of menu give six requests: each asks for TUTORIALMENU first and then for its
    // own strip. The table adds the kind of game to the name, here _FG because the story flag is
    // off; the pause menu adds nothing.
    EXPECT_EQ(requestedStrips(), (std::vector<std::wstring>{L"TUTORIALMENU", L"INGAMEMENU_FG", L"TUTORIALMENU",
                                                            L"PAUSEMENU", L"TUTORIALMENU", L"INGAMEMENU_FG"}));
    // Cleared so that the next comparison holds the requests of the result screen alone, two names
    // and not eight.
    tutorials()->clearRequests();
    game->storyFlag = true;
    activate(L"AUSWERTUNGMENU");
    EXPECT_EQ(game->musicState, 0);
    EXPECT_EQ(requestedStrips(), (std::vector<std::wstring>{L"TUTORIALMENU", L"AUSWERTUNGMENU_STORY"}));
}

TEST_F(ScreensTest, RowsOfTheOtherMenus)
{
    // The credits' version line: two numbers of the file version in the shipped "VERSION" text.
    activate(L"CREDITSMENU");
    int major = 0, minor = 0, build = 0, revision = 0;
    ApplicationInfo::getInstance()->getFileVersion(major, minor, build, revision);
    EXPECT_EQ(labelOf(find(L"C_Version"))->getText(), L"Version " + std::to_wstring(major) + L"." + std::to_wstring(minor));

    // A display mode that is not listed leaves the resolution slider where it was.
    auto* slider = dynamic_cast<GUISlider*>(find(L"AufloesungSlider"));
    // The value 3 lies inside the slider's range of 0 to 5, so it is kept as set, and a later
    // difference could only come from opening the options.
    slider->setValue(3.0f);
    // The mode -1 matches no entry of the list, so there is no position to move the slider to.
    game->currentDisplayMode = -1;
    activate(L"OPTIONENMENU");
    EXPECT_FLOAT_EQ(slider->getValue(), 3.0f);

    // Leaving the map for another screen blends its level panel away; the tutorial screen keeps it.
    activate(L"LEVELAUSWAHLMENU");
    EXPECT_EQ(game->musicState, 1);
    // The tutorial screen is laid over the map for a while, so the level panel must stay as it is;
    // fading it here would leave the map without it when the strip ends.
    activate(L"TUTORIALMENU");
    EXPECT_FALSE(game->levelPanel->getGoalBlend().isBlending());
    // The map is entered again because the step before left it for the tutorial screen, and the
    // blend is tied to leaving the map itself.
    activate(L"LEVELAUSWAHLMENU");
    activate(L"HAUPTMENU");
    EXPECT_TRUE(game->levelPanel->getGoalBlend().isBlending());

    // The tutorial queue moves on when the tutorial screen is left, not when it comes again.
    activate(L"TUTORIALMENU");
    // The count so far is the baseline. The first check wants it unchanged, the second wants it
    // greater, without fixing how many ends are signalled when the screen is left.
    const int ends = tutorialsEnded;
    game->onMenuChanged(*GUIMenuManagerN::getInstance().getActiveMenu(), GUIMenuManagerN::getInstance().getActiveMenu());
    EXPECT_EQ(tutorialsEnded, ends);
    activate(L"HAUPTMENU");
    EXPECT_GT(tutorialsEnded, ends);

    game->showDisplayModeWarning();
    EXPECT_EQ(activeMenu(), L"WARNINGMENU");
}

TEST_F(ScreensTest, LeavingTheWallpaperMenuShowsTheWallpaperFolder)
{
    // The folder of the user data folder where wallpapers are saved, made when missing.
    const fs::path folder = fs::path(Platform::toOsPath(ApplicationInfo::getInstance()->getSavePath())) / "Wallpapers";
    // The folder is removed first so that the last check proves it was made by the game. Removing
    // a folder that does not exist is no error for remove_all().
    fs::remove_all(folder);
    activate(L"WALLPAPER_FOLDER");
    tutorials()->clearRequests();
    activate(L"HAUPTMENU");
    // Exactly one start is wanted, and the next line reads entry 0, so the test has to stop here
    // when the list is empty.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].back(), folder.string());
    EXPECT_TRUE(requestedStrips().empty()) << "leaving that menu does nothing else";
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(ScreensTest, ARevealedBuildingPulsesOnceWithoutItsSparkles)
{
    GUIWindow* building = find(L"BUILDING_1");
    // The buildings and their pulses are lists of the same length that belong together by index:
    // entry 0 of the pulses is the pulse of building 0.
    game->buildings = {building};
    game->buildingPulses.assign(1, {});
    // Connected by hand here, because this test does not go through refreshCampaignMap(), which
    // makes this connection for a newly revealed building.
    building->goalReached.connect(game, &SolitaireGame2::onChapterRevealed);
    // The blend is given a length of 1 and the window is then moved on by 10, well past its end,
    // so the goal is reached within one update and the slot is called.
    building->blendToGoal(L"AN", 1.0, true);
    building->update(10.0);
    const SolitaireGame2::BuildingPulse& pulse = game->buildingPulses[0];
    EXPECT_FLOAT_EQ(pulse.timer, 6.0f);
    EXPECT_FLOAT_EQ(pulse.period, 6.0f);
    EXPECT_FLOAT_EQ(pulse.amplitude, 0.25f);
    EXPECT_FLOAT_EQ(pulse.speed, 6.0f);
    // A negative timer is a pulse at rest. It is set by hand so that a second call of the slot
    // would be seen as a timer back at 6.
    game->buildingPulses[0].timer = -1.0f;
    building->blendToGoal(L"AUS", 1.0, true);
    building->update(10.0);
    EXPECT_FLOAT_EQ(game->buildingPulses[0].timer, -1.0f) << "one shot";
}

// [SECTION] Profile screens: names

TEST_F(ScreensTest, DefaultNamesCountOnPastTakenNames)
{
    const std::wstring format = LanthornEngine::getInstance()->getLanguageManager()->getString(L"PLAYERNAME");
    // The test must stop when the text has no number in it: replace() with the position npos would
    // throw.
    ASSERT_NE(format.find(L"%d"), std::wstring::npos);
    const auto nameFor = [&](int n) {
        std::wstring name = format;
        name.replace(name.find(L"%d"), 2, std::to_wstring(n));
        return name;
    };
    // The count starts one above the number of profiles: three are listed, so the first candidate
    // is 4.
    for (const wchar_t* name : {L"A", L"B", L"C"})
        addProfil(name);
    EXPECT_EQ(game->makeDefaultProfileName(), nameFor(4));
    addProfil(nameFor(4));
    addProfil(nameFor(5));
    EXPECT_EQ(game->makeDefaultProfileName(), nameFor(6)) << "five profiles, six is free";
    // With A gone four profiles remain, so the search starts at 5 again. That name is still in the
    // list and the next one, 6, is free.
    game->profilManager->removeProfil(game->profilManager->findProfil(L"A"));
    EXPECT_EQ(game->makeDefaultProfileName(), nameFor(6)) << "four profiles: 5 is taken, so 6";
}

TEST_F(ScreensTest, TypedNamesAreTrimmedBoundedAndChecked)
{
    addProfil(L"Ann", true);
    // The dialog's name field is filled with this text, so finding it there unchanged means that
    // the player typed nothing.
    const std::wstring placeholder = LanthornEngine::getInstance()->getLanguageManager()->getString(L"NEUES_PROFIL");
    // One typed name and what OK must make of it. An empty created name stands for a refusal,
    // which works because no accepted name is empty.
    struct Case {
        std::wstring typed;
        std::wstring created; // empty: refused with the error menu
        const char* why;
    };
    // The default name is computed once, while Ann is the only profile. It stays right for both
    // rows that use it, because each row removes the profile it made and the count is back at one.
    // The two rows of x mark the limit: 24 characters pass, 25 do not.
    const Case cases[] = {
        {L"  Bob\t", L"Bob", "blanks around the name go"},
        {L"ann", L"ann", "names differ by case"},
        {L"Ann", L"", "taken"},
        {L" Ann ", L"", "taken, once trimmed"},
        {L"Bo\nb", L"", "a control character"},
        {std::wstring(24, L'x'), std::wstring(24, L'x'), "as long as a name may be"},
        {std::wstring(25, L'x'), L"", "too long"},
        {L"\"<Eve|>\"", L"\"<Eve|>\"", "markup characters are saved safely"},
        {L"   ", game->makeDefaultProfileName(), "nothing typed: the default name"},
        {placeholder, game->makeDefaultProfileName(), "the placeholder untouched: the default name"},
    };
    for (const Case& c : cases) {
        // Each case starts from the profile menu, since the one before may have ended in the error
        // menu.
        activate(L"PROFILMENU");
        click(L"P_NEUButton");
        ASSERT_EQ(activeMenu(), L"NEUESPROFIL");
        // Kept to check identity: after a refusal the dialog must still hold this same profile,
        // not another one prepared in its place.
        Profil* pending = game->pendingNewProfil;
        const unsigned before = game->profilManager->getProfilCount();
        typeName(c.typed);
        click(L"NP_OKButton");
        if (c.created.empty()) {
            EXPECT_EQ(activeMenu(), L"NEUES_PROFILE_ERROR_MENU") << c.why;
            EXPECT_EQ(game->profilManager->getProfilCount(), before) << c.why;
            EXPECT_EQ(game->pendingNewProfil, pending) << c.why << ": the dialog keeps its profile";
        } else {
            EXPECT_EQ(activeMenu(), L"PROFILMENU") << c.why;
            // Stops the test if the profile was not listed, because the lines below use it and
            // remove it.
            ASSERT_NE(game->profilManager->findProfil(c.created), nullptr) << c.why;
            EXPECT_EQ(game->profilManager->getActiveProfil()->getName(), c.created) << c.why;
            EXPECT_EQ(game->pendingNewProfil, nullptr) << c.why;
            // The new profile goes and Ann becomes active again, so that the next case finds the
            // same list. Otherwise the default name would count on and the rows for "Ann" would
            // run beside leftovers.
            game->profilManager->removeProfil(game->profilManager->findProfil(c.created));
            game->profilManager->setActiveProfil(game->profilManager->findProfil(L"Ann"));
        }
    }
}

TEST_F(ScreensTest, OnlyTheExactSecretNameOpensTheWholeCampaign)
{
    // The campaign needs a shape of two chapters with two levels each. The two pause buttons serve
    // as level buttons here, since the checks read the profile's records and not the windows.
    for (int chapter = 0; chapter < 2; ++chapter)
        game->campaignLevelWindows.push_back({find(L"P_B1"), find(L"P_B2")});
    // The two names differ by case alone. Both can be made, since names are compared by case, but
    // only the first may open the levels.
    for (const wchar_t* name : {L"ZUMVA", L"zumva"}) {
        activate(L"PROFILMENU");
        click(L"P_NEUButton");
        typeName(name);
        click(L"NP_OKButton");
        Profil* profil = game->profilManager->findProfil(name);
        ASSERT_NE(profil, nullptr);
        ASSERT_NE(profil->getKapitel(1), nullptr);
        // Turned into a string object first, because comparing the pointer with the literal would
        // compare addresses and not letters.
        const bool all = std::wstring(name) == L"ZUMVA";
        // A result of 0 is a locked chapter or level, so anything above it counts as open. The
        // indices start at 0: chapter 1 here is the second one.
        EXPECT_EQ(profil->getKapitel(1)->result > 0, all) << "chapter 2";
        EXPECT_EQ(profil->getKapitel(0)->getLevel(1)->result > 0, all) << "level 2 of chapter 1";
    }
}

// [SECTION] Profile screens: the dialog, the list and the active profile

TEST_F(ScreensTest, TheFirstProfileCannotBeCancelledAndLeadsToTheMainMenu)
{
    leaveTitle();
    ASSERT_EQ(activeMenu(), L"NEUESPROFIL");
    // With no profile to go back to, Cancel must do nothing: the dialog stays and so does the
    // profile prepared for it.
    click(L"NP_CancelButton");
    EXPECT_EQ(activeMenu(), L"NEUESPROFIL");
    EXPECT_NE(game->pendingNewProfil, nullptr);
    typeName(L"Ada");
    click(L"NP_OKButton");
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
    EXPECT_FALSE(game->firstProfileMode);
    ASSERT_NE(game->profilManager->getActiveProfil(), nullptr);
    EXPECT_EQ(game->profilManager->getActiveProfil()->getName(), L"Ada");
    // While the dialog was open the tutorial manager counted for the prepared profile. It now has
    // to hold the listed one, or strips would be recorded for a profile nobody plays.
    EXPECT_EQ(tutorials()->getProfil(), game->profilManager->getActiveProfil()) << "strips count for Ada now";
    EXPECT_TRUE(fs::exists(Platform::toOsPath(ProfilManager::getFilePath()))) << "the new profile was saved";

    // Later, Cancel gives the prepared profile up and goes back to the list.
    activate(L"PROFILMENU");
    click(L"P_NEUButton");
    ASSERT_NE(game->pendingNewProfil, nullptr);
    click(L"NP_CancelButton");
    EXPECT_EQ(activeMenu(), L"PROFILMENU");
    EXPECT_EQ(game->pendingNewProfil, nullptr);
    EXPECT_EQ(game->profilManager->getProfilCount(), 1u);
}

TEST_F(ScreensTest, TheTwentiethProfileIsTheLast)
{
    // Nineteen profiles leave room for exactly one more, so the dialog still opens the first time.
    // The profile made there is the twentieth, and the next click must be refused before a new one
    // is prepared.
    for (int i = 0; i < 19; ++i)
        addProfil(L"P" + std::to_wstring(i));
    activate(L"PROFILMENU");
    click(L"P_NEUButton");
    ASSERT_EQ(activeMenu(), L"NEUESPROFIL");
    typeName(L"Twenty");
    click(L"NP_OKButton");
    EXPECT_EQ(game->profilManager->getProfilCount(), 20u);
    click(L"P_NEUButton");
    EXPECT_EQ(activeMenu(), L"PROFILE_ERROR_MENU");
    EXPECT_EQ(game->pendingNewProfil, nullptr);
}

TEST_F(ScreensTest, DeletingAndLeavingTheProfileMenu)
{
    Profil* ann = addProfil(L"Ann", true);
    addProfil(L"Bob");
    activate(L"PROFILMENU");
    // Deletes the active profile. Bob is not made active in her place, which the second click
    // relies on: it finds no active profile and leaves him in the list.
    click(L"P_DELButton");
    EXPECT_EQ(game->profilManager->findProfil(L"Ann"), nullptr);
    EXPECT_EQ(game->profilManager->getActiveProfil(), nullptr);
    EXPECT_EQ(game->profileButtons.size(), 1u) << "the list follows";
    click(L"P_DELButton");
    EXPECT_EQ(game->profilManager->getProfilCount(), 1u) << "no active profile: nothing is deleted";
    // Leaving is refused while there are profiles but none is chosen. This differs from the empty
    // list below, where one is made instead.
    click(L"P_Back");
    EXPECT_EQ(activeMenu(), L"PROFILE_ERROR_CHOOSE_FIRST_MENU");
    (void)ann;

    // With no profile at all, leaving makes one with the default name.
    game->profilManager->removeProfil(game->profilManager->findProfil(L"Bob"));
    activate(L"PROFILMENU");
    // Computed before the click, because the profile made by leaving is then in the list itself
    // and the next default name would be another one.
    const std::wstring name = game->makeDefaultProfileName();
    click(L"P_Back");
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
    ASSERT_NE(game->profilManager->getActiveProfil(), nullptr);
    EXPECT_EQ(game->profilManager->getActiveProfil()->getName(), name);
    // The main menu is active already, but the row goes by the button's name, so the click is
    // handled as in the profile menu. No further profile is made.
    click(L"P_Back");
    EXPECT_EQ(activeMenu(), L"HAUPTMENU") << "with an active profile Back is the main menu";
}

TEST_F(ScreensTest, TheListShowsEveryProfileAndMarksTheActiveOne)
{
    addProfil(L"Ann");
    Profil* bob = addProfil(L"Bob");
    // Bob is made active after both are listed, so the marks checked below come from the change of
    // profile and not from adding him.
    game->profilManager->setActiveProfil(bob);
    ASSERT_EQ(game->profileButtons.size(), 2u);
    std::vector<std::wstring> names, styles;
    for (GUIWindow* button : game->profileButtons) {
        names.push_back(labelOf(button)->getText());
        styles.push_back(labelOf(button)->getFontStyleName(GUILabel::STYLE_NORMAL));
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Ann", L"Bob"}));
    EXPECT_EQ(styles, (std::vector<std::wstring>{L"INACTIVE_PROFIL_NORMAL", L"ACTIVE_PROFIL_NORMAL"}));
    EXPECT_EQ(game->activeProfileButton, game->profileButtons[1]);

    // A click on Ann's entry makes her the active profile; the styles follow.
    game->profileButtons[0]->clicked(*game->profileButtons[0]);
    EXPECT_EQ(game->profilManager->getActiveProfil()->getName(), L"Ann");
    EXPECT_EQ(labelOf(game->profileButtons[0])->getFontStyleName(GUILabel::STYLE_NORMAL), L"ACTIVE_PROFIL_NORMAL");
    EXPECT_EQ(labelOf(game->profileButtons[1])->getFontName(), L"ProfilFont");
}

TEST_F(ScreensTest, SwitchingProfilesKeepsEachGodChargeAndForgetsTheRunningLevel)
{
    // Ann is active while the bars are filled, so the charges are hers. The game holds them in the
    // bars until the profile changes and has to write them to the old profile before the new one
    // takes over.
    Profil* ann = addProfil(L"Ann", true);
    Profil* bob = addProfil(L"Bob");
    const float charges[4] = {0.1f, 0.4f, 0.7f, 1.0f};
    // Four different values, so that a mix-up of the gods would show: bar 0 has 0.1 and must come
    // back as god 0.
    for (int god = 0; god < 4; ++god)
        game->godBars[std::size_t(god)]->setProgress(charges[god]);
    // Both records live on the stack of this test. The game has to let go of them on the switch,
    // which the last two checks prove; otherwise it would keep pointers to objects that end with
    // the test.
    Profil::Kapitel chapter;
    Profil::Level level;
    game->campaignChapter = &chapter;
    game->campaignLevel = &level;
    game->profilManager->setActiveProfil(bob);
    for (unsigned god = 0; god < 4; ++god)
        EXPECT_FLOAT_EQ(ann->getPercentGod(god), charges[god]) << "god " << god;
    EXPECT_FALSE(ann->isActive());
    EXPECT_TRUE(bob->isActive());
    EXPECT_EQ(game->campaignChapter, nullptr);
    EXPECT_EQ(game->campaignLevel, nullptr);
}

TEST_F(ScreensTest, TheActiveProfileSetsTheTutorialBoxes)
{
    // Each box's label names its state: the menus' box in words of its own, the others on/off.
    auto expectLabels = [this](bool on) {
        const wchar_t* keys[3] = {on ? L"SHOWTUTS_AN" : L"SHOWTUTS_AUS", on ? L"O_AN" : L"O_AUS",
                                  on ? L"O_AN" : L"O_AUS"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(game->tutorialBoxes[i]->getLabel()->getTextId(), keys[i]) << "box " << i;
    };
    // The switch is set while the profile is still inactive, so that making it active is what
    // carries the value into the boxes.
    Profil* dan = addProfil(L"Dan");
    dan->setShowTutorials(true);
    game->profilManager->setActiveProfil(dan);
    expectLabels(true);

    Profil* ann = addProfil(L"Ann");
    // Ann has the opposite switch from Dan, so the boxes must change. Unticking them sends the
    // same signal as a click would, and that signal must not be taken for one and written to a
    // profile.
    ann->setShowTutorials(false);
    game->profilManager->setActiveProfil(ann);
    for (GUICheckbox* box : game->tutorialBoxes)
        EXPECT_FALSE(box->isChecked());
    expectLabels(false);
    EXPECT_FALSE(ann->getShowTutorials()) << "setting the boxes is not the player's toggle";

    // The dialog ticks them all; its own box decides the new profile's switch.
    click(L"P_NEUButton");
    for (GUICheckbox* box : game->tutorialBoxes)
        EXPECT_TRUE(box->isChecked());
    // Only the dialog's own box is unticked; the other two still say on. The new profile must
    // follow this box, and once it is active the others follow the profile.
    game->tutorialBoxes[2]->setChecked(false);
    typeName(L"Cleo");
    click(L"NP_OKButton");
    EXPECT_FALSE(game->profilManager->findProfil(L"Cleo")->getShowTutorials());
    EXPECT_FALSE(game->tutorialBoxes[0]->isChecked());

    // Screens without one of the boxes (the shipped ones have no menu box) still set the others.
    GUICheckbox* menuBox = game->tutorialBoxes[0];
    game->tutorialBoxes[0] = nullptr;
    game->profilManager->setActiveProfil(dan);
    EXPECT_TRUE(game->tutorialBoxes[1]->isChecked());
    EXPECT_EQ(game->tutorialBoxes[1]->getLabel()->getTextId(), L"O_AN");
    game->profilManager->setActiveProfil(ann);
    EXPECT_FALSE(game->tutorialBoxes[1]->isChecked());
    EXPECT_EQ(game->tutorialBoxes[1]->getLabel()->getTextId(), L"O_AUS");
    game->tutorialBoxes[0] = menuBox;
}

// [SECTION] Campaign map: buildings, locked objects, chapters, fireworks, information line

// The campaign map of a small campaign of two chapters, with particle templates for the first
// building and the fireworks, the sounds played recorded, and the table drawn in "I_DRAW".
class CampaignMapTest : public ScreensTest {
public:
    // Builds on the base fixture's GUI: a catalogue, the map's lists, the drawing window, the
    // particle templates and the sound recorder.
    void SetUp() override
    {
        // A failed ASSERT in the base only returns from the base's function. The check after it
        // keeps this one from going on with a null game pointer.
        ScreensTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::wstring file = fromOsPath((fs::path(QUINDLE_SOURCE_DIR) / "data" / "Level" / "Pyramid.sol").string());
        // All levels share one table file, because the map tests look at names, texts and goals
        // and not at the cards.
        const std::wstring common = L" FILE=\"" + file + L"\" PREVIEW_FILE=\"\"";
        GameObjectTestSupport::loadCatalogue(
            *game, L"<C><KATEGORIE NAME=\"KAMPAGNE\" IS_STORY=\"1\">"
                   L"<GAME NAME=\"KAPITEL_0\" TEXT_ID=\"T_HARBOUR\">"
                   L"<VARIANTE NAME=\"LEVEL_0\" TEXT_ID=\"T_QUAY\"" + common + L"/>"
                   L"<VARIANTE NAME=\"LEVEL_1\" TEXT_ID=\"T_LIGHTHOUSE\"" + common + L"/></GAME>"
                   L"<GAME NAME=\"KAPITEL_1\" TEXT_ID=\"T_FOREST\">"
                   L"<VARIANTE NAME=\"LEVEL_0\" TEXT_ID=\"T_CLEARING\"" + common + L"/></GAME></KATEGORIE></C>");
        GameObjectTestSupport::loadTexts({{L"T_LA_INFO", L"%s - %s"}, {L"T_HARBOUR", L"Harbour"},
                                          {L"T_QUAY", L"Quay"}, {L"T_LIGHTHOUSE", L"Lighthouse"},
                                          {L"T_FOREST", L"Forest"}, {L"T_CLEARING", L"Clearing"}});
        // Buildings, pulses and unlock goals are three lists of equal length joined by index, so
        // all of them get three entries. A null unlock goal means that no reveal was started for
        // that building.
        game->buildings = {find(L"BUILDING_0"), find(L"BUILDING_1"), find(L"BUILDING_2")};
        game->buildingPulses.assign(3, {});
        game->buildingUnlockGoals.assign(3, nullptr);
        game->lockedObjects = {find(L"LA_TENT"), find(L"LA_BRIDGE")};
        // Each chapter window is paired with the result last shown for it. Starting at 0 lets the
        // chapter test see the value move to 3.
        game->chapterStates = {{find(L"LA_KAPITEL_0"), 0}, {find(L"LA_KAPITEL_1"), 0}};
        game->mapInfoLabel = labelOf(find(L"LA_INFO"));
        // The renderer outlives the test, so its drawing window is put back afterwards. A
        // reference is held meanwhile, so that the window cannot go away when the renderer changes
        // over; there may be none at all.
        previousDrawWindow = game->renderer->getDrawWindow();
        if (previousDrawWindow)
            previousDrawWindow->addRef();
        game->renderer->setWindows(find(L"I_DRAW"), game->renderer->getRenderWindow());
        // The templates stay in the particle manager from one test to the next, so they are added
        // only when not found. clear() takes the live effects away and leaves the templates
        // usable, as the fireworks test shows.
        for (const wchar_t* name : {L"BUILDING_0", L"FIREWORKS"})
            if (!game->partikelManager->findTemplate(name))
                game->partikelManager->addTemplate(new SolPartikelEmitter(name));
        game->partikelManager->clear();
        setSoundObserver([this](const std::wstring& name) { sounds.push_back(name); });
    }

    // Runs in the reverse order of SetUp(): first what this class added, then the base, which
    // removes the profiles and empties the lists of buildings and pulses.
    void TearDown() override
    {
        // The observer holds this fixture's pointer, so it is taken out before anything below
        // could play a sound.
        setSoundObserver(nullptr);
        game->partikelManager->clear();
        game->renderer->setWindows(previousDrawWindow, game->renderer->getRenderWindow());
        if (previousDrawWindow)
            previousDrawWindow->release();
        game->buildingUnlockGoals.clear();
        game->lockedObjects.clear();
        game->chapterStates.clear();
        game->mapInfoLabel = nullptr;
        ScreensTest::TearDown();
    }

    // An active profile with the campaign's records and the unlocks named.
    Profil* profilWith(const std::wstring& name, const std::vector<std::wstring>& unlocks)
    {
        // The profile is made active before the campaign records are set up, and the tests then
        // read its chapters. The first chapter gets two levels and the second one, as in the
        // catalogue above.
        Profil* profil = addProfil(name, true);
        game->profilManager->initKampagne({{L"LEVEL_0", L"LEVEL_1"}, {L"LEVEL_0"}});
        for (const std::wstring& unlock : unlocks)
            profil->addUnlock(unlock, false);
        return profil;
    }

    // The live effects started from the template of that name.
    std::vector<SolPartikelEmitter*> effectsOf(const std::wstring& templ) const
    {
        // The effects found belong to the particle manager. The pointers are good until its next
        // clear(), so tests read them before that.
        std::vector<SolPartikelEmitter*> found;
        for (SolPartikel* effect : game->partikelManager->getLiveEmitters())
            if (effect->getName() == templ)
                found.push_back(dynamic_cast<SolPartikelEmitter*>(effect));
        return found;
    }

    std::vector<std::wstring> sounds;
    GUIWindow* previousDrawWindow = nullptr;
};

TEST_F(CampaignMapTest, ANewBuildingBlendsInSparklesSoundsAndPulsesOnlyOnce)
{
    // The three buildings stand for three states: 0 is unlocked and not yet shown, 1 is unlocked
    // and has its _SHOWN mark, 2 is locked. One refresh has to treat each in its own way.
    Profil* profil = profilWith(L"Ann", {L"BUILDING_0", L"BUILDING_1", L"BUILDING_1_SHOWN"});
    GUIWindow* fresh = find(L"BUILDING_0");
    GUIWindow* shown = find(L"BUILDING_1");
    sounds.clear();
    game->refreshCampaignMap();

    // The new building blends in, sparkles at its centre with its own effect and sound.
    EXPECT_TRUE(fresh->getGoalBlend().isBlending());
    EXPECT_EQ(fresh->getGoalBlend().getBlendTargetGoal().name, L"AN");
    EXPECT_EQ(game->buildingUnlockGoals[0], &fresh->findGoal(L"AN"));
    const std::vector<SolPartikelEmitter*> sparkles = effectsOf(L"BUILDING_0");
    // One effect is required before entry 0 is read. The position checked below is the centre of
    // the building's 50 x 20 window.
    ASSERT_EQ(sparkles.size(), 1u);
    EXPECT_EQ(sparkles[0]->getEmissionWindow(), fresh);
    EXPECT_FLOAT_EQ(sparkles[0]->getPosition().x, 25.0f);
    EXPECT_FLOAT_EQ(sparkles[0]->getPosition().y, 10.0f);
    EXPECT_EQ(sounds, (std::vector<std::wstring>{L"BUILDING_0"}));
    EXPECT_TRUE(profil->isUnlocked(L"BUILDING_0_SHOWN"));
    // One shown before stands at once, quietly; a locked one is hidden.
    EXPECT_EQ(goalOf(L"BUILDING_1"), L"AN");
    EXPECT_FALSE(shown->getGoalBlend().isBlending());
    EXPECT_EQ(game->buildingUnlockGoals[1], nullptr);
    EXPECT_EQ(goalOf(L"BUILDING_2"), L"AUS");
    EXPECT_FALSE(profil->isUnlocked(L"BUILDING_2_SHOWN"));
    EXPECT_EQ(game->partikelManager->getLiveEmitters().size(), 1u);

    // Standing, the new building pulses (the menu wiring's slot, once).
    fresh->update(10.0);
    EXPECT_FLOAT_EQ(game->buildingPulses[0].timer, 6.0f);
    EXPECT_LT(game->buildingPulses[1].timer, 0.0f);

    // The next refresh of the same profile shows it at once, without effect or sound.
    game->buildingPulses[0].timer = -1.0f;
    sounds.clear();
    game->partikelManager->clear();
    game->refreshCampaignMap();
    EXPECT_EQ(goalOf(L"BUILDING_0"), L"AN");
    EXPECT_FALSE(fresh->getGoalBlend().isBlending());
    EXPECT_TRUE(game->partikelManager->getLiveEmitters().empty());
    EXPECT_TRUE(sounds.empty());
    // Moves the building to another goal to see whether reaching it still calls the pulse slot.
    // The timer must stay at -1.
    fresh->blendToGoal(L"AUS", 1.0, true);
    fresh->update(10.0);
    EXPECT_LT(game->buildingPulses[0].timer, 0.0f) << "the pulse slot was let go";
}

TEST_F(CampaignMapTest, LockedObjectsAndChaptersFollowTheProfile)
{
    // The tent is unlocked and the bridge is not, so the two objects must end in opposite goals: a
    // locked object is visible and its unlock hides it, the other way round from a building.
    Profil* profil = profilWith(L"Ann", {L"LA_TENT"});
    // A chapter's window follows its result: 3 shows SILBER and 0, a locked chapter, shows AUS.
    profil->getKapitel(0)->result = 3;
    profil->getKapitel(1)->result = 0;
    game->refreshCampaignMap();
    EXPECT_EQ(goalOf(L"LA_TENT"), L"AUS") << "its unlock takes the object away";
    EXPECT_EQ(goalOf(L"LA_BRIDGE"), L"AN");
    EXPECT_EQ(goalOf(L"LA_KAPITEL_0"), L"SILBER");
    EXPECT_EQ(goalOf(L"LA_KAPITEL_1"), L"AUS");
    EXPECT_EQ(game->chapterStates[0].second, 3);
}

TEST_F(CampaignMapTest, WithoutAProfileTheMapIsLeftAlone)
{
    find(L"BUILDING_0")->setGoal(L"AUS");
    // The bridge is the telling one. For a profile without its unlock a refresh would set it to
    // AN, so finding it still at AUS proves that the refresh did nothing.
    find(L"LA_BRIDGE")->setGoal(L"AUS");
    game->profilManager->setActiveProfil(nullptr);
    sounds.clear();
    game->refreshCampaignMap();
    EXPECT_EQ(goalOf(L"BUILDING_0"), L"AUS");
    EXPECT_EQ(goalOf(L"LA_BRIDGE"), L"AUS");
    EXPECT_TRUE(game->partikelManager->getLiveEmitters().empty());
    EXPECT_TRUE(sounds.empty());
}

TEST_F(CampaignMapTest, FireworksGoUpOncePerProfileAtTheirFourPoints)
{
    Profil* ann = profilWith(L"Ann", {L"FIREWORKS"});
    game->refreshCampaignMap();
    EXPECT_TRUE(ann->isUnlocked(L"FIREWORKS_SHOWN"));
    const std::vector<SolPartikelEmitter*> rockets = effectsOf(L"FIREWORKS");
    // The points of a 1024 x 768 layout, placed in the drawing window at (100, 50), 800 x 600.
    const float points[4][2] = {{473, 649}, {565, 291}, {1176, 444}, {1685, 430}};
    ASSERT_EQ(rockets.size(), 4u);
    // A point is scaled from the layout to the window and then moved by the window's corner. The
    // first gives x = 100 + 800 * 473 / 1024 = 469.53 and y = 50 + 600 * 649 / 768 = 557.03. The
    // third lies beyond the layout's width and lands at x = 1018.75, right of the window's edge at
    // 900; it is not clamped.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(rockets[i]->getPosition().x, 100.0f + 800.0f * points[i][0] / 1024.0f, 0.01f) << i;
        EXPECT_NEAR(rockets[i]->getPosition().y, 50.0f + 600.0f * points[i][1] / 768.0f, 0.01f) << i;
        EXPECT_EQ(rockets[i]->getEmissionWindow(), nullptr);
    }

    // Takes the first four rockets away, so that an empty list means that none were started again.
    game->partikelManager->clear();
    game->refreshCampaignMap();
    EXPECT_TRUE(effectsOf(L"FIREWORKS").empty()) << "once per profile";

    // Another profile has its own; one without the unlock has none.
    profilWith(L"Bob", {L"FIREWORKS"});
    game->refreshCampaignMap();
    EXPECT_EQ(effectsOf(L"FIREWORKS").size(), 4u);
    game->partikelManager->clear();
    // Cleo has no unlock, so neither rockets nor the mark may appear. A mark set too early would
    // keep her from seeing the fireworks once she earns them.
    Profil* cleo = profilWith(L"Cleo", {});
    game->refreshCampaignMap();
    EXPECT_TRUE(effectsOf(L"FIREWORKS").empty());
    EXPECT_FALSE(cleo->isUnlocked(L"FIREWORKS_SHOWN"));
}

TEST_F(CampaignMapTest, TheInformationLineNamesChapterAndLevel)
{
    struct Case {
        int chapter, level;
        const wchar_t* text;
        const char* why;
    };
    // A part that cannot be found is replaced by an empty text, while the separator of the format
    // stays: chapter 0 with level 7 gives "Harbour - ".
    const Case cases[] = {
        {0, 1, L"Harbour - Lighthouse", "both found"},
        {1, 0, L"Forest - Clearing", "the second chapter"},
        {0, 7, L"Harbour - ", "no such level"},
        {0, -1, L"Harbour - ", "no level asked for"},
        {5, 0, L" - ", "no such chapter"},
        {-1, 0, L" - ", "no chapter asked for"},
    };
    GUILabel* info = labelOf(find(L"LA_INFO"));
    for (const Case& c : cases) {
        // A text that no case expects, so that a case cannot pass on what the one before it wrote.
        info->setText(L"stale");
        game->showLevelInfo(c.chapter, c.level);
        EXPECT_EQ(info->getText(), c.text) << c.why;
    }
    // The label still shows " - " from the last case. Finding that text again afterwards, and not
    // "Harbour - Quay", proves that nothing was written.
    game->mapInfoLabel = nullptr;
    game->showLevelInfo(0, 0); // a map without the line: nothing to do
    EXPECT_EQ(info->getText(), L" - ");
}

// [SECTION] Campaign map: level buttons, tooltips and the highlight

// The map of a campaign of two chapters whose levels set goals of every kind: chapter 0
// "Harbour" with LEVEL_0 (points), LEVEL_1 (points and combo), LEVEL_2 (points and four stars),
// LEVEL_3 (all three) and LEVEL_4 (none); chapter 1 "Forest" with one level whose name has no
// text. Chapter 0's medals: bronze for three bronze levels and a star, silver for two silver
// levels besides, gold for three gold ones and two stars. The tooltip texts list their
// arguments between semicolons.
class CampaignLevelsTest : public CampaignMapTest {
public:
    // Replaces the small catalogue of the base with one whose levels have goals, and puts the
    // map's level buttons and the chapter flag into the game's lists.
    void SetUp() override
    {
        CampaignMapTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::wstring file = fromOsPath((fs::path(QUINDLE_SOURCE_DIR) / "data" / "Level" / "Pyramid.sol").string());
        auto level = [&](const wchar_t* name, const wchar_t* text, const std::wstring& goals) {
            return L"<VARIANTE NAME=\"" + std::wstring(name) + L"\" TEXT_ID=\"" + text + L"\" FILE=\"" + file +
                   L"\" PREVIEW_FILE=\"\" " + goals + L"/>";
        };
        // The goals run from gold through silver to bronze: 300 points for gold, 200 for silver,
        // 100 for bronze. The stars have a fourth number, the count of stars in the level, so
        // LEVEL_2 has four stars and asks for three of them for gold.
        const std::wstring points = L"PUNKTE=\"300 200 100\" ", combo = L"COMBO=\"5 3 1\" ",
                           stars = L"EXTRA_CARDS=\"3 2 1 4\" ";
        GameObjectTestSupport::loadCatalogue(
            *game, L"<C><KATEGORIE NAME=\"KAMPAGNE\" IS_STORY=\"1\">"
                   L"<GAME NAME=\"KAPITEL_0\" TEXT_ID=\"T_HARBOUR\" GOLD=\"3 0 0\" SILVER=\"3 2 0\" BRONZE=\"3 3 3\" "
                   L"EXTRA_CARDS=\"2 1 1\">" +
                       level(L"LEVEL_0", L"T_QUAY", points) + level(L"LEVEL_1", L"T_LIGHTHOUSE", points + combo) +
                       level(L"LEVEL_2", L"T_PIER", points + stars) + level(L"LEVEL_3", L"T_DOCK", points + combo + stars) +
                       level(L"LEVEL_4", L"T_SHED", L"") + L"</GAME><GAME NAME=\"KAPITEL_1\" TEXT_ID=\"T_FOREST\">" +
                       level(L"LEVEL_0", L"T_NO_TEXT", points) + L"</GAME></KATEGORIE></C>");
        // The bodies are chosen so that each argument can be read off the result: a semicolon
        // parts the groups and a comma the goals of one medal.
        useOwnLanguage(
            {{L"T_LA_INFO", L"%s - %s"}, {L"T_HARBOUR", L"Harbour"}, {L"T_QUAY", L"Quay"},
             {L"T_LIGHTHOUSE", L"Lighthouse"}, {L"T_FOREST", L"Forest"}, {L"T_PIER", L"Pier"}, {L"T_DOCK", L"Dock"},
             {L"T_SHED", L"Shed"}, {L"LA_LOCKED", L"locked"},
             {L"LA_UNLOCKED", L"open"}, {L"LA_BRONZE", L"bronze"}, {L"LA_SILBER", L"silver"}, {L"LA_GOLD", L"gold"},
             {L"LA_LEVEL_INFO_LOCKED", L"%s;%s;%s"},
             {L"LA_LEVEL_INFO_P", L"%s;%s;%s;%d/%d;%.0f;%.0f;%.0f"},
             {L"LA_LEVEL_INFO_P_C", L"%s;%s;%s;%d/%d;%.0f,%d;%.0f,%d;%.0f,%d"},
             {L"LA_LEVEL_INFO_P_I", L"%s;%s;%s;%d/%d;%.0f,%d;%.0f,%d;%.0f,%d"},
             {L"LA_LEVEL_INFO_P_C_I", L"%s;%s;%s;%d/%d;%.0f,%d,%d;%.0f,%d,%d;%.0f,%d,%d"},
             {L"LA_KAPITEL_INFO", L"%s;%s;%d;%d;%d;%d,%d;%d,%d;%d,%d"},
             {L"LA_KAPITEL_INFO_LOCKED", L"%s;%s"},
             {L"LA_KAPITEL_INFO_GOLD", L"%s;%s;%d;%d;%d;%d;%d"}});
        // Five buttons for chapter 0, one more than profilWithResults() makes records for. The
        // fifth serves as the button without a record.
        for (const wchar_t* name : {L"LA_KAP_0_LEVEL_00", L"LA_KAP_0_LEVEL_01", L"LA_KAP_0_LEVEL_02",
                                    L"LA_KAP_0_LEVEL_03", L"LA_KAP_0_LEVEL_04"})
            row0.push_back(find(name));
        // The position in this list is what a button stands for: the outer index is the chapter,
        // the inner one the level.
        game->campaignLevelWindows = {row0, {find(L"LA_KAP_1_LEVEL_00")}};
        flag = find(L"BUILDING_0")->findWindow(L"LA_FLAGGE");
        game->buildingFlags = {{flag, 0}};
        // The panel starts visible, so that a started level is seen fading it to AUS and a refused
        // one is seen leaving it at AN.
        game->levelPanel->setGoal(L"AN");
        // A level start sets the table screen's windows, which went with the shipped GUI.
        for (GUIWindow** gone : {&game->endGameWindow, &game->godsWindow, &game->helpBanner, &game->gameNameBanner,
                                 &game->pointsLabel, &game->points2Label, &game->timeLabel, &game->multiplierLabel,
                                 &game->comboLabel, &game->comboAnimation, &game->itemLabel, &game->itemAnimation,
                                 &game->medalTotalLabel})
            *gone = nullptr;
        // The result windows belong to the earlier GUI as well. Null tells the game that this GUI
        // has none of them.
        for (GUIWindow*& result : game->resultWindows)
            result = nullptr;
        game->tipButton = nullptr;
    }

    // The pointers to chapter and level are cleared before the base removes the profiles, because
    // the records they point to belong to a profile.
    void TearDown() override
    {
        // A text table without entries is enough to make the earlier language current again, since
        // loading one switches to the language it names.
        loadLanguage(L"<TEXTE DEF_LANGUAGE=\"" + previousLanguage + L"\"/>");
        game->solitaireManager->endStatistik(false);
        game->campaignChapter = nullptr;
        game->campaignLevel = nullptr;
        game->highlightedLevel = nullptr;
        game->buildingFlags.clear();
        // The value -1 stands for no chapter and no level. The game object is shared, so the
        // numbers of a started level would otherwise reach the next test.
        game->startedChapter = game->startedLevel = game->nextChapter = game->nextLevel = -1;
        CampaignMapTest::TearDown();
    }

    // An active profile with records for chapter 0's levels (the results given; a fifth level
    // the map shows has none) and chapter 1's one level; its prologue counts as seen, so no
    // story part comes before a level.
    Profil* profilWithResults(const std::vector<int>& chapter0, const int& chapter1 = 0)
    {
        // The profile is called Ann each time, so a test that calls this in a loop has to remove
        // the previous one first.
        Profil* profil = addProfil(L"Ann", true);
        game->profilManager->initKampagne({{L"LEVEL_0", L"LEVEL_1", L"LEVEL_2", L"LEVEL_3"}, {L"LEVEL_0"}});
        profil->addUnlock(L"STORY_PROLOG", false);
        Profil::Kapitel* kapitel = profil->getKapitel(0);
        // The chapter is open without a medal by default. Tests that need a locked chapter or one
        // with a medal set the result themselves afterwards.
        kapitel->result = 1;
        // Bounded by both lists: {2, 1} sets the first two levels and leaves the other two as they
        // were made, and a fifth value would be ignored.
        for (std::size_t l = 0; l < chapter0.size() && l < kapitel->levels.size(); ++l)
            kapitel->levels[l].result = chapter0[l];
        profil->getKapitel(1)->result = chapter1;
        profil->getKapitel(1)->levels[0].result = chapter1;
        return profil;
    }

    // The texts given become a language of their own, made the current one until the test
    // ends, so that the shipped texts of the same keys do not hide them.
    void useOwnLanguage(const std::vector<std::pair<std::wstring, std::wstring>>& texts)
    {
        // Read before the new table is loaded, because loading it changes the current language;
        // TearDown() goes back to this one.
        previousLanguage = LanthornEngine::getInstance()->getLanguageManager()->getCurrentLanguageName();
        std::wstring text = L"<TEXTE DEF_LANGUAGE=\"MAP_TEST\">";
        for (const auto& [key, body] : texts)
            text += L"<TEXT NAME=\"" + key + L"\" LANG=\"MAP_TEST\"> \"|" + body + L"|\" </TEXT>";
        loadLanguage(text + L"</TEXTE>");
    }
    static void loadLanguage(const std::wstring& text)
    {
        XMLNode root = GUITestSupport::parseNode(text);
        LanthornEngine::getInstance()->getLanguageManager()->load(root, L"test.lng");
    }

    // The buttons of chapter 0 in the order of their levels, so row0[3] is LEVEL_3.
    std::vector<GUIWindow*> row0;
    GUIWindow* flag = nullptr;
    std::wstring previousLanguage;
};

TEST_F(CampaignLevelsTest, AButtonStandsForItsPlaceInItsChapterAndAnOpenLevelStarts)
{
    struct Case {
        GUIWindow* window;
        int chapter, level;
    };
    // The last case is a window that is no level button: the search must return false and write -1
    // to both numbers.
    const Case cases[] = {{row0[0], 0, 0}, {row0[3], 0, 3}, {find(L"LA_KAP_1_LEVEL_00"), 1, 0},
                          {find(L"BUILDING_0"), -1, -1}};
    for (const Case& c : cases) {
        // Both start at 7, a value that no case expects, so the search has to write them even when
        // it finds nothing.
        int chapter = 7, level = 7;
        EXPECT_EQ(game->findCampaignLevel(*c.window, chapter, level), c.chapter >= 0);
        EXPECT_EQ(std::make_pair(chapter, level), std::make_pair(c.chapter, c.level)) << c.chapter << " " << c.level;
    }

    // The second level has the result 1, open and not yet passed, which is enough to start it.
    // Levels two and three keep the records they were made with.
    profilWithResults({2, 1});
    game->onLevelClicked(*row0[1]);
    EXPECT_EQ(activeMenu(), L"INGAMEMENU");
    ASSERT_NE(game->solitaireManager->getActualVariant(), nullptr);
    EXPECT_EQ(game->solitaireManager->getActualVariant()->getName(), L"LEVEL_1");
    EXPECT_EQ(game->solitaireManager->getActualSolitaire()->getName(), L"KAPITEL_0");
    // Both pairs stand at chapter 0, level 1: the level just started is also the next one, as it
    // has not been passed yet.
    EXPECT_EQ(std::vector<int>({game->startedChapter, game->startedLevel, game->nextChapter, game->nextLevel}),
              std::vector<int>({0, 1, 0, 1}));
    EXPECT_EQ(labelOf(find(L"LA_INFO"))->getText(), L"Harbour - Lighthouse");
    EXPECT_EQ(game->levelPanel->getGoalBlend().getBlendTargetGoal().name, L"AUS") << "the level panel fades";
}

TEST_F(CampaignLevelsTest, ALockedLevelIsRefusedWhateverItsButtonLetsThrough)
{
    // One refusal: the results of chapter 0, the button clicked, and whether a profile is active
    // at the time of the click.
    struct Case {
        std::vector<int> results;
        int button;
        bool profile;
        const char* why;
    };
    const Case cases[] = {
        {{1, 0}, 1, true, "a level whose record is locked (result 0)"},
        {{2, 2, 2, 2}, 4, true, "a button beyond the profile's records"},
        {{1}, 0, false, "no active profile"},
    };
    for (const Case& c : cases) {
        profilWithResults(c.results);
        if (!c.profile)
            game->profilManager->setActiveProfil(nullptr);
        activate(L"LEVELAUSWAHLMENU");
        game->levelPanel->setGoal(L"AN");
        // The button is made to look open on purpose. The handler has to decide by the profile's
        // record and not by how the button is shown.
        row0[c.button]->setGoal(L"UNLOCKED");
        // Set to chapter 1, level 0, which is no button of these cases. A click that wrote its own
        // place before refusing would show up as chapter 0.
        game->startedChapter = game->nextChapter = 1;
        game->startedLevel = game->nextLevel = 0;
        const SolVariant* before = game->solitaireManager->getActualVariant();
        game->onLevelClicked(*row0[c.button]);
        EXPECT_EQ(activeMenu(), L"LEVELAUSWAHLMENU") << c.why;
        EXPECT_EQ(game->solitaireManager->getActualVariant(), before) << c.why;
        EXPECT_EQ(std::vector<int>({game->startedChapter, game->startedLevel, game->nextChapter, game->nextLevel}),
                  std::vector<int>({1, 0, 1, 0}))
            << c.why;
        EXPECT_FALSE(game->levelPanel->getGoalBlend().isBlending()) << c.why;
        EXPECT_EQ(goalOf(L"LA_LEVELAUSWAHL"), L"AN") << c.why;
        // The next case adds a profile of the same name, so this one is removed and the list
        // emptied.
        game->profilManager->setActiveProfil(nullptr);
        while (game->profilManager->getProfilCount() > 0)
            game->profilManager->removeProfil(game->profilManager->getProfil(0));
    }
}

TEST_F(CampaignLevelsTest, ALevelsTooltipNamesItsResultStarsAndTheGoalsOfEachMedal)
{
    // The results cover the names shown: 0 is locked, 5 is perfect and shares the word for gold, 2
    // is bronze and 1 is open.
    Profil* profil = profilWithResults({0, 5, 2, 1});
    profil->getKapitel(0)->levels[2].starsFound = 3;
    struct Case {
        GUIWindow* window;
        const wchar_t* text;
        const char* why;
    };
    // In the third case the groups are chapter, level, result, stars found of all stars, and then
    // points and stars for gold, silver and bronze. Levels without star goals show 0/0.
    const Case cases[] = {
        {row0[0], L"Harbour;Quay;locked", "a locked level names no goals"},
        {row0[1], L"Harbour;Lighthouse;gold;0/0;300,5;200,3;100,1", "points and combo; perfect reads as gold"},
        {row0[2], L"Harbour;Pier;bronze;3/4;300,3;200,2;100,1", "points and stars, three of four found"},
        {row0[3], L"Harbour;Dock;open;0/4;300,5,3;200,3,2;100,1,1", "points, combo and stars"},
        {row0[4], L"", "a level the profile holds no record of"},
        {find(L"LA_KAP_1_LEVEL_00"), L"", "a level whose name has no text"},
        {find(L"BUILDING_0"), L"", "no level button"},
    };
    for (const Case& c : cases) {
        // Marking a button must replace the remembered text even when there is nothing to tell, or
        // the tooltip of the button before would appear on this one.
        game->levelTooltipText = L"stale";
        game->onLevelMarked(*c.window);
        EXPECT_EQ(game->levelTooltipText, c.text) << c.why;
        std::wstring shown = L"from the data";
        GUITooltipParam tooltip;
        // The tooltip handler puts the text remembered by onLevelMarked() in place of the one from
        // the GUI data, so the marking has to come first. An empty text replaces it too.
        game->onLevelTooltip(*c.window, tooltip, shown);
        EXPECT_EQ(shown, c.text) << c.why;
    }

    // A level without a points goal has no tooltip; the information line follows the mouse.
    profil->getKapitel(0)->levels.push_back({1, 0, 0, 4});
    game->onLevelMarked(*row0[4]);
    EXPECT_EQ(game->levelTooltipText, L"");
    EXPECT_EQ(labelOf(find(L"LA_INFO"))->getText(), L"Harbour - Shed");
    // When the mouse leaves, the line goes back to the started chapter, here 1, without a level:
    // "Forest - ".
    game->startedChapter = 1;
    game->onLevelUnmarked(*row0[4]);
    EXPECT_EQ(labelOf(find(L"LA_INFO"))->getText(), L"Forest - ") << "the started chapter alone";
}

TEST_F(CampaignLevelsTest, AChaptersTooltipTellsWhatItLacksForItsNextMedal)
{
    // One gold level and three open ones, with a single star found in LEVEL_2. The total of 8
    // stars comes from LEVEL_2 and LEVEL_3 with four each.
    Profil* profil = profilWithResults({4, 1, 1, 1});
    profil->getKapitel(0)->levels[2].starsFound = 1;
    struct Case {
        GUIWindow* window;
        const wchar_t* text;
        const char* why;
    };
    const Case cases[] = {
        // 8 stars in all, 1 found, none missing for bronze; 1 gold level, 1 silver-or-better,
        // 1 bronze-or-better: 2 more bronze levels wanted.
        {find(L"BUILDING_0"), L"Harbour;open;8;1;0;1,0;1,0;1,2", "an open chapter without a medal"},
        {flag, L"Harbour;open;8;1;0;1,0;1,0;1,2", "its flag says the same"},
        {find(L"BUILDING_1"), L"Forest;locked", "a locked chapter"},
        {find(L"BUILDING_2"), L"", "a building of no chapter"},
        {find(L"LA_TENT"), L"", "neither building nor flag"},
    };
    for (const Case& c : cases) {
        // As with the levels, the remembered text has to be replaced for each window, and by an
        // empty one for a window that belongs to no chapter.
        game->chapterTooltipText = L"stale";
        game->onBuildingMarked(*c.window);
        EXPECT_EQ(game->chapterTooltipText, c.text) << c.why;
        std::wstring shown = L"from the data";
        GUITooltipParam tooltip;
        game->onBuildingTooltip(*c.window, tooltip, shown);
        EXPECT_EQ(shown, c.text) << c.why;
    }

    // Every level gold and two stars found in the last run: the chapter has its gold.
    Profil::Kapitel* kapitel = profil->getKapitel(0);
    // Changing the levels does not change the chapter's own result here, so it is set to 4 below
    // as well. The tooltip takes its wording from that result and its counts from the levels.
    for (Profil::Level& level : kapitel->levels)
        level.result = 4;
    kapitel->levels[2].starsFoundRun = 2;
    kapitel->levels[2].starsFound = 2;
    kapitel->result = 4;
    game->onBuildingMarked(*flag);
    EXPECT_EQ(game->chapterTooltipText, L"Harbour;gold;8;2;4;4;4");
}

TEST_F(CampaignLevelsTest, TheFirstOpenLevelNotYetPassedIsHighlighted)
{
    // One state of the campaign: the results of the first chapter's levels, the results of both
    // chapters, and the button that must blink, or null for none.
    struct Case {
        std::vector<int> chapter0;
        int chapter0Result, chapter1;
        GUIWindow* expected;
        const char* why;
    };
    // A level counts as passed from 2 (bronze) on, and 1 means open. In {3, 2, 1, 0} the first two
    // are passed, so index 2 is chosen. In {4, 2, 5, 3} all are passed and the search goes on to
    // chapter 1.
    const Case cases[] = {
        {{3, 2, 1, 0}, 2, 1, row0[2], "the first open level of the first open chapter"},
        {{4, 2, 5, 3}, 3, 1, find(L"LA_KAP_1_LEVEL_00"), "a chapter whose levels are all passed is skipped"},
        {{1, 0, 0, 0}, 0, 1, find(L"LA_KAP_1_LEVEL_00"), "a locked chapter is skipped"},
        {{4, 4, 4, 4}, 4, 0, nullptr, "every open level passed: nothing blinks"},
    };
    for (const Case& c : cases) {
        Profil* profil = profilWithResults(c.chapter0, c.chapter1);
        // The helper has set this result to 1, so it is overwritten before the search. With 0 the
        // chapter is locked, and its open first level must not be chosen.
        profil->getKapitel(0)->result = c.chapter0Result;
        // A time from the middle of a fade, so that the value 2 checked below must come from
        // choosing a new level.
        game->levelHighlightTime = -0.5;
        game->levelTooltipText = L"stale";
        game->markNextCampaignLevel();
        EXPECT_EQ(game->highlightedLevel, c.expected) << c.why;
        EXPECT_EQ(game->levelTooltipText, L"") << c.why;
        if (c.expected) {
            EXPECT_DOUBLE_EQ(game->levelHighlightTime, 2.0) << c.why << ": it stands still for two seconds";
        }
        // Deactivated and removed, so that the next case can add its own Ann. The pointer must not
        // be used after this.
        game->profilManager->setActiveProfil(nullptr);
        game->profilManager->removeProfil(profil);
    }

    // A row shorter than the chapter's records: an open level without a button is not chosen.
    profilWithResults({2, 2, 2, 1}, 1);
    // Three buttons remain for four records. The level at index 3 is open but has no button, so
    // the search must neither choose it nor read past the end of the row; it goes on to chapter 1.
    game->campaignLevelWindows[0].resize(3);
    game->markNextCampaignLevel();
    EXPECT_EQ(game->highlightedLevel, find(L"LA_KAP_1_LEVEL_00"));
}

TEST_F(CampaignLevelsTest, TheHighlightedLevelFadesOutAndInEveryEightTenthsOfASecond)
{
    // Set directly, without markNextCampaignLevel(), so the test needs no profile and can choose
    // the time itself.
    game->highlightedLevel = row0[2];
    struct Case {
        double time;
        GUIWindow* window;
        double alpha;
        const char* why;
    };
    // The time counts down: above zero the button stands still, below it fades with a period of
    // 0.8. At -0.2 half of the first 0.4 is gone and alpha is 0.5; at -0.4 it is 0; at -0.6 it is
    // back at 0.5. The last case has the time of full fading, but for a button that is not
    // highlighted.
    const Case cases[] = {
        {2.0, row0[2], 1.0, "standing still after the map opened"},
        {0.0, row0[2], 1.0, "the fade begins"},
        {-0.2, row0[2], 0.5, "fading out"},
        {-0.4, row0[2], 0.0, "gone at half the period"},
        {-0.6, row0[2], 0.5, "fading in"},
        {-0.4, row0[1], 1.0, "another level does not blink"},
    };
    for (const Case& c : cases) {
        game->levelHighlightTime = c.time;
        // The drawing call takes these by reference, but the test looks at the window's alpha
        // alone. The small tolerance there allows for rounding of the fractions.
        bool drawSelf = true, drawChildren = true, spare = false;
        game->drawLevelButton(*c.window, drawSelf, drawChildren, spare);
        EXPECT_NEAR(c.window->getDrawOptions().alpha, c.alpha, 1e-6) << c.why;
    }
}

} // namespace

