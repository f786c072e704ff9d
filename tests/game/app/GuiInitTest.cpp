// The game application object's GUI initialisation and its windows' draw hooks and small
// slots, on the offscreen device with the built archive. One object lives for the whole
// program, built as the program builds it (without the intro pictures); each test gives it a
// small GUI of its own, runs the GUI initialisation on it and looks at what was found and
// connected, or calls the hooks and slots on its windows. Draw hooks are checked on a sprite
// that records the draws and, for the option preview, in the pixels of a real frame.
//
// [SECTION] Environment and fixture
// [SECTION] GUI initialisation
// [SECTION] Draw hooks
// [SECTION] Slots of clicks, hovering and game events

#include "tests/game/app/GameObjectTestSupport.h"
#include "tests/engine/graphics/SpriteStub.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/MyGlobals.h"
#include "game/app/SolitaireGame2.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/table/Background.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Lanthorn;
using namespace Solitaire;
using GUIWindowTestSupport::namesOf;
using GUIWindowTestSupport::placed;

namespace {

// [SECTION] Environment and fixture

using GameObjectTestSupport::g_game;

// AddGlobalTestEnvironment runs here during static initialisation, before main, so the environment
// is registered before any test starts. googletest takes ownership of the object; the constant
// exists to have something to initialise and must not be deleted.
const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GameObjectTestSupport::GameEnvironment("quindle-guiinit-test", true));

} // namespace

namespace {

// A WINDOW text of a widget TYPE at (x, y), w x h on the screen; `params` adds WINDOW_PARAMS
// content, `content` the widget's blocks and child windows.
std::wstring widget(const std::wstring& type, const std::wstring& name, float x = 0, float y = 0, float w = 10,
                    float h = 10, const std::wstring& params = L"", const std::wstring& content = L"")
{
    // `params` goes inside WINDOW_PARAMS and `content` after it, so tooltips and animation goals
    // belong in the first and child windows or widget blocks in the second. Nothing is escaped:
    // names and texts must be free of XML special characters.
    return L"<WINDOW TYPE=\"" + type + L"\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(x, y, w, h) + params +
           L"</WINDOW_PARAMS>" + content + L"</WINDOW>";
}

// A plain window of that name.
std::wstring plain(const std::wstring& name, const std::wstring& params = L"", const std::wstring& content = L"")
{
    return widget(L"WINDOW", name, 0, 0, 10, 10, params, content);
}

// A tooltip parameter of that name.
std::wstring tooltip(const std::wstring& name)
{
    return L"<TOOLTIP NAME=\"" + name + L"\" TEXT=\"tip\"/>";
}

// A catalogue whose campaign has eleven chapters (chapter 10 tells its levels from chapter 1's).
const wchar_t* campaignCatalogue()
{
    // The text is built on the first call and not changed afterwards, so the pointer handed out
    // stays valid for the rest of the program.
    static std::wstring text;
    if (text.empty()) {
        text = L"<CATALOGUE><KATEGORIE NAME=\"KLASSIKER\"/><KATEGORIE NAME=\"KAMPAGNE\" IS_STORY=\"1\">";
        // Runs to 10 inclusive, which gives KAPITEL_0 to KAPITEL_10. Two digits are needed because
        // LA_KAP_1 is also the beginning of LA_KAP_10, so a careless prefix match would mix the
        // two chapters.
        for (int chapter = 0; chapter <= 10; ++chapter)
            text += L"<GAME NAME=\"KAPITEL_" + std::to_wstring(chapter) + L"\"/>";
        text += L"</KATEGORIE></CATALOGUE>";
    }
    return text.c_str();
}

// A sprite that records every texture drawn into a rectangle.
class RecordingSprite : public SpriteStub {
public:
    // One recorded call. The texture is a borrowed pointer, kept for comparison with the texture a
    // hook was expected to use.
    struct Draw {
        BaseTexture* texture;
        RectF destination;
        SpriteDrawPartMode horizontal;
        SpriteDrawPartMode vertical;
        D3DCOLOR colour;
    };

    // The source rectangle is dropped, so a test cannot tell which part of a texture was drawn.
    // Returning true reports each draw as successful to the hook.
    bool drawTextureInRect(BaseTexture* texture, const RECT*, const RectF& to, SpriteDrawPartMode horizontal,
                           SpriteDrawPartMode vertical, D3DCOLOR colour) override
    {
        draws.push_back({texture, to, horizontal, vertical, colour});
        return true;
    }

    // Kept in call order, which is also the order of painting: a later entry lies over an earlier
    // one. It grows until a test clears it.
    std::vector<Draw> draws;
};

// Each test normally calls init() with its windows and then inspects the members of the game
// object or calls its hooks and slots directly. Because the game object, the GUI system and the
// managers outlive a test, SetUp clears what an earlier test left in them and TearDown detaches
// whatever belongs to this fixture or to the test's windows.
class GuiInitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests themselves
        // can use `game` without checking it.
        ASSERT_NE(g_game, nullptr);
        game = g_game;
        gui()->reset();
        // Several tests compare the number of tutorial requests and particle spawns exactly, so
        // records of earlier tests would break them.
        game->solTutorialManager->clearRequests();
        PartikelManager::getInstance()->clearSpawnRecords();
        // The observer captures this fixture, which googletest destroys after each test; TearDown
        // therefore has to remove it.
        setSoundObserver([this](const std::wstring& name) { sounds.push_back(name); });
    }

    void TearDown() override
    {
        GameObjectTestSupport::endTutorialStrips();
        setSoundObserver(nullptr);
        // The recorder is a member of the fixture and dies with it, so the GUI system must not
        // keep pointing at it. Where it is not installed, there is nothing to undo.
        if (gui()->getGUISprite() == &recorder)
            gui()->setGUISprite(m_sprite);
        // The renderer and the game object live on while the test's windows go, so their window
        // pointers are cleared before the GUI reset below.
        game->renderer->setWindows(nullptr, nullptr);
        game->renderer->setOverlayWindow(nullptr);
        game->highlightedLevel = nullptr;
        // The test of the extra card points this at a level on its own stack, so it must not
        // outlive the test.
        game->campaignLevel = nullptr;
        game->storyFlag = false;
        gui()->reset();
    }

    static GUISystem* gui() { return GUISystem::getInstance(); }

    // Loads the GUI file holding the windows and runs the GUI initialisation on it.
    void init(const std::wstring& windows)
    {
        // The order matters: the initialisation looks windows up by name, so they have to be
        // loaded first. Tests that call init() again reset the GUI in between.
        XMLNode root = GUITestSupport::parseNode(L"<GUI>" + windows + L"</GUI>");
        gui()->load(root, L"test.gui");
        game->initGui();
    }

    template <class T>
    static T* find(const std::wstring& name)
    {
        // A missing window and one of another class both end up as null here. EXPECT is used
        // because ASSERT needs a function returning void; the caller gets the null after the
        // failure is recorded.
        auto* window = dynamic_cast<T*>(gui()->findWindow(name));
        EXPECT_NE(window, nullptr) << std::string(name.begin(), name.end());
        return window;
    }

    // The hooks draw into the recording sprite from here on.
    void record()
    {
        // Remembers the sprite in use for TearDown. Calling this while the recorder is already
        // installed would store the recorder itself and lose the former sprite.
        m_sprite = gui()->getGUISprite();
        gui()->setGUISprite(&recorder);
    }

    SolitaireGame2* game = nullptr;
    RecordingSprite recorder;
    std::vector<std::wstring> sounds;

