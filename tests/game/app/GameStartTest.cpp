// Starting a game on the game application object, on the offscreen device with the built
// archive: a free game and a campaign level dealt from the shipped Pyramid game file into a
// small GUI of the in-game windows, the calls they make of the tutorial manager (recorded by
// its stand-in), both banners, the level name in capitals, the god bars, the story parts that
// come before a level and what they start when they end, the typed game number and the
// developer's start of a named free game.
//
// [SECTION] Environment and fixture
// [SECTION] Free games
// [SECTION] Campaign levels and story parts
// [SECTION] Game names and the developer's start

#include "tests/engine/core/LogCapture.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"
#include "tests/game/app/GameObjectTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPart.h"
#include "game/story/StoryReader.h"
#include "game/table/Kartenmanager.h"
#include "game/table/TableDump.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// The command line names the developer's start, which a test takes up by leaving the title.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(
    new GameObjectTestSupport::GameEnvironment("quindle-start-test", false, "-START_VARIANT FREI/PYR/V -GAME_NAME  815 "));

} // namespace

namespace {

using GUIWindowTestSupport::placed;

// The menus a start switches to, each with a bit of its own.
const std::vector<std::wstring> TEST_MENUS = {L"STARTMENU", L"HAUPTMENU", L"INGAMEMENU", L"STORYMENU"};

// The catalogue: a free game and two campaign levels, all playing the shipped Pyramid file.
std::wstring catalogueText()
{
    const std::wstring file =
        fromOsPath((std::filesystem::path(QUINDLE_SOURCE_DIR) / "data" / "Level" / "Pyramid.sol").string());
    const std::wstring common = L" FILE=\"" + file + L"\" PREVIEW_FILE=\"\"";
    return L"<C><KATEGORIE NAME=\"FREI\"><GAME NAME=\"PYR\">"
           L"<VARIANTE NAME=\"V\" START_TUTORIAL=\"SOLITAIRE_V\" SHOW_TUTORIAL=\"SHOW_V\"" + common + L"/>"
           L"</GAME></KATEGORIE>"
           L"<KATEGORIE NAME=\"KAMPAGNE\" IS_STORY=\"1\"><GAME NAME=\"KAPITEL_0\" TEXT_ID=\"T_CHAPTER\">"
           L"<VARIANTE NAME=\"LEVEL_1\" TEXT_ID=\"T_LEVEL\" GAMENAME=\"T_BANNER\" START_TUTORIAL=\"SOLITAIRE_L\" "
           L"UNLOCKS_PRE=\"STORY_KEY GOD1\"" + common + L"/>"
           L"<VARIANTE NAME=\"LEVEL_2\" TEXT_ID=\"T_LEVEL\" GAMENAME=\"T_NO_BANNER\" START_TUTORIAL=\"SOLITAIRE_L\"" +
           common + L"/>"
           L"</GAME></KATEGORIE></C>";
}

// The texts of the windows and the catalogue.
const std::vector<std::pair<std::wstring, std::wstring>> TEST_TEXTS = {
    {L"INGAME_LEVELNAME_FG", L"%s - %s"},
    {L"INGAME_LEVELNAME_STORY", L"%s: %s"},
    {L"CAT_FREI", L"\u00c4rger frei"},
    {L"GAME_PYR", L"Pyramide"},
    {L"T_CHAPTER", L"Kapitel \u00fcber"},
    {L"T_LEVEL", L"Stra\u00dfe"},
    {L"T_BANNER", L"Die Pyramide"},
    {L"T_HELP", L"Help"},
    {L"T_NAME", L"Level %s"},
    {L"T_SEED", L"Game number"},
    {L"T_START_V", L"Pair cards to thirteen."},
    {L"T_START_L", L"Clear the pyramid."},
};

// The start tutorials of the two variants, on the shipped templates.
const wchar_t* const START_TUTORIALS =
    L"<TUTORIALS><USER_TUTORIAL NAME=\"SOLITAIRE_V\" STRIP=\"TUT_Strip\"><TUTORIAL_PAGE NAME=\"P\" PAGE=\"TUT_Page\">"
    L"<TEXT TEXT_ID=\"T_START_V\"/></TUTORIAL_PAGE></USER_TUTORIAL><USER_TUTORIAL NAME=\"SOLITAIRE_L\" "
    L"STRIP=\"TUT_Strip\"><TUTORIAL_PAGE NAME=\"P\" PAGE=\"TUT_Page\"><TEXT TEXT_ID=\"T_START_L\"/></TUTORIAL_PAGE>"
    L"</USER_TUTORIAL></TUTORIALS>";

// A window with the goals "AN" and "AUS" (and any further ones).
std::wstring goalWindow(const std::wstring& name, const std::wstring& type = L"WINDOW",
                        const std::vector<std::wstring>& more = {})
{
    const std::wstring goals =
        GameObjectTestSupport::goalsText({L"AN", L"AUS"}) + GameObjectTestSupport::goalsText(more);
    return L"<WINDOW TYPE=\"" + type + L"\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(0, 0, 10, 10) + goals +
           L"</WINDOW_PARAMS></WINDOW>";
}

std::wstring label(const std::wstring& name, const std::wstring& textId, const std::vector<std::wstring>& goals = {})
{
    const std::wstring goalText = GameObjectTestSupport::goalsText(goals);
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(0, 0, 100, 20) + goalText +
           L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"" + textId + L"\"/></WINDOW>";
}

// When asked, starts a story part from inside each menu change and records the answers.
struct MenuRecorder : has_slots {
    bool startFromInside = false;
    std::vector<bool> insideResults;
    void onMenuChanged(GUIMenuN&, GUIMenuN*)
    {
        if (startFromInside)
            insideResults.push_back(g_game->startPendingStoryPart());
    }
};

class GameStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_game, nullptr);
        game = g_game;
        GameObjectTestSupport::loadScreens(
            *game, L"<GUI>" + label(L"I_LevelName", L"") + label(L"I_Help", L"T_HELP", {L"CENTER", L"AUS"}) +
                label(L"I_GameName", L"T_NAME", {L"AN", L"AUS"}) + label(L"FG_SEED", L"T_SEED") +
                goalWindow(L"I_END_GAME") + goalWindow(L"I_GODS") +
                goalWindow(L"I_GesMed", L"WINDOW", {L"NIX", L"GOLD"}) + goalWindow(L"I_Item") +
                goalWindow(L"I_ABSCHLUSS_GOLD") + goalWindow(L"I_GOD_0", L"PROGRESSBAR") +
                goalWindow(L"I_GOD_1", L"PROGRESSBAR") + goalWindow(L"I_GOD_2", L"PROGRESSBAR") + L"</GUI>",
            GameObjectTestSupport::menusText(TEST_MENUS), L"HAUPTMENU");
        GameObjectTestSupport::loadTexts(TEST_TEXTS);
        GameObjectTestSupport::loadCatalogue(*game, catalogueText());
        GUISystem* gui = GUISystem::getInstance();

        game->helpBanner = gui->findWindow(L"I_Help");
        game->gameNameBanner = gui->findWindow(L"I_GameName");
        game->endGameWindow = gui->findWindow(L"I_END_GAME");
        game->godsWindow = gui->findWindow(L"I_GODS");
        game->medalTotalLabel = gui->findWindow(L"I_GesMed");
        game->itemLabel = gui->findWindow(L"I_Item");
        game->resultWindows[3] = gui->findWindow(L"I_ABSCHLUSS_GOLD");
        // The in-game labels that went with the shipped GUI.
        for (GUIWindow** hud : {&game->pointsLabel, &game->points2Label, &game->timeLabel, &game->multiplierLabel,
                                &game->comboLabel, &game->comboAnimation, &game->itemAnimation})
            *hud = nullptr;
        game->godBars.clear();
        for (const wchar_t* name : {L"I_GOD_0", L"I_GOD_1", L"I_GOD_2"})
            game->godBars.push_back(dynamic_cast<GUIProgressBar*>(gui->findWindow(name)));
        game->tipButton = nullptr;
        game->runningStoryPart = nullptr;
        game->storyPartParams = nullptr;
        game->helpPending = false;

        tutorials()->clearRequests();
        XMLNode startTutorials;
        ASSERT_TRUE(readXML(startTutorials, START_TUTORIALS, 1));
        tutorials()->loadUserTutorials(startTutorials, L"start.tut");
        tutorials()->tutorialsEnded.connect(&recorder, [this] { ++tutorialsEnded; });
        StoryManager::getInstance()->clear();

        profil = new Profil(L"Ada");
        profil->addUnlock(L"GOD0", false);
        profil->setPercentGod(0, 0.5f);
        // The shipped strips stay away: these tests follow what the start asks for.
        profil->setShowTutorials(false);
        game->profilManager->addProfil(profil);
        game->profilManager->setActiveProfil(profil);
        game->profilManager->initKampagne({{L"LEVEL_0", L"LEVEL_1", L"LEVEL_2"}});
        game->menuManager->menuChanged.connect(&recorder, &MenuRecorder::onMenuChanged);
    }

    void TearDown() override
    {
        GameObjectTestSupport::endTutorialStrips();
        GameObjectTestSupport::removeActiveProfil(*game, profil);
        game->runningStoryPart = nullptr;
        game->storyPartParams = nullptr;
        StoryManager::getInstance()->clear();
        tutorials()->tutorialsEnded.disconnect(&recorder);
        game->campaignChapter = nullptr;
        game->campaignLevel = nullptr;
    }

    static SolTutorialManager* tutorials() { return SolTutorialManager::getInstance(); }
    // The names of the strips the game start asked for since the fixture began, oldest first.
    // The strips every menu change asks for (the menu wiring's) are left out.
    static std::vector<std::wstring> requestedStrips()
    {
        const std::vector<std::wstring> menuStrips = {L"TUTORIALMENU", L"STARTMENU",     L"HAUPTMENU",
                                                      L"INGAMEMENU_FG", L"INGAMEMENU_STORY", L"STORYMENU"};
        std::vector<std::wstring> names;
        for (const TutorialRequest& request : tutorials()->getRequests())
            if (std::find(menuStrips.begin(), menuStrips.end(), request.name) == menuStrips.end())
                names.push_back(request.name);
        return names;
    }
    static GUIWindow* window(const wchar_t* name) { return GUISystem::getInstance()->findWindow(name); }
    static GUILabel* labelNamed(const wchar_t* name) { return dynamic_cast<GUILabel*>(window(name)); }
    static std::wstring goalOf(const wchar_t* name)
    {
        return window(name)->getGoalBlend().getCurrentGoal().getName();
    }
    static bool menuActive(const wchar_t* name) { return GUIMenuManagerN::getInstance().findMenu(name)->isActive(); }

    // A story part of that name, due once the profile holds `needed`, with its start and end
    // parameters as attributes and one switch that waits for a click.
    static StoryPart* addPart(const std::wstring& name, const std::wstring& needed, const std::wstring& params)
    {
        const std::wstring neededList = needed.empty() ? L"" : L"\"|" + needed + L"|\"";
        XMLNode node = GUITestSupport::parseNode(L"<STORY_PART NAME=\"" + name + L"\" UNLOCK_POST=\"" + name +
                                                 L"_DONE\"><NEEDED_UNLOCKS>" + neededList +
                                                 L"</NEEDED_UNLOCKS><START_END_PARAM " + params +
                                                 L"/><SWITCH/></STORY_PART>");
        auto part = std::make_unique<StoryPart>(node, StoryReader(L"test.str"));
        StoryPart* kept = part.get();
        StoryManager::getInstance()->addPart(std::move(part));
        return kept;
    }

    SolitaireGame2* game = nullptr;
    Profil* profil = nullptr;
    MenuRecorder recorder;
    // How often the tutorial manager said that its strips ended.
    int tutorialsEnded = 0;
};

