// Tests of the application window on SDL's offscreen driver with a fake 1920x1080 desktop:
// centred creation, the pending values and their signals, full screen in and out, the window
// procedure's activation handling and the engine link, and the "WINDOW" settings node.

#include "engine/devices/AppWindow.h"

#include "engine/core/XMLNode.h"
#include "platform/Cursor.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "tests/platform/OffscreenTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Lanthorn::AppWindow;

// Records the window's and the engine link's signals as readable lines.
struct Recorder : Lanthorn::has_slots {
    // Lines stand in the order in which the signals came. Tests compare the whole vector, so an
    // extra signal fails a test just as a missing one does.
    std::vector<std::string> lines;
};

// The fixture prepares the window object but does not call create, so a test can set a size or
// title first and see what creation makes of it.
class AppWindowTest : public ::testing::Test {
protected:
    // The video driver is started once for the whole suite, while the display, the message queue
    // and the cursor counter are set up again for each test.
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(startOffscreenVideo(error)) << error;
    }

    void SetUp() override
    {
        display = std::make_shared<Platform::FakeDisplay>();
        // The frame adds 4 + 4 = 8 to the width and 30 + 4 = 34 to the height of the client area;
        // the expected outer rectangles rest on these sums.
        display->frame = Platform::WindowFrame{4, 30, 4, 4};
        Platform::setDisplay(display);
        // The queue and the cursor counter are shared by the whole process, so leftovers of an
        // earlier test would distort the quit and pointer tests.
        Platform::MessageQueue::instance().clear();
        Platform::resetCursorCounter();

        // The slots are connected before any test calls create, otherwise the "created" line would
        // be missed.
        window.onCreated.connect(&recorder, [this](HWND) { recorder.lines.push_back("created"); });
        window.onTitleChanged.connect(&recorder, [this](HWND, const std::wstring&) { recorder.lines.push_back("title"); });
        window.onSizeChanged.connect(&recorder, [this](HWND, const int& w, const int& h) {
            recorder.lines.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
        });
        window.onFullscreenChanged.connect(&recorder, [this](HWND, const bool& on) {
            recorder.lines.push_back(on ? "fullscreen on" : "fullscreen off");
        });
        activated.connect(&recorder, [this](const bool& on) { recorder.lines.push_back(on ? "active" : "inactive"); });
        windowMessage.connect(&recorder, [this](HWND&, UINT& message, WPARAM&, LPARAM&) {
            recorder.lines.push_back("message " + std::to_string(message));
        });
        // The link holds pointers to the fixture's signals and callbacks that read its flags when
        // called. A test can therefore flip loopRunning or hardwareCursor after creation and the
        // window sees the new value.
        AppWindow::EngineLink link;
        link.windowMessage = &windowMessage;
        link.activated = &activated;
        link.isLoopRunning = [this] { return loopRunning; };
        link.useHardwareCursor = [this] { return hardwareCursor; };
        window.setEngineLink(link);
    }

    void TearDown() override
    {
        Platform::setDisplay(nullptr);
        Platform::MessageQueue::instance().clear();
        Platform::resetCursorCounter();
    }

    RECT nativeRect()
    {
        Platform::Window* native = Platform::Window::fromHandle(window.getHWND());
        // Without a native window the rectangle is all -1, so a position check fails with readable
        // numbers instead of a null pointer being followed.
        return native ? native->windowRect() : RECT{-1, -1, -1, -1};
    }

    std::shared_ptr<Platform::FakeDisplay> display;
    Lanthorn::signal4<HWND&, UINT&, WPARAM&, LPARAM&> windowMessage;
    Lanthorn::signal1<const bool&> activated;
    bool loopRunning = false;
    bool hardwareCursor = false;
    Recorder recorder;
    // Members are destroyed in reverse order, so the window, declared last, goes first, while the
    // signals, flags and recorder it is linked to still exist.
    AppWindow window;
};

// [SECTION] Creation

TEST_F(AppWindowTest, CreatesTheWindowCentredOnTheDesktopWithItsDecoration)
{
    // With false as the last argument the size is only stored as pending; create then uses it.
    window.setSize(1024, 768, false);
    ASSERT_TRUE(window.create());
    // Outer size 1032 x 802: (1920 - 1032) / 2 = 444, (1080 - 802) / 2 = 139.
    const RECT rect = nativeRect();
    EXPECT_EQ(rect.left, 444);
    EXPECT_EQ(rect.top, 139);
    EXPECT_EQ(rect.right, 444 + 1032);
    EXPECT_EQ(rect.bottom, 139 + 802);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"created"}));
    // The screen width is that of the client area, not the outer 1032.
    EXPECT_EQ(window.getScreenWidth(), 1024);
    // A repeated create reports success but emits no second "created", so the line count stays at
    // 1.
    EXPECT_TRUE(window.create()) << "a second create finds the window";
    EXPECT_EQ(recorder.lines.size(), 1u);
}