private:
    // The sprite that was installed before record(); the fixture borrows it and does not delete
    // it.
    BaseSprite* m_sprite = nullptr;
};

// [SECTION] GUI initialisation

TEST_F(GuiInitTest, MissingAndMistypedWindowsAreSkipped)
{
    // Each of these has the name a step looks for, but not the class it needs.
    init(widget(L"LABEL", L"I_TIPP") + plain(L"LA_INFO") + plain(L"O_TOOLTIPTYPE") + plain(L"T_HELP_CHECKBOX_1") +
         widget(L"LABEL", L"AufloesungSlider") + plain(L"I_GameName") + plain(L"I_Points", tooltip(L"DEF")));
    // I_TIPP has to be a progress bar, as the tip button test shows; a label of that name leaves
    // the member null instead of being cast blindly.
    EXPECT_EQ(game->tipButton, nullptr);
    EXPECT_EQ(game->mapInfoLabel, nullptr);
    EXPECT_EQ(game->tooltipTypeLabel, nullptr);
    // The numbers in the names start at 1 and the array at 0, so T_HELP_CHECKBOX_1 belongs to
    // entry 0.
    EXPECT_EQ(game->tutorialBoxes[0], nullptr);
    EXPECT_NE(game->gameNameBanner, nullptr) << "any class will do for a banner";
    EXPECT_NE(game->pointsLabel, nullptr);
    EXPECT_EQ(game->helpBanner, nullptr);
    EXPECT_EQ(game->renderer->getDrawWindow(), nullptr);
    // With no I_DRAW window to supply a screen area, the renderer falls back on its own rectangle,
    // converted from integers to floats.
    const RECT& area = game->renderer->getRect();
    EXPECT_EQ(game->renderer->getScreenRect(),
              RectF(float(area.left), float(area.top), float(area.right), float(area.bottom)));

    // And nothing at all: every member is null, the lists are empty and nothing breaks.
    gui()->reset();
    // The first run left gameNameBanner and pointsLabel set, so the nulls below also prove that a
    // new initialisation overwrites old pointers. A pointer that was merely left alone would still
    // refer to a window of the GUI before the reset.
    init(L"");
    EXPECT_EQ(game->gameNameBanner, nullptr);
    EXPECT_EQ(game->pointsLabel, nullptr);
    EXPECT_EQ(game->endGameWindow, nullptr);
    EXPECT_TRUE(game->buildings.empty());
    EXPECT_TRUE(game->mapObjects.empty());
    // The list has its four entries even without any bar, so an index means the same god whether
    // or not the GUI has a bar for it.
    EXPECT_EQ(game->godBars, (std::vector<GUIProgressBar*>(4, nullptr)));
    EXPECT_EQ(game->godReminderTimers, (std::vector<float>(4, -1.0f)));
}

// The renderer gets its three table windows by name, while the click connection applies to windows
// of any name.
TEST_F(GuiInitTest, EveryWindowsClickGoesToTheDispatcherAndTheTableWindowsToTheRenderer)
{
    // INNER is a child of OUTER, so the connection has to reach down the window tree. The exact
    // count of 1 also catches a child that is visited twice, which would handle each of its clicks
    // twice.
    init(plain(L"I_DRAW") + plain(L"I_RenderWindow") + plain(L"I_RenderWindowOverlay") +
         plain(L"OUTER", L"", plain(L"INNER")));
    for (const wchar_t* name : {L"I_DRAW", L"OUTER", L"INNER"})
        EXPECT_EQ(gui()->findWindow(name)->clicked.connectionCount(), 1u) << std::wstring(name).size();
    EXPECT_EQ(game->renderer->getDrawWindow(), gui()->findWindow(L"I_DRAW"));
    EXPECT_EQ(game->renderer->getRenderWindow(), gui()->findWindow(L"I_RenderWindow"));
    EXPECT_EQ(game->renderer->getOverlayWindow(), gui()->findWindow(L"I_RenderWindowOverlay"));
}

TEST_F(GuiInitTest, CampaignLevelsAreListedPerChapterInTheOrderOfTheirNumbers)
{
    // The catalogue has to be loaded before the GUI, because the initialisation makes one list for
    // each chapter it finds there.
    XMLNode catalogue = GUITestSupport::parseNode(campaignCatalogue());
    game->solitaireManager->load(catalogue, L"test.dat");
    // The order 10, 2, 1 is chosen so that each wrong ordering shows: file order would give 10, 2,
    // 1 and text order 1, 10, 2. Only sorting by number gives 1, 2, 10.
    init(plain(L"LA_KAP_0_LEVEL_10") + plain(L"LA_KAP_0_LEVEL_2") + plain(L"LA_KAP_0_LEVEL_1") +
         plain(L"LA_KAP_0_LEVEL_1_LABEL") + plain(L"LA_KAP_1_LEVEL_3", tooltip(L"LEVEL_TOOLTIP")) +
         plain(L"LA_KAP_10_LEVEL_1") + plain(L"LA_KAP_11_LEVEL_1"));
    const std::vector<std::vector<GUIWindow*>>& chapters = game->campaignLevelWindows;
    ASSERT_EQ(chapters.size(), 11u) << "one list per chapter of the catalogue, the twelfth has no chapter";
    EXPECT_EQ(namesOf(chapters[0]),
              (std::vector<std::wstring>{L"LA_KAP_0_LEVEL_1", L"LA_KAP_0_LEVEL_2", L"LA_KAP_0_LEVEL_10"}))
        << "by number, not by text; labels are no levels";
    EXPECT_EQ(namesOf(chapters[1]), std::vector<std::wstring>{L"LA_KAP_1_LEVEL_3"}) << "chapter 10's are not 1's";
    EXPECT_TRUE(chapters[2].empty()) << "a chapter without level windows";
    EXPECT_EQ(namesOf(chapters[10]), std::vector<std::wstring>{L"LA_KAP_10_LEVEL_1"});
    // The one level of chapter 1, which has a LEVEL_TOOLTIP; the connections are counted on it so
    // that both a missing and a doubled slot fail.
    GUIWindow* level = chapters[1][0];
    EXPECT_EQ(level->clicked.connectionCount(), 2u) << "the dispatcher and the map";
    EXPECT_EQ(level->marked.connectionCount(), 1u);
    EXPECT_EQ(level->unmarked.connectionCount(), 1u);
    EXPECT_EQ(level->beforeDraw.connectionCount(), 1u) << "the blink";
    EXPECT_EQ(level->findTooltipParam(L"LEVEL_TOOLTIP")->textRequested.connectionCount(), 1u);
    // The label's name begins with that of a real level, LA_KAP_0_LEVEL_1, so a match on the
    // beginning alone would make it blink as well.
    EXPECT_EQ(gui()->findWindow(L"LA_KAP_0_LEVEL_1_LABEL")->beforeDraw.connectionCount(), 0u);
}

