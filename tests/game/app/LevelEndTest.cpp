// The end of a level on the game application object, on the offscreen device with the built
// archive: the in-game labels and the goal each aims for, the results page's halves, labels,
// banner and buttons, and the level end itself for a free game and a campaign level, driven by
// the card table's own end signal after the game's own moves on a small variant of four clubs.
//
// [SECTION] Environment and fixture
// [SECTION] In-game labels
// [SECTION] Results page
// [SECTION] Level end

#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"
#include "tests/game/app/GameObjectTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/DisplayPositions.h"
#include "game/app/PageLabels.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/HighscoreEintrag.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Lanthorn;
using namespace Solitaire;

namespace {

// [SECTION] Environment and fixture

using GameObjectTestSupport::g_game;
using GUIWindowTestSupport::placed;
using GameObjectTestSupport::goalsText;

// The pointer exists for the side effect: its initialiser registers the environment before main
// starts. Googletest takes ownership of a registered environment and deletes it, so nothing here
// may delete it as well.
const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GameObjectTestSupport::GameEnvironment("quindle-levelend-test", false));

// The menus a test may activate or ask about. menuActive uses the result of findMenu without a
// null check, so a menu name used in a test must be listed here first. SetUp starts on HAUPTMENU.
const std::vector<std::wstring> TEST_MENUS = {L"HAUPTMENU", L"INGAMEMENU", L"GAME_LOST_MENU", L"AUSWERTUNGMENU"};

// Four clubs face up on a deck and a foundation that takes them: the game's own automatic
// move to the foundation wins it card by card.
const char* const FOUR_CLUBS = "<VARIANT ANZAHL_KARTEN=\"4\" KARTEN_FARBE=\"KREUZ\">"
                               "<STAPEL NAME=\"DECK\" INIT_KARTEN_SICHTBAR=\"4\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/>"
                               "<ZIELSTAPEL>\"|F1|\"</ZIELSTAPEL></STAPEL>"
                               "<STAPEL NAME=\"F1\" IS_ZIELSTAPEL=\"1\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/>"
                               "<QUELLSTAPEL>\"|DECK|\"</QUELLSTAPEL></STAPEL>"
                               "</VARIANT>";

// A free game and a campaign chapter of two levels, all four clubs; the first level grants two
// names and asks for 10000, 5000 and 2000 points.
std::wstring catalogueText(const std::wstring& file)
{
    // The same file for the free variant and both levels, so they deal the same four clubs and
    // differ just in what the catalogue attaches to them.
    const std::wstring common = L" FILE=\"" + file + L"\" PREVIEW_FILE=\"\"";
    // PUNKTE and COMBO list their goals from gold down to bronze. The two blanks between GOD1 and
    // BUILDING_1 make the splitting of UNLOCKS cope with an empty piece; the test of the cleared
    // level expects both names granted. LEVEL_1 sets no goals of its own.
    return L"<C><KATEGORIE NAME=\"FREI\"><GAME NAME=\"CLUBS\"><VARIANTE NAME=\"V\"" + common + L"/></GAME></KATEGORIE>"
           L"<KATEGORIE NAME=\"KAMPAGNE\" IS_STORY=\"1\"><GAME NAME=\"KAPITEL_0\">"
           L"<VARIANTE NAME=\"LEVEL_0\" PUNKTE=\"10000 5000 2000\" COMBO=\"5 3 1\" UNLOCKS=\"GOD1  BUILDING_1\"" +
           common + L"/>"
           L"<VARIANTE NAME=\"LEVEL_1\"" + common + L"/>"
           L"</GAME></KATEGORIE></C>";
}

// The texts of the labels.
const std::vector<std::pair<std::wstring, std::wstring>> TEST_TEXTS = {
    {L"T_POINTS", L"P %s"},
    {L"T_POINTS2", L"S %s"},
    {L"T_TIME", L"%.1f s"},
    {L"T_COMBO", L"C %d/%d"},
    {L"T_COMBO_GOAL", L"G %d/%d"},
    {L"T_ITEM", L"I %d/%d"},
    {L"T_ITEM_GOAL", L"IG %d/%d"},
    {L"T_TIME_R", L"%.0f s"},
    {L"T_NUMBER", L"%s"},
    {L"T_UNDOS_S", L"%d for %s"},
    {L"T_ONE", L"%d"},
    {L"T_PEN", L"%s %s %s"},
    {L"T_MULTIPLIER", L"x%.1f"},
    {L"T_MONEY", L"M %s"},
    {L"T_TITLE", L"Results"},
    {L"T_TITLE_WON", L"Won"},
    {L"T_TITLE_LOST", L"Over"},
    {L"T_MULTI", L"x%.1f"},
    {L"T_STARS", L"%d of %d"},
};

// The goals given here are the states the window can be put in. A check through goalOf can meet a
// state only if the window was built with it, so a window with more states than AN and AUS needs
// its own list.
std::wstring window(const std::wstring& name, const std::vector<std::wstring>& goals = {L"AN", L"AUS"})
{
    return L"<WINDOW TYPE=\"WINDOW\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(0, 0, 10, 10) + goalsText(goals) +
           L"</WINDOW_PARAMS></WINDOW>";
}

// The text id has to be one of TEST_TEXTS, because the checks compare the formatted result. The x
// position matters for I_Points alone, whose centre is compared with the target of the points
// effects.
std::wstring label(const std::wstring& name, const std::wstring& textId, float x = 0.0f,
                   const std::vector<std::wstring>& goals = {L"AN", L"AUS"})
{
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(x, 0, 100, 20) + goalsText(goals) +
           L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"" + textId + L"\"/></WINDOW>";
}

