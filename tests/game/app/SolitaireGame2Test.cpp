// The game application object on a real device (SDL's offscreen driver) with the shipped data:
// the cursor tables, screenshot names, a close request during loading, the loading screen's
// pixels as its bar moves and its later frames drawn around the bar alone, the cursor mode, the
// key slot's screenshots, the display question under a tutorial strip, the pause menu's
// questions before giving up and quitting and how the game left counts, and the profile file
// written only after a complete load (with a game left by closing the window counted as lost).
// Pictures of the loading screen go to test-output/.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"

#include "tests/engine/core/BuiltArchive.h"
#include "tests/game/app/EngineStartSupport.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInitParams.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/MyGlobals.h"
#include "game/app/SolitaireGame2.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "game/particles/PartikelManager.h"
#include "game/story/StoryPart.h"
#include "game/story/StoryReader.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Background.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"
#include "game/progress/SolitaireCamera.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/DirectInputKeys.h"
#include "platform/FileSystem.h"
#include "platform/MessageQueue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;
namespace fs = std::filesystem;

namespace {

// The user data folder of this run, below a fresh $XDG_DATA_HOME.
fs::path g_userFolder;

class GameEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const fs::path home = fs::temp_directory_path() / ("quindle-game-test-" + std::to_string(::getpid()));
        fs::remove_all(home);
        EngineStartSupport::useOffscreenProcess(home);
        ASSERT_TRUE(mountBuiltArchive());
        ASSERT_EQ(EngineStartSupport::startGameEngine(), "");
        g_userFolder = Platform::toOsPath(LanthornEngine::getInstance()->getAppInfo()->getSavePath());
    }

    void TearDown() override { fs::remove_all(g_userFolder.parent_path()); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GameEnvironment);

fs::path profileFile()
{
    return g_userFolder / "profile.prf";
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A profile file of one profile, as a player's earlier run left it.
const std::string SEEDED_PROFILE = "<PROFILE ACTIVE_PROFIL=\"Ada\"><PROFIL NAME=\"Ada\"/></PROFILE>";

// [SECTION] Cursor tables

TEST(CursorTables, ScrollArrowFollowsTheCameraBits)
{
    struct Case {
        int bits;
        const wchar_t* arrow; // empty: no arrow
        const char* why;
    };
    const Case cases[] = {
        {0, L"", "a camera at rest draws no arrow"},
        {1 | 2, L"PFEIL_LT", "left and up"},
        {4 | 8, L"PFEIL_RB", "right and down"},
        {2, L"PFEIL_CT", "up alone keeps the middle column"},
        {1, L"PFEIL_LC", "left alone keeps the middle row"},
        {8, L"PFEIL_CB", "down alone"},
        {1 | 4, L"PFEIL_LC", "left wins over right"},
        {2 | 8 | 4, L"PFEIL_RT", "up wins over down"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(cursorAnimationName(scrollArrowIndex(c.bits))), c.arrow) << c.why;
}

TEST(CursorTables, GodCursorOfEachClickMode)
{
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L""}, {1, L"MOUSE_GOD0"}, {2, L"MOUSE_GOD3"}, {3, L"MOUSE_GOD2"}, {4, L"MOUSE_GOD1"}, {5, L""}, {-1, L""}};
    for (const auto& [mode, name] : cases)
        EXPECT_EQ(std::wstring(cursorAnimationName(godCursorIndex(mode))), name) << "click mode " << mode;
    EXPECT_EQ(std::wstring(cursorAnimationName(9)), L"MOUSE_CURSOR1");
    EXPECT_EQ(std::wstring(cursorAnimationName(17)), L"");
}

// [SECTION] Screenshot names

TEST(ScreenshotNames, NumbersCountOnAndSkipFilesThatExist)
{
    const fs::path folder = g_userFolder / "names";
    fs::create_directories(folder);
    writeBytes(folder / "Screenshot_0.png", "earlier");
    writeBytes(folder / "Screenshot_2.png", "earlier");
    int counter = 0;
    EXPECT_EQ(nextScreenshotPath(folder.string(), counter), (folder / "Screenshot_1.png").string());
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(nextScreenshotPath(folder.string(), counter), (folder / "Screenshot_3.png").string());
    EXPECT_EQ(counter, 4);
    int negative = -5;
    EXPECT_EQ(nextScreenshotPath(folder.string(), negative), (folder / "Screenshot_1.png").string());
    fs::remove_all(folder);
}

// [SECTION] A close request during loading

TEST(GameLoading, ACloseRequestStopsLoadingAndLeavesTheProfileFile)
{
    writeBytes(profileFile(), SEEDED_PROFILE);
    Platform::postQuitMessage(0);
    {
        SolitaireGame2 game;
        EXPECT_FALSE(game.loaded);
        EXPECT_TRUE(game.quitRequested);
        EXPECT_NE(game.loadingScreen, nullptr) << "the close was seen at the first step with a bar";
        EXPECT_TRUE(game.cursorAnimations.empty()) << "the cursor animations come later and were not looked up";
        EXPECT_EQ(ProfilManager::getInstance()->getProfilCount(), 0u) << "the profile file was not read";
    }
    EXPECT_EQ(readBytes(profileFile()), SEEDED_PROFILE);
    EXPECT_FALSE(fs::exists(profileFile().string() + ".bak"));
}

// [SECTION] A loaded game

class LoadedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        writeBytes(profileFile(), SEEDED_PROFILE);
        s_game = std::make_unique<SolitaireGame2>();
    }
    static void TearDownTestSuite() { s_game.reset(); }

    SolitaireGame2& game() { return *s_game; }

    static std::unique_ptr<SolitaireGame2> s_game;
};

std::unique_ptr<SolitaireGame2> LoadedGame::s_game;

TEST_F(LoadedGame, EverythingLoadedAndTheProfilesRead)
{
    EXPECT_TRUE(game().loaded);
    ASSERT_EQ(game().cursorAnimations.size(), 17u);
    for (int i = 0; i < 17; ++i)
        EXPECT_NE(game().cursorAnimations[i], nullptr) << "the shipped cursor " << toNarrow(cursorAnimationName(i));
    EXPECT_EQ(game().camera->getMinZoom(), 1.0f);
    EXPECT_EQ(game().camera->getMaxZoom(), 1.0f);
    EXPECT_EQ(game().camera->getDragButton(), -2);
    ASSERT_NE(game().loadingScreen, nullptr);
    EXPECT_FALSE(game().loadingScreen->getOptions().visible) << "the loading screen goes when loading ends";
    EXPECT_EQ(LanthornEngine::getInstance()->getRenderInterval(), 1.0 / 600.0);
    EXPECT_EQ(LanthornEngine::getInstance()->getUpdateInterval(), 1.0 / 60.0);
    ASSERT_EQ(ProfilManager::getInstance()->getProfilCount(), 1u);
    EXPECT_NE(ProfilManager::getInstance()->getActiveProfil(), nullptr);
}