TEST_F(GuiInitTest, BuildingsInTheOrderOfTheirNumbersEachWithItsEntries)
{
    // Only BUILDING_2 has a flag, and the file order 10, 2, 1 differs from both the numeric and
    // the text order. The tooltip of the same name on the building and on its flag checks that the
    // flag is given its own connection.
    init(plain(L"BUILDING_10") + plain(L"BUILDING_2", tooltip(L"KAPITEL_TOOLTIP"), plain(L"LA_FLAGGE", tooltip(L"KAPITEL_TOOLTIP"))) +
         plain(L"BUILDING_1"));
    EXPECT_EQ(namesOf(game->buildings), (std::vector<std::wstring>{L"BUILDING_1", L"BUILDING_2", L"BUILDING_10"}));
    // Pulses and unlock goals run parallel to the buildings: entry i of each belongs to building
    // i, so all three need the same length. None of these windows has an animation goal, hence the
    // null goals.
    EXPECT_EQ(game->buildingPulses.size(), 3u);
    EXPECT_EQ(game->buildingUnlockGoals, (std::vector<const GUIAnimationsGoal*>(3, nullptr)));
    for (const SolitaireGame2::BuildingPulse& pulse : game->buildingPulses)
        EXPECT_LT(pulse.timer, 0.0f) << "no building pulses yet";
    // After sorting, entry 1 is BUILDING_2. The flag is searched below its building, since
    // LA_FLAGGE names no building.
    GUIWindow* flag = game->buildings[1]->findWindow(L"LA_FLAGGE");
    ASSERT_NE(flag, nullptr);
    // BUILDING_1 at index 0 enters null with 0, BUILDING_2 enters its flag with 1, and BUILDING_10
    // at index 2 finds null already there and changes nothing. Assigning instead of inserting
    // would leave null with 2.
    EXPECT_EQ(game->buildingFlags, (std::map<GUIWindow*, int>{{nullptr, 0}, {flag, 1}}))
        << "buildings without a flag share the null key, which keeps the first index";
    EXPECT_EQ(flag->marked.connectionCount(), 1u);
    EXPECT_EQ(flag->findTooltipParam(L"KAPITEL_TOOLTIP")->textRequested.connectionCount(), 1u);
    EXPECT_EQ(game->buildings[0]->marked.connectionCount(), 1u);
}

// The full-screen option can be a slider, a check box with a built-in label, or a check button
// with a separate label window. Each kind has to start from the window's present state and be
// connected once.
TEST_F(GuiInitTest, FullScreenControlsOfEitherKind)
{
    const std::wstring checkbox = L"<CHECKBOX_PARAMS><LABEL_PARAMS TEXT_ID=\"X\"/></CHECKBOX_PARAMS>";
    struct Case {
        std::wstring windows;
        bool slider;
        const char* why;
    };
    const Case cases[] = {
        {widget(L"SLIDER", L"FullscreenSlider"), true, "a slider without the check box"},
        {widget(L"CHECKBOX", L"O_Fullscreen", 0, 0, 10, 10, L"", checkbox), false, "a check box without the slider"},
        {widget(L"CHECKBOX_BUTTON", L"O_Fullscreen", 0, 0, 10, 10, L"", widget(L"LABEL", L"O_Fullscreen_Label")),
         false, "a check button with its label"},
    };
    for (const Case& c : cases) {
        // Without the reset, windows of the previous case would still be there and could hide that
        // a control works without the other kind.
        gui()->reset();
        init(c.windows);
        EXPECT_FALSE(game->chosenFullscreen) << "the tests' window is windowed";
        if (c.slider) {
            auto* slider = find<GUISlider>(L"FullscreenSlider");
            EXPECT_EQ(slider->valueChanged.connectionCount(), 1u) << c.why;
            EXPECT_FLOAT_EQ(slider->getValue(), 0.0f) << c.why;
            // A value beyond the range is used to read the upper limit back: 5 is cut to 1, so the
            // slider has just the two ends off and on.
            slider->setValue(5.0f);
            EXPECT_FLOAT_EQ(slider->getValue(), 1.0f) << "the range is 0 to 1";
            continue;
        }
        GUIWindow* window = gui()->findWindow(L"O_Fullscreen");
        auto* box = dynamic_cast<GUICheckbox*>(window);
        // A GUICheckbox contains its button and label, while a CHECKBOX_BUTTON is the button
        // itself and has its label as a named child. Both roads lead to the same two kinds of
        // object, so the checks below serve both.
        GUICheckboxButton* button = box ? box->getButton() : dynamic_cast<GUICheckboxButton*>(window);
        ASSERT_NE(button, nullptr) << c.why;
        EXPECT_FALSE(button->isChecked()) << c.why;
        EXPECT_EQ(button->toggled.connectionCount(), 1u) << c.why;
        GUILabel* label = box ? box->getLabel() : dynamic_cast<GUILabel*>(button->findWindow(L"O_Fullscreen_Label"));
        ASSERT_NE(label, nullptr) << c.why;
        EXPECT_EQ(label->getTextId(), L"O_AUS") << c.why;
    }
}

TEST_F(GuiInitTest, ResolutionSliderWithoutModesOrWithAnUnlistedMode)
{
    // The game holds its display modes through a plain pointer, which is aimed at a local vector
    // for this test. The shipped list and the current index are put back at the end, before the
    // local vector goes out of scope.
    std::vector<D3DDISPLAYMODE>* shipped = game->displayModes;
    const int current = game->currentDisplayMode;
    std::vector<D3DDISPLAYMODE> modes;
    game->displayModes = &modes;

    init(widget(L"SLIDER", L"AufloesungSlider"));
    auto* slider = find<GUISlider>(L"AufloesungSlider");
    EXPECT_FALSE(slider->getOptions().enabled) << "no mode to choose";
    EXPECT_EQ(slider->valueChanged.connectionCount(), 0u);

    // Three modes, none of them the one in use: the slider stands at the first, and no mode is
    // chosen (the largest would be a mode the player never asked for).
    modes.resize(3);
    // -1 stands for no listed mode. As an index it would be out of range, so the slider has to
    // fall back to 0 without choosing mode 0.
    game->currentDisplayMode = -1;
    gui()->reset();
    init(widget(L"SLIDER", L"AufloesungSlider"));
    slider = find<GUISlider>(L"AufloesungSlider");
    EXPECT_TRUE(slider->getOptions().enabled);
    EXPECT_EQ(slider->valueChanged.connectionCount(), 1u);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(game->chosenDisplayMode, game->currentDisplayMode) << "the chosen mode is still none";

    // The slider's value is an index into the list: with three modes it runs from 0 to 2, and
    // index 2 puts it at 2.0.
    game->currentDisplayMode = 2;
    gui()->reset();
    init(widget(L"SLIDER", L"AufloesungSlider"));
    EXPECT_FLOAT_EQ(find<GUISlider>(L"AufloesungSlider")->getValue(), 2.0f) << "the last of three";

    // The pointer must leave the local vector before the function returns.
    game->displayModes = shipped;
    game->currentDisplayMode = current;
}