// The windows of the table screen and the results page that the game fills.
std::wstring guiText()
{
    // NIX stands for goals set but none reached yet, WEG for a variant without such goals, NEUTRAL
    // for a results page without a medal. The in-game medals and the results banner share the list
    // although no single window is checked for all six.
    const std::vector<std::wstring> medals = {L"NIX", L"BRONZE", L"SILBER", L"GOLD", L"WEG", L"NEUTRAL"};
    // Labels with a twin ending in _Lose come in pairs: the game shows the twin when the goal was
    // missed. A_BACK has the extra goal AN_C, which the page of a free game uses where a campaign
    // level uses AN.
    return L"<GUI>" + label(L"I_Points", L"T_POINTS", 200.0f) + label(L"I_Time", L"T_TIME") +
           label(L"I_Multiplier", L"T_MULTIPLIER", 0.0f, {L"FG", L"ST", L"AN", L"AUS"}) + label(L"S_MONEY", L"T_MONEY") +
           label(L"A_Title", L"T_TITLE") + window(L"A_NEWGAME") + window(L"A_REPLAY") +
           label(L"I_Combo", L"T_COMBO") + window(L"I_ComboANI", medals) + label(L"I_Item", L"T_ITEM") +
           window(L"I_ItemANI", medals) + window(L"I_GesMed", medals) + window(L"I_END_GAME") +
           window(L"A_STORY") + window(L"A_FREIES_SPIEL") + label(L"A_FG_Zeit", L"T_TIME_R") +
           label(L"A_FG_Points", L"T_NUMBER") + label(L"A_FG_Undos", L"T_UNDOS_S") + label(L"A_FG_Mix", L"T_ONE") +
           label(L"A_FG_Time_Pen", L"T_PEN") + label(L"A_ST_Zeit", L"T_TIME_R") + label(L"A_ST_Points", L"T_NUMBER") +
           label(L"A_ST_Points_Lose", L"T_NUMBER") + label(L"A_ST_Undos", L"T_UNDOS_S") +
           label(L"A_ST_Combo", L"T_ONE") + label(L"A_ST_Combo_Lose", L"T_ONE") + label(L"A_ST_Combo2", L"T_ONE") +
           label(L"A_ST_Multi", L"T_MULTI") + label(L"A_ST_Rohstoff", L"T_STARS") +
           label(L"A_ST_Rohstoff_Lose", L"T_STARS") + window(L"A_ST_Rohstoffbild") +
           window(L"A_AUSWERTUNG_RESULT", medals) + window(L"A_BACK", {L"AN", L"AUS", L"AN_C"}) +
           window(L"A_NEXT") + window(L"A_RESTART") + L"</GUI>";
}

// The tests read these counters by name, and achivement() needs the name to exist. The counts
// checked reach 2 at most, far below the 1000 in GOALS.
const wchar_t* const ACHIVEMENTS = L"<A><ACHIVEMENT NAME=\"LEVEL_PLAYED\" GOALS=\"1000\" UNLOCKED=\"1\"/>"
                                   L"<ACHIVEMENT NAME=\"LEVEL_PERFECT\" GOALS=\"1000\" UNLOCKED=\"1\"/>"
                                   L"<ACHIVEMENT NAME=\"EXTRACARDS\" GOALS=\"1000\" UNLOCKED=\"1\"/></A>";