TEST_F(AppWindowTest, WindowLargerThanTheDesktopIsPlacedAtTheOrigin)
{
    // Centring the outer size of 2008 x 1234 would give (1920 - 2008) / 2 = -44 and (1080 - 1234)
    // / 2 = -77, which would put the caption off the screen; both are raised to 0.
    window.setSize(2000, 1200, false);
    ASSERT_TRUE(window.create());
    const RECT rect = nativeRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
}

TEST_F(AppWindowTest, TitleSetBeforeCreationBecomesTheCaption)
{
    window.setTitle(L"Quindle Solitaire", true);
    // The failed apply must not use up the pending title, because create takes it from there.
    EXPECT_FALSE(window.applyChanges()) << "nothing to apply without a window";
    ASSERT_TRUE(window.create());
    EXPECT_EQ(window.getTitle(), L"Quindle Solitaire");
    EXPECT_STREQ(SDL_GetWindowTitle(Platform::Window::fromHandle(window.getHWND())->sdlWindow()), "Quindle Solitaire");
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"created"})) << "no title signal at creation";
}

// [SECTION] Applying pending values

TEST_F(AppWindowTest, SizeChangeInAWindowKeepsTheWindowCentre)
{
    window.setSize(800, 600, false);
    ASSERT_TRUE(window.create());
    const RECT before = nativeRect();
    recorder.lines.clear();
    // With true the size is applied at once. The outer size grows from 808 x 634 to 1008 x 734, so
    // the corner moves from (556, 223) to (456, 173) and the centre stays at (960, 540).
    window.setSize(1000, 700, true);
    const RECT after = nativeRect();
    EXPECT_EQ((before.left + before.right) / 2, (after.left + after.right) / 2);
    EXPECT_EQ((before.top + before.bottom) / 2, (after.top + after.bottom) / 2);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"size 1000x700"}));
    EXPECT_FALSE(window.applyChanges()) << "nothing pending any more";
}

TEST_F(AppWindowTest, FullScreenAndBackEmitTheRightSignals)
{
    window.setSize(1024, 768, false);
    ASSERT_TRUE(window.create());
    recorder.lines.clear();

    // Windowed to full screen at the same size: no size signal.
    window.setFullscreen(true, true);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"fullscreen on"}));
    // This pointer is used again after the way back, so the test relies on both switches keeping
    // the same native window.
    Platform::Window* native = Platform::Window::fromHandle(window.getHWND());
    EXPECT_TRUE(native->isFullscreen());
    int width = 0, height = 0;
    native->clientSize(width, height);
    EXPECT_EQ(width, 1024) << "the client area covers the screen of the mode";
    EXPECT_EQ(window.getScreenWidth(), 1024);
    EXPECT_EQ(window.getScreenHeight(), 768);

    // Full screen to windowed at the same size: repositioned (centred) and both signals.
    recorder.lines.clear();
    window.setFullscreen(false, true);
    // The size signal comes before the full screen signal, and it comes although the size is the
    // same as before.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"size 1024x768", "fullscreen off"}));
    EXPECT_FALSE(native->isFullscreen());
    EXPECT_EQ(nativeRect().left, 444);
    EXPECT_EQ(nativeRect().top, 139);
}

TEST_F(AppWindowTest, EveryApplyHidesTheSystemPointerUnlessTheHardwareCursorIsUsed)
{
    ASSERT_TRUE(window.create());
    // The counter starts at 0 and each apply lowers it by one, so two calls give -2 even though
    // nothing was pending; create itself does not count. With the hardware cursor on, the third
    // apply neither lowers nor raises it.
    window.applyChanges();
    window.applyChanges();
    EXPECT_EQ(Platform::cursorCounter(), -2);
    hardwareCursor = true;
    window.applyChanges();
    EXPECT_EQ(Platform::cursorCounter(), -2);
}

// [SECTION] Window procedure