TEST_F(GuiInitTest, GodBarsAreTheNumberedProgressBars)
{
    // Names 1 to 4 go to entries 0 to 3. I_GODS_0 and I_GODS_5 lie just outside that range,
    // I_GODS_3 is absent, I_GODS_4 has the wrong class, and I_GODS without a number is the window
    // around the bars, not a bar.
    init(widget(L"PROGRESSBAR", L"I_GODS_0") + widget(L"PROGRESSBAR", L"I_GODS_1", 0, 0, 10, 10, tooltip(L"DEF")) +
         widget(L"PROGRESSBAR", L"I_GODS_2") + widget(L"LABEL", L"I_GODS_4") + widget(L"PROGRESSBAR", L"I_GODS_5") +
         plain(L"I_GODS"));
    ASSERT_EQ(game->godBars.size(), 4u) << "one per god of the settings";
    EXPECT_EQ(game->godBars[0], gui()->findWindow(L"I_GODS_1"));
    EXPECT_EQ(game->godBars[1], gui()->findWindow(L"I_GODS_2"));
    EXPECT_EQ(game->godBars[2], nullptr) << "missing";
    EXPECT_EQ(game->godBars[3], nullptr) << "no progress bar";
    EXPECT_EQ(game->godReminderTimers, (std::vector<float>(4, -1.0f)));
    EXPECT_EQ(game->godsWindow, gui()->findWindow(L"I_GODS"));
    GUIProgressBar* first = game->godBars[0];
    // One click slot comes from the general connection that each window gets, the other from the
    // god's bar.
    EXPECT_EQ(first->clicked.connectionCount(), 2u) << "the dispatcher and the god";
    EXPECT_EQ(first->finished.connectionCount(), 1u);
    EXPECT_EQ(first->findTooltipParam(L"DEF")->textRequested.connectionCount(), 1u);
    // Being a progress bar with a matching name is not enough: number 5 has no god, so its signal
    // stays unconnected.
    EXPECT_EQ(find<GUIProgressBar>(L"I_GODS_5")->finished.connectionCount(), 0u);
}

TEST_F(GuiInitTest, OptionWidgetsStartFromTheSettings)
{
    const std::wstring box = L"<CHECKBOX_PARAMS/>";
    init(widget(L"SLIDER", L"SoundSlider") + widget(L"SLIDER", L"ScaleSlider") +
         widget(L"CHECKBOX", L"O_CARDSETSET0", 0, 0, 10, 10, L"", box) +
         widget(L"CHECKBOX", L"O_CARDSETSET1", 0, 0, 10, 10, L"", box) +
         widget(L"CHECKBOX", L"NP_HELP_CHECKBOX_3", 0, 0, 10, 10, L"", box));
    EXPECT_FLOAT_EQ(find<GUISlider>(L"SoundSlider")->getValue(), game->myGlobals->getSoundVolume());
    // The slider counts in percent: a scaleParam of 0.75 would put it near 75. The tolerance of 1
    // leaves room for a value rounded to whole percent.
    EXPECT_NEAR(find<GUISlider>(L"ScaleSlider")->getValue(), scaleParam * 100.0f, 1.0f);
    const StyleManager* styles = StyleManager::getInstance();
    // With no card set chosen yet, the first one is expected to be shown as current, hence the 0.
    const unsigned current = styles->getKartensetSet() ? styles->indexOfKartensetSet(styles->getKartensetSet()) : 0;
    for (unsigned i = 0; i < 2; ++i) {
        auto* set = find<GUICheckbox>(L"O_CARDSETSET" + std::to_wstring(i));
        // Checks both directions, so that the box of the other set must also be clear.
        EXPECT_EQ(set->getButton()->isChecked(), i == current) << i;
        EXPECT_EQ(set->getButton()->toggled.connectionCount(), 1u);
    }
    EXPECT_TRUE(find<GUICheckbox>(L"NP_HELP_CHECKBOX_3")->getButton()->isChecked()) << "a new profile shows tutorials";
}

TEST_F(GuiInitTest, TutorialBoxesNameTheActiveProfilesSwitchFromTheStart)
{
    // The GUI file's labels read "On"; a profile without tutorials clears the boxes it owns.
    Profil* before = game->profilManager->getActiveProfil();
    // The profile is made active before init(), because the boxes take their state from the active
    // profile during the initialisation.
    auto* dana = new Profil(L"Dana");
    dana->setShowTutorials(false);
    game->profilManager->addProfil(dana);
    game->profilManager->setActiveProfil(dana);
    // The label starts with the text for "on", so O_AUS or SHOWTUTS_AUS below can only come from
    // the initialisation. An untouched label would still read O_AN.
    const std::wstring box = L"<CHECKBOX_PARAMS><LABEL_PARAMS TEXT_ID=\"O_AN\"/></CHECKBOX_PARAMS>";
    init(widget(L"CHECKBOX", L"T_HELP_CHECKBOX_1", 0, 0, 10, 10, L"", box) +
         widget(L"CHECKBOX", L"H_HELP_CHECKBOX_2", 0, 0, 10, 10, L"", box) +
         widget(L"CHECKBOX", L"NP_HELP_CHECKBOX_3", 0, 0, 10, 10, L"", box));
    const struct {
        const wchar_t* name;
        bool checked;
        const wchar_t* label;
    } expected[] = {{L"T_HELP_CHECKBOX_1", false, L"SHOWTUTS_AUS"},
                    {L"H_HELP_CHECKBOX_2", false, L"O_AUS"},
                    {L"NP_HELP_CHECKBOX_3", true, L"O_AN"}};
    // The first two boxes follow Dana's switch and are cleared. The NP box is for a profile yet to
    // be made, so it stays checked although the active profile has tutorials off.
    for (const auto& want : expected) {
        auto* checkbox = find<GUICheckbox>(want.name);
        ASSERT_NE(checkbox, nullptr);
        EXPECT_EQ(checkbox->getButton()->isChecked(), want.checked) << checkbox->getName().c_str();
        EXPECT_EQ(checkbox->getLabel()->getTextId(), want.label);
    }
    EXPECT_FALSE(dana->getShowTutorials()) << "setting the boxes is not the player's toggle";
    // The former profile is made active first, so that the profile being removed is not the active
    // one.
    game->profilManager->setActiveProfil(before);
    game->profilManager->removeProfil(dana);
}

// [SECTION] Draw hooks