// Puts the one long-lived game object on a small screen of its own for each test. SetUp loads
// windows, menus, texts, catalogue and achivements, then points the game's window members at the
// new windows and adds a profile; TearDown takes back what would otherwise reach the next test
// through the game or the singletons. Tests start a game with startFreeGame or startLevel, bring
// it to its end with playToTheEnd or endGame, and read the outcome by window name.
class LevelEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(g_game, nullptr);
        game = g_game;
        // Has to come before the findWindow calls below, which look up the windows that guiText()
        // describes.
        GameObjectTestSupport::loadScreens(*game, guiText(), GameObjectTestSupport::menusText(TEST_MENUS),
                                           L"HAUPTMENU");
        GameObjectTestSupport::loadTexts(TEST_TEXTS);

        // The process id in the name keeps test programs that run at the same time from
        // overwriting or removing each other's variant file.
        variantFile = std::filesystem::temp_directory_path() / ("quindle-clubs-" + std::to_string(getpid()) + ".sol");
        // The stream is a temporary, destroyed at the end of this statement. The file is therefore
        // flushed and closed before the catalogue that names it is loaded.
        std::ofstream(variantFile) << FOUR_CLUBS;
        GameObjectTestSupport::loadCatalogue(*game, catalogueText(fromOsPath(variantFile.string())));
        GUISystem* gui = GUISystem::getInstance();
        // The manager is a singleton and outlives the test. Clearing before loading lets the
        // counters start from 0, which the checks for exact values such as 1 and 2 depend on.
        AchivementManager::getInstance()->clear();
        XMLNode achivements = GUITestSupport::parseNode(ACHIVEMENTS);
        AchivementManager::getInstance()->load(achivements);

        // The game holds plain pointers to its windows. They are set by name to the windows of the
        // test's GUI, since those of the shipped GUI are no longer there to be written to.
        game->pointsLabel = gui->findWindow(L"I_Points");
        game->points2Label = nullptr;
        game->multiplierLabel = gui->findWindow(L"I_Multiplier");
        game->shopMoney = gui->findWindow(L"S_MONEY");
        // The first game style of the shipped styles file is current, as at the program's start.
        StyleManager* styles = StyleManager::getInstance();
        // Remembered by name for TearDown, because several tests select SCORING or CLASSIC. With
        // no style current the name stays empty.
        firstGameStyle = styles->getGameStyle() ? styles->getGameStyle()->getName() : std::wstring();
        game->timeLabel = gui->findWindow(L"I_Time");
        game->comboLabel = gui->findWindow(L"I_Combo");
        game->comboAnimation = gui->findWindow(L"I_ComboANI");
        game->itemLabel = gui->findWindow(L"I_Item");
        game->itemAnimation = gui->findWindow(L"I_ItemANI");
        game->medalTotalLabel = gui->findWindow(L"I_GesMed");
        game->endGameWindow = gui->findWindow(L"I_END_GAME");
        // The game's other windows went with the shipped GUI.
        for (GUIWindow** other : {&game->helpBanner, &game->gameNameBanner, &game->godsWindow,
                                  &game->cardTooltipWindow, &game->statisticsBanner, &game->statisticsTab,
                                  &game->helpTab, &game->levelPanelScore, &game->pointsAnimation,
                                  &game->achivementPopup, &game->resultWindows[0], &game->resultWindows[1],
                                  &game->resultWindows[2], &game->resultWindows[3], &game->resultWindows[4]})
            *other = nullptr;
        // These members refer to windows of the shipped GUI too and are emptied for the same
        // reason as the pointers above.
        game->tipButton = nullptr;
        game->godBars.clear();
        game->campaignLevelWindows.clear();

        // The tests read levels 0 and 1 of chapter 0 from this profile. The outline passed to
        // initKampagne, one chapter holding two levels, must match KAPITEL_0 in the catalogue.
        profil = GameObjectTestSupport::addActiveProfil(*game, L"Ada");
        game->profilManager->initKampagne({{L"LEVEL_0", L"LEVEL_1"}});
    }

    void TearDown() override
    {
        // The style manager is shared by the whole program, so a style chosen by one test would
        // otherwise set the rules for the next.
        StyleManager::getInstance()->selectGameStyleByName(firstGameStyle);
        GameObjectTestSupport::removeActiveProfil(*game, profil);
        AchivementManager::getInstance()->clear();
        // The label belongs to this test's GUI. A test can end while the number is still counting
        // up, and the pointer must not be used once the next SetUp has replaced the windows.
        game->countingLabel = nullptr;
        game->resultCounting = false;
        // With an error code argument, remove reports a failure through it and does not throw, so
        // a file that is already gone does not disturb the teardown.
        std::error_code ignored;
        std::filesystem::remove(variantFile, ignored);
    }

    // Starts the free game or the campaign level; its table is dealt.
    void startFreeGame()
    {
        // An unknown name gives -1 from startVariant and fails here as well as a game that did not
        // begin. A failed ASSERT leaves just this helper, and the calling test runs on.
        ASSERT_EQ(startVariant(L"FREI", L"CLUBS", L"V", false), 1);
        ASSERT_EQ(game->kartenmanager->getGameStatus(), GAMESTATUS_OPEN) << "the game is not decided at its deal";
    }
    // Starts a level of chapter 0. The statistics are checked here because tests write to them
    // through the returned pointer straight after this call.
    void startLevel(int level)
    {
        ASSERT_EQ(game->startCampaignLevel(0, level, false), 1);
        ASSERT_TRUE(game->storyFlag);
        ASSERT_EQ(game->kartenmanager->getGameStatus(), GAMESTATUS_OPEN) << "the level is not decided at its deal";
        ASSERT_NE(game->solitaireManager->getGameStatistik(), nullptr);
    }
    // Selects the variant and deals the game named "1", so that the same deal comes up in each
    // run; the replay test compares against that name. Returns -1 when the catalogue has no such
    // variant, otherwise the result of beginGame.
    int startVariant(const wchar_t* categorie, const wchar_t* solitaire, const wchar_t* variant, bool story)
    {
        if (!game->solitaireManager->selectVariantByNames(categorie, solitaire, variant))
            return -1;
        return game->beginGame(false, story, L"1", false, false);
    }

    // Plays every club to the foundation with the game's own automatic moves, letting the
    // table evaluate between them, until the table has decided the game.
    void playToTheEnd()
    {
        Kartenmanager* km = game->kartenmanager;
        // The step limit ends the loop if the automatic moves ever stop making progress: 200 steps
        // of 0.1 s are 20 s of table time. The check after the loop then reports the undecided
        // game.
        for (int step = 0; step < 200 && km->getGameStatus() == GAMESTATUS_OPEN; ++step) {
            km->autoMoveToZiel(nullptr);
            km->update(0.1, 0.1, D3DXVECTOR2(0.0f, 0.0f));
        }
        // Level end handling has already run at this point: the table signals its end during the
        // loop, so callers can look at the results straight away.
        ASSERT_EQ(km->getGameStatus(), GAMESTATUS_WON);
    }

    static GUIWindow* windowNamed(const wchar_t* name) { return GUISystem::getInstance()->findWindow(name); }
    // Reads the goal the window currently has, not the one it may be blending to. The window must
    // exist in guiText(), as the lookup is not checked.
    static std::wstring goalOf(const wchar_t* name)
    {
        return windowNamed(name)->getGoalBlend().getCurrentGoal().getName();
    }
    // Works for windows of type LABEL alone: for a window built with window() the cast gives null.
    static std::wstring textOf(const wchar_t* name) { return dynamic_cast<GUILabel*>(windowNamed(name))->getText(); }
    static bool menuActive(const wchar_t* name) { return GUIMenuManagerN::getInstance().findMenu(name)->isActive(); }
    static float achivement(const wchar_t* name)
    {
        return AchivementManager::getInstance()->findAchivement(name)->value;
    }

    // The number a number text shows ("-1,234" is -1234).
    static long long numberOf(std::wstring text)
    {
        text.erase(std::remove(text.begin(), text.end(), L','), text.end());
        return std::stoll(text);
    }

    SolitaireGame2* game = nullptr;
    // Lives from the end of SetUp to TearDown, which hands it to removeActiveProfil.
    Profil* profil = nullptr;
    // Stays on disk for the length of the test, since the catalogue refers to the variant by this
    // path.
    std::filesystem::path variantFile;
    std::wstring firstGameStyle;
};