// The loading screen at two places of its bar: the bar's fill reaches past 30 % of its length
// only at 0.55, the title picture fills the middle, and the border bands cover the screen above
// and below the picture in the band's dark felt.
TEST_F(LoadedGame, LoadingScreenPixelsAsTheBarMoves)
{
    D3DDevice* device = LanthornEngine::getInstance()->getD3DInterface()->getDevice();
    GUIWindow* splash = game().loadingScreen->findWindow(L"L_SplashScreen");
    ASSERT_NE(splash, nullptr);
    auto* bar = dynamic_cast<GUIProgressBar*>(game().loadingScreen->findWindow(L"LS_SplashProgress"));
    ASSERT_NE(bar, nullptr);
    struct Shot {
        float progress;
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
    };
    Shot shots[2] = {{0.1f, {}}, {0.55f, {}}};
    // The loading screen as it stands while loading (it is hidden once loading ended).
    game().loadingScreen->setGoal(L"AN");
    game().loadingScreen->updateRect();
    for (Shot& shot : shots) {
        ASSERT_TRUE(game().loadingStep(shot.progress, false));
        EXPECT_FLOAT_EQ(bar->getProgress(), shot.progress);
        ASSERT_TRUE(game().drawLoadingFrame());
        ASSERT_TRUE(device->readPixels(shot.pixels, shot.width, shot.height));
        EXPECT_FALSE(splash->getOptions().visible) << "game frames never draw the splash";
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(encodePngToMemory(reinterpret_cast<const std::uint8_t*>(shot.pixels.data()), shot.width,
                                      shot.height, png));
        const fs::path out = fs::path(QUINDLE_BINARY_DIR) / "test-output" /
                             ("loading_screen_" + std::to_string(int(shot.progress * 100 + 0.5f)) + ".png");
        writeBytes(out, std::string(png.begin(), png.end()));
    }
    game().loadingScreen->setGoal(L"AUS");
    const RectF& barRect = bar->getAbsoluteRect();
    const int barY = int((barRect.top + barRect.bottom) / 2);
    auto at = [&](const Shot& shot, int x, int y) { return shot.pixels[size_t(y) * shot.width + size_t(x)]; };
    auto red = [](DWORD c) { return int((c >> 16) & 0xFF) > int((c >> 8) & 0xFF) + 40; };
    const int nearStart = int(barRect.left + 0.05f * (barRect.right - barRect.left));
    const int atThirty = int(barRect.left + 0.3f * (barRect.right - barRect.left));
    EXPECT_TRUE(red(at(shots[0], nearStart, barY))) << "0.1 fills the start of the bar";
    EXPECT_FALSE(red(at(shots[0], atThirty, barY))) << "0.1 stops before 30 %";
    EXPECT_TRUE(red(at(shots[1], atThirty, barY))) << "0.55 reaches past 30 %";
    EXPECT_EQ(shots[0].width, 1024u);
    const RectF& picture = splash->getAbsoluteRect();
    ASSERT_GT(picture.top, 20.0f) << "a 16:9 picture leaves room above it at 4:3";
    for (const Shot& shot : shots) {
        const DWORD above = at(shot, 512, int(picture.top) / 2);
        const DWORD below = at(shot, 512, int(picture.bottom + (768 - picture.bottom) / 2));
        EXPECT_NE(above & 0xFFFFFF, 0x1E6432u) << "the top band covers the clear colour";
        EXPECT_NE(below & 0xFFFFFF, 0x1E6432u) << "the bottom band covers the clear colour";
        const DWORD middle = at(shot, 512, int((picture.top + picture.bottom) / 2));
        EXPECT_GT(int((middle >> 8) & 0xFF), int((middle >> 16) & 0xFF)) << "the title picture's green";
    }
}

// After the first loading frame only the bar changes from step to step: a later frame draws
// the bar's surroundings alone (nothing while its progress stays), which over the frame before
// equals the frame drawn whole, pixel for pixel. Keyboard and mouse messages leave the picture
// shown; any other (here the window exposed) makes the next frame whole again.
TEST_F(LoadedGame, LaterLoadingFramesDrawTheBarAloneAndEqualTheWholeFrame)
{
    using Part = SolitaireGame2::FramePart;
    D3DDevice* device = LanthornEngine::getInstance()->getD3DInterface()->getDevice();
    HWND window = LanthornEngine::getInstance()->getWindow()->getHWND();
    auto* bar = dynamic_cast<GUIProgressBar*>(game().loadingScreen->findWindow(L"LS_SplashProgress"));
    ASSERT_NE(bar, nullptr);
    auto read = [device] {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(device->readPixels(pixels, width, height));
        return pixels;
    };
    game().loadingScreen->setGoal(L"AN");
    game().loadingScreen->updateRect();
    game().loadingPictureShown = false;
    RECT area{};

    ASSERT_TRUE(game().loadingStep(0.1f, false));
    EXPECT_EQ(game().chooseLoadingFramePart(area), Part::WHOLE) << "nothing shown yet";
    game().renderLoadingScreen();
    EXPECT_TRUE(game().loadingPictureShown);
    ASSERT_TRUE(game().loadingStep(0.1f, false));
    EXPECT_EQ(game().chooseLoadingFramePart(area), Part::NOTHING) << "the bar shows the same";

    ASSERT_TRUE(game().drawLoadingFrame());
    const std::vector<DWORD> before = read();
    ASSERT_TRUE(game().loadingStep(0.55f, false));
    ASSERT_EQ(game().chooseLoadingFramePart(area), Part::PART);
    const RectF& rect = bar->getAbsoluteRect();
    EXPECT_LE(area.left, LONG(rect.left));
    EXPECT_GE(area.right, LONG(rect.right));
    EXPECT_LE(area.top, LONG(rect.top));
    EXPECT_GE(area.bottom, LONG(rect.bottom));
    EXPECT_LT(area.bottom - area.top, LONG(rect.bottom - rect.top) + 8) << "only around the bar";
    ASSERT_TRUE(game().drawLoadingFrame(&area));
    const std::vector<DWORD> part = read();
    ASSERT_TRUE(game().drawLoadingFrame());
    const std::vector<DWORD> whole = read();
    ASSERT_EQ(part.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < part.size(); ++i)
        differing += part[i] != whole[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_NE(whole, before) << "the bar moved";

    ASSERT_TRUE(Platform::postMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200)));
    ASSERT_TRUE(game().loadingStep(0.6f, false));
    EXPECT_EQ(game().chooseLoadingFramePart(area), Part::PART) << "a mouse move";
    ASSERT_TRUE(Platform::postMessage(window, WM_PAINT, 0, 0));
    ASSERT_TRUE(game().loadingStep(0.65f, false));
    EXPECT_EQ(game().chooseLoadingFramePart(area), Part::WHOLE) << "the window exposed";
    game().loadingScreen->setGoal(L"AUS");
}