// [SECTION] Free games

TEST_F(GameStartTest, AFreeGameDealsOpensTheTableAndShowsItsHelp)
{
    ASSERT_TRUE(game->solitaireManager->selectVariantByNames(L"FREI", L"PYR", L"V"));
    ASSERT_EQ(game->beginGame(true, false, L"", true, true), 1);

    EXPECT_FALSE(game->kartenmanager->getStapel().empty()) << "the table is dealt";
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));
    EXPECT_FALSE(game->storyFlag);
    EXPECT_EQ(game->gameName, L"") << "the seed field shows its own text: a new deal";
    EXPECT_FALSE(game->kartenmanager->getGameName().empty()) << "the card manager numbered it";
    EXPECT_EQ(requestedStrips(), (std::vector<std::wstring>{L"SOLITAIRE_V", L"SHOW_V"}))
        << "the start tutorial, then the variant's strip";
    EXPECT_EQ(labelNamed(L"I_LevelName")->getText(), L"\u00c4RGER FREI \u2013 PYRAMIDE");

    // No tutorial showed, so the help banner comes at once; a free game has no name banner.
    EXPECT_EQ(labelNamed(L"I_Help")->getText(), L"Pair cards to thirteen.");
    EXPECT_FLOAT_EQ(game->helpBannerTarget, 1.0f);
    EXPECT_FLOAT_EQ(game->gameNameBannerTarget, 0.0f);
    EXPECT_EQ(labelNamed(L"I_GameName")->getText(), L"Level %s") << "untouched";
    EXPECT_EQ(goalOf(L"I_GODS"), L"AUS");
    EXPECT_EQ(goalOf(L"I_END_GAME"), L"AUS");
    EXPECT_EQ(goalOf(L"I_ABSCHLUSS_GOLD"), L"AUS");
    EXPECT_NE(goalOf(L"I_GOD_0"), L"AN") << "god bars are a campaign's";
    EXPECT_EQ(game->solitaireManager->getGameStatistik()->started, 1u);

    // Without the tutorials the variant's own strip is still asked for.
    tutorials()->clearRequests();
    ASSERT_EQ(game->beginGame(false, false, L"", false, true), 1);
    EXPECT_EQ(requestedStrips(), std::vector<std::wstring>{L"SHOW_V"});
}