// [SECTION] In-game labels

TEST(HudGoal, TheNextMedalIsTheFirstGoalNotReached)
{
    const unsigned goals[3] = {5, 3, 1}; // gold, silver, bronze
    // One row gives the count reached, whether the variant sets goals, and the expected medal,
    // next target and text form. With 2 reached, bronze at 1 is met and silver at 3 is not, so the
    // medal is BRONZE and the target 3.
    struct Case {
        unsigned reached;
        bool used;
        const wchar_t* goal;
        unsigned target;
        bool suffixed;
        const char* why;
    } cases[] = {
        {0, true, L"NIX", 1, true, "nothing yet: bronze is next"},
        {2, true, L"BRONZE", 3, true, "bronze reached, silver next"},
        {3, true, L"SILBER", 5, true, "a goal reached exactly counts"},
        {5, true, L"GOLD", 99, false, "every goal reached: the plain text with the other number"},
        {7, false, L"WEG", 99, false, "the variant sets no such goals"},
    };
    for (const Case& c : cases) {
        // The 99 is the number for the plain text. It differs from the three goals, so a target of
        // 99 shows that no next goal was chosen.
        const HudGoal goal = chooseHudGoal(c.reached, goals, c.used, 99);
        // Both sides are pointers to characters. STREQ compares the texts, where EXPECT_EQ would
        // compare addresses.
        EXPECT_STREQ(goal.goal, c.goal) << c.why;
        EXPECT_EQ(goal.target, c.target) << c.why;
        EXPECT_EQ(goal.suffixed, c.suffixed) << c.why;
    }
}

TEST_F(LevelEndTest, TheHudShowsTheGameAndTheGoalsItAimsFor)
{
    StyleManager::getInstance()->selectGameStyleByName(L"SCORING"); // runs combos
    startLevel(0); // COMBO goals 5, 3, 1
    Statistik* statistik = game->solitaireManager->getGameStatistik();
    ASSERT_NE(statistik, nullptr);
    // A longest combo of 2 lies between bronze at 1 and silver at 3, so the label aims for 3 and
    // the medal shows bronze. The running combo stays 0, as no card has moved.
    statistik->maxCombo = 2;
    // 12.25 is exact in binary, a true tie at one decimal. The formatting rounds it to the even
    // digit, hence "12.2" below and not "12.3".
    statistik->time = 12.25f;
    game->refreshHud();

    EXPECT_EQ(textOf(L"I_Time"), L"12.2 s");
    EXPECT_EQ(textOf(L"I_Combo"), L"G 0/3") << "the running combo and the next goal, silver";
    EXPECT_EQ(goalOf(L"I_ComboANI"), L"BRONZE");
    // The prefix "I" comes from T_ITEM and not from T_ITEM_GOAL, whose text starts with "IG":
    // without star goals the plain text is used.
    EXPECT_EQ(textOf(L"I_Item"), L"I 0/0") << "no star goals: the stars the level offers";
    EXPECT_EQ(goalOf(L"I_ItemANI"), L"WEG");
    EXPECT_EQ(goalOf(L"I_GesMed"), L"NIX") << "no points yet: no medal";
    const RectF& rect = windowNamed(L"I_Points")->getAbsoluteRect();
    // I_Points starts at x 200 and is 100 wide, so the centre is 250. No other label has that
    // centre, so a position taken from the wrong one would show.
    EXPECT_FLOAT_EQ(pointsDisplayPos.x, (rect.left + rect.right) / 2) << "the points effects fly to the label";
    // Tests for the beginning of the text: rfind from position 0 can match nowhere else. The
    // number itself is left open here.
    EXPECT_EQ(textOf(L"I_Points").rfind(L"P ", 0), 0u);
    EXPECT_EQ(goalOf(L"I_Multiplier"), L"AN") << "the rules run combos";

    // A free game without combo goals: the plain text with the best combo.
    startFreeGame();
    // The statistics are fetched anew because the pointer above belongs to the campaign level,
    // whose game has been replaced.
    game->solitaireManager->getGameStatistik()->maxCombo = 4;
    game->refreshHud();
    EXPECT_EQ(textOf(L"I_Combo"), L"C 0/4");
    EXPECT_EQ(goalOf(L"I_ComboANI"), L"WEG");
}

// [SECTION] Results page