TEST_F(LoadedGame, CursorModeShowsTheSystemArrowOnlyForStyleThree)
{
    MyGlobals* settings = game().myGlobals;
    ASSERT_NE(settings, nullptr);
    bool& hardware = LanthornEngine::getInstance()->getEngineParams().inputParams.useHardwareCursor;
    settings->setMouseCursor(1);
    game().applyCursorMode();
    EXPECT_FALSE(hardware);
    EXPECT_LT(Platform::cursorCounter(), 0) << "the drawn pointer replaces the system arrow";
    game().applyCursorMode();
    EXPECT_EQ(Platform::cursorCounter(), -1) << "hiding twice does not hide deeper";
    settings->setMouseCursor(CURSOR_STYLE_SYSTEM);
    game().applyCursorMode();
    EXPECT_TRUE(hardware);
    EXPECT_EQ(Platform::cursorCounter(), 0);
}

// F7 saves the next frame into the user folder's "Screenshots", never over an earlier file.
TEST_F(LoadedGame, F7SavesScreenshotsBesideEarlierOnes)
{
    const fs::path folder = g_userFolder / "Screenshots";
    writeBytes(folder / "Screenshot_0.png", "an earlier run's picture");
    screenshotCounter = 0;
    KeyState keys;
    game().onKey(keys, 0x41);
    game().render();
    game().onKey(keys, 0x41);
    game().render();
    EXPECT_EQ(readBytes(folder / "Screenshot_0.png"), "an earlier run's picture");
    for (const char* name : {"Screenshot_1.png", "Screenshot_2.png"}) {
        const std::string bytes = readBytes(folder / name);
        ASSERT_GT(bytes.size(), 8u) << name;
        EXPECT_EQ(bytes.substr(1, 3), "PNG") << name;
    }
    EXPECT_FALSE(fs::exists(folder / "Screenshot_3.png"));
}

// A screenshot that cannot be written (its folder is a file, or read-only) is told to the player
// and does not use up its number.
TEST_F(LoadedGame, AFailedScreenshotIsToldAndKeepsItsNumber)
{
    setenv("QUINDLE_NO_DIALOGS", "1", 1); // the player's box becomes a line on standard error
    const fs::path folder = g_userFolder / "Screenshots";
    fs::remove_all(folder);
    writeBytes(folder, "a file in the folder's place");
    screenshotCounter = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(game().saveScreenshot());
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("The screenshot could not be saved as " + (folder / "Screenshot_0.png").string() +
                        ": a file or folder of that name is in the way."),
              std::string::npos)
        << told;
    EXPECT_EQ(screenshotCounter, 0) << "the number is not used up";

    fs::remove(folder);
    fs::create_directories(folder);
    if (::geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(game().saveScreenshot());
        EXPECT_NE(::testing::internal::GetCapturedStderr().find(": writing there is not allowed."), std::string::npos);
        EXPECT_EQ(screenshotCounter, 0);
        fs::permissions(folder, fs::perms::owner_all);
    }
    EXPECT_TRUE(game().saveScreenshot());
    EXPECT_TRUE(fs::exists(folder / "Screenshot_0.png"));
    EXPECT_EQ(screenshotCounter, 1);
    fs::remove_all(folder);
}

TEST_F(LoadedGame, ALoadingStepThatMeetsACloseRequestSaysSoAndAsksTheEngineToQuit)
{
    game().quitRequested = false;
    Platform::postQuitMessage(0);
    EXPECT_FALSE(game().loadingStep(0.5f, false));
    EXPECT_TRUE(game().quitRequested);
    game().quitRequested = false;
    EXPECT_TRUE(game().loadingStep(0.5f, false)) << "no message waits any more";
}

// [SECTION] Redraw tracking
//
// The game on a fake clock, as the main loop drives it: updates 60 times a second, the redraw
// question after each, and frames drawn in whole or in part into the back buffer.

class RedrawnGame : public LoadedGame {
protected:
    void SetUp() override
    {
        clock = std::make_unique<Platform::ManualTickSource>(Platform::tickCountMs());
        LanthornEngine::getInstance()->getPerfTimer()->update();
        game().myGlobals->setMouseCursor(CURSOR_STYLE_SYSTEM);
        mouse().absoluteX = 900.0f;
        mouse().absoluteY = 700.0f;
        endStrips();
    }
    void TearDown() override
    {
        endStrips();
        clock.reset();
    }

    static MouseState& mouse() { return DirectInputInterface::getInputStates()->mouse; }

    // Makes the menu active with no strip over it: a strip its first visit shows is ended
    // (and recorded as seen), then the menu is made active again.
    static void showMenuAlone(const wchar_t* menu)
    {
        GUIMenuManagerN::getInstance().activateMenuByName(menu, 1.0);
        endStrips();
        GUIMenuManagerN::getInstance().activateMenuByName(menu, 1.0);
    }

    // Ends every tutorial strip shown or waiting, as the player's clicks would: a strip of an
    // earlier test, or one a menu or a game's start shows the profile the first time.
    static void endStrips()
    {
        Solitaire::SolTutorialManager* tutorials = Solitaire::SolTutorialManager::getInstance();
        while (tutorials->isRunning())
            tutorials->startNextQueued();
    }