TEST_F(GuiInitTest, PreviewShadowIsThirtyTwoFaintCopiesAtAThirtiethOfTheAlpha)
{
    init(plain(L"O_BACK_PREVIEW"));
    GUIWindow* preview = gui()->findWindow(L"O_BACK_PREVIEW");
    Background* background = StyleManager::getInstance()->getBackground();
    ASSERT_NE(background, nullptr) << "the shipped background";
    EXPECT_EQ(preview->afterDrawSelf.connectionCount(), 1u);
    // An alpha below 1 shows that both the shadow and the picture take the window's alpha into
    // account.
    preview->getDrawOptions().alpha = 0.5;
    record();
    // The hook is called directly; its second argument says whether the window drew itself.
    game->drawBackgroundPreview(*preview, false);
    EXPECT_TRUE(recorder.draws.empty()) << "a window that did not draw itself gets no preview";
    game->drawBackgroundPreview(*preview, true);
    // 32 shadow copies and, after them, the picture. Being last, the picture covers the part of
    // the shadow that lies under it.
    ASSERT_EQ(recorder.draws.size(), 33u);
    const RectF& area = preview->getAbsoluteRect();
    for (std::size_t i = 0; i < 32; ++i) {
        // 0.5 x 0.03 is 0.015, times 255 is 3.8, which rounds to the byte 4. Single copies are
        // almost invisible; the shadow arises where many of them overlap.
        EXPECT_EQ(recorder.draws[i].colour, 0x04000000u) << "black, alpha 0.5 x 0.03 = byte 4; copy " << i;
        EXPECT_EQ(recorder.draws[i].horizontal, SDP_STRETCH);
    }
    // These two copies are picked by index, so the checks depend on the order in which the
    // shadow's copies are drawn. The tolerance allows for float rounding in the offsets.
    EXPECT_NEAR(recorder.draws[1].destination.top, area.top + 8.0f, 1e-4) << "straight down, 8 pixels";
    EXPECT_NEAR(recorder.draws[8].destination.left, area.left + 4.0f, 1e-4) << "to the right, 4 pixels";
    // 0.5 x 255 is 127.5, which rounds up to 128 or 0x80. White leaves the picture's own colours
    // unchanged.
    EXPECT_EQ(recorder.draws[32].colour, 0x80FFFFFFu) << "the picture itself at the window's alpha";
    EXPECT_EQ(recorder.draws[32].destination, area);
    EXPECT_EQ(recorder.draws[32].texture, background->getTexture());
}

// The preview in a real frame: the picture fills the window and its shadow darkens the screen
// just outside it, fading out within 8 pixels.
TEST_F(GuiInitTest, PreviewPixelsShowThePictureOverItsShadow)
{
    Background* background = StyleManager::getInstance()->getBackground();
    ASSERT_NE(background, nullptr);
    Texture2D* picture = background->getTexture();
    ASSERT_NE(picture, nullptr);
    // A window of the picture's proportions, so that the picture fills it.
    const float height = 200.0f;
    // Rounded down to whole pixels so that the right edge falls between two columns. A picture of
    // 1600 x 1200 would give 266 instead of 266.67.
    const float width = std::floor(height * float(picture->getWidth()) / float(picture->getHeight()));
    init(widget(L"WINDOW", L"O_BACK_PREVIEW", 300, 200, width, height));
    D3DDevice* device = D3DInterface::getInstance()->getDevice();
    // A middle grey leaves room to become darker. On black the shadow would not show.
    constexpr D3DCOLOR grey = 0xFF808080u;
    // The frame is cleared to a known colour first, so that each pixel that differs from grey
    // afterwards was drawn by the GUI.
    device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, grey, 1.0f, 0);
    device->beginScene();
    gui()->draw();
    device->endScene();
    std::vector<DWORD> pixels;
    UINT w = 0, h = 0;
    ASSERT_TRUE(device->readPixels(pixels, w, h));
    // The pixels come row by row, so row y starts at y times the width w that readPixels returned.
    auto at = [&](int x, int y) { return pixels[std::size_t(y) * w + std::size_t(x)]; };
    // One channel is enough to measure the shadow: black over a neutral grey darkens red, green
    // and blue alike.
    auto red = [](DWORD c) { return int((c >> 16) & 0xFF); };
    const int middle = 200 + int(height / 2);
    // The window starts at x = 300, so this is the first column to the right of the picture. The
    // samples are taken at half height, far from the corners, where the shadow of just one edge
    // counts.
    const int right = 300 + int(width);
    EXPECT_NE(at(300 + int(width / 2), middle), grey) << "the picture";
    // Darker than 0x80 by more than 8 steps, so that mere rounding cannot pass for a shadow.
    EXPECT_LT(red(at(right + 1, middle)), 0x80 - 8) << "the shadow next to the picture";
    // Close to the edge more of the shifted copies overlap than further out, which makes the inner
    // pixel the darker one.
    EXPECT_LT(red(at(right + 1, middle)), red(at(right + 6, middle))) << "the shadow fades";
    EXPECT_EQ(at(right + 12, middle), grey) << "no shadow beyond 8 pixels";
    EXPECT_EQ(at(300 + int(width / 2), 200 + int(height) + 12), grey);
}

TEST_F(GuiInitTest, HighlightedLevelBlinksEveryEightTenthsOfASecond)
{
    init(plain(L"LEVEL"));
    GUIWindow* level = gui()->findWindow(L"LEVEL");
    struct Case {
        double time;
        bool highlighted;
        double alpha;
        const char* why;
    };
    // The highlight time is passed as a negative number and the period is 0.8 seconds: -0.2 is a
    // quarter of it, -0.4 half and -0.6 three quarters. The last case follows one that left the
    // alpha at 0.5, so it proves that the hook writes 1.0 for other levels instead of leaving them
    // as they are.
    const Case cases[] = {
        {0.0, true, 1.0, "a highlight time of 0 shows the level fully"},
        {-0.2, true, 0.5, "a quarter of the period: half"},
        {-0.4, true, 0.0, "half the period: invisible"},
        {-0.6, true, 0.5, "and back"},
        {-0.4, false, 1.0, "another level does not blink"},
    };
    // The hook takes these by reference and could switch off the window's own drawing; they are
    // checked once after all cases, so a change in any of them would show.
    bool drawSelf = true, drawChildren = true, spare = true;
    for (const Case& c : cases) {
        game->levelHighlightTime = c.time;
        game->highlightedLevel = c.highlighted ? level : nullptr;
        game->drawLevelButton(*level, drawSelf, drawChildren, spare);
        EXPECT_NEAR(level->getDrawOptions().alpha, c.alpha, 1e-6) << c.why;
    }
    EXPECT_TRUE(drawSelf && drawChildren) << "the level still draws itself";
}