TEST_F(LevelEndTest, TheResultsPageOffersTheButtonsOfItsGame)
{
    // The result numbers are those the game keeps for a level: 1 is no medal, 2 bronze, 3 silver
    // and 5 perfect, shown as gold. Whether a level is passed is a separate input, as the last row
    // shows with a bronze medal that does not lead on.
    struct Case {
        bool story;
        bool passed;
        int result;
        bool missed; // all three bronze goals
        const wchar_t* banner;
        const wchar_t* back;
        const wchar_t* next;
        const wchar_t* restart;
        const wchar_t* freeGame; // the new deal and the same deal again
        const wchar_t* title;
        const char* why;
    } cases[] = {
        {false, false, 5, false, L"GOLD", L"AN_C", L"AUS", L"AUS", L"AN", L"Won",
         "a won free game: headed so, the way back first beside a new deal and the same deal"},
        {false, false, 1, false, L"NEUTRAL", L"AN_C", L"AUS", L"AUS", L"AN", L"Over", "a lost free game"},
        {true, false, 1, true, L"NEUTRAL", L"AN", L"AUS", L"AN", L"AUS", L"Results", "a campaign level without a medal"},
        {true, true, 3, false, L"SILBER", L"AUS", L"AN", L"AN", L"AUS", L"Results", "a passed level goes on"},
        {true, true, 5, false, L"GOLD", L"AUS", L"AN", L"AN", L"AUS", L"Results", "perfect shows gold"},
        {true, false, 2, false, L"BRONZE", L"AN", L"AUS", L"AN", L"AUS", L"Results",
         "a medal but not passed (replayed level)"},
    };
    for (const Case& c : cases) {
        if (c.story)
            startLevel(0);
        else
            startFreeGame();
        // Set by hand because fillResultsPage is called directly here, without the level end that
        // works it out. For a campaign level it decides between the way back and the way on.
        game->levelPassed = c.passed;
        // The last three arguments say which goals were missed; the very last one is for the
        // stars. They change labels in the campaign half, which is why the pairs are checked for
        // story rows alone.
        game->fillResultsPage(c.result, true, !c.story, c.missed, c.missed, c.missed);
        EXPECT_EQ(goalOf(L"A_STORY"), c.story ? L"AN" : L"AUS") << c.why;
        EXPECT_EQ(goalOf(L"A_FREIES_SPIEL"), c.story ? L"AUS" : L"AN") << c.why;
        EXPECT_EQ(goalOf(L"A_AUSWERTUNG_RESULT"), c.banner) << c.why;
        EXPECT_EQ(goalOf(L"A_BACK"), c.back) << c.why;
        EXPECT_EQ(goalOf(L"A_NEXT"), c.next) << c.why;
        EXPECT_EQ(goalOf(L"A_RESTART"), c.restart) << c.why;
        EXPECT_EQ(goalOf(L"A_NEWGAME"), c.freeGame) << c.why;
        EXPECT_EQ(goalOf(L"A_REPLAY"), c.freeGame) << c.why;
        EXPECT_EQ(textOf(L"A_Title"), c.title) << c.why;
        EXPECT_EQ(game->levelResult, c.result) << c.why;
        if (c.story) {
            // The star pair is left out: this level offers no stars, so both of its labels stay
            // hidden whatever the flag says.
            for (const wchar_t* pair : {L"A_ST_Points", L"A_ST_Combo"}) {
                EXPECT_EQ(goalOf(pair), c.missed ? L"AUS" : L"AN") << c.why;
                EXPECT_EQ(goalOf((std::wstring(pair) + L"_Lose").c_str()), c.missed ? L"AN" : L"AUS") << c.why;
            }
        }
    }
}

TEST_F(LevelEndTest, TheStarLineShowsOnlyForALevelThatOffersStars)
{
    startLevel(0);
    SolVariant* variant = game->solitaireManager->getActualVariant();
    // The first half of the test rests on this. Were the catalogue to give the level stars, the
    // hidden labels below would be the wrong expectation.
    ASSERT_EQ(variant->stars, 0u) << "the level offers no stars";
    game->fillResultsPage(2, true, false, false, false, false);
    for (const wchar_t* name : {L"A_ST_Rohstoff", L"A_ST_Rohstoff_Lose", L"A_ST_Rohstoffbild"})
        EXPECT_EQ(goalOf(name), L"AUS") << "no \"0 of 0\" beside a star";

    // Offered stars show as found of offered, in the missed label when too few were found.
    variant->stars = 3;
    // The missed flag is passed in directly, so the label chosen follows the flag and not the
    // stars found. That number stays 0, giving "0 of 3" in both rows.
    const struct {
        bool missed;
        const wchar_t* shown;
        const wchar_t* hidden;
    } cases[] = {{false, L"A_ST_Rohstoff", L"A_ST_Rohstoff_Lose"}, {true, L"A_ST_Rohstoff_Lose", L"A_ST_Rohstoff"}};
    for (const auto& c : cases) {
        game->fillResultsPage(2, true, false, false, false, c.missed);
        EXPECT_EQ(goalOf(c.shown), L"AN") << c.missed;
        EXPECT_EQ(goalOf(c.hidden), L"AUS") << c.missed;
        EXPECT_EQ(goalOf(L"A_ST_Rohstoffbild"), L"AN") << c.missed;
        EXPECT_EQ(textOf(c.shown), L"0 of 3") << c.missed;
    }
}