    // Deals the pinned game (Klondike draw one, game 1) from the main menu, as a player starts
    // it: a menu made active from the title leaves the title, and the game routes the player by
    // the profiles instead. The table's menu is active after it.
    void dealPinnedGame()
    {
        GUIMenuManagerN& menus = GUIMenuManagerN::getInstance();
        menus.activateMenuByName(L"HAUPTMENU", 1.0);
        ASSERT_TRUE(game().startNamedVariant(L"KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE", L"1"));
        endStrips();
        ASSERT_NE(menus.getActiveMenu(), nullptr);
        ASSERT_EQ(menus.getActiveMenu()->getName(), L"INGAMEMENU");
    }

    // Updates for `seconds` of fake time, 60 a second.
    void updateFor(double seconds)
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            clock->advanceMicroseconds(16667);
            LanthornEngine::getInstance()->getPerfTimer()->update();
            game().update();
        }
    }

    // The game's answer to the loop's redraw question.
    bool pictureChanged()
    {
        bool changed = false;
        game().onNeedsRedraw(changed);
        return changed;
    }

    // Draws a whole frame and reads it back.
    std::vector<DWORD> drawWhole()
    {
        std::vector<RECT> areas;
        EXPECT_EQ(game().chooseFramePart(true, areas), SolitaireGame2::FramePart::WHOLE);
        game().drawFrame(SolitaireGame2::FramePart::WHOLE, RECT{});
        return readFrame();
    }

    static std::vector<DWORD> readFrame()
    {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(LanthornEngine::getInstance()->getD3DInterface()->getDevice()->readPixels(pixels, width, height));
        return pixels;
    }

    static void writeFrame(const std::vector<DWORD>& pixels, const std::string& name)
    {
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(encodePngToMemory(reinterpret_cast<const std::uint8_t*>(pixels.data()), 1024, 768, png));
        writeBytes(fs::path(QUINDLE_BINARY_DIR) / "test-output" / name, std::string(png.begin(), png.end()));
    }

    // After a change: the game asks for a frame, chooses to draw it again in part, and that
    // part drawn over the last whole frame equals the frame drawn whole, pixel for pixel.
    // Keeps the frame drawn in part as test-output/redraw_part_<name>.png (and the whole one
    // beside it when they differ). Returns the whole frame.
    // An expected count of 0 takes any count.
    std::vector<DWORD> expectPartEqualsWhole(const std::string& name, size_t expectedAreas = 1)
    {
        EXPECT_TRUE(pictureChanged());
        std::vector<RECT> areas;
        EXPECT_EQ(game().chooseFramePart(false, areas), SolitaireGame2::FramePart::PART);
        if (expectedAreas)
            EXPECT_EQ(areas.size(), expectedAreas);
        std::string where;
        for (const RECT& area : areas) {
            game().drawFrame(SolitaireGame2::FramePart::PART, area);
            where += " " + std::to_string(area.left) + "," + std::to_string(area.top) + " - " +
                     std::to_string(area.right) + "," + std::to_string(area.bottom);
        }
        const std::vector<DWORD> part = readFrame();
        const std::vector<DWORD> whole = drawWhole();
        EXPECT_EQ(part.size(), whole.size());
        size_t differing = 0;
        for (size_t i = 0; i < part.size() && i < whole.size(); ++i)
            differing += part[i] != whole[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "areas" << where;
        writeFrame(part, "redraw_part_" + name + ".png");
        if (differing)
            writeFrame(whole, "redraw_whole_" + name + ".png");
        return whole;
    }

    std::unique_ptr<Platform::ManualTickSource> clock;
};

GUILabel* titlePrompt()
{
    return dynamic_cast<GUILabel*>(GUISystem::getInstance()->findWindow(L"S_PressKey"));
}

// The settled title screen and main menu ask for no frame, update after update: nothing on
// them moves by itself (the main menu's tutorial arrows do, and ask for frames where they are).
TEST_F(RedrawnGame, SettledScreensAskForNoFrameButAChangeDoesWhereItIs)
{
    showMenuAlone(L"STARTMENU");
    updateFor(3.0);
    drawWhole();
    int asked = 0;
    for (int i = 0; i < 120; ++i) {
        updateFor(1.0 / 60.0);
        asked += pictureChanged() ? 1 : 0;
    }
    EXPECT_EQ(asked, 0) << "two seconds at the settled title screen";

    GUILabel* prompt = titlePrompt();
    ASSERT_NE(prompt, nullptr);
    const std::wstring text = prompt->getText();
    prompt->setText(text + L"!");
    ASSERT_TRUE(pictureChanged());
    std::vector<RECT> areas;
    ASSERT_EQ(game().chooseFramePart(false, areas), SolitaireGame2::FramePart::PART);
    ASSERT_EQ(areas.size(), 1u);
    const RECT& area = areas[0];
    const RectF& rect = prompt->getAbsoluteRect();
    EXPECT_LE(area.left, LONG(rect.left));
    EXPECT_GE(area.right, LONG(rect.right));
    EXPECT_LT(area.right - area.left, LONG(rect.right - rect.left) + 16) << "only around the caption";
    EXPECT_LT(area.bottom - area.top, LONG(rect.bottom - rect.top) + 16);
    prompt->setText(text);
}