TEST_F(AppWindowTest, ActivationMessagesReachTheEngine)
{
    ASSERT_TRUE(window.create());
    recorder.lines.clear();
    // The low word of wParam holds the activation state and the high word tells whether the window
    // is minimised. The last row sets the high word and still expects "active", so the low word
    // alone decides.
    const struct {
        WPARAM wParam;
        const char* expected;
    } cases[] = {
        {MAKEWPARAM(WA_INACTIVE, 0), "inactive"},
        {MAKEWPARAM(WA_CLICKACTIVE, 0), "active"},
        {MAKEWPARAM(WA_ACTIVE, 1), "active"},
    };
    for (const auto& c : cases) {
        recorder.lines.clear();
        // The engine's loop is not running here, so activation is passed on regardless of it, and
        // no "message" line appears.
        EXPECT_EQ(Platform::sendMessage(window.getHWND(), WM_ACTIVATE, c.wParam, 0), 0);
        EXPECT_EQ(recorder.lines, (std::vector<std::string>{c.expected}));
    }
}

TEST_F(AppWindowTest, MessagesReachTheEngineOnlyWhileItsLoopRuns)
{
    ASSERT_TRUE(window.create());
    recorder.lines.clear();
    // sendMessage runs the window procedure before it returns, so the result can be checked
    // straight away without emptying the queue.
    Platform::sendMessage(window.getHWND(), WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(recorder.lines.empty());
    loopRunning = true;
    Platform::sendMessage(window.getHWND(), WM_KEYDOWN, VK_SPACE, 0);
    // WM_KEYDOWN is 0x100, which is 256.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"message 256"}));
}

TEST_F(AppWindowTest, CaptionDragDeactivatesUntilThePointerMovesOver)
{
    ASSERT_TRUE(window.create());
    recorder.lines.clear();
    const HWND hwnd = window.getHWND();
    // Four messages leave three lines: the press on the caption makes the engine inactive, and the
    // last move adds nothing because the pending click is already used up.
    Platform::sendMessage(hwnd, WM_NCLBUTTONDOWN, 0, 0);
    Platform::sendMessage(hwnd, WM_NCLBUTTONUP, 0, 0);
    Platform::sendMessage(hwnd, WM_NCMOUSEMOVE, 0, 0);
    Platform::sendMessage(hwnd, WM_NCMOUSEMOVE, 0, 0);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"inactive", "active", "active"}))
        << "the second move finds no pending click";
}

TEST_F(AppWindowTest, DestroyingTheWindowPostsQuitAndForgetsTheHandle)
{
    ASSERT_TRUE(window.create());
    // The handle is kept in a local because the window gives null for it once it has been
    // destroyed.
    const HWND hwnd = window.getHWND();
    Platform::sendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(Platform::isWindow(hwnd));
    EXPECT_EQ(window.getHWND(), nullptr);
    EXPECT_FALSE(window.show());
    EXPECT_FALSE(window.applyChanges());
    MSG message{};
    // getMessage returns 1 for ordinary messages and something else for WM_QUIT, so the loop ends
    // with the quit message still in the variable for the checks below.
    while (Platform::getMessage(message) == 1) {
        // the window's own events (shown, exposed) come first
    }
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 0u);
}

// [SECTION] Settings node

TEST_F(AppWindowTest, WindowNodeRoundTripsThePendingSize)
{
    // No window is created in this test: save writes the pending size, and load fills the pending
    // size of another object.
    window.setSize(1280, 720, false);
    Lanthorn::XMLNode node(L"WINDOW");
    window.save(node);
    ASSERT_NE(node.getAttribute(L"SIZE_X"), nullptr);
    EXPECT_EQ(node.getAttribute(L"SIZE_X")->getValue(), L"1280");
    EXPECT_EQ(node.getAttribute(L"SIZE_Y")->getValue(), L"720");

    AppWindow other;
    other.load(node);
    EXPECT_EQ(other.getPendingWidth(), 1280);
    EXPECT_EQ(other.getPendingHeight(), 720);

    // This node goes into the object already loaded above, so 720 is the height from the first
    // load and not a default.
    Lanthorn::XMLNode onlyWidth(L"WINDOW");
    onlyWidth.addAttribute(new Lanthorn::XMLAttribute(L"SIZE_X", L"640"));
    other.load(onlyWidth);
    EXPECT_EQ(other.getPendingWidth(), 640);
    EXPECT_EQ(other.getPendingHeight(), 720) << "a missing key keeps the value";
}

} // namespace