TEST_F(LevelEndTest, TheTopBarAndTheResultsPageShowTheSamePoints)
{
    // A multiplier leaves fractions of points: both show the whole points, grouped alike.
    startLevel(0);
    Kartenmanager* km = game->kartenmanager;
    // Adding the difference brings the score to 6484.6 whatever the rules start with: from 1,000
    // it adds 5484.6.
    km->addPoints(6484.6f - km->getScore());
    // The top bar eases towards the score over time, and 1800 frames of 1/60 s give it 30 s to
    // arrive. Without them the label could still show a number on the way.
    for (int frame = 0; frame < 60 * 30; ++frame)
        km->update(0.0, 1.0 / 60.0, D3DXVECTOR2(0.0f, 0.0f));
    game->refreshHud();
    // 6484.6 is cut to whole points and not rounded, which would give 6,485. The results page has
    // to treat the fraction in the same way.
    EXPECT_EQ(textOf(L"I_Points"), L"P 6,484");

    game->fillResultsPage(2, true, false, false, false, false);
    GUIMenuManagerN::getInstance().activateMenuByName(L"AUSWERTUNGMENU", 0.0);
    // countingLabel becomes null when the number has arrived. The limit of 200 steps, 20 s, keeps
    // a count that does not finish from hanging the test.
    for (int i = 0; i < 200 && game->countingLabel; ++i)
        game->countUpResultNumber(0.1f);
    EXPECT_EQ(textOf(L"A_ST_Points"), L"6,484");
}

// One pinned game (four clubs dealt as game "1", played home by the game's own moves) under
// the shipped scoring rules that charge time: the top bar, the results page with its parts and
// the highscore show the one score; the shop shows the points to spend, another quantity.
TEST_F(LevelEndTest, APinnedGameShowsOneScoreOnEveryScreen)
{
    StyleManager::getInstance()->selectGameStyleByName(L"SCORING");
    // Set before the game starts, so that the shop's number can be checked at the end as 5000 plus
    // what this game gained or lost.
    profil->setPoints(5000.0f);
    startFreeGame();
    Kartenmanager* km = game->kartenmanager;
    ASSERT_GT(km->getGameStyle()->scoreDownMultiplier, 0.0f) << "the rules charge the time taken";
    SolVariant* variant = game->solitaireManager->getActualVariant();
    // Emptied so that the one entry found after the game is certain to be this game's.
    variant->highscores.clear();
    for (int step = 0; step < 20; ++step) // ten seconds of thinking before the first move
        km->update(0.5, 0.5, D3DXVECTOR2(0.0f, 0.0f));
    playToTheEnd();

    // Taken after the game is decided, when the win has been counted in. The screens below are
    // compared with this one text.
    const std::wstring score = numberText(km->getScore());
    EXPECT_EQ(textOf(L"I_Points"), L"P " + score) << "the top bar shows the final score, no frame left to ease it";
    GUIMenuManagerN::getInstance().activateMenuByName(L"AUSWERTUNGMENU", 0.0);
    for (int i = 0; i < 200 && game->countingLabel; ++i)
        game->countUpResultNumber(0.1f);
    EXPECT_EQ(textOf(L"A_FG_Points"), score) << "the results page counts up to the same score";

    // Splitting at blanks works because T_PEN puts a single blank between its three numbers and
    // grouped numbers hold commas but no blanks.
    std::wistringstream parts(textOf(L"A_FG_Time_Pen"));
    std::wstring start, play, time;
    parts >> start >> play >> time;
    EXPECT_EQ(start, L"1,000") << "the points every game starts with are named apart";
    EXPECT_GT(numberOf(play), 0) << "four cards home and the win";
    EXPECT_LE(numberOf(time), -10) << "ten seconds and more at a point a second";
    EXPECT_EQ(numberOf(start) + numberOf(play) + numberOf(time), numberOf(score)) << "the parts add up";
    ASSERT_EQ(variant->highscores.size(), 1u);
    EXPECT_EQ(numberText(variant->highscores.front()->getScore()), score) << "the highscore keeps the same score";

    // The shop's number is the profile's points with this game's gains and charges, without
    // the points the game started with: another quantity, under another name.
    bool drawSelf = true, drawChildren = true, spare = true;
    game->fillShopLabel(*windowNamed(L"S_MONEY"), drawSelf, drawChildren, spare);
    EXPECT_EQ(textOf(L"S_MONEY"), L"M " + numberText(km->getPlayerPoints()));
    // The start points are taken off because the profile did not earn them: with a start of 1,000
    // and a score of S the shop shows 5000 + S - 1000.
    EXPECT_FLOAT_EQ(km->getPlayerPoints(), 5000.0f + km->getScore() - km->getScoreStart());
}

// Combos in a pinned free game: rules that run combos count the cards brought home in a row and
// the game's record keeps the longest; rules without them show neither counter nor multiplier
// and record none.
TEST_F(LevelEndTest, CombosCountInAPinnedFreeGameWhoseRulesRunThem)
{
    struct Case {
        const wchar_t* style;
        const wchar_t* counter;
        const wchar_t* multiplier;
        unsigned longest;
        const char* why;
    } cases[] = {
        {L"SCORING", L"AN", L"AN", 6, "four cards home in a row, then the win's two steps"},
        {L"CLASSIC", L"AUS", L"AUS", 0, "the classic rules run no combos"},
    };
    for (const Case& c : cases) {
        StyleManager::getInstance()->selectGameStyleByName(c.style);
        startFreeGame();
        SolVariant* variant = game->solitaireManager->getActualVariant();
        variant->highscores.clear();
        // Starting a game is followed by an explicit refresh, so the goals checked next belong to
        // the style just selected and not to the previous row.
        game->refreshHud();
        EXPECT_EQ(goalOf(L"I_Combo"), c.counter) << c.why;
        EXPECT_EQ(goalOf(L"I_Multiplier"), c.multiplier) << c.why;
        EXPECT_EQ(goalOf(L"I_ComboANI"), L"WEG") << "a free game sets no combo goals";
        playToTheEnd();
        ASSERT_EQ(variant->highscores.size(), 1u) << c.why;
        // The longest combo is read from the highscore's copy of the record, because the running
        // statistics are gone once the game has ended.
        const Statistik* record = variant->highscores.front()->getStatistik();
        ASSERT_NE(record, nullptr) << c.why;
        EXPECT_EQ(record->maxCombo, c.longest) << c.why;
        // Checked for rules with combos alone. Under the others the counter is switched off, so
        // its text says nothing.
        if (c.longest > 0)
            EXPECT_EQ(textOf(L"I_Combo"), L"C " + std::to_wstring(c.longest) + L"/" + std::to_wstring(c.longest))
                << "the counter at the end: the running combo and the best";
    }
}