// A frame drawn again only where the picture changed is the frame drawn whole, pixel for
// pixel: each change is drawn in part over the last whole frame, then whole, and the two are
// compared.
TEST_F(RedrawnGame, APartOfAFrameDrawnAgainEqualsTheWholeFrame)
{
    struct Case {
        const char* name;
        const wchar_t* menu;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"caption", L"STARTMENU", [] { titlePrompt()->setText(L"Press any key"); }},
        {"fading caption", L"STARTMENU", [] { titlePrompt()->getDrawOptions().alpha = 0.4; }},
        {"drawn pointer", L"STARTMENU",
         [this] {
             // The pointer comes into the window, and the game draws its own.
             HWND window = LanthornEngine::getInstance()->getWindow()->getHWND();
             UINT message = WM_MOUSEMOVE;
             WPARAM wParam = 0;
             LPARAM lParam = MAKELPARAM(300, 200);
             LanthornEngine::getInstance()->onWindowMessage.emit(window, message, wParam, lParam);
             game().myGlobals->setMouseCursor(1);
             mouse().absoluteX = 300.0f;
             mouse().absoluteY = 200.0f;
         }},
        {"tutorial arrows", L"HAUPTMENU", [this] { updateFor(0.2); }},
        {"marked button", L"HAUPTMENU", [this] {
             mouse().absoluteX = 0.0f;
             GUIWindow* button = GUISystem::getInstance()->findWindow(L"HM_Options");
             ASSERT_NE(button, nullptr);
             button->setMarked(true, nullptr);
             button->getInteractionState().activeFactor = 0.5;
         }},
    };
    GUILabel* prompt = titlePrompt();
    ASSERT_NE(prompt, nullptr);
    const bool promptById = prompt->isTextIdMode();
    const std::wstring promptText = promptById ? prompt->getTextId() : prompt->getText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showMenuAlone(c.menu);
        // The main menu's strip, whose arrows move by themselves.
        if (std::string(c.name) == "tutorial arrows")
            Solitaire::SolTutorialManager::getInstance()->showTutorial(L"HAUPTMENU", true, false, D3DXVECTOR2(0.0f, 0.0f));
        updateFor(3.0);
        const std::vector<DWORD> before = drawWhole();
        c.change();
        EXPECT_NE(expectPartEqualsWhole(c.name), before) << "the change shows";
        if (promptById)
            prompt->setTextId(promptText);
        else
            prompt->setText(promptText);
        prompt->getDrawOptions().alpha = 1.0;
        game().myGlobals->setMouseCursor(CURSOR_STYLE_SYSTEM);
        endStrips();
    }
    GUIMenuManagerN::getInstance().activateMenuByName(L"STARTMENU", 1.0);
}

// The same at the dealt table, where the clock and the hint bar change by themselves while
// the cards lie still: each is drawn again alone, over the table beneath it. A card that moves,
// turns or is lifted by a hint is drawn again where it was and where it is, with the cards and
// shadows around it; the help banner fades out where its box lies.
TEST_F(RedrawnGame, APartOfTheDealtTableDrawnAgainEqualsTheWholeFrame)
{
    ASSERT_NO_FATAL_FAILURE(dealPinnedGame());
    auto* clockLabel = dynamic_cast<GUILabel*>(game().timeLabel);
    ASSERT_NE(clockLabel, nullptr);
    ASSERT_NE(game().tipButton, nullptr);
    struct Case {
        const char* name;
        std::function<void()> change;
        size_t areas; // the clock and the hint bar lie far apart: two areas, not one between them
    };
    const auto tickClock = [clockLabel] {
        clockLabel->setText(clockLabel->getText() == L"59:58" ? L"59:59" : L"59:58");
    };
    const auto fillBar = [this] {
        game().tipButton->setProgress(game().tipButton->getProgress() > 0.5f ? 0.3f : 0.7f);
    };
    // The top card of the fourth tableau pile, over the cards beneath it.
    const auto tableauTop = [this]() -> Karte* {
        for (Kartenstapel* stapel : game().kartenmanager->getStapel()) {
            std::vector<Karte*> karten;
            if (stapel && stapel->getStapelTyp() == STAPELTYP_TABLEAU && stapel->getKartenCount() == 4)
                stapel->getKarten(karten, true, true);
            if (karten.size() == 4)
                return karten.back();
        }
        return nullptr;
    };
    const Case cases[] = {
        {"table clock", tickClock, 1},
        {"hint bar", fillBar, 1},
        {"clock and hint bar", [&] { tickClock(); fillBar(); }, 2},
        {"moved card", [&] { tableauTop()->shiftPosition(D3DXVECTOR2(7.0f, -9.0f)); }, 1},
        {"turned card", [&] { tableauTop()->setVisible(false, 0.0f, 0.0f); updateFor(0.1); }, 0},
        {"hint", [this] { game().kartenmanager->showTipp(true); updateFor(0.2); }, 0},
        // Shown by the loop below before its first frame.
        {"help banner", [this] { game().helpBanner->getDrawOptions().alpha = 0.4; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(tableauTop(), nullptr);
        if (std::string(c.name) == "help banner")
            game().centerHelpBanner();
        updateFor(1.0);
        const std::vector<DWORD> before = drawWhole();
        c.change();
        EXPECT_NE(expectPartEqualsWhole(c.name, c.areas), before) << "the change shows";
    }
    GUIMenuManagerN::getInstance().activateMenuByName(L"STARTMENU", 1.0);
}

// The texture a window draws as its normal picture, or null.
Texture2D* windowTexture(const wchar_t* name)
{
    GUIWindow* window = GUISystem::getInstance()->findWindow(name);
    return window ? window->getDrawOptions().getTexNormal() : nullptr;
}

// The resting table draws again only small areas (the clock once a second, the filling hint
// bar). The textures the table shows (the card atlas behind the faces, the background, the
// bars) keep their pixels for longer than their automatic suspension time all the same, so
// that the next whole frame (the hint key's) decodes none of them; the title's picture, which
// the table no longer shows, gives its pixels up after that time.
TEST_F(RedrawnGame, TheRestingTableKeepsTheTexturesItShows)
{
    showMenuAlone(L"STARTMENU");
    updateFor(1.0);
    drawWhole();
    Texture2D* title = windowTexture(L"S_TitlePicture");
    ASSERT_NE(title, nullptr);
    ASSERT_NO_FATAL_FAILURE(dealPinnedGame());
    updateFor(3.0); // the cards fly in
    drawWhole();

    Kartenset* cards = StyleManager::getInstance()->getKartenset();
    ASSERT_NE(cards, nullptr);
    Texture2D* face = nullptr;
    for (Karte* karte : game().kartenmanager->getKarten())
        if (!face && karte && karte->isVisible() && karte->getFarbe() != FARBE_EXTRA)
            face = cards->getFace(karte->getFarbe(), karte->getWert());
    ASSERT_NE(face, nullptr) << "a card lies face up";
    ASSERT_NE(StyleManager::getInstance()->getBackground(), nullptr);
    struct Case {
        const char* name;
        Texture2D* texture;
        bool stays;
    };
    const Case cases[] = {
        {"face of a card", face, true},
        {"card atlas behind the faces", face->getParent(), true},
        {"table background", StyleManager::getInstance()->getBackground()->getTexture(), true},
        {"bottom bar", windowTexture(L"I_BarBottom"), true},
        {"title picture, no longer shown", title, false},
    };
    // Automatic suspension as the player's settings give it to every texture, after 1 s here:
    // the hint bar fills in 10 s at the table, and its reminders would outlive the test.
    struct Saved {
        bool on;
        unsigned time;
    };
    std::vector<Saved> saved;
    for (const Case& c : cases) {
        ASSERT_NE(c.texture, nullptr) << c.name;
        saved.push_back({c.texture->isAutoSuspend(), c.texture->getAutoSuspendTime()});
        c.texture->setAutoSuspend(true, 1000);
    }

    int partFrames = 0, wholeFrames = 0;
    for (int i = 0; i < 150; ++i) {
        updateFor(1.0 / 60.0);
        if (!pictureChanged())
            continue;
        std::vector<RECT> areas;
        const SolitaireGame2::FramePart part = game().chooseFramePart(false, areas);
        if (part == SolitaireGame2::FramePart::WHOLE) {
            ++wholeFrames;
            game().drawFrame(part, RECT{});
        } else if (part == SolitaireGame2::FramePart::PART) {
            ++partFrames;
            for (const RECT& area : areas)
                game().drawFrame(part, area);
        }
    }
    EXPECT_EQ(wholeFrames, 0) << "two and a half seconds at the resting table";
    EXPECT_GE(partFrames, 2) << "the clock ticks";
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].texture->isSuspended(), !cases[i].stays) << cases[i].name;
        cases[i].texture->setAutoSuspend(saved[i].on, saved[i].time);
    }
    GUIMenuManagerN::getInstance().activateMenuByName(L"STARTMENU", 1.0);
}