TEST_F(GuiInitTest, BannersGetAFramedBoxAroundTheirText)
{
    const std::wstring text = L"<LABEL_PARAMS TEXT=\"Klondike\"/>";
    init(widget(L"LABEL", L"I_GameName", 100, 100, 400, 60, L"", text) +
         widget(L"LABEL", L"I_Help", 100, 300, 400, 60, L"", text) + plain(L"I_Help_TZ") +
         widget(L"LABEL", L"I_Statistiken", 100, 500, 400, 60, L"", text) + plain(L"I_Statistiken_TZ"));
    // Without the box pieces there would be nothing to draw, so this separates missing data from a
    // faulty hook.
    ASSERT_NE(game->myGlobals->getBoxTexture(), nullptr) << "the shipped box pieces";
    struct Case {
        const wchar_t* name;
        float margin;
        std::vector<D3DCOLOR> colours; // the colours the pieces are drawn in
        const char* why;
    };
    // The alpha bytes follow from the fractions: half of 255 rounds to 128 or 0x80, and three
    // quarters are 191 or 0xBF. The list gives each colour once, in the order of its first use, so
    // the white frame has to come before the black inside.
    const Case cases[] = {
        {L"I_GameName", 10.0f, {0x80FFFFFFu}, "white at half the alpha, nothing inside"},
        {L"I_Help", 20.0f, {0xBFFFFFFFu, 0xFF000000u}, "white at three quarters, black inside"},
        {L"I_Statistiken", 0.0f, {}, "no running game: no box"},
    };
    bool drawSelf = true, drawChildren = true, spare = true;
    for (const Case& c : cases) {
        auto* banner = find<GUILabel>(c.name);
        EXPECT_EQ(banner->beforeDraw.connectionCount(), 1u) << c.why;
        record();
        recorder.draws.clear();
        // Emitting the signal, rather than calling a hook, checks that the initialisation
        // connected each banner to the hook with its own margin and colours.
        banner->beforeDraw.emit(*banner, drawSelf, drawChildren, spare);
        gui()->setGUISprite(nullptr);
        std::vector<D3DCOLOR> colours;
        // Starts inside out, with left and top huge and right and bottom hugely negative, so that
        // the first piece replaces all four edges and later ones can only widen the rectangle.
        RectF outer(1e9f, 1e9f, -1e9f, -1e9f);
        for (const RecordingSprite::Draw& draw : recorder.draws) {
            // Several pieces share a colour; each colour is noted at its first appearance.
            if (std::find(colours.begin(), colours.end(), draw.colour) == colours.end())
                colours.push_back(draw.colour);
            outer = RectF(std::min(outer.left, draw.destination.left), std::min(outer.top, draw.destination.top),
                          std::max(outer.right, draw.destination.right),
                          std::max(outer.bottom, draw.destination.bottom));
        }
        EXPECT_EQ(colours, c.colours) << c.why;
        if (c.colours.empty())
            continue;
        RECT textRect{};
        banner->calcTextRect(textRect);
        // The box surrounds the text, not the 400 x 60 widget. The edges are cut to whole pixels:
        // a text from 210 with a margin of 10 starts the box at 200.
        EXPECT_EQ(outer, RectF(float(int(textRect.left - c.margin)), float(int(textRect.top - c.margin)),
                               float(int(textRect.right + c.margin)), float(int(textRect.bottom + c.margin))))
            << c.why;
    }
}

TEST_F(GuiInitTest, BorderFrameReachesFromTheScreenEdgesIntoTheCentre)
{
    // The centre window covers 100 to 900 across and 50 to 650 down, inside a screen of 1024 x
    // 768. The expected rectangles below follow from these numbers.
    init(widget(L"WINDOW", L"R_RANDMENU", 0, 0, 1024, 768) + widget(L"WINDOW", L"R_RANDCENTER", 100, 50, 800, 600));
    record();
    game->drawBorderFrame(*gui()->findWindow(L"R_RANDMENU"), true);
    ASSERT_EQ(recorder.draws.size(), 4u) << "the shipped border textures";
    // Left, right, top and bottom piece. Each reaches one pixel into the centre, 101 = 100 + 1 and
    // 899 = 900 - 1, so that no gap shows at the seam, and 5000 pixels beyond the screen, as in
    // 6024 = 1024 + 5000.
    const RectF expected[4] = {RectF(-5000, 0, 101, 768), RectF(899, 0, 6024, 768), RectF(0, -5000, 1024, 51),
                               RectF(0, 649, 1024, 5768)};
    // Across the border the left and top pieces are aligned to their back end and the right and
    // bottom pieces to their front end, which in each case is the end at the centre. Along the
    // border they are simply stretched.
    const SpriteDrawPartMode modes[4][2] = {{SDP_STRETCH | SDP_ALIGN_BACK, SDP_STRETCH},
                                            {SDP_STRETCH | SDP_ALIGN_FRONT, SDP_STRETCH},
                                            {SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_BACK},
                                            {SDP_STRETCH, SDP_STRETCH | SDP_ALIGN_FRONT}};
    for (int i = 0; i < 4; ++i) {
        // The textures are stored in the same order as the pieces are drawn, so swapping either
        // one alone fails here.
        EXPECT_EQ(recorder.draws[i].texture, game->borderTextures[i]) << i;
        EXPECT_EQ(recorder.draws[i].destination, expected[i]) << i;
        EXPECT_EQ(recorder.draws[i].horizontal, modes[i][0]) << i;
        EXPECT_EQ(recorder.draws[i].vertical, modes[i][1]) << i;
    }
}

TEST_F(GuiInitTest, MedalStarsAndCursorButtonsShowTheirAnimationsFrame)
{
    init(plain(L"I_GOLD_STERN") + plain(L"O_Cursor1"));
    GUIWindow* star = gui()->findWindow(L"I_GOLD_STERN");
    EXPECT_EQ(star->beforeDraw.connectionCount(), 1u);
    GUIWindow* cursor = gui()->findWindow(L"O_Cursor1");
    // at() throws when the animation is missing instead of adding an empty entry, so the test
    // fails without altering the game's map.
    Texture2DAnimation* pointer = game->cursorAnimations.at(CURSOR_POINTER_FIRST + 1);
    ASSERT_NE(pointer, nullptr);
    // No hook has been called yet, so the button received its picture during the initialisation.
    EXPECT_EQ(cursor->getDrawOptions().getTexBackground(), pointer->getCurrentFrame()->texture);
    EXPECT_TRUE(cursor->getDrawOptions().useBackgroundSourceRect);
    // The star shows whatever frame its animation stands at (a pointer's, for the test).
    Texture2DAnimation* shipped = game->starAnimation;
    // The star's own animation is swapped for one known to have a frame and is put back at the
    // end, because the game object serves later tests too.
    game->starAnimation = pointer;
    bool drawSelf = true, drawChildren = true, spare = true;
    game->drawMedalStar(*star, drawSelf, drawChildren, spare);
    EXPECT_EQ(star->getDrawOptions().getTexBackground(), pointer->getCurrentFrame()->texture);
    EXPECT_TRUE(star->getDrawOptions().useBackgroundSourceRect);
    game->starAnimation = nullptr;
    // The background is cleared first; if it is still null after the hook, the hook wrote nothing.
    star->getDrawOptions().setTexBackground(nullptr);
    game->drawMedalStar(*star, drawSelf, drawChildren, spare);
    EXPECT_EQ(star->getDrawOptions().getTexBackground(), nullptr) << "no animation: the star is left alone";
    game->starAnimation = shipped;
}