// A won free game's page deals the same number again, or a new one.
TEST_F(LevelEndTest, AFreeGamesPageDealsTheSameNumberOrANewOne)
{
    startFreeGame();
    playToTheEnd();
    ASSERT_EQ(game->kartenmanager->getGameName(), L"1");
    // The click handler is called directly with the button's window, so neither mouse nor GUI
    // update takes part.
    game->onWindowClicked(*windowNamed(L"A_REPLAY"));
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));
    EXPECT_EQ(game->kartenmanager->getGameStatus(), GAMESTATUS_OPEN);
    EXPECT_EQ(game->kartenmanager->getGameName(), L"1") << "play again: the same deal";
    playToTheEnd();
    // Clicked after a second win, so the new deal is asked for from the same kind of page as the
    // replay.
    game->onWindowClicked(*windowNamed(L"A_NEWGAME"));
    EXPECT_EQ(game->kartenmanager->getGameStatus(), GAMESTATUS_OPEN);
    EXPECT_NE(game->kartenmanager->getGameName(), L"1") << "a new game: a new number";
    EXPECT_FALSE(game->storyFlag);
}

TEST_F(LevelEndTest, ThePointsCountUpAsNumberTextsAndHugeCostsStayInRange)
{
    startFreeGame();
    Statistik* statistik = game->solitaireManager->getGameStatistik();
    statistik->undos = 3;
    statistik->mix = 2;
    // The charge is stored as a negative number, but the label names it as a cost: 3 undos times
    // 50 read as 150.
    game->kartenmanager->getGameStyle()->undoPenalty = -50.0f;
    // Lifts the score to 1,250,000. Floats hold whole numbers of this size exactly, so the checks
    // can ask for the last digit. Of it 1,000 are start points, which leaves 1,249,000 for play
    // and 0 for time.
    game->kartenmanager->addPoints(1250000.0f - game->kartenmanager->getScore());
    game->fillResultsPage(5, true, true, false, false, false);
    EXPECT_EQ(textOf(L"A_FG_Points"), L"0") << "counting starts at 0, as a number text";
    EXPECT_EQ(textOf(L"A_FG_Undos"), L"3 for 150") << "three steps of a charge of 50 cost 150 points";
    EXPECT_EQ(textOf(L"A_FG_Mix"), L"2");
    EXPECT_EQ(textOf(L"A_FG_Time_Pen"), L"1,000 1,249,000 0")
        << "the points at the start, in play and for time as number texts, like the points";
    // Three undos at 2,000,000,000 make 6,000,000,000, more than a 32-bit integer can hold. The
    // label has to stop at 2,147,483,647 and not wrap round.
    game->kartenmanager->getGameStyle()->undoPenalty = -2.0e9f;
    game->fillResultsPage(5, true, true, false, false, false);
    EXPECT_EQ(textOf(L"A_FG_Undos"), L"3 for 2,147,483,647") << "held at the largest number a number text shows";

    // The frame update counts it up to the score while the page is shown.
    GUIMenuManagerN::getInstance().activateMenuByName(L"AUSWERTUNGMENU", 0.0);
    for (int i = 0; i < 200 && game->countingLabel; ++i)
        game->countUpResultNumber(0.1f);
    EXPECT_EQ(textOf(L"A_FG_Points"), L"1,250,000") << "grouped as English groups digits";

    // Without game statistics the undo and shuffle labels keep their texts.
    game->solitaireManager->endStatistik(false);
    ASSERT_EQ(game->solitaireManager->getGameStatistik(), nullptr);
    // Mix still reads "2" from the fill before: without statistics there is no new number, and the
    // label must be left alone and not cleared.
    game->fillResultsPage(1, true, true, false, false, false);
    EXPECT_EQ(textOf(L"A_FG_Mix"), L"2");
}

// [SECTION] Level end

TEST_F(LevelEndTest, AWonFreeGameFliesStoresAndCountsDownToItsPage)
{
    startFreeGame();
    game->solitaireManager->getActualVariant()->highscores.clear();
    playToTheEnd();

    EXPECT_TRUE(game->resultCounting);
    EXPECT_FALSE(menuActive(L"GAME_LOST_MENU"));
    // A lower bound, because the flight of the cards adds a length that the test does not fix.
    EXPECT_GE(game->resultCountdown, 2.0f) << "2 s and the flight";
    EXPECT_EQ(game->levelResult, 5);
    EXPECT_EQ(goalOf(L"A_FREIES_SPIEL"), L"AN");
    EXPECT_EQ(goalOf(L"A_BACK"), L"AN_C");
    EXPECT_EQ(goalOf(L"I_END_GAME"), L"AUS");
    EXPECT_EQ(game->solitaireManager->getActualVariant()->highscores.size(), 1u) << "the highscore is filed";
    EXPECT_EQ(game->solitaireManager->getGameStatistik(), nullptr) << "the game's statistics ended";
    EXPECT_FLOAT_EQ(achivement(L"LEVEL_PLAYED"), 0.0f) << "a free game counts no level";
    // The level end has already put this game's points into the profile, so the stored sum and the
    // table's own number must agree.
    EXPECT_FLOAT_EQ(profil->getPoints(), game->kartenmanager->getPlayerPoints());

    // The count-down ends on the results page.
    for (int i = 0; i < 100 && game->resultCounting; ++i)
        game->countDownToResults(0.5f);
    EXPECT_TRUE(menuActive(L"AUSWERTUNGMENU"));
}