// [particles] Live particles: a particle of the screens' layer on a screen without the map's
// particle window is drawn after the GUI, asks for a frame around it while it lives, and the
// screen settles again once it has ended.
TEST_F(RedrawnGame, LiveParticlesAskForFramesUntilTheyEnd)
{
    GUIMenuManagerN::getInstance().activateMenuByName(L"STARTMENU", 1.0);
    StyleManager::getInstance()->setPartikelSpawnMult(1.0f);
    ASSERT_NE(TextureAnimationLibrary::getInstance()->getAnimation(L"MOUSE_CURSOR1"), nullptr);
    XMLNode particles;
    ASSERT_TRUE(readXML(particles,
                        L"<P><PARTIKEL_VORLAGE NAME=\"TEST_SPARK\" ANIMATION=\"MOUSE_CURSOR1\" LIFETIME=\"0.5\" "
                        L"IGNORE_CAMERA=\"2\" SIZE=\"48 48\" SPEED=\"60\" DIRECTION=\"0\"/></P>",
                        1));
    PartikelManager::getInstance()->load(particles, L"test.par");
    updateFor(3.0);
    const std::vector<DWORD> settled = drawWhole();
    EXPECT_FALSE(pictureChanged());

    SolPartikel* spark = PartikelManager::getInstance()->findTemplate(L"TEST_SPARK")->clone();
    spark->start(D3DXVECTOR2(300.0f, 300.0f));
    PartikelManager::getInstance()->addLivePartikel(spark);
    int asked = 0;
    std::vector<DWORD> shown;
    for (int i = 0; i < 12; ++i) {
        updateFor(1.0 / 60.0);
        const bool changed = pictureChanged();
        asked += changed ? 1 : 0;
        std::vector<RECT> areas;
        const SolitaireGame2::FramePart part = game().chooseFramePart(false, areas);
        if (part == SolitaireGame2::FramePart::PART) {
            ASSERT_EQ(areas.size(), 1u);
            EXPECT_LE(areas[0].left, 300);
            EXPECT_GE(areas[0].right, 300);
            EXPECT_LT(areas[0].right - areas[0].left, 400) << "only around the particle";
            game().drawFrame(part, areas[0]);
        } else if (part == SolitaireGame2::FramePart::WHOLE) {
            game().drawFrame(part, RECT{});
        }
    }
    EXPECT_EQ(asked, 12) << "a moving particle changes the picture in every update";
    shown = drawWhole();
    const D3DXVECTOR2 at = spark->getPosition();
    int differing = 0;
    for (int y = int(at.y) - 24; y < int(at.y) + 24; ++y)
        for (int x = int(at.x) - 24; x < int(at.x) + 24; ++x)
            differing += shown.at(size_t(y) * 1024 + size_t(x)) != settled.at(size_t(y) * 1024 + size_t(x)) ? 1 : 0;
    EXPECT_GT(differing, 48) << "the screens' layer is drawn over the GUI where no window drew it";
    writeFrame(shown, "particles_over_the_title.png");

    updateFor(0.5);
    EXPECT_TRUE(PartikelManager::getInstance()->getLivePartikel().empty());
    drawWhole();
    int after = 0;
    for (int i = 0; i < 60; ++i) {
        updateFor(1.0 / 60.0);
        after += pictureChanged() ? 1 : 0;
    }
    EXPECT_EQ(after, 0) << "with no particle alive the screen settles";
}

// A late frame advances the particles by a short step only, so an effect shorter than the
// frame is still seen in the frames that follow.
TEST_F(RedrawnGame, ALateFrameDoesNotEndAShortEffectUnseen)
{
    GUIMenuManagerN::getInstance().activateMenuByName(L"STARTMENU", 1.0);
    XMLNode particles;
    ASSERT_TRUE(readXML(particles,
                        L"<P><PARTIKEL_VORLAGE NAME=\"LATE_SPARK\" ANIMATION=\"MOUSE_CURSOR1\" LIFETIME=\"0.3\" "
                        L"IGNORE_CAMERA=\"2\" SIZE=\"48 48\"/></P>",
                        1));
    PartikelManager::getInstance()->load(particles, L"test.par");
    updateFor(1.0);
    SolPartikel* spark = PartikelManager::getInstance()->findTemplate(L"LATE_SPARK")->clone();
    spark->start(D3DXVECTOR2(300.0f, 300.0f));
    PartikelManager::getInstance()->addLivePartikel(spark);
    clock->advanceMicroseconds(2000000);
    LanthornEngine::getInstance()->getPerfTimer()->update();
    game().update();
    EXPECT_EQ(PartikelManager::getInstance()->getLivePartikel().size(), 1u) << "alive after a frame of 2 s";
    updateFor(0.5);
    EXPECT_TRUE(PartikelManager::getInstance()->getLivePartikel().empty()) << "and ended after its lifetime";
}