TEST_F(GameStartTest, ATypedGameNumberDealsTheSameCardsAgainAndDealsOnce)
{
    ASSERT_TRUE(game->solitaireManager->selectVariantByNames(L"FREI", L"PYR", L"V"));
    GUILabel* field = labelNamed(L"FG_SEED");
    const std::wstring ownText = field->getText();
    field->setText(L"  4711\t\n");
    ASSERT_EQ(game->beginGame(true, false, L"", true, true), 1);
    EXPECT_EQ(game->gameName, L"4711");
    EXPECT_EQ(game->kartenmanager->getGameName(), L"4711");
    EXPECT_EQ(field->getText(), ownText) << "the number dealt its game: the field asks for a new one again";
    const std::wstring first = dumpTable(*game->kartenmanager);

    // The next start from the field deals a new game, the number typed again the same cards.
    ASSERT_EQ(game->beginGame(true, false, L"", true, true), 1);
    EXPECT_NE(game->kartenmanager->getGameName(), L"4711");
    field->setText(L"4711");
    ASSERT_EQ(game->beginGame(true, false, L"", true, true), 1);
    EXPECT_EQ(dumpTable(*game->kartenmanager), first);
}

TEST(GameNames, TypedTextIsTrimmedFreedOfMarkupAndBounded)
{
    struct Case {
        const wchar_t* typed;
        const wchar_t* name;
        const char* why;
    } cases[] = {
        {L"4711", L"4711", "a game number as it is"},
        {L"  \t4711 \r\n", L"4711", "blanks and line ends around it go"},
        {L"47\"1>1", L"4711", "what marks up the profile file goes"},
        {L"<|=>", L"", "nothing left: a new deal"},
        {L"12345678901234567890", L"1234567890", "as many digits as a game number has"},
        {L"   ", L"", "blanks only"},
        {L"Anna 1", L"Anna 1", "a name deals by its letters"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SolitaireGame2::boundedGameName(c.typed), c.name) << c.why;
}

// [SECTION] Campaign levels and story parts

TEST_F(GameStartTest, ALevelUnlocksItsStoryPartWhichStartsInsteadAndThenStartsTheLevel)
{
    addPart(L"INTRO", L"STORY_KEY",
            L"ON_START_MENU=\"STORYMENU\" START_LEVEL=\"1\" CHAPTER=\"0\" LEVEL=\"1\" START_TUTORIAL=\"1\" "
            L"TUTORIAL=\"T_AFTER\"");
    recorder.startFromInside = true;
    EXPECT_EQ(game->startCampaignLevel(0, 1, true), 2) << "the level's unlock makes the story part due";
    EXPECT_EQ(recorder.insideResults, std::vector<bool>{false}) << "a start from inside itself answers false";
    recorder.startFromInside = false;
    EXPECT_TRUE(profil->isUnlocked(L"STORY_KEY") && profil->isUnlocked(L"GOD1")) << "both unlocks, split at blanks";
    EXPECT_FALSE(menuActive(L"INGAMEMENU")) << "the level is not started";
    EXPECT_TRUE(menuActive(L"STORYMENU"));
    ASSERT_NE(game->runningStoryPart, nullptr);
    EXPECT_EQ(requestedStrips(), std::vector<std::wstring>{L"STORY"});
    EXPECT_TRUE(game->startPendingStoryPart()) << "a running part counts as running";

    // Ending the part starts the level with the story check off, then its tutorials.
    tutorials()->clearRequests();
    EXPECT_TRUE(game->finishStoryPart());
    EXPECT_EQ(game->runningStoryPart, nullptr);
    EXPECT_TRUE(profil->isUnlocked(L"INTRO_DONE"));
    EXPECT_EQ(tutorialsEnded, 1) << "the tutorial queue moved on";
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));
    EXPECT_TRUE(game->storyFlag);
    EXPECT_EQ(game->startedChapter * 10 + game->startedLevel, 1);
    EXPECT_EQ(game->nextChapter * 10 + game->nextLevel, 1);
    ASSERT_NE(game->campaignLevel, nullptr);
    EXPECT_EQ(game->campaignLevel->number, 1u);
    EXPECT_EQ(requestedStrips(),
              (std::vector<std::wstring>{L"T_AFTER", L"SOLITAIRE_L", L"T_AFTER", L"SOLITAIRE_L"}))
        << "the part's strip, the level's start tutorial, then both again once the level runs";

    // The level: its names in capitals, the name banner first and the help after it, the gods.
    EXPECT_EQ(labelNamed(L"I_LevelName")->getText(), L"KAPITEL \u00dcBER \u2013 STRA\u00dfE");
    EXPECT_EQ(labelNamed(L"I_GameName")->getText(), L"Level Die Pyramide");
    EXPECT_FLOAT_EQ(game->gameNameBannerTarget, 1.0f);
    EXPECT_FLOAT_EQ(game->helpBannerTarget, 0.0f) << "the help waits for the name banner";
    EXPECT_TRUE(game->helpPending);
    EXPECT_EQ(goalOf(L"I_GODS"), L"AN");
    EXPECT_EQ(goalOf(L"I_GOD_0"), L"AN");
    EXPECT_EQ(goalOf(L"I_GOD_1"), L"AN") << "unlocked by the level";
    EXPECT_EQ(goalOf(L"I_GOD_2"), L"AUS");
    EXPECT_FLOAT_EQ(game->godBars[0]->getProgress(), 0.5f);
    EXPECT_EQ(goalOf(L"I_GesMed"), L"GOLD") << "a level without goals holds gold from its start";
}

