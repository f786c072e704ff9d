// The game application object's button dispatcher and options reactions, on the offscreen
// device with the built archive. One object lives for the whole program, built as the program
// builds it (without the intro pictures). Each test gives it a small GUI of its own (the option
// widgets, labels and panels the rows use), the menus the rows activate, and a recording
// program starter, so that nothing is ever handed to the desktop.
//
// [SECTION] Environment and fixture
// [SECTION] Dispatcher: rows as a table
// [SECTION] Dispatcher: highscores, help, tools, quick saves
// [SECTION] Dispatcher: story, tutorial strip, wallpaper, update page, leaving the options
// [SECTION] Options: sliders, full screen, tutorial boxes, particle amount
// [SECTION] Options: display-mode confirmation, resolution

#include "tests/game/app/GameObjectTestSupport.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "game/app/MyGlobals.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/HighscoreEintrag.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPart.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;
using GUIWindowTestSupport::placed;
namespace fs = std::filesystem;

namespace {

// [SECTION] Environment and fixture

// Texts the fixture's labels format: the wallpaper status with the path, the seconds left.
const wchar_t* const TEST_TEXTS = L"<TEXTE>"
                                  L"<TEXT NAME=\"T_EWS\" LANG=\"ENGLISH\"> \"|Saved as %s|\" </TEXT>"
                                  L"<TEXT NAME=\"T_US\" LANG=\"ENGLISH\"> \"|%.0f s|\" </TEXT>"
                                  L"</TEXTE>";

// The game object of every test, with the game's settings object, and the fixture's texts.
class ButtonsEnvironment : public GameObjectTestSupport::GameEnvironment {
public:
    ButtonsEnvironment() : GameEnvironment("quindle-buttons-test", true) {}
    void SetUp() override
    {
        // The base set-up runs first, because the test texts go into the language manager of the
        // engine instance, which has to exist by then. T_EWS and T_US are the keys that the
        // EWS_STATUS and US_LABEL labels of guiText() refer to.
        GameEnvironment::SetUp();
        XMLNode texts = GUITestSupport::parseNode(TEST_TEXTS);
        LanthornEngine::getInstance()->getLanguageManager()->load(texts, L"test texts");
    }
};

// The constant is there so that the registration runs while the program initialises its statics,
// before the tests start. GoogleTest takes ownership of the environment and deletes it, so nothing
// here may free it.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ButtonsEnvironment);

// Every menu a row activates, each with a bit of its own.
const wchar_t* const MENU_NAMES[] = {
    L"HAUPTMENU",        L"INGAMEMENU",         L"FREIESSPIELMENU",        L"LEVELAUSWAHLMENU",
    L"STATISTIKENGAMEMENU", L"GAME_LOADED_MENU", L"GAME_NOTLOADED_MENU",   L"GAME_OVERWRITE_SAVE_MENU",
    L"GAME_SAVED_MENU",  L"PROFILE_ERROR_MENU", L"OPTIONENMENU",           L"USE_SETTINGS_MENU",
    L"WARNINGMENU",      L"EXTRASMENUW_SAVED",  L"PAUSEMENU",
};

std::wstring menusText()
{
    // The list is taken whole from MENU_NAMES, so a name added there is loaded for each test and
    // is also marked as seen by activeProfil(). A row that opens a menu missing from the array
    // leaves the active menu as it was, as the P_NEUButton case shows.
    return GameObjectTestSupport::menusText(std::vector<std::wstring>(std::begin(MENU_NAMES), std::end(MENU_NAMES)));
}

// A label window with a text key.
std::wstring labelText(const std::wstring& name, const std::wstring& textId, float y)
{
    // Name and key are pasted into the markup unescaped, so they must hold no quotes or angle
    // brackets. An empty key is for labels whose text the tests or the game set directly.
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(600, y, 200, 20) +
           L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"" + textId + L"\"/></WINDOW>";
}

// A slider of the range with a label of that text key.
std::wstring sliderText(const std::wstring& name, const std::wstring& range, const std::wstring& textId, float y)
{
    // The range is the lowest and highest value with a blank between them, as in "0 2". Knob and
    // label take their names from the slider, so one name per slider keeps the three apart, and
    // slider.getLabel() in the tests gives the inner label built here.
    return L"<WINDOW TYPE=\"SLIDER\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(10, y, 300, 20) +
           L"<OPTIONS LAYOUTMANAGER=\"DEFAULT\"/></WINDOW_PARAMS><SLIDER_PARAMS SHOW_LABEL=\"1\" VALUE_RANGE=\"" + range +
           L"\"><SLIDER_INNEN NAME=\"" + name + L"_Knob\"><WINDOW_PARAMS>" + placed(0, 0, 20, 20) +
           L"</WINDOW_PARAMS></SLIDER_INNEN><LABEL NAME=\"" + name + L"_LABEL\"><LABEL_PARAMS TEXT_ID=\"" + textId +
           L"\"/></LABEL></SLIDER_PARAMS></WINDOW>";
}

// A check box with a label of that text key.
std::wstring checkboxText(const std::wstring& name, const std::wstring& textId, float y)
{
    // The button inside is what the tests check and hand to the slots, while the label is reached
    // through the box with getLabel(). Both have to be in the markup, as the tests use them
    // without asking.
    return L"<WINDOW TYPE=\"CHECKBOX\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(320, y, 200, 20) +
           L"</WINDOW_PARAMS><CHECKBOX_PARAMS CHECKBOX_LOC=\"LEFT\" CHECKBOX_SIZE=\"0.2\"><CHECKBOX_BUTTON_PARAMS/>"
           L"<LABEL_PARAMS TEXT_ID=\"" +
           textId + L"\"/></CHECKBOX_PARAMS></WINDOW>";
}

// A plain window with the goals "AN" and "AUS".
std::wstring panelText(const std::wstring& name, float x, float y, float w, float h)
{
    // "AN" is the window's own place and "AUS" the same place moved down to y 2000, well below a
    // screen 768 high. A test can therefore tell from the top edge alone that a panel has been put
    // away.
    const std::wstring goals = L"<ANIMATION_GOAL NAME=\"AN\">" + placed(x, y, w, h) +
                               L"</ANIMATION_GOAL><ANIMATION_GOAL NAME=\"AUS\">" + placed(x, 2000, w, h) +
                               L"</ANIMATION_GOAL>";
    return GUIWindowTestSupport::windowText(name, placed(x, y, w, h) + goals);
}

std::wstring guiText()
{
    // Names and types have to match what resetGameState() and the tests look up: I_TIPP must be a
    // progress bar, for example, or the cast to the hint button gives null. The place of
    // T_STORY_BILD counts too, as the story test works out its points from 100..300 by 100..200.
    return L"<GUI>" + labelText(L"FG_SEED", L"", 0) + labelText(L"EWS_STATUS", L"T_EWS", 30) +
           labelText(L"GS_Title", L"GS_TITLE", 330) + labelText(L"GS_Text", L"GS_TEXT", 360) +
           labelText(L"US_LABEL", L"T_US", 60) + labelText(L"O_TOOLTIPTYPE", L"", 90) +
           labelText(L"O_PARTIKELSPWANMULT", L"O_NORMAL", 120) +
           sliderText(L"SoundSlider", L"0 100", L"", 0) + sliderText(L"MusicSlider", L"0 100", L"", 30) +
           sliderText(L"ScaleSlider", L"0 100", L"", 60) + sliderText(L"RandomSlider", L"0 100", L"", 90) +
           sliderText(L"FullscreenSlider", L"0 1", L"O_FULLSCREEN", 120) +
           sliderText(L"AufloesungSlider", L"0 2", L"", 270) +
           checkboxText(L"O_Fullscreen", L"O_AUS", 150) + checkboxText(L"T_HELP_CHECKBOX_1", L"SHOWTUTS_AUS", 180) +
           checkboxText(L"H_HELP_CHECKBOX_2", L"O_AUS", 210) + checkboxText(L"NP_HELP_CHECKBOX_3", L"O_AUS", 240) +
           panelText(L"LA_LEVELAUSWAHL", 0, 300, 200, 200) + panelText(L"I_END_GAME", 300, 300, 100, 50) +
           panelText(L"T_STORY_BILD", 100, 100, 200, 100) +
           L"<WINDOW TYPE=\"PROGRESSBAR\" NAME=\"I_TIPP\"><WINDOW_PARAMS>" + placed(500, 500, 100, 20) +
           L"</WINDOW_PARAMS></WINDOW></GUI>";
}

// A story part that records the points it is clicked at and finishes when told to.
class RecordingStoryPart : public StoryPart {
public:
    RecordingStoryPart() : StoryPart(L"TEST_STORY") {}
    // The point is kept exactly as it arrives, so the story test sees the result of the
    // dispatcher's conversion. The answer is false for each click, whatever the point.
    bool onClick(const D3DXVECTOR2& point) override
    {
        points.push_back(point);
        return false;
    }
    std::vector<D3DXVECTOR2> points;
};

// The has_slots base lets a test connect a lambda to one of the game's signals with the fixture as
// the receiver, as the tutorial box test does. The game object is shared by the tests, so what one
// of them changes must be put back in TearDown() or set anew in SetUp().
class ButtonsTest : public ::testing::Test, public has_slots {
protected:
    void SetUp() override
    {
        game = GameObjectTestSupport::g_game;
        ASSERT_NE(game, nullptr);
        // The screens are loaded before resetGameState(), which looks up its widgets by name in
        // the new GUI. The main menu comes next as the known starting point: a test that still
        // finds HAUPTMENU active knows that its click opened nothing.
        GameObjectTestSupport::loadScreens(*game, guiText(), menusText());
        resetGameState();
        activate(L"HAUPTMENU");
        GameObjectTestSupport::recordProgramStarts(started);
        // The observer is installed last, so nothing played while the screens load or the first
        // menu opens gets into the list. It captures the fixture, which is why TearDown() removes
        // it first.
        setSoundObserver([this](const std::wstring& name) { sounds.push_back(name); });
    }