// A running story part fades and moves its elements on every update, whether its switch
// waits for a timer or for a click, so its window asks for a frame in every update while it
// runs; once it is gone the screen settles.
TEST_F(RedrawnGame, ARunningStoryPartAsksForFramesWhileItRuns)
{
    GUIMenuManagerN::getInstance().activateMenuByName(L"STARTMENU", 1.0);
    GUIWindow* window = titlePrompt();
    ASSERT_NE(window, nullptr);
    XMLNode root;
    ASSERT_TRUE(readXML(root, L"<S><STORY_PART NAME=\"FADE\"><SWITCH SWITCH_AT=\"2\"/><PART_PART NAME=\"E\"/>"
                              L"</STORY_PART></S>", 1));
    ASSERT_NE(root.getChild(L"STORY_PART"), nullptr);
    StoryPart part(*root.getChild(L"STORY_PART"), StoryReader(L"test.str"));
    GUIWindow* previousPicture = game().storyPicture;
    game().storyPicture = window;
    updateFor(3.0);
    drawWhole();
    ASSERT_FALSE(pictureChanged());

    game().runningStoryPart = &part;
    int asked = 0;
    for (int i = 0; i < 12; ++i) {
        updateFor(1.0 / 60.0);
        asked += pictureChanged() ? 1 : 0;
        drawWhole();
    }
    game().runningStoryPart = nullptr;
    game().storyPicture = previousPicture;
    EXPECT_EQ(asked, 12) << "a click switch waits, yet its elements keep moving";
    drawWhole();
    updateFor(1.0 / 60.0);
    EXPECT_FALSE(pictureChanged()) << "without a running part the screen settles";
}

// [SECTION] Questions: the display question and the pause menu's

// The loaded game driven as a player drives its questions: clicks on the shipped windows (only
// on enabled ones, as the mouse can reach them) and keys through the shipped menus' links, with
// the device's confirmation countdown on the fake clock.
class QuestionsGame : public RedrawnGame {
protected:
    static GUIWindow* window(const wchar_t* name) { return GUISystem::getInstance()->findWindow(name); }
    static std::wstring activeMenu()
    {
        const GUIMenuN* menu = GUIMenuManagerN::getInstance().getActiveMenu();
        return menu ? menu->getName() : L"(none)";
    }
    static std::wstring goalOf(const wchar_t* name)
    {
        return window(name)->getGoalBlend().getBlendTargetGoal().getName();
    }
    static D3DInterface& device() { return *LanthornEngine::getInstance()->getD3DInterface(); }

    // A click on the window, when it can take one.
    static void click(const wchar_t* name)
    {
        GUIWindow* target = window(name);
        ASSERT_NE(target, nullptr);
        if (!target->isEnabledUpwards())
            return;
        MouseState state;
        target->onLeftButtonDown(state);
        target->onLeftButtonUp(state);
    }

    // A key pressed once, as the menus hear it.
    static void press(unsigned char key)
    {
        KeyState keys;
        keys.keys[key] = 0x80;
        keys.pressed[key] = 1;
        GUIMenuManagerN::getInstance().onKey(keys, key);
    }

    // Updates as the main loop does, the device's countdown included.
    void runFor(double seconds)
    {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            clock->advanceMicroseconds(16667);
            LanthornEngine::getInstance()->getPerfTimer()->update();
            device().updateModeConfirmation();
            game().update();
        }
    }

    // The profile-wide counts.
    static const Statistik& counts() { return *StatistikManager::getInstance()->getDefaultStatistik(); }
    static SolitaireManager& catalogue() { return *SolitaireManager::getInstance(); }

    // The pinned game dealt and the pause menu opened over it by its key.
    void pauseDealtGame()
    {
        dealPinnedGame();
        press(DIK_ESCAPE);
        runFor(0.5);
        endStrips(); // the pause menu's own strip, the first time
        runFor(0.5);
        ASSERT_EQ(activeMenu(), L"PAUSEMENU");
    }
};

TEST_F(QuestionsGame, TheDisplayQuestionWaitsUnderAStripAndAlwaysCloses)
{
    D3DInitParams& settings = *device().getInitParams();
    Profil* profil = ProfilManager::getInstance()->getActiveProfil();
    ASSERT_NE(profil, nullptr);
    showMenuAlone(L"HAUPTMENU");
    showMenuAlone(L"OPTIONENMENU");
    // The question's own strip has not been seen: it covers the question when it opens.
    std::erase(profil->tutorialsShown, std::wstring(L"USE_SETTINGS_MENU"));
    game().chosenFullscreen = !game().currentFullscreen;
    game().displayControlMoved = true;
    click(L"O_Back");
    ASSERT_TRUE(settings.confirmationPending);
    EXPECT_EQ(activeMenu(), L"TUTORIALMENU") << "the strip covers the question";
    const std::wstring shown = dynamic_cast<GUILabel*>(window(L"US_LABEL"))->getText();
    EXPECT_NE(shown.find(L" 10 s"), std::wstring::npos) << "the whole waiting time, from the start";

    runFor(12.0); // longer than the whole waiting time
    EXPECT_TRUE(settings.confirmationPending) << "the countdown waits while the strip covers the question";
    EXPECT_EQ(dynamic_cast<GUILabel*>(window(L"US_LABEL"))->getText(), shown);
    endStrips();
    EXPECT_EQ(activeMenu(), L"USE_SETTINGS_MENU");
    runFor(1.0);
    EXPECT_TRUE(settings.confirmationPending) << "it goes on from where it stood";
    click(L"US_OK");
    EXPECT_FALSE(settings.confirmationPending);
    EXPECT_EQ(activeMenu(), L"HAUPTMENU") << "kept: back where the options were opened from";
    EXPECT_EQ(goalOf(L"US_Screen"), L"AUS");
    // Back to the window the other tests draw in.
    device().changeDisplayMode(settings.displayMode, settings.presentParams.Windowed ? 1 : 0, false);
    game().adoptDeviceDisplayMode();
    game().currentFullscreen = game().chosenFullscreen = !settings.presentParams.Windowed;

    // A question that waits for nothing any more (its time ran out while it could not be
    // answered) closes to the options at every answer.
    struct Answer {
        const char* what;
        std::function<void()> give;
    };
    const Answer answers[] = {
        {"Keep", [] { click(L"US_OK"); }},
        {"Undo", [] { click(L"US_CANCEL"); }},
        {"Enter", [] { press(DIK_RETURN); }},
        {"Escape", [] { press(DIK_ESCAPE); }},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.what);
        showMenuAlone(L"USE_SETTINGS_MENU");
        runFor(0.5);
        ASSERT_FALSE(settings.confirmationPending);
        answer.give();
        EXPECT_EQ(activeMenu(), L"OPTIONENMENU");
        EXPECT_EQ(goalOf(L"US_Screen"), L"AUS");
    }
    showMenuAlone(L"HAUPTMENU");
}