// [SECTION] Slots of clicks, hovering and game events

TEST_F(GuiInitTest, CursorStyleButtonsShowTheSystemArrowOnlyForStyleThree)
{
    // Two families of names, O_Cursor and O_C, lead to the same styles, with the last digit
    // choosing the style.
    init(plain(L"O_Cursor0") + plain(L"O_C1") + plain(L"O_Cursor2") + plain(L"O_C3") + plain(L"O_Cursor3"));
    // A reference into the engine's parameters, so each click's effect can be read through it
    // without fetching them again.
    bool& hardware = LanthornEngine::getInstance()->getEngineParams().inputParams.useHardwareCursor;
    // Style 3 comes up in the middle and is followed by style 0, which checks that the system
    // arrow is also hidden again and not just shown once.
    for (const wchar_t* name : {L"O_Cursor0", L"O_C1", L"O_Cursor2", L"O_C3", L"O_Cursor0", L"O_Cursor3"}) {
        GUIWindow* button = gui()->findWindow(name);
        button->clicked.emit(*button);
        // The last character minus '0' gives the number: O_C3 yields 3.
        const int style = name[std::wcslen(name) - 1] - L'0';
        EXPECT_EQ(game->myGlobals->getMouseCursor(), style);
        EXPECT_EQ(hardware, style == 3) << style;
        // As with the Win32 ShowCursor counter, 0 or more means that the system's cursor is
        // visible.
        EXPECT_EQ(Platform::cursorCounter() >= 0, style == 3) << style;
    }
}

TEST_F(GuiInitTest, OnlyAButtonThatTakesTheMouseSoundsWhenMarked)
{
    init(widget(L"BUTTON", L"B") + widget(L"BUTTON", L"IGNORING") + widget(L"LABEL", L"L"));
    gui()->findWindow(L"IGNORING")->getOptions().inputIgnore = 1;
    // Three cases that must stay silent: a window that is no button, no window at all, and a
    // button that ignores input. The sounds are collected by the observer set in SetUp.
    game->onMarkedWindowChanged(gui()->findWindow(L"L"));
    game->onMarkedWindowChanged(nullptr);
    game->onMarkedWindowChanged(gui()->findWindow(L"IGNORING"));
    EXPECT_TRUE(sounds.empty());
    game->onMarkedWindowChanged(gui()->findWindow(L"B"));
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"OverButton"});
}

TEST_F(GuiInitTest, CampaignGoalWindowMovesOnlyInACampaignLevel)
{
    // The two goals differ in position and name; the checks use the name of the goal being moved
    // to, so no time has to pass for the movement.
    const std::wstring goals = L"<ANIMATION_GOAL NAME=\"AN\">" + placed(0, 0, 10, 10) +
                               L"</ANIMATION_GOAL><ANIMATION_GOAL NAME=\"AUS\">" + placed(0, 900, 10, 10) +
                               L"</ANIMATION_GOAL>";
    init(plain(L"I_END_GAME", goals));
    GUIWindow* goal = game->endGameWindow;
    ASSERT_NE(goal, nullptr);
    // Only needed as the argument of the slots; nothing is put on it.
    Kartenstapel pile(0);
    game->storyFlag = false;
    game->onSpecialStapelMissing();
    EXPECT_FALSE(goal->getGoalBlend().isBlending()) << "a free game";
    game->storyFlag = true;
    // The steps below count on a game whose end has not been announced, so a leftover from another
    // test is caught here and not mistaken for a faulty slot.
    ASSERT_FALSE(game->kartenmanager->isGameEndAnnounced());
    game->onSpecialStapelMissing();
    EXPECT_EQ(goal->getGoalBlend().getBlendTargetGoal().getName(), L"AN");
    game->onSpecialStapelFilled(pile);
    EXPECT_EQ(goal->getGoalBlend().getBlendTargetGoal().getName(), L"AUS");
    game->onSpecialStapelEmptied(pile);
    EXPECT_EQ(goal->getGoalBlend().getBlendTargetGoal().getName(), L"AN");
}

// The request function is passed in, which lets the first part play the tutorials' answers without
// a tutorial manager.
TEST_F(GuiInitTest, UnlockedCardsAskForTheirStripsUntilOneIsShownOrQueued)
{
    struct Case {
        D3DXVECTOR4 unlocked;
        std::vector<std::wstring> shown; // the strips that the tutorials show or queue
        std::vector<std::wstring> requested;
    };
    // Component i of the vector stands for strip i, so (0, 2, 0, 1) concerns strips 1 and 3. In
    // the first case strip 1 is accepted and 3 is not asked for; in the second, strip 1 is refused
    // and the search goes on to 3. The amount 2 does not lead to a second request for strip 1.
    const Case cases[] = {
        {D3DXVECTOR4(0, 2, 0, 1), {L"CARD_UNLOCKED_1"}, {L"CARD_UNLOCKED_1"}},
        {D3DXVECTOR4(0, 2, 0, 1), {L"CARD_UNLOCKED_3"}, {L"CARD_UNLOCKED_1", L"CARD_UNLOCKED_3"}},
        {D3DXVECTOR4(0, 2, 0, 1), {}, {L"CARD_UNLOCKED_1", L"CARD_UNLOCKED_3"}},
        {D3DXVECTOR4(1, 0, 0, 0), {L"CARD_UNLOCKED_0"}, {L"CARD_UNLOCKED_0"}},
        {D3DXVECTOR4(0, 0, 0, 0), {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> requested;
        SolitaireGame2::requestCardUnlockedStrip(c.unlocked, [&](const std::wstring& strip) {
            requested.push_back(strip);
            // True means that the strip is shown or queued, which ends the search.
            return std::find(c.shown.begin(), c.shown.end(), strip) != c.shown.end();
        });
        EXPECT_EQ(requested, c.requested);
    }
    // Through the tutorials, which show nothing yet: both are asked for, without coordinates.
    game->onCardsUnlocked(D3DXVECTOR4(0, 2, 0, 1));
    const std::vector<TutorialRequest>& requests = game->solTutorialManager->getRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].name, L"CARD_UNLOCKED_3");
    EXPECT_FALSE(requests[1].useCoordinates);
    EXPECT_FALSE(requests[1].force);
}