TEST_F(LevelEndTest, ALostFreeGameOpensTheLostMenuAndTheCountDownWaitsForIt)
{
    startFreeGame();
    // Ends the game without a move, which the game treats as lost since the clubs are still on the
    // deck.
    game->kartenmanager->endGame();
    EXPECT_TRUE(menuActive(L"GAME_LOST_MENU"));
    EXPECT_FLOAT_EQ(game->resultCountdown, 2.0f) << "no flight";
    EXPECT_EQ(goalOf(L"A_AUSWERTUNG_RESULT"), L"NEUTRAL");
    // Five seconds are more than the two left, so the count-down would run out here if the lost
    // menu did not hold it.
    game->countDownToResults(5.0f);
    EXPECT_TRUE(game->resultCounting) << "the lost menu holds the count-down";
    // Activating another menu closes the lost menu. The same five seconds then lead on to the
    // results page.
    GUIMenuManagerN::getInstance().activateMenuByName(L"INGAMEMENU", 0.0);
    game->countDownToResults(5.0f);
    EXPECT_TRUE(menuActive(L"AUSWERTUNGMENU"));
}

TEST_F(LevelEndTest, AClearedLevelIsPerfectAndOpensTheNextOne)
{
    startLevel(0);
    playToTheEnd();

    EXPECT_EQ(game->levelResult, 5);
    EXPECT_TRUE(game->levelPassed);
    EXPECT_TRUE(game->nextLevelUnlocked);
    // Chapter and level in one number: chapter 0 and level 1 give 0 * 10 + 1 = 1.
    EXPECT_EQ(game->nextChapter * 10 + game->nextLevel, 1);
    Profil::Kapitel* kapitel = profil->getKapitel(0);
    ASSERT_NE(kapitel, nullptr);
    EXPECT_EQ(kapitel->getLevel(0)->result, 5);
    // In the profile 0 means locked and 1 means open without a medal, so opening a level raises
    // its result from 0 to 1.
    EXPECT_EQ(kapitel->getLevel(1)->result, 1) << "the next level is open";
    EXPECT_TRUE(profil->isUnlocked(L"GOD1") && profil->isUnlocked(L"BUILDING_1")) << "unlocks split at blanks";
    EXPECT_FLOAT_EQ(achivement(L"LEVEL_PLAYED"), 1.0f);
    EXPECT_FLOAT_EQ(achivement(L"LEVEL_PERFECT"), 1.0f);
    EXPECT_FALSE(menuActive(L"GAME_LOST_MENU"));
    // At least 5 s for the campaign against 2 s for a free game; the flight comes on top in both.
    EXPECT_GE(game->resultCountdown, 5.0f) << "the campaign's 5 s and the flight";
    EXPECT_EQ(goalOf(L"A_NEXT"), L"AN");
}

TEST_F(LevelEndTest, ALevelWithoutAMedalTellsTheMissedGoalsAndKeepsABetterResult)
{
    startLevel(0);
    game->kartenmanager->endGame(); // no move made: below every points goal

    EXPECT_EQ(game->levelResult, 1);
    // The start of 1,000 points is below the bronze goal of 2,000, so ending at once misses the
    // points goal.
    EXPECT_TRUE(game->pointsMissed);
    EXPECT_TRUE(game->comboMissed) << "COMBO bronze 1 against a longest combo of 0";
    EXPECT_FALSE(game->starsMissed) << "the level asks for no stars";
    EXPECT_FALSE(game->levelPassed);
    EXPECT_FALSE(game->nextLevelUnlocked);
    EXPECT_EQ(profil->getKapitel(0)->getLevel(0)->result, 1);
    EXPECT_EQ(profil->getKapitel(0)->getLevel(1)->result, 0) << "the next level stays locked";
    EXPECT_FALSE(profil->isUnlocked(L"GOD1"));
    EXPECT_TRUE(menuActive(L"GAME_LOST_MENU"));
    EXPECT_EQ(goalOf(L"A_ST_Points_Lose"), L"AN");
    EXPECT_EQ(goalOf(L"A_BACK"), L"AN");
    EXPECT_EQ(goalOf(L"A_NEXT"), L"AUS");
    // A level that was lost still counts as played; just the perfect counter stays where it was.
    EXPECT_FLOAT_EQ(achivement(L"LEVEL_PLAYED"), 1.0f);
    EXPECT_FLOAT_EQ(achivement(L"LEVEL_PERFECT"), 0.0f);

    // Played again after an earlier silver with two stars: neither is lowered.
    Profil::Level* record = profil->getKapitel(0)->getLevel(0);
    // Writes the earlier success straight into the profile, so that the next level end has
    // something better than its own result of 1 to compare with.
    record->result = 3;
    record->starsFound = 2;
    startLevel(0);
    game->kartenmanager->endGame();
    // levelResult tells how this game went, while the profile's record keeps the best so far. The
    // two must differ here: 1 against 3.
    EXPECT_EQ(game->levelResult, 1);
    EXPECT_EQ(record->result, 3) << "the better result stays";
    EXPECT_EQ(record->starsFound, 2u) << "stars are never lowered";
    EXPECT_FLOAT_EQ(achivement(L"LEVEL_PLAYED"), 2.0f);
}

} // namespace