    void TearDown() override
    {
        // The observer and the starter write into members of this fixture, which is destroyed
        // after TearDown(). Left in place, they would write into freed memory at the next sound or
        // program start.
        setSoundObserver(nullptr);
        Platform::setProgramStarter(nullptr);
        GameObjectTestSupport::endTutorialStrips();
        TutorialManager::getInstance()->hideStrip();
        LanthornEngine::getInstance()->getPerfTimer()->setPause(7, false);
        // The running part may be a local of the test body, which is already gone here, so the
        // pointer is dropped without being used. The selected entry may have been released with
        // its list in the same way.
        game->runningStoryPart = nullptr;
        game->selectedHighscore = nullptr;
        if (game->pendingNewProfil) {
            // The tutorial manager lets go of the profile before it is released, so it cannot be
            // left with a pointer to a freed one. A pending profile is not yet in the profile
            // manager, so the loop below would not reach it.
            SolTutorialManager::getInstance()->setProfil(nullptr);
            game->pendingNewProfil->release();
            game->pendingNewProfil = nullptr;
        }
        // The first profile is removed again and again until none is left, which needs no index
        // that shifts as the list shrinks. The next test thus starts without an active profile.
        while (game->profilManager->getProfilCount() > 0)
            game->profilManager->removeProfil(game->profilManager->getProfil(0));
        game->kartenmanager->reset();
        // Card scale and particle amount live in the style manager, which outlasts the test. The
        // slider and particle tests change them, so both get a fixed value again here.
        StyleManager::getInstance()->setScaleParam(0.5f);
        StyleManager::getInstance()->setPartikelSpawnMult(1.0f);
    }

    // The object's state as after loading, with this test's GUI.
    void resetGameState()
    {
        // Nothing chosen in the free-game panels (loading chose the catalogue's first variant).
        game->solitaireManager->selectVariant(nullptr);
        game->solitaireManager->selectSolitaire(nullptr);
        game->solitaireManager->selectCategorie(nullptr);
        // P_ENDE and A_NEXT pick their menu by these flags. Cleared, they describe a free game
        // that was not left early and has no next level, which is the state the table calls
        // "none".
        game->storyFlag = false;
        game->levelAbandoned = false;
        game->nextLevelUnlocked = false;
        game->gameName.clear();
        // Topic -2 with page -1 means that no help shows. Topic -1 stands for the credits, so it
        // cannot serve as the empty value.
        game->helpTopic = -2;
        game->helpPage = -1;
        game->displayControlMoved = false;
        game->tutorialBoxReentry = false;
        // The game object keeps pointers to its widgets, and loading a new GUI replaces the
        // windows behind them. Each pointer is therefore fetched again; one whose window is
        // missing or of another type becomes null.
        game->tooltipTypeLabel = dynamic_cast<GUILabel*>(find(L"O_TOOLTIPTYPE"));
        game->partikelAmountLabel = dynamic_cast<GUILabel*>(find(L"O_PARTIKELSPWANMULT"));
        game->levelPanel = find(L"LA_LEVELAUSWAHL");
        game->endGameWindow = find(L"I_END_GAME");
        game->storyPicture = find(L"T_STORY_BILD");
        // The in-game labels went with the shipped GUI.
        for (GUIWindow** hud : {&game->pointsLabel, &game->points2Label, &game->timeLabel, &game->multiplierLabel,
                                &game->comboLabel, &game->comboAnimation, &game->itemLabel, &game->itemAnimation,
                                &game->medalTotalLabel, &game->levelPanelScore})
            *hud = nullptr;
        game->tipButton = dynamic_cast<GUIProgressBar*>(find(L"I_TIPP"));
        // The order matters: onTutorialCheckbox() is tested with box 0 using the SHOWTUTS texts,
        // box 1 being the help screen's and box 2 the new-profile screen's, where no strip starts.
        const wchar_t* boxes[3] = {L"T_HELP_CHECKBOX_1", L"H_HELP_CHECKBOX_2", L"NP_HELP_CHECKBOX_3"};
        for (int i = 0; i < 3; ++i)
            game->tutorialBoxes[i] = dynamic_cast<GUICheckbox*>(find(boxes[i]));
        // Chosen and current mode both follow the device, and full screen is neither chosen nor in
        // use. Without a difference between chosen and current, leaving the options has nothing to
        // ask the device for.
        game->adoptDeviceDisplayMode();
        game->currentFullscreen = game->chosenFullscreen = false;
    }