TEST_F(GuiInitTest, ExtraCardFoundShowsItsStripAndCountsAStarOnlyInACampaignLevel)
{
    init(widget(L"WINDOW", L"I_DRAW", 100, 50, 800, 600));
    Karte card(WERT_KOENIG, FARBE_HERZ, 0, 0);
    card.moveTo(D3DXVECTOR2(300.0f, 200.0f), 0.0f, 0.0f);
    // The slot turns the table position into a screen position in place. Using the game's own
    // conversion keeps the test independent of the scale between the table and I_DRAW.
    D3DXVECTOR2 expected(300.0f, 200.0f);
    game->onTablePositionRequest(expected);

    // No campaign level is set at this point, so the strip has to appear without a level to count
    // the star in.
    game->onExtraCardFound(card, 1, 1);
    ASSERT_EQ(game->solTutorialManager->getRequests().size(), 1u);
    // Refers into the manager's list, so it is used up before the next card is reported, which may
    // make the list grow and move.
    const TutorialRequest& request = game->solTutorialManager->getRequests()[0];
    EXPECT_EQ(request.name, L"EXTRACARD_FOUND");
    EXPECT_TRUE(request.useCoordinates);
    EXPECT_EQ(request.coordinates, expected) << "the card's screen position";

    Profil::Level level;
    // From here on the same event has a level to count in.
    game->campaignLevel = &level;
    game->onExtraCardFound(card, 1, 1);
    game->onExtraCardFound(card, 2, 2);
    EXPECT_EQ(level.starsFoundRun, 2u) << "two stars found in this attempt";
    EXPECT_EQ(level.starsFound, 0u) << "the stored count waits for the level's end";

    game->onWildcardFound(card);
    EXPECT_EQ(game->solTutorialManager->getRequests().back().name, L"WILDCARD_FOUND");
}

TEST_F(GuiInitTest, TipButtonFollowsTheRechargeAndSparklesWhenFull)
{
    init(widget(L"PROGRESSBAR", L"I_TIPP", 100, 100, 40, 20));
    GUIProgressBar* tip = game->tipButton;
    ASSERT_NE(tip, nullptr);
    // Disabled by hand, so that the enabled state further down can only come from the recharge.
    tip->getOptions().enabled = false;
    EXPECT_FLOAT_EQ(tip->getProgress(), 0.0f);
    // Five seconds give a half and ten a whole, so the recharge takes ten seconds. Half way the
    // button must stay disabled and must not sparkle.
    game->tipRecharge.update(5.0f);
    EXPECT_FLOAT_EQ(tip->getProgress(), 0.5f) << "half charged after five seconds";
    EXPECT_FALSE(tip->getOptions().enabled);
    EXPECT_TRUE(PartikelManager::getInstance()->getSpawnRecords().empty());
    game->tipRecharge.update(5.0f);
    EXPECT_FLOAT_EQ(tip->getProgress(), 1.0f);
    EXPECT_TRUE(tip->getOptions().enabled) << "the tip can be asked for";
    const std::vector<PartikelSpawnRecord>& spawns = PartikelManager::getInstance()->getSpawnRecords();
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0].templateName, L"TIPP_READY_EMITTER");
    // The button starts at (100, 100) and measures 40 x 20, so its centre is 100 + 20 = 120 and
    // 100 + 10 = 110.
    EXPECT_EQ(spawns[0].from, D3DXVECTOR2(120.0f, 110.0f)) << "from the button's centre";
    EXPECT_EQ(spawns[0].to, spawns[0].from);
    // Only the bounds are checked, since the reminder's delay may lie anywhere from 5 to 10
    // seconds.
    EXPECT_GE(game->tipReminderTimer, 5.0f);
    EXPECT_LE(game->tipReminderTimer, 10.0f);
    // Removes the particles that the full recharge started, so they do not run on in later tests.
    PartikelManager::getInstance()->clear();
}

TEST_F(GuiInitTest, ReactivatingAfterAMinuteDoesNotAdvanceTheGameByAMinute)
{
    PerfTimer* timer = LanthornEngine::getInstance()->getPerfTimer();
    // Time stands still from here on unless the test advances it. Starting at the present tick
    // count avoids a jump when the clock is swapped.
    Platform::ManualTickSource clock(Platform::tickCountMs());
    // Sets the starting point from which the next frame's time is measured.
    timer->update();
    game->onActivated(false);
    EXPECT_FALSE(game->windowActive);
    clock.advance(60000);
    // Activation has to swallow the minute that passed in between; otherwise the next update would
    // measure 60.016 seconds instead of 0.016.
    game->onActivated(true);
    EXPECT_TRUE(game->windowActive);
    clock.advance(16);
    timer->update();
    EXPECT_NEAR(timer->getGameDelta(), 0.016, 1e-6) << "the next frame is an ordinary frame";
}

TEST_F(GuiInitTest, ProfileEntryMakesItsProfileActive)
{
    init(plain(L"ENTRY") + plain(L"EMPTY"));
    Profil* before = game->profilManager->getActiveProfil();
    auto* anna = new Profil(L"Anna");
    auto* bert = new Profil(L"Bert");
    game->profilManager->addProfil(anna);
    game->profilManager->addProfil(bert);
    // Bert is active first, so that the click on Anna's entry makes a visible change and the click
    // on the empty entry visibly makes none.
    game->profilManager->setActiveProfil(bert);
    GUIWindow* entry = gui()->findWindow(L"ENTRY");
    // The entry carries its profile as user data; EMPTY is given none.
    entry->setUserData(anna);
    game->onProfileEntryClicked(*gui()->findWindow(L"EMPTY"));
    EXPECT_EQ(game->profilManager->getActiveProfil(), bert) << "an entry without a profile";
    game->onProfileEntryClicked(*entry);
    EXPECT_EQ(game->profilManager->getActiveProfil(), anna);
    // The former profile becomes active again before the two are removed, so neither is active
    // when it goes.
    game->profilManager->setActiveProfil(before);
    game->profilManager->removeProfil(anna);
    game->profilManager->removeProfil(bert);
}

TEST_F(GuiInitTest, HidingTheAchievementPopupEndsItsSparkles)
{
    const std::wstring goals = L"<ANIMATION_GOAL NAME=\"AUS\">" + placed(0, -200, 10, 10) + L"</ANIMATION_GOAL>";
    init(plain(L"SOLITAIRE_ACHIVEMENT", goals));
    auto* sparkles = new SolPartikel(L"SPARKLES");
    sparkles->addRef(); // one for the popup, one for the test
    // The popup takes over one of the two references. The other keeps the object alive, so that
    // its state can still be read after the popup has released its own.
    game->achivementPopupPartikel = sparkles;
    // A running delay, so that the -1 expected below shows that hiding the popup stops it.
    game->achivementPopupDelay = 2.0f;
    game->hideAchievementPopup();
    EXPECT_EQ(game->achivementPopup->getGoalBlend().getBlendTargetGoal().getName(), L"AUS");
    EXPECT_EQ(sparkles->getFinishOverride(), 1);
    EXPECT_EQ(sparkles->getRefCount(), 1) << "the popup let go of them";
    EXPECT_EQ(game->achivementPopupPartikel, nullptr);
    EXPECT_FLOAT_EQ(game->achivementPopupDelay, -1.0f);
    // Gives back the test's own reference, the last one left.
    sparkles->release();
}

} // namespace