TEST_F(GameStartTest, ARestartStartsNoStoryPartAndALevelWithoutABannerShowsItsHelpAtOnce)
{
    addPart(L"ANY", L"", L"");
    EXPECT_EQ(game->startCampaignLevel(0, 2, false), 1) << "no story check: the due part waits";
    EXPECT_EQ(game->runningStoryPart, nullptr);
    EXPECT_FLOAT_EQ(game->gameNameBannerTarget, 0.0f) << "the level's name text is missing";
    EXPECT_FLOAT_EQ(game->helpBannerTarget, 1.0f);

    EXPECT_EQ(game->startCampaignLevel(0, 7, true), 0) << "no such level";
    EXPECT_EQ(game->startCampaignLevel(0, 2, true), 2) << "with the story check the part comes first";
    EXPECT_TRUE(game->finishStoryPart()) << "a part that asks for no level";
}

// [SECTION] Game names and the developer's start

TEST_F(GameStartTest, TheDeveloperStartDealsANamedFreeGameOnceTheTitleIsLeft)
{
    GUIMenuManagerN& menus = GUIMenuManagerN::getInstance();
    game->gameName.clear();
    menus.activateMenuByName(L"STARTMENU", 0.0);
    EXPECT_EQ(game->gameName, L"") << "the title screen itself starts nothing";
    menus.activateMenuByName(L"HAUPTMENU", 0.0);
    EXPECT_EQ(menus.getActiveMenu()->getName(), L"INGAMEMENU") << "the game follows the title's way on";
    EXPECT_EQ(game->gameName, L"815");
    EXPECT_EQ(game->kartenmanager->getGameName(), L"815");
    EXPECT_EQ(game->solitaireManager->getActualVariant()->getName(), L"V");
    EXPECT_FALSE(game->storyFlag);

    // Once only: leaving the title again starts nothing.
    game->gameName.clear();
    menus.activateMenuByName(L"STARTMENU", 0.0);
    menus.activateMenuByName(L"HAUPTMENU", 0.0);
    EXPECT_EQ(game->gameName, L"");
    EXPECT_EQ(menus.getActiveMenu()->getName(), L"HAUPTMENU");

    // An unknown name is logged and the menus stay.
    LogCapture log;
    MyLogger_buff::getInstance().showConsole(true); // the engine's start switched the echo off
    EXPECT_FALSE(game->startNamedVariant(L"FREI/PYR/NONE", L"1"));
    EXPECT_FALSE(game->startNamedVariant(L"FREI", L"1"));
    MyLogger_buff::getInstance().showConsole(false);
    EXPECT_NE(log.text.find("-START_VARIANT \"FREI/PYR/NONE\" names no variant"), std::string::npos) << log.text;
    EXPECT_EQ(menus.getActiveMenu()->getName(), L"HAUPTMENU");
}

} // namespace