    // The window is looked up afresh at each call, so the result fits the GUI loaded at that
    // moment. A pointer from it must not be kept across a reset of the GUI system.
    static GUIWindow* find(const wchar_t* name) { return GUISystem::getInstance()->findWindow(name); }
    template <typename Widget>
    static Widget& widget(const wchar_t* name)
    {
        // The name must be in guiText() with exactly this kind of widget, since the reference is
        // formed from the cast's result.
        auto* found = dynamic_cast<Widget*>(find(name));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    static void activate(const wchar_t* menu) { GUIMenuManagerN::getInstance().activateMenuByName(menu, 0.0); }
    static std::wstring activeMenu()
    {
        // Having no active menu gives the text "(none)" instead of a null pointer, so a failed
        // comparison prints something readable.
        GUIMenuN* menu = GUIMenuManagerN::getInstance().getActiveMenu();
        return menu ? menu->getName() : L"(none)";
    }

    // A click on a window of that name which is not part of the GUI: the rows go by the name.
    void click(const std::wstring& name)
    {
        // The window is a new one that merely has the name, and it is released once the click is
        // handled. Rows that compare with a remembered widget do not take it for theirs; tests of
        // such rows use clickWindow(), which passes the GUI's own window.
        GUIWindow* window = GUIWindowTestSupport::windowFrom(GUIWindowTestSupport::windowText(name, L""));
        game->onWindowClicked(*window);
        window->release();
    }
    // A click on a window of the test's GUI.
    void clickWindow(const wchar_t* name) { game->onWindowClicked(*find(name)); }

    // The first variant of the catalogue made the actual one, dealt with the game number 4711.
    SolVariant* dealFirstVariant()
    {
        // The catalogue must have at least one category, game and variant. The variant is chosen
        // through the manager, so it becomes the actual one that the highscore and save rows work
        // on, and then its file is loaded into the emptied table. The returned variant belongs to
        // the catalogue, so changes to it outlast the test.
        SolCategorie* categorie = game->solitaireManager->getCategories().front();
        SolSolitaire* solitaire = categorie->getGames().front();
        SolVariant* variant = solitaire->getVariants().front();
        EXPECT_TRUE(game->solitaireManager->selectVariantByNames(categorie->getName(), solitaire->getName(),
                                                                 variant->getName()));
        game->kartenmanager->reset();
        EXPECT_TRUE(game->kartenmanager->loadFile(variant->file));
        // A fixed game number makes the deal repeatable instead of leaving the cards to chance.
        // The check below makes sure that cards are really on the table.
        game->kartenmanager->startGame(nullptr, L"4711", true, {}, {}, 0.0f);
        EXPECT_FALSE(game->kartenmanager->getKarten().empty());
        return variant;
    }

    // An active profile of that name (the manager owns it).
    Profil* activeProfil(const wchar_t* name)
    {
        // The menus are marked as seen before the profile becomes active, so no menu can meet it
        // unmarked. TUTORIALMENU is not in MENU_NAMES and stays unseen, which the tutorial box
        // test needs for its strip to start.
        auto* profil = new Profil(name);
        // No menu strip pops up when a test's menus become active.
        for (const wchar_t* menu : MENU_NAMES)
            profil->setTutorialShown(menu);
        game->profilManager->addProfil(profil);
        game->profilManager->setActiveProfil(profil);
        return profil;
    }

    // Achievements the tool rows count, for this test only.
    void addToolAchivements()
    {
        for (const wchar_t* name : {L"UNDO_USED", L"UNDOSTART_USED", L"REDO_USED", L"REDOEND_USED", L"SHUFFLE_USED",
                                    L"TIPP_USED"}) {
            // An achievement that is already there is kept with its value, and no second one of
            // the name is added. The manager takes over the new objects.
            if (!game->achivementManager->findAchivement(name))
                game->achivementManager->addAchivement(new Achivement(name, 1.0f, 2.0f, 3.0f, true));
        }
    }
    float achivementValue(const wchar_t* name) const
    {
        // A missing achievement gives -1, which cannot be mistaken for one that exists and has
        // counted nothing, which gives 0.
        Achivement* achivement = game->achivementManager->findAchivement(name);
        return achivement ? achivement->value : -1.0f;
    }

    // The object belongs to the environment and lives on after the test, so the fixture neither
    // creates nor deletes it.
    SolitaireGame2* game = nullptr;
    // One inner list per program start, holding the program and its arguments, such as "xdg-open"
    // and a folder.
    std::vector<std::vector<std::string>> started;
    std::vector<std::wstring> sounds;
};

// [SECTION] Dispatcher: rows as a table

TEST_F(ButtonsTest, RowsOpenTheMenusOfTheirState)
{
    // The state function is applied after the reset and just before the click. A row that expects
    // HAUPTMENU says that the click opened no menu, as that is the one active beforehand.
    struct Case {
        const wchar_t* window;
        std::function<void(SolitaireGame2&)> state;
        const wchar_t* menu;
        const char* why;
    };
    const auto none = [](SolitaireGame2&) {};
    const auto story = [](SolitaireGame2& g) { g.storyFlag = true; };
    const Case cases[] = {
        {L"P_NEUSTART", none, L"INGAMEMENU", "restart from the pause menu"},
        {L"A_RESTART", none, L"INGAMEMENU", "restart from the results page"},
        {L"A_NEWGAME", none, L"INGAMEMENU", "a new deal from a free game's results page"},
        {L"A_REPLAY", none, L"INGAMEMENU", "the same deal again from a free game's results page"},
        {L"P_HILFE", none, L"INGAMEMENU", "help from the pause menu (no variant: no strip)"},
        {L"I_Info", none, L"INGAMEMENU", "the in-game info button"},
        {L"P_ENDE", none, L"FREIESSPIELMENU", "leaving a free game"},
        {L"P_ENDE", story, L"LEVELAUSWAHLMENU", "leaving a campaign level"},
        {L"HSE_COPYSEED", none, L"STATISTIKENGAMEMENU", "nothing selected: only the menu"},
        {L"HSE_DELETE", none, L"STATISTIKENGAMEMENU", "no variant: only the menu"},
        {L"HSE_SPIELEN", none, L"HAUPTMENU", "nothing selected: nothing replays"},
        {L"A_BACK", none, L"FREIESSPIELMENU", "free game results"},
        {L"A_NEXT", [](SolitaireGame2& g) { g.storyFlag = g.levelAbandoned = g.nextLevelUnlocked = true; },
         L"LEVELAUSWAHLMENU", "an abandoned level goes to the map"},
        {L"A_NEXT", story, L"LEVELAUSWAHLMENU", "no level unlocked"},
        {L"A_NEXT", [](SolitaireGame2& g) { g.storyFlag = g.nextLevelUnlocked = true; g.nextChapter = 99; },
         L"LEVELAUSWAHLMENU", "after the campaign's last level there is no next one to start"},
        {L"I_Load", none, L"GAME_NOTLOADED_MENU", "no quick save"},
        {L"I_Save", none, L"HAUPTMENU", "no variant: nothing written, no menu"},
        {L"GOS_OK", none, L"HAUPTMENU", "no variant: nothing written, no menu"},
        {L"P_NEUButton", none, L"HAUPTMENU", "the dialog's menu is not among the test's menus"},
        {L"P_NEUButton",
         [](SolitaireGame2& g) {
             // The profiles P0 to P19 fill the manager to its limit of 20, so the button asks for
             // one too many and gets the error menu.
             for (int i = 0; i < 20; ++i)
                 g.profilManager->addProfil(new Profil(L"P" + std::to_wstring(i)));
         },
         L"PROFILE_ERROR_MENU", "20 profiles are the most"},
        {L"US_OK", none, L"HAUPTMENU", "no mode waits for an answer"},
        {L"US_CANCEL", none, L"HAUPTMENU", "no mode waits for an answer"},
        {L"NO_SUCH_ROW", none, L"HAUPTMENU", "a window without a row"},
    };
    for (const Case& c : cases) {
        // Each row starts from the same flags and the same menu, otherwise the menu left by one
        // click could pass as the result of the next.
        resetGameState();
        activate(L"HAUPTMENU");
        c.state(*game);
        click(c.window);
        EXPECT_EQ(activeMenu(), c.menu) << c.why;
        // resetGameState() does not touch the profiles, so the 20 of the full-list row are taken
        // out here. Left in, they would change the rows that follow.
        while (game->profilManager->getProfilCount() > 0)
            game->profilManager->removeProfil(game->profilManager->getProfil(0));
    }
    // The flag is cleared first, because the rows of the table may have left it set. After this
    // reset, only the click on P_ENDE can have raised it.
    resetGameState();
    click(L"P_ENDE");
    EXPECT_TRUE(game->levelAbandoned);
}

TEST_F(ButtonsTest, RowsWithAndWithoutTheirWindows)
{
    // Without the achievements, TIPP_USED would read -1 at each check and the counts below would
    // mean nothing.
    addToolAchivements();
    // With the windows: the end-game window goes, the level panel blends away, the hint button
    // is disabled while it recharges.
    clickWindow(L"I_END_GAME");
    // 2000 is the top edge of the panel's "AUS" goal. No frame has run since the click, so the
    // window was moved there without blending, unlike the level panel, which is still on its way
    // after LA_CLOSE.
    EXPECT_EQ(game->endGameWindow->getAbsoluteRect().top, 2000.0f) << "taken at once";
    click(L"LA_CLOSE");
    EXPECT_TRUE(game->levelPanel->getGoalBlend().isBlending());
    game->tipButton->getOptions().enabled = true;
    // The recharge is put at 0.7 so that the 0 afterwards shows a fresh start. From 0, a click
    // that left it alone would look the same.
    game->tipRecharge.setPosition(0.7f);
    click(L"I_TIPP");
    EXPECT_FALSE(game->tipButton->getOptions().enabled);
    EXPECT_FLOAT_EQ(game->tipRecharge.position, 0.0f);
    EXPECT_FLOAT_EQ(achivementValue(L"TIPP_USED"), 1.0f) << "a hint always counts";

    // Without them the rest of each row still runs, and nothing breaks.
    game->endGameWindow = nullptr;
    // The windows themselves still stand in the GUI; just the game's pointers are cleared. This
    // shows that the rows work through the pointers and skip the part whose pointer is null, while
    // the hint still counts.
    game->levelPanel = nullptr;
    game->tipButton = nullptr;
    game->storyPicture = nullptr;
    for (const wchar_t* name : {L"I_END_GAME", L"LA_CLOSE", L"LA_AuswahlFrame", L"I_TIPP"})
        click(name);
    EXPECT_FLOAT_EQ(achivementValue(L"TIPP_USED"), 2.0f);
    GUISystem::getInstance()->reset(); // not one window of the rows is left
    // The reset took the windows away, so the remembered widgets would be pointers to windows that
    // are gone. They are set to null before the next click, as later rows might otherwise use
    // them.
    game->tooltipTypeLabel = nullptr;
    game->partikelAmountLabel = nullptr;
    game->tutorialBoxes[0] = game->tutorialBoxes[1] = game->tutorialBoxes[2] = nullptr;
    click(L"HSE_COPYSEED");
    EXPECT_EQ(activeMenu(), L"STATISTIKENGAMEMENU");
    click(L"O_PARTIKELSPWANMULT");
    EXPECT_FLOAT_EQ(StyleManager::getInstance()->getPartikelSpawnMult(), 1.0f)
        << "a window of that name that is not the remembered label is no particle button";
}

TEST_F(ButtonsTest, TooltipTypeAndParticleAmountCycleByTheirLabels)
{
    StyleManager* styles = StyleManager::getInstance();
    // The starting type is read, not assumed, as the style manager outlives the tests. With three
    // types, the third click has to bring it back, while the first has to give a different one.
    const TooltipType start = styles->getTooltipType();
    std::vector<int> types;
    for (int i = 0; i < 3; ++i) {
        clickWindow(L"O_TOOLTIPTYPE");
        types.push_back(int(styles->getTooltipType()));
    }
    EXPECT_EQ(types.back(), int(start)) << "three clicks come back to the start";
    EXPECT_NE(types[0], int(start));

    // The next amount follows from the present one, so the start is fixed. From 1.0 the clicks
    // give 0.0, 0.3, 1.0 and 0.0 again; the fourth shows that the cycle closes.
    styles->setPartikelSpawnMult(1.0f);
    std::vector<float> amounts;
    for (int i = 0; i < 4; ++i) {
        clickWindow(L"O_PARTIKELSPWANMULT");
        amounts.push_back(styles->getPartikelSpawnMult());
    }
    EXPECT_EQ(amounts, (std::vector<float>{0.0f, 0.3f, 1.0f, 0.0f}));
}

// [SECTION] Dispatcher: highscores, help, tools, quick saves

TEST_F(ButtonsTest, HighscoreRowsActOnlyOnAnEntryStillInTheList)
{
    // The deal makes the variant the actual one, and the rows look for the selected entry in its
    // list.
    SolVariant* variant = dealFirstVariant();
    auto* listed = new HighscoreEintrag(L"Anna", L"4711");
    variant->highscores.push_back(listed);
    // An entry that left the list (its list was reset or trimmed) but is still alive here.
    auto* gone = new HighscoreEintrag(L"Bert", L"999");
    GUILabel& seed = widget<GUILabel>(L"FG_SEED");
    // The text is a marker: if it is still there after HSE_COPYSEED, the row has copied nothing.
    seed.setText(L"untouched");

    // The selection points to an entry that was never put into the list, so each of the three rows
    // has to compare it with the list before acting. The list's one entry must also survive
    // HSE_DELETE, which is why its size is checked.
    game->selectedHighscore = gone;
    game->gameName = L"running";
    click(L"HSE_COPYSEED");
    EXPECT_EQ(seed.getText(), L"untouched");
    click(L"HSE_DELETE");
    EXPECT_EQ(variant->highscores.size(), 1u);
    // HSE_COPYSEED has opened the statistics menu in the meantime. The main menu is made active
    // again, so that it can show that HSE_SPIELEN opens nothing.
    activate(L"HAUPTMENU");
    click(L"HSE_SPIELEN");
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");

    game->selectedHighscore = listed;
    click(L"HSE_COPYSEED");
    EXPECT_EQ(seed.getText(), L"4711");
    EXPECT_TRUE(game->gameName.empty()) << "the copied number deals, not the running game's";
    // The row takes the entry out of the list and clears the selection with it, so no pointer to a
    // removed entry stays behind. The test must not use "listed" after this click either.
    click(L"HSE_DELETE");
    EXPECT_TRUE(variant->highscores.empty());
    EXPECT_EQ(game->selectedHighscore, nullptr);

    // Resetting the variant's statistics drops the selection with the list.
    auto* again = new HighscoreEintrag(L"Carl", L"12");
    variant->highscores.push_back(again);
    game->selectedHighscore = again;
    click(L"STG_RESET");
    EXPECT_TRUE(variant->highscores.empty());
    EXPECT_EQ(game->selectedHighscore, nullptr);
    // This entry never belonged to a list, so the test has to release it itself. The other two
    // went with the variant's list.
    gone->release();
}

TEST_F(ButtonsTest, ResetsClearStatisticsAndTheProfilesTutorialLists)
{
    SolVariant* variant = dealFirstVariant();
    // Each variant gets an entry of its own, as each list looks after its own entries. A reset
    // that reached just the actual variant would leave the others filled and fail in the loop
    // below.
    for (SolVariant* each : game->solitaireManager->getAllVariants())
        each->highscores.push_back(new HighscoreEintrag(L"Anna", L"1"));
    click(L"ST_RESET");
    for (SolVariant* each : game->solitaireManager->getAllVariants())
        EXPECT_TRUE(each->highscores.empty()) << std::string(each->getName().begin(), each->getName().end());
    EXPECT_TRUE(variant->highscores.empty());

    click(L"ResetStory"); // without a profile: nothing to reset
    click(L"H_ResetTut");
    Profil* profil = activeProfil(L"Anna");
    // Both lists are filled before the first reset, so the checks show that each button empties
    // its own: ResetStory leaves the seen tutorials, and H_ResetTut then clears them.
    profil->storyShown = {L"STORY_1"};
    profil->tutorialsShown = {L"HAUPTMENU"};
    click(L"ResetStory");
    EXPECT_TRUE(profil->storyShown.empty());
    EXPECT_FALSE(profil->tutorialsShown.empty());
    click(L"H_ResetTut");
    EXPECT_TRUE(profil->tutorialsShown.empty());
}

TEST_F(ButtonsTest, HelpTopicButtonsReadTheirNumberSafely)
{
    // Topic and page are what the game should hold after the click; pages count from 0. The rows
    // that expect -2 and -1 are refused names. 99999999999 is above 2147483647, the largest 32-bit
    // int, and U+0663 is an Arabic digit that a check for digits in general might accept.
    struct Case {
        const wchar_t* window;
        int topic, page;
        const char* why;
    };
    const Case cases[] = {
        {L"H_HELP_CREDITS", -1, 0, "the credits"},
        {L"H_HELP_S12", 12, 0, "topic 12"},
        {L"H_HELP_S007", 7, 0, "leading zeros"},
        {L"H_HELP_S3x", 3, 0, "the number that follows"},
        {L"H_HELP_S", -2, -1, "no number: nothing shows"},
        {L"H_HELP_Sx", -2, -1, "no digit"},
        {L"H_HELP_S-1", -2, -1, "no sign: the credits have their own button"},
        {L"H_HELP_S99999999999", -2, -1, "too large for a topic"},
        {L"H_HELP_S\x0663", -2, -1, "only the digits 0 to 9"},
    };
    for (const Case& c : cases) {
        // The empty state is set before each click, otherwise a refused name would still show the
        // topic of the row before it.
        game->helpTopic = -2;
        game->helpPage = -1;
        click(c.window);
        EXPECT_EQ(game->helpTopic, c.topic) << c.why;
        EXPECT_EQ(game->helpPage, c.page) << c.why;
    }
    // Page 2 is the third and last page, as pages count from 0. H_NEXT has no later page or topic
    // to go to and changes nothing; H_PREV goes back to page 1 of the same topic.
    game->helpTopic = 4;
    game->helpPage = 2;
    // The shipped topic 4 has three pages; this screen has no later topic nor the credits.
    click(L"H_NEXT");
    EXPECT_EQ(game->helpTopic, 4) << "no page after the last one here";
    EXPECT_EQ(game->helpPage, 2);
    click(L"H_PREV");
    EXPECT_EQ(game->helpTopic, 4);
    EXPECT_EQ(game->helpPage, 1);
}

TEST_F(ButtonsTest, UndoRedoAndShuffleSoundAndCountOnlyWhenTheyDidSomething)
{
    addToolAchivements();
    click(L"I_Undo_Step"); // an empty table has no history
    click(L"I_Redo_End");
    EXPECT_TRUE(sounds.empty());
    EXPECT_FLOAT_EQ(achivementValue(L"UNDO_USED"), 0.0f);

    dealFirstVariant();
    const GameStyle* style = StyleManager::getInstance()->getGameStyle();
    ASSERT_NE(style, nullptr);
    // The shuffle is the step in the history that the rows below undo and redo. Its sounds are
    // dropped afterwards, so that the list holds one for each row of the table.
    click(L"I_Shuffle");
    EXPECT_FLOAT_EQ(achivementValue(L"SHUFFLE_USED"), 1.0f);
    sounds.clear();
    struct Case {
        const wchar_t* window;
        const wchar_t* counted;
    };
    // The order matters, because each undo leaves a step for the redo after it: back one, forward
    // one, back to the start, forward to the end. The first row has no second counter, as its own
    // is UNDO_USED, which is checked for each row.
    const Case cases[] = {
        {L"I_Undo_Step", nullptr},
        {L"I_Redo_Step", L"REDO_USED"},
        {L"I_Undo_Start", L"UNDOSTART_USED"},
        {L"I_Redo_End", L"REDOEND_USED"},
    };
    // UNDO_USED goes up with each of the four clicks, redo included, so the expected value runs
    // from 1 to 4. The steps to the start and to the end also count in an achievement of their
    // own.
    float undos = 0.0f;
    for (const Case& c : cases) {
        click(c.window);
        EXPECT_FLOAT_EQ(achivementValue(L"UNDO_USED"), ++undos) << std::string(c.window, c.window + 12);
        if (c.counted) {
            EXPECT_FLOAT_EQ(achivementValue(c.counted), 1.0f);
        }
    }
    EXPECT_EQ(sounds.size(), 4u);
    click(L"I_Redo_Step"); // at the end of the history: nothing to redo
    EXPECT_FLOAT_EQ(achivementValue(L"UNDO_USED"), undos);
    EXPECT_EQ(sounds.size(), 4u);
}

TEST_F(ButtonsTest, SaveNeverWritesOverAQuickSaveOnlyTheAnswerDoes)
{
    SolVariant* variant = dealFirstVariant();
    // The variant belongs to the catalogue and keeps its quick save from test to test. It is
    // emptied so that the first I_Save finds none and saves without asking.
    variant->quickSave.clear();
    click(L"I_Save");
    EXPECT_EQ(activeMenu(), L"GAME_SAVED_MENU");
    ASSERT_TRUE(game->solitaireManager->hasQuickSave());
    EXPECT_TRUE(fs::exists(Platform::toOsPath(ProfilManager::getFilePath()))) << "the profiles were saved";

    // The table moves on; a second save asks first and writes nothing.
    const XMLNode before = variant->quickSave;
    // The table is changed, so the second save has something new to write. I_Save must still do no
    // more than open the question; the writing is left to GOS_OK, which then shows the same menu
    // as a first save.
    game->kartenmanager->shuffleKarten();
    XMLNode now;
    game->kartenmanager->saveQuickSave(now);
    click(L"I_Save");
    EXPECT_EQ(activeMenu(), L"GAME_OVERWRITE_SAVE_MENU");
    EXPECT_EQ(variant->quickSave.getChildCount(), before.getChildCount());
    click(L"GOS_OK");
    EXPECT_EQ(activeMenu(), L"GAME_SAVED_MENU");
    click(L"I_Load");
    EXPECT_EQ(activeMenu(), L"GAME_LOADED_MENU");
}

// A quick save the disk does not take says so with the file and the reason; the table stays, and
// once there is room the same save goes through.
TEST_F(ButtonsTest, AFailedQuickSaveSaysWhyAndTheGameGoesOn)
{
    SolVariant* variant = dealFirstVariant();
    variant->quickSave.clear();
    // The file is removed first, so that finding none after the click shows that the failed save
    // left nothing behind. One from an earlier test would hide that.
    fs::remove(Platform::toOsPath(ProfilManager::getFilePath()));
    // The hook answers false for the Write step, which makes the write fail there with the
    // input/output error that the text below names. It holds for any atomic write in the program,
    // so it is taken out right after the click.
    Platform::setAtomicWriteHook([](Platform::AtomicWriteStep step) { return step != Platform::AtomicWriteStep::Write; });
    click(L"I_Save");
    Platform::setAtomicWriteHook(nullptr);
    EXPECT_FALSE(fs::exists(Platform::toOsPath(ProfilManager::getFilePath())));
    EXPECT_EQ(activeMenu(), L"GAME_SAVED_MENU") << "the quick save's answer";
    // Success and failure share one menu and differ in the title's key: GNS_TITLE for a failed
    // save, GS_TITLE for a good one.
    EXPECT_EQ(widget<GUILabel>(L"GS_Title").getTextId(), L"GNS_TITLE") << "nothing claims success";
    const std::wstring file = fromUtf8(Platform::toOsPath(ProfilManager::getFilePath()));
    EXPECT_EQ(widget<GUILabel>(L"GS_Text").getText(),
              L"The game could not be saved to " + file + L": Input/output error. Make room and save again.");
    EXPECT_FALSE(game->kartenmanager->isGameEndAnnounced()) << "the game goes on";

    // Once there is room, the same save goes through and says so.
    activate(L"INGAMEMENU");
    click(L"I_Save");
    // The question comes up because the variant already has a quick save from the attempt whose
    // file could not be written. Hence the second try goes through GOS_OK.
    EXPECT_EQ(activeMenu(), L"GAME_OVERWRITE_SAVE_MENU");
    click(L"GOS_OK");
    EXPECT_EQ(activeMenu(), L"GAME_SAVED_MENU");
    EXPECT_EQ(widget<GUILabel>(L"GS_Title").getTextId(), L"GS_TITLE");
    // The failure put a finished sentence with the path into this label. A good save has to bring
    // the label back to its key, or the old message would still stand under the new title.
    EXPECT_TRUE(widget<GUILabel>(L"GS_Text").isTextIdMode());
    EXPECT_EQ(widget<GUILabel>(L"GS_Text").getTextId(), L"GS_TEXT");
    EXPECT_TRUE(fs::exists(Platform::toOsPath(ProfilManager::getFilePath()))) << "the profiles were saved";
}

// [SECTION] Dispatcher: story, tutorial strip, wallpaper, update page, leaving the options

TEST_F(ButtonsTest, StoryClicksGoToTheRunningPartInItsWindowsUnitSquare)
{
    RecordingStoryPart part;
    // The game reads the pointer's position from this shared input state, so the test sets it
    // directly and needs no input device.
    MouseState& mouse = DirectInputInterface::getInputStates()->mouse;
    mouse.absoluteX = 150.0f; // the story window spans 100..300 x 100..200
    mouse.absoluteY = 125.0f;
    click(L"T_STORY_CLICK");
    EXPECT_TRUE(part.points.empty()) << "no part runs";

    game->runningStoryPart = &part;
    struct Case {
        bool storyWindow;
        float x, y;
        D3DXVECTOR2 point;
        const char* why;
    };
    // In the window the point is the distance from its top left corner divided by its size: (150 -
    // 100) / 200 = 0.25 and (125 - 100) / 100 = 0.25. Without the window the screen of 1024 by 768
    // takes its place: 512 / 1024 = 0.5 and 384 / 768 = 0.5.
    const Case cases[] = {
        {true, 150.0f, 125.0f, D3DXVECTOR2(0.25f, 0.25f), "inside the story window"},
        {true, 300.0f, 200.0f, D3DXVECTOR2(1.0f, 1.0f), "its bottom right corner"},
        {true, 100.0f, 100.0f, D3DXVECTOR2(0.0f, 0.0f), "its top left corner"},
        {false, 512.0f, 384.0f, D3DXVECTOR2(0.5f, 0.5f), "without the story window the screen is the square"},
    };
    for (const Case& c : cases) {
        game->storyPicture = c.storyWindow ? find(L"T_STORY_BILD") : nullptr;
        mouse.absoluteX = c.x;
        mouse.absoluteY = c.y;
        // The list is emptied for each case, so a size of 1 means that this very click reached the
        // part once. The check has to be fatal, as the lines after it read the first point.
        part.points.clear();
        click(L"T_STORY_CLICK");
        ASSERT_EQ(part.points.size(), 1u) << c.why;
        EXPECT_FLOAT_EQ(part.points[0].x, c.point.x) << c.why;
        EXPECT_FLOAT_EQ(part.points[0].y, c.point.y) << c.why;
    }
}

TEST_F(ButtonsTest, TheStripsNextButtonMovesItOnAndEndsItAfterItsLastPage)
{
    // Forced, as the profile has seen it (and the introduction, so that no other strip follows).
    Profil* profil = activeProfil(L"Anna");
    // TUTORIALMENU is the mark that activeProfil() does not set. Without it the introduction could
    // start beside the strip under test, and the strip would not be gone after its last page.
    profil->setTutorialShown(L"TUTORIALMENU");
    profil->setTutorialShown(L"HAUPTMENU");
    activate(L"HAUPTMENU");
    SolTutorialManager* tutorials = game->solTutorialManager;
    ASSERT_TRUE(tutorials->showTutorial(L"HAUPTMENU", true, false, D3DXVECTOR2(0.0f, 0.0f)))
        << "the shipped main menu strip has two pages";
    // The first click goes from page one to page two, and the second goes past the last page and
    // ends the strip.
    click(L"TUT_Next");
    EXPECT_TRUE(tutorials->isRunning());
    click(L"TUT_Next");
    EXPECT_FALSE(tutorials->isRunning());
    EXPECT_EQ(TutorialManager::getInstance()->getCurrentStrip(), nullptr);
    click(L"TUT_Next"); // no strip: still the strip's button, nothing else happens
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
}

TEST_F(ButtonsTest, WallpaperGoesIntoTheUserFolderWhichIsThenShown)
{
    auto* texture = new Texture2D();
    // The row finds the picture by the clicked window's own name, so the texture has to carry it.
    // The file name comes from the window's USER_ID instead: "wall1" becomes wall1.png.
    texture->setName(L"EX_WALLPAPER_1");
    ASSERT_TRUE(texture->createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    game->d3dInterface->getTextureManager()->addTexture(texture, true);
    // The same string is used for the expected messages, for the file checks and for the argument
    // to xdg-open, so the path has to be put together just as the game does it.
    const std::string folder = Platform::toOsPath(game->engine->getAppInfo()->getSavePath()) + "/Wallpapers";
    const auto wallpaperWindow = [](const std::wstring& name, const std::wstring& userId) {
        return GUIWindowTestSupport::windowFrom(
            GUIWindowTestSupport::windowText(name, L"", L"", L"USER_ID=\"" + userId + L"\""));
    };
    const auto clickOn = [this](GUIWindow* window) {
        game->onWindowClicked(*window);
        window->release();
    };

    // A failed write is told to the player, and nothing claims success.
    setenv("QUINDLE_NO_DIALOGS", "1", 1); // the player's box becomes a line on standard error
    // The first failure comes at the Rename step, the last one before the picture has its final
    // name, so no wall1.png may be left. Standard error is captured across this failure and the
    // next, and both messages are looked for in the one text.
    Platform::setAtomicWriteHook([](Platform::AtomicWriteStep step) { return step != Platform::AtomicWriteStep::Rename; });
    ::testing::internal::CaptureStderr();
    clickOn(wallpaperWindow(L"EX_WALLPAPER_1", L"wall1"));
    Platform::setAtomicWriteHook(nullptr);
    // The second failure needs something else in the folder's place, so the folder goes and a
    // plain file takes its name. The file is removed again below, or the good save at the end
    // could not create the folder.
    fs::remove_all(folder);
    std::ofstream(folder) << "a file in the folder's place";
    clickOn(wallpaperWindow(L"EX_WALLPAPER_1", L"wall1"));
    fs::remove(folder);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("The wallpaper could not be saved as " + folder + "/wall1.png: Input/output error."),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("The wallpaper could not be saved as " + folder +
                        "/wall1.png: a file or folder of that name is in the way."),
              std::string::npos)
        << told;
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
    EXPECT_FALSE(fs::exists(folder + "/wall1.png"));

    // No texture of that name, or a USER_ID that is no plain file name: nothing either.
    clickOn(wallpaperWindow(L"NO_WALLPAPER", L"wall1"));
    // Joined to the folder, this name would lead to outside.png one level up, which is why that
    // place is checked below. A good save would also have started a program, so the empty list
    // covers the three refused clicks.
    clickOn(wallpaperWindow(L"EX_WALLPAPER_1", L"../outside"));
    clickOn(wallpaperWindow(L"EX_WALLPAPER_1", L""));
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(fs::exists(fs::path(folder).parent_path() / "outside.png"));

    clickOn(wallpaperWindow(L"EX_WALLPAPER_1", L"wall1"));
    EXPECT_TRUE(fs::exists(folder + "/wall1.png"));
    ASSERT_EQ(started.size(), 1u);
    // The desktop is handed the folder, not the picture in it. Exactly one start is recorded
    // although several clicks came before, so the failed and refused ones opened nothing.
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", folder}));
    EXPECT_EQ(widget<GUILabel>(L"EWS_STATUS").getText(), L"Saved as " + fromUtf8(folder + "/wall1.png"));
    EXPECT_EQ(activeMenu(), L"EXTRASMENUW_SAVED");
}

TEST_F(ButtonsTest, UpdateButtonHandsNoEmptyAddressToTheDesktop)
{
    // The test has a meaning just as long as the page is empty, so this is checked first; with an
    // address set, the button would have something to open.
    ASSERT_TRUE(game->engine->getAppInfo()->getUpdatePage().empty()) << "this build names no update page";
    click(L"O_UPDATE");
    EXPECT_TRUE(started.empty());
}

TEST_F(ButtonsTest, LeavingTheOptionsStepsBackPastThemAndChangesNoUntouchedMode)
{
    D3DInitParams* settings = game->d3dInterface->getInitParams();
    // With the main menu from SetUp(), the history now runs HAUPTMENU, OPTIONENMENU, WARNINGMENU,
    // USE_SETTINGS_MENU. One O_Back has to pass the last three and stop at the screen from which
    // the options were opened.
    activate(L"OPTIONENMENU");
    activate(L"WARNINGMENU");
    activate(L"USE_SETTINGS_MENU");
    // The resolution slider shows its first mode for a mode the device does not list (-1);
    // untouched, that is no choice.
    game->currentDisplayMode = -1;
    game->chosenDisplayMode = 0;
    click(L"O_Back");
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
    EXPECT_FALSE(settings->confirmationPending) << "the device was not asked for a mode";

    // Moved, but back to what is in use: still nothing to change.
    activate(L"OPTIONENMENU");
    // The slot is called for on and then for off, so the control counts as moved while the chosen
    // value is again the one in use. Leaving must compare the values as well, and clear the flag
    // for the next visit.
    game->onFullscreenSlider(widget<GUISlider>(L"FullscreenSlider"), 1.0f);
    game->onFullscreenSlider(widget<GUISlider>(L"FullscreenSlider"), 0.0f);
    EXPECT_TRUE(game->displayControlMoved);
    game->chosenDisplayMode = game->currentDisplayMode;
    click(L"O_Back");
    EXPECT_FALSE(game->displayControlMoved);
    EXPECT_FALSE(settings->confirmationPending);
    EXPECT_FALSE(game->currentFullscreen);

    // Options opened first thing: the walk stops at the history's start.
    GUIMenuManagerN::getInstance().reset();
    XMLNode menusRoot = GUITestSupport::parseNode(menusText());
    GUIMenuManagerN::getInstance().load(menusRoot, L"test.mnu");
    activate(L"OPTIONENMENU");
    click(L"O_Back");
    EXPECT_EQ(activeMenu(), L"OPTIONENMENU");
}

TEST_F(ButtonsTest, AChosenModeIsAskedForAndTheAnswerKeepsOrRestoresIt)
{
    D3DInitParams* settings = game->d3dInterface->getInitParams();
    const D3DDISPLAYMODE before = settings->displayMode;
    // Both answers go through the same request and differ in where they lead: US_OK goes back past
    // the options to the main menu, US_CANCEL shows the options again. Size and window mode stay
    // the same in both rounds, as the device's own mode is asked for.
    for (const wchar_t* answer : {L"US_CANCEL", L"US_OK"}) {
        activate(L"HAUPTMENU");
        activate(L"OPTIONENMENU");
        // The request needs both halves: a chosen mode that differs from the current one, here 0
        // against -1, and the flag that the player moved a control. The test before this one
        // leaves the flag down and gets no request.
        game->currentDisplayMode = -1;
        game->chosenDisplayMode = 0; // no mode is listed here: the device's own stands in
        game->displayControlMoved = true;
        click(L"O_Back");
        EXPECT_EQ(activeMenu(), L"USE_SETTINGS_MENU") << "the device asks the player";
        EXPECT_TRUE(settings->confirmationPending);
        EXPECT_EQ(game->chosenDisplayMode, game->currentDisplayMode) << "both follow the device";
        click(answer);
        EXPECT_FALSE(settings->confirmationPending);
        const bool kept = std::wstring(answer) == L"US_OK";
        EXPECT_EQ(activeMenu(), kept ? L"HAUPTMENU" : L"OPTIONENMENU");
        EXPECT_EQ(settings->displayMode.Width, before.Width);
        EXPECT_EQ(settings->displayMode.Height, before.Height);
        EXPECT_TRUE(settings->presentParams.Windowed);
    }
}

// [SECTION] Options: sliders, full screen, tutorial boxes, particle amount

TEST_F(ButtonsTest, SlidersStoreTheirSettingAndShowWholePercent)
{
    auto* settings = dynamic_cast<MyGlobals*>(game->engine->getUserGlobals());
    ASSERT_NE(settings, nullptr);
    LanguageManager* texts = game->engine->getLanguageManager();
    // The slot is held as a pointer to a member function and called directly with the slider.
    // "stored" reads the value from where that slot puts it, so one loop serves settings and style
    // values alike.
    struct Case {
        const wchar_t* slider;
        void (SolitaireGame2::*slot)(GUISlider&, const float&);
        const wchar_t* key;
        std::function<float()> stored;
        float expected;
    };
    // 37.9 tells cutting off from rounding: the label has to show 37, where rounding would give
    // 38. The volumes keep the slider's value as it is, while card scale and randomness are stored
    // as a fraction, 37.9 / 100 = 0.379.
    const Case cases[] = {
        {L"SoundSlider", &SolitaireGame2::onSoundSlider, L"O_SOUND_VOLUME_PERC", [&] { return settings->getSoundVolume(); },
         37.9f},
        {L"MusicSlider", &SolitaireGame2::onMusicSlider, L"O_MUSIC_VOLUME_PERC", [&] { return settings->getMusicVolume(); },
         37.9f},
        {L"ScaleSlider", &SolitaireGame2::onScaleSlider, L"O_SCALE_PERC", [] { return scaleParam; }, 0.379f},
        {L"RandomSlider", &SolitaireGame2::onRandomSlider, L"O_RANDOM_PERC", [] { return styleParam; }, 0.379f},
    };
    for (const Case& c : cases) {
        GUISlider& slider = widget<GUISlider>(c.slider);
        (game->*c.slot)(slider, 37.9f);
        EXPECT_FLOAT_EQ(c.stored(), c.expected) << std::string(c.slider, c.slider + 6);
        ASSERT_NE(slider.getLabel(), nullptr);
        EXPECT_EQ(slider.getLabel()->getText(), texts->format(c.key, {37})) << "truncated, not rounded";
    }
    // TearDown() puts back the card scale but not this value, so the test does it itself.
    StyleManager::getInstance()->setStyleParam(0.0f);
}

TEST_F(ButtonsTest, CardSizeSliderResizesTheCardsOnTheTable)
{
    dealFirstVariant();
    // The same card is measured before and after, which shows that the slider resizes cards
    // already dealt and not just later ones. At 100 the card has the full size of its card set.
    Karte* karte = game->kartenmanager->getKarten().front();
    game->onScaleSlider(widget<GUISlider>(L"ScaleSlider"), 0.0f);
    const D3DXVECTOR2 smallest = karte->getCardSize();
    game->onScaleSlider(widget<GUISlider>(L"ScaleSlider"), 100.0f);
    const D3DXVECTOR2 largest = karte->getCardSize();
    EXPECT_GT(largest.x, smallest.x);
    EXPECT_GT(largest.y, smallest.y);
    EXPECT_EQ(largest, StyleManager::getInstance()->getKartenset()->cardSize);
}

TEST_F(ButtonsTest, FullScreenControlsChooseAndSayOnOrOff)
{
    LanguageManager* texts = game->engine->getLanguageManager();
    GUISlider& slider = widget<GUISlider>(L"FullscreenSlider");
    struct Case {
        float value;
        bool on;
    };
    // The slider counts as on just above the middle: 0.5 is still off and 0.51 is on. Off and on
    // alternate, so that each step has to change what the one before it left.
    for (const Case& c : {Case{0.5f, false}, Case{0.51f, true}, Case{0.0f, false}, Case{1.0f, true}}) {
        game->onFullscreenSlider(slider, c.value);
        EXPECT_EQ(game->chosenFullscreen, c.on) << c.value;
        // The slider's label shows two texts joined, its own and the word for on or off, while its
        // key stays O_FULLSCREEN. The check box below does it the other way and changes the key
        // itself.
        EXPECT_EQ(slider.getLabel()->getText(), texts->getString(L"O_FULLSCREEN") + texts->getString(c.on ? L"O_AN" : L"O_AUS"))
            << c.value;
        EXPECT_EQ(slider.getLabel()->getTextId(), L"O_FULLSCREEN") << "the label keeps its own key";
    }
    EXPECT_FALSE(game->currentFullscreen) << "only chosen; the options apply it when left";

    GUICheckbox& box = widget<GUICheckbox>(L"O_Fullscreen");
    // The slot takes the new state from the button it is given, so the button is set before each
    // call.
    box.getButton()->setChecked(false);
    game->onFullscreenToggled(*box.getButton());
    EXPECT_FALSE(game->chosenFullscreen);
    EXPECT_EQ(box.getLabel()->getTextId(), L"O_AUS");
    box.getButton()->setChecked(true);
    game->onFullscreenToggled(*box.getButton());
    EXPECT_TRUE(game->chosenFullscreen);
    EXPECT_EQ(box.getLabel()->getTextId(), L"O_AN");
}

TEST_F(ButtonsTest, TutorialBoxesFollowEachOtherAndOnlyTwoOfThemStartTheStrip)
{
    XMLNode strip = GUITestSupport::parseNode(
        L"<TUTORIAL><STRIP NAME=\"TUTORIALMENU\"><PAGE NAME=\"TM_1\"/><PAGE NAME=\"TM_2\"/></STRIP></TUTORIAL>");
    TutorialManager::getInstance()->load(strip, L"test strip");
    int strips = 0;
    // The lambda counts in a local variable, so it has to be disconnected before the test ends;
    // the tutorial manager lives on and would otherwise write to a variable that is gone.
    game->solTutorialManager->tutorialStarted.connect(this, [&strips] { ++strips; });

    GUICheckbox* boxes[3] = {game->tutorialBoxes[0], game->tutorialBoxes[1], game->tutorialBoxes[2]};
    for (GUICheckbox* box : boxes)
        ASSERT_NE(box, nullptr);
    // Without a profile only the boxes follow.
    boxes[0]->getButton()->setChecked(true);
    game->onTutorialCheckbox(*boxes[0]->getButton());
    for (GUICheckbox* box : boxes)
        EXPECT_TRUE(box->getButton()->isChecked());
    EXPECT_EQ(strips, 0);

    // The profile has not seen TUTORIALMENU, so its strip is still due when a box is switched on.
    Profil* profil = activeProfil(L"Anna");
    struct Case {
        int box;
        bool on;
        int strips; // strips started so far
        const char* why;
    };
    // The rows build on one another, and the strip count is a running total. Box 2 starts nothing,
    // box 1 starts the strip once, and box 0 finds it already seen, so the total stays at 1.
    // Changing the order changes the expected numbers.
    const Case cases[] = {
        {2, false, 0, "off on the new-profile screen"},
        {2, true, 0, "on, on the new-profile screen: no strip there"},
        {1, false, 0, "off"},
        {1, true, 1, "on, on the help screen: the strip starts once"},
        {0, false, 1, "off"},
        {0, true, 1, "the strip has been seen"},
    };
    for (const Case& c : cases) {
        GUICheckboxButton* button = boxes[c.box]->getButton();
        button->setChecked(c.on);
        game->onTutorialCheckbox(*button);
        EXPECT_EQ(profil->getShowTutorials(), c.on) << c.why;
        EXPECT_EQ(strips, c.strips) << c.why;
        // One toggle has to reach all three boxes, the clicked one included. Box 0 has its own
        // pair of texts, and the other two share O_AN and O_AUS.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(boxes[i]->getButton()->isChecked(), c.on) << c.why << ", box " << i;
            const std::wstring key = i == 0 ? (c.on ? L"SHOWTUTS_AN" : L"SHOWTUTS_AUS") : (c.on ? L"O_AN" : L"O_AUS");
            EXPECT_EQ(boxes[i]->getLabel()->getTextId(), key) << c.why << ", box " << i;
        }
        EXPECT_FALSE(game->tutorialBoxReentry);
    }
    game->solTutorialManager->tutorialStarted.disconnect(this);
}

TEST_F(ButtonsTest, ParticleAmountIsNamedInItsLabel)
{
    struct Case {
        float amount;
        const wchar_t* key;
    };
    // The name goes by ranges: 1.0 is normal, 0.3 to 0.75 is few, and 0.25 and below is off. The
    // limit thus lies between 0.25 and 0.3, and the three amounts of the button, 0.0, 0.3 and 1.0,
    // each get a different name.
    const Case cases[] = {{1.0f, L"O_NORMAL"}, {0.75f, L"O_WENIGE"}, {0.5f, L"O_WENIGE"},
                          {0.3f, L"O_WENIGE"}, {0.25f, L"O_AUS"},   {0.0f, L"O_AUS"}};
    for (const Case& c : cases) {
        game->showPartikelAmount(c.amount);
        EXPECT_EQ(game->partikelAmountLabel->getTextId(), c.key) << c.amount;
    }
    game->partikelAmountLabel = nullptr;
    game->showPartikelAmount(0.0f); // no label: nothing to name
}

// [SECTION] Options: display-mode confirmation, resolution

TEST_F(ButtonsTest, ConfirmationAsksCountsAndAnswers)
{
    game->onDisplayModeConfirmRequested();
    EXPECT_EQ(activeMenu(), L"USE_SETTINGS_MENU");
    // The label's text T_US formats the seconds with no decimals, so 7.2 shows as "7 s".
    game->onConfirmSecondsLeft(7.2f);
    EXPECT_EQ(widget<GUILabel>(L"US_LABEL").getText(), L"7 s");

    // A kept mode returns to the screen the options came from.
    activate(L"HAUPTMENU");
    activate(L"OPTIONENMENU");
    activate(L"USE_SETTINGS_MENU");
    game->onDisplayModeAnswered(true);
    EXPECT_EQ(activeMenu(), L"HAUPTMENU");
}

TEST_F(ButtonsTest, TimedOutConfirmationShowsTheRealModeInTheOptionsAgain)
{
    activate(L"OPTIONENMENU");
    activate(L"USE_SETTINGS_MENU");
    // The player had chosen full screen, which did not come.
    GUISlider& slider = widget<GUISlider>(L"FullscreenSlider");
    GUICheckbox& box = widget<GUICheckbox>(L"O_Fullscreen");
    // The widgets are set as well as the game's values, since all of them have to be put back.
    // Otherwise a slider that was off all along would pass the check below.
    slider.setValue(1.0f);
    game->onFullscreenSlider(slider, 1.0f);
    box.getButton()->setChecked(true);
    game->onFullscreenToggled(*box.getButton());
    // These values claim a full screen and a mode 5 that the device does not have in use. After
    // the timeout they must come from the device again and not from what was last chosen.
    game->currentFullscreen = true;
    game->currentDisplayMode = game->chosenDisplayMode = 5;

    game->onDisplayModeAnswered(false);
    const int deviceMode = game->d3dInterface->findDisplayMode(game->d3dInterface->getInitParams()->displayMode);
    EXPECT_EQ(game->currentDisplayMode, deviceMode);
    EXPECT_EQ(game->chosenDisplayMode, deviceMode);
    EXPECT_FALSE(game->currentFullscreen) << "the device runs in a window";
    EXPECT_FALSE(game->chosenFullscreen);
    EXPECT_FLOAT_EQ(slider.getValue(), 0.0f);
    EXPECT_EQ(slider.getLabel()->getText(), game->engine->getLanguageManager()->getString(L"O_FULLSCREEN") +
                                                game->engine->getLanguageManager()->getString(L"O_AUS"));
    EXPECT_FALSE(box.getButton()->isChecked());
    EXPECT_EQ(box.getLabel()->getTextId(), L"O_AUS");
    EXPECT_EQ(activeMenu(), L"OPTIONENMENU");
    EXPECT_FALSE(game->displayControlMoved) << "putting the widgets back is no choice of the player's";
}

TEST_F(ButtonsTest, TheChosenModeStaysNoneUntilThePlayerMovesTheResolutionSlider)
{
    D3DInitParams* settings = game->d3dInterface->getInitParams();
    // The game's own list is remembered, because the pointer is about to be turned to a vector of
    // this test. It has to be put back before that vector goes out of scope.
    std::vector<D3DDISPLAYMODE>* shipped = game->displayModes;
    // Three modes of the device's own size, none of them the mode in use.
    std::vector<D3DDISPLAYMODE> modes(3, settings->displayMode);
    for (std::size_t i = 0; i < modes.size(); ++i)
        modes[i].RefreshRate = unsigned(100 + i);
    game->displayModes = &modes;
    game->currentDisplayMode = game->chosenDisplayMode = -1;
    GUISlider& slider = widget<GUISlider>(L"AufloesungSlider");
    // The slider is put at the far end first, so that the 0 after showDisplayModeInUse() shows
    // that it was really moved back. That move must not count as a choice, or the mode would
    // become 0 instead of staying -1.
    slider.setValue(2.0f);
    game->showDisplayModeInUse(slider);
    EXPECT_FLOAT_EQ(slider.getValue(), 0.0f);
    EXPECT_EQ(slider.getLabel()->getText(), displayModeToString(settings->displayMode, L" ")) << "the mode in use";
    EXPECT_EQ(game->chosenDisplayMode, -1) << "standing at the start is no choice";

    // Opened and left untouched: nothing is asked of the device.
    activate(L"OPTIONENMENU");
    click(L"O_Back");
    EXPECT_FALSE(settings->confirmationPending);
    EXPECT_EQ(game->chosenDisplayMode, game->currentDisplayMode);

    // The player's move chooses, also a move back to the start.
    activate(L"OPTIONENMENU");
    // Setting the value is enough here: the slider's change reaches the game without a direct call
    // of the slot. Going back to 0 then gives mode 0 and not -1, because a move by the player is a
    // choice even when it ends where the slider stood.
    slider.setValue(2.0f);
    EXPECT_EQ(game->chosenDisplayMode, 2);
    EXPECT_EQ(slider.getLabel()->getText(), displayModeToString(modes[2], L" "));
    slider.setValue(0.0f);
    EXPECT_EQ(game->chosenDisplayMode, 0);
    EXPECT_TRUE(game->displayControlMoved);
    click(L"O_Back");
    EXPECT_TRUE(settings->confirmationPending) << "a chosen mode is asked for";
    // The question is answered so that no confirmation is still pending on the shared device when
    // the next part, or the next test, begins.
    click(L"US_CANCEL");

    // Without modes the slider's slot has nothing to choose.
    modes.clear();
    // The text is a marker: if the slot did anything with the empty list, the label would no
    // longer read "none".
    slider.getLabel()->setText(L"none");
    game->onResolutionSliderChanged(slider, 1.0f);
    EXPECT_EQ(slider.getLabel()->getText(), L"none");
    EXPECT_EQ(game->chosenDisplayMode, game->currentDisplayMode);
    // The list goes back before the local vector is destroyed, and the indexes are then worked out
    // anew, as they referred to the test's modes.
    game->displayModes = shipped;
    game->adoptDeviceDisplayMode();
}

TEST_F(ButtonsTest, ADisplayChangeCountsDownAndIsKeptOrLeftToGoBack)
{
    D3DInitParams* settings = game->d3dInterface->getInitParams();
    // The waiting time belongs to the shared device settings and is changed twice below. It is
    // kept here, set again at the start of each round and put back at the end.
    const unsigned waiting = settings->confirmationTime;
    GUICheckbox& box = widget<GUICheckbox>(L"O_Fullscreen");
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "kept" : "left alone");
        settings->confirmationTime = waiting;
        box.getButton()->setChecked(false);
        game->currentFullscreen = game->chosenFullscreen = false;
        activate(L"HAUPTMENU");
        activate(L"OPTIONENMENU");
        box.getButton()->setChecked(true);
        // The box is the player's choice in this test. The flag for full screen now differs from
        // the current one, so O_Back has something to ask for.
        game->onFullscreenToggled(*box.getButton());
        click(L"O_Back");
        ASSERT_EQ(activeMenu(), L"USE_SETTINGS_MENU");
        ASSERT_TRUE(settings->confirmationPending);
        game->d3dInterface->updateModeConfirmation();
        EXPECT_EQ(widget<GUILabel>(L"US_LABEL").getText(), L"10 s") << "the whole waiting time at first";
        // Later, 6.4 seconds are left.
        settings->confirmationTime = unsigned(Platform::tickCountMs() - settings->confirmationStart) + 6400;
        game->d3dInterface->updateModeConfirmation();
        EXPECT_EQ(widget<GUILabel>(L"US_LABEL").getText(), L"6 s");
        if (answer) {
            click(L"US_OK");
            EXPECT_EQ(activeMenu(), L"HAUPTMENU") << "back where the options were opened from";
            EXPECT_TRUE(box.getButton()->isChecked());
            continue;
        }
        settings->confirmationTime = 0;
        // With a waiting time of 0 the question ends once the clock has moved on, which may take a
        // few updates. The limit of 1000 tries keeps a confirmation that never ends from hanging
        // the test; the check below then reports it.
        for (int tries = 0; settings->confirmationPending && tries < 1000; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            game->d3dInterface->updateModeConfirmation();
        }
        EXPECT_FALSE(settings->confirmationPending) << "the time ran out";
        EXPECT_EQ(activeMenu(), L"OPTIONENMENU") << "the options show again";
        EXPECT_FALSE(box.getButton()->isChecked()) << "the box shows the display as it is";
        EXPECT_EQ(box.getLabel()->getTextId(), L"O_AUS");
        EXPECT_FALSE(game->chosenFullscreen);
        EXPECT_FALSE(game->displayControlMoved);
    }
    settings->confirmationTime = waiting;
    EXPECT_TRUE(settings->presentParams.Windowed);
}