TEST_F(QuestionsGame, GivingUpAsksFirstAndCountsTheGameAsLost)
{
    pauseDealtGame();
    const unsigned ended = counts().end;
    click(L"P_EndeAsk");
    runFor(0.5);
    EXPECT_EQ(goalOf(L"P_GiveUpQuestion"), L"AN");
    EXPECT_FALSE(window(L"P_WEITER")->isEnabledUpwards()) << "the pause menu's buttons, and so their keys, wait";
    press(DIK_ESCAPE);
    runFor(0.5);
    EXPECT_EQ(activeMenu(), L"PAUSEMENU") << "Escape closes the question, not the pause menu";
    EXPECT_EQ(goalOf(L"P_GiveUpQuestion"), L"AUS");
    EXPECT_TRUE(window(L"P_WEITER")->isEnabledUpwards());
    EXPECT_TRUE(catalogue().isGameRunning());

    click(L"P_EndeAsk");
    runFor(0.5);
    press(DIK_RETURN);
    endStrips(); // the free-game screen's own strip, the first time
    EXPECT_EQ(activeMenu(), L"FREIESSPIELMENU");
    EXPECT_FALSE(catalogue().isGameRunning());
    EXPECT_EQ(counts().end, ended + 1) << "a game given up is played and lost";
    const Statistik* variant = catalogue().getActualVariant()->statistik;
    ASSERT_NE(variant, nullptr);
    const auto* played = dynamic_cast<GUILabel*>(window(L"FG_STATISTIKEN_STARTED"));
    ASSERT_NE(played, nullptr);
    EXPECT_NE(played->getText().find(std::to_wstring(variant->won + variant->end)), std::wstring::npos)
        << "the free-game screen counts it at once";

    // The pause menu opens again without the question.
    pauseDealtGame();
    EXPECT_EQ(goalOf(L"P_GiveUpQuestion"), L"AUS");
    EXPECT_EQ(goalOf(L"P_BUTTONS"), L"AN");
    press(DIK_ESCAPE);
    runFor(0.5);
    EXPECT_EQ(activeMenu(), L"INGAMEMENU");
}

TEST_F(QuestionsGame, ANewDealLeavesTheRunningGameAsLost)
{
    pauseDealtGame();
    const Statistik before = counts();
    click(L"P_NEUSTART");
    EXPECT_EQ(counts().started, before.started + 1);
    EXPECT_EQ(counts().end, before.end + 1);
    EXPECT_TRUE(catalogue().isGameRunning());
}

TEST_F(QuestionsGame, QuittingDuringAGameAsksAndOffersTheQuickSave)
{
    pauseDealtGame();
    SolVariant* variant = catalogue().getActualVariant();
    variant->quickSave.clear();
    click(L"P_ExitAsk");
    runFor(0.5);
    EXPECT_EQ(goalOf(L"P_QuitQuestion"), L"AN");
    click(L"P_QuitCancel");
    runFor(0.5);
    EXPECT_EQ(goalOf(L"P_QuitQuestion"), L"AUS");
    EXPECT_EQ(activeMenu(), L"PAUSEMENU");

    // Saved and quit: the saved game goes on later and counts neither way now.
    const unsigned ended = counts().end;
    click(L"P_ExitAsk");
    runFor(0.5);
    press(DIK_RETURN);
    EXPECT_TRUE(catalogue().hasQuickSave());
    EXPECT_FALSE(catalogue().isGameRunning());
    EXPECT_EQ(counts().end, ended);
    EXPECT_EQ(LanthornEngine::getInstance()->run(), -1) << "the program was asked to end";

    // Quit without saving: the game counts as lost.
    pauseDealtGame();
    click(L"P_ExitAsk");
    runFor(0.5);
    click(L"P_QUIT");
    EXPECT_FALSE(catalogue().isGameRunning());
    EXPECT_EQ(counts().end, ended + 1);
    EXPECT_EQ(LanthornEngine::getInstance()->run(), -1) << "the program was asked to end";
}

TEST(GameShutdown, TheProfilesAreSavedAfterACompleteLoadWithTheirBackup)
{
    writeBytes(profileFile(), SEEDED_PROFILE);
    fs::remove(profileFile().string() + ".bak");
    {
        SolitaireGame2 game;
        ASSERT_TRUE(game.loaded);
        EXPECT_EQ(readBytes(profileFile()), SEEDED_PROFILE) << "nothing is written before the end";
    }
    ASSERT_TRUE(fs::exists(profileFile()));
    EXPECT_NE(readBytes(profileFile()), SEEDED_PROFILE) << "the profile file was written anew";
    EXPECT_EQ(readBytes(profileFile().string() + ".bak"), SEEDED_PROFILE) << "the file before is the backup";
    auto* settings = dynamic_cast<MyGlobals*>(LanthornEngine::getInstance()->getUserGlobals());
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->getGameNode().isEmpty())
        << "the style choice was written into the settings' game node";
}

TEST(GameShutdown, AGameLeftByClosingTheWindowCountsAsLost)
{
    writeBytes(profileFile(), SEEDED_PROFILE);
    {
        SolitaireGame2 game;
        ASSERT_TRUE(game.loaded);
        ASSERT_TRUE(game.startNamedVariant(L"KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE", L"1"));
        ASSERT_TRUE(SolitaireManager::getInstance()->isGameRunning());
    }
    XMLNode root;
    ASSERT_TRUE(readXML(root, fromUtf8(profileFile().string()), 0));
    std::vector<unsigned> ends;
    std::function<void(XMLNode&)> collect = [&](XMLNode& node) {
        if (node.getName() == KEY_STATISTIK)
            if (const XMLAttribute* end = node.getAttribute(L"END"))
                ends.push_back(end->getUnsigned());
        for (XMLNode* child : node.children())
            collect(*child);
    };
    collect(root);
    EXPECT_EQ(ends, (std::vector<unsigned>{1u, 1u})) << "the profile's counts and the variant's";
}

} // namespace