TEST_F(ButtonsTest, CardsAndLayoutFollowTheHeightOfTheTablesScreen)
{
    dealFirstVariant();
    // The table fills the screen here, not the shipped table screen's drawing window.
    game->renderer->setWindows(nullptr, nullptr);
    // The table's rectangle is shared state, so it is kept and put back after the loop together
    // with the resolution of 1024 by 768.
    const RECT saved = game->renderer->getRect();
    struct Case {
        LONG bottom;
        float cardFactor, layoutFactor;
    };
    std::vector<float> widths;
    // The card factor is the height divided by 1024, so 768 gives 0.75 and 1080 gives 1.0546875.
    // The layout factor is the height divided by 768, which gives 1.0 and 1.40625. The width stays
    // at 1024, so the change comes from the height alone.
    for (const Case& c : {Case{768, 0.75f, 1.0f}, Case{1080, 1.0546875f, 1.40625f}}) {
        // The table gets its new rectangle before the resolution change is announced, because the
        // factors and the cards are worked out from the table's height at that moment.
        game->renderer->setRect(RECT{0, 0, 1024, c.bottom}, false);
        game->onResolutionChanged(1024u, unsigned(c.bottom));
        EXPECT_FLOAT_EQ(displayScale, c.cardFactor) << c.bottom;
        EXPECT_FLOAT_EQ(layoutScreenFactor, c.layoutFactor) << c.bottom;
        widths.push_back(game->kartenmanager->getKarten().front()->getCardSize().x);
    }
    // Between the two heights both factors grow by 1080 / 768 = 1.40625, and the card already on
    // the table has to grow by the same ratio. The small tolerance allows for float rounding in
    // its size.
    EXPECT_NEAR(widths[1] / widths[0], 1080.0f / 768.0f, 1e-3f) << "the cards on the table grew with the screen";
    game->renderer->setRect(saved, false);
    game->onResolutionChanged(1024u, 768u);
}

} // namespace
