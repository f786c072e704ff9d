// Tests of the platform window layer on SDL's offscreen driver: SDL events in, window messages
// out (a table per event family), mouse-motion coalescing, typed text, the close-destroy-quit
// chain, the message source and queue without SDL, the cursor counter, the display fake and
// the message box's log line.

#include "platform/Cursor.h"
#include "platform/Display.h"
#include "platform/KeyCodes.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "platform/WindowLoss.h"
#include "tests/platform/OffscreenTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Platform::MessageQueue;

// One window on the offscreen driver for every test; it records what its procedure gets.
class WindowTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, so SDL's video is started a
    // single time and stays up while the tests open and destroy their windows.
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(startOffscreenVideo(error)) << error;
    }

    // The message queue is shared by the whole process, so it is emptied twice: before the window
    // exists, to drop what an earlier test left, and after, to drop what creating the window
    // queued. The tests can then count messages from zero.
    void SetUp() override
    {
        MessageQueue::instance().clear();
        received.clear();
        std::string error;
        // The procedure captures `this`, so the window must not outlive the fixture; TearDown
        // destroys it while the members are still there.
        window = Platform::Window::create(L"Test", 10, 20, 320, 200,
                                          [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                                              // Recording comes before handling. Handling WM_CLOSE
                                              // destroys the window inside the same call, and this
                                              // order keeps WM_CLOSE ahead of WM_DESTROY in
                                              // `received`. The time and the point are not passed
                                              // to a procedure, so they stay zero.
                                              received.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
                                              // The quit message comes from this procedure, as in
                                              // an ordinary Win32 main window. The tests of the
                                              // close chain wait for it.
                                              if (message == WM_DESTROY)
                                                  Platform::postQuitMessage(0);
                                              return Platform::defWindowProc(hwnd, message, wParam, lParam);
                                          },
                                          &error);
        // The fatal assertion must stand before the next line, which would call through a null
        // pointer. TearDown still runs after such a failure, with `hwnd` null.
        ASSERT_NE(window, nullptr) << error;
        hwnd = window->handle();
        received.clear();
        MessageQueue::instance().clear();
    }

    // Destroying comes first because the procedure posts a quit message on WM_DESTROY; clearing
    // afterwards keeps that quit from ending a message loop in the next test. Some tests have
    // closed the window already, so the handle may be dead here. The source is removed because it
    // can hold a reference to a local variable of the finished test.
    void TearDown() override
    {
        Platform::destroyWindow(hwnd);
        MessageQueue::instance().clear();
        MessageQueue::instance().setMessageSource(nullptr);
    }

    // Translates one event and returns every message it queued, in order.
    std::vector<MSG> translate(const SDL_Event& event)
    {
        // The event goes straight to the queue instead of through SDL_PushEvent, so events that
        // the driver raised by itself do not mix with the result.
        MessageQueue::instance().translateEvent(event);
        return drain();
    }

    // Reads through the queue's own `peek`, not Platform::peekMessage: the latter also pumps,
    // which could add messages from SDL or from the source while the queue is being emptied.
    std::vector<MSG> drain()
    {
        std::vector<MSG> messages;
        while (MessageQueue::instance().size() > 0) {
            MSG message{};
            MessageQueue::instance().peek(message, true);
            messages.push_back(message);
        }
        return messages;
    }

    SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers, Uint8 repeat = 0)
    {
        SDL_Event event{};
        event.type = type;
        // The window ID ties the event to the test's window. It is read from the live window, so
        // events must be built before the window is destroyed.
        event.key.windowID = SDL_GetWindowID(window->sdlWindow());
        // State follows from the type, so a press and a release cannot contradict it. `repeat` is
        // the separate mark of a key that is held down.
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        event.key.keysym.mod = modifiers;
        return event;
    }

    // `clicks` is SDL's own click count, and it alone asks for a double click: no earlier press is
    // needed. The coordinates are relative to the client area.
    SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1)
    {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(window->sdlWindow());
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        return event;
    }

    // The event's own mask of held buttons stays zero. Button flags in the resulting message must
    // therefore come from the button events translated earlier.
    SDL_Event motionEvent(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(window->sdlWindow());
        event.motion.x = x;
        event.motion.y = y;
        return event;
    }

    // The meaning of the two numbers depends on the kind: a size for SDL_WINDOWEVENT_SIZE_CHANGED,
    // a position for SDL_WINDOWEVENT_MOVED. Kinds without parameters leave them at zero.
    SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window->sdlWindow());
        event.window.event = kind;
        event.window.data1 = data1;
        event.window.data2 = data2;
        return event;
    }

    // Not owned by the fixture: the window is destroyed through its handle. Tests that close it go
    // on with `hwnd` alone.
    Platform::Window* window = nullptr;
    HWND hwnd = nullptr;
    // Holds only what reached the procedure, by dispatch or by a direct send. Messages that are
    // merely queued do not show up here.
    std::vector<MSG> received;
};

// [SECTION] Keyboard

TEST_F(WindowTest, KeyEventsBecomeKeyMessagesWithDirectInputScanCodes)
{
    // The first five fields describe the SDL event, the others the expected message. `alt`,
    // `wasDown` and `released` stand for bits 29, 30 and 31 of lParam. `alt` follows the modifiers
    // and not the message: the Alt key's own row has no modifier and expects false although it is
    // a system key, while the AltGr row expects true on an ordinary WM_KEYDOWN.
    struct Case {
        Uint32 type;
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        Uint16 modifiers;
        Uint8 repeat;
        UINT message;
        WPARAM virtualKey;
        BYTE dik;
        bool alt, wasDown, released;
        const char* why;
    } cases[] = {
        {SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0, 0, WM_KEYDOWN, 'A', 0x1E, false, false, false, "letter"},
        {SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, 0, 0, WM_KEYUP, 'A', 0x1E, false, true, true, "release sets bits 30, 31"},
        {SDL_KEYDOWN, SDL_SCANCODE_Z, SDLK_y, 0, 0, WM_KEYDOWN, 'Y', 0x2C, false, false, false,
         "German layout: the key's place gives DIK_Z, the layout VK Y"},
        {SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, 0, 1, WM_KEYDOWN, 'A', 0x1E, false, true, false, "auto-repeat"},
        {SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 0, WM_KEYDOWN, VK_RIGHT, 0xCD, false, false, false,
         "extended key: scan 0x4D plus bit 24"},
        {SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 0, WM_KEYDOWN, VK_RETURN, 0x9C, false, false, false,
         "keypad Enter is extended Return"},
        {SDL_KEYDOWN, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0, 0, WM_KEYDOWN, VK_OEM_3, 0x29, false, false, false,
         "console key"},
        {SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, 0, WM_SYSKEYDOWN, VK_F4, 0x3E, true, false, false,
         "Alt+F4 is a system key with bit 29"},
        {SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, 0, 0, WM_SYSKEYDOWN, VK_MENU, 0x38, false, false, false,
         "Alt itself"},
        {SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10, 0, 0, WM_SYSKEYDOWN, VK_F10, 0x44, false, false, false, "F10"},
        {SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL | KMOD_LALT, 0, WM_KEYDOWN, 'C', 0x2E, true, false, false,
         "AltGr (Ctrl+Alt) types characters, no system key"},
        {SDL_KEYDOWN, SDL_SCANCODE_KP_7, SDLK_KP_7, 0, 0, WM_KEYDOWN, VK_NUMPAD0 + 7, 0x47, false, false, false,
         "keypad digit"},
    };
    for (const Case& c : cases) {
        const std::vector<MSG> out = translate(keyEvent(c.type, c.scancode, c.keycode, c.modifiers, c.repeat));
        ASSERT_EQ(out.size(), 1u) << c.why;
        EXPECT_EQ(out[0].hwnd, hwnd) << c.why;
        EXPECT_EQ(out[0].message, c.message) << c.why;
        EXPECT_EQ(out[0].wParam, c.virtualKey) << c.why;
        // lParam holds the scan code in bits 16 to 23 and the extended mark in bit 24; the
        // DirectInput code joins them, with the mark as 0x80. Right arrow: 0x4D + 0x80 = 0xCD.
        // Keypad Enter: 0x1C + 0x80 = 0x9C.
        EXPECT_EQ(dikFromKeyLParam(out[0].lParam), c.dik) << c.why;
        // The count is 1 for the auto-repeat row too: a repeated press is a message of its own,
        // told apart by bit 30.
        EXPECT_EQ((out[0].lParam & 0xFFFF), 1) << c.why << ": repeat count";
        EXPECT_EQ((out[0].lParam & KF_ALTDOWN_BIT) != 0, c.alt) << c.why;
        EXPECT_EQ((out[0].lParam & KF_REPEAT_BIT) != 0, c.wasDown) << c.why;
        EXPECT_EQ((out[0].lParam & KF_UP_BIT) != 0, c.released) << c.why;
    }
}

// With neither a scan code nor a key code there is nothing to put into a message, so the event is
// dropped instead of arriving as key 0.
TEST_F(WindowTest, KeysWithoutAnyCodeGiveNoMessage)
{
    EXPECT_TRUE(translate(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0)).empty());
}

// SDL reports a key press and its text as two events, while Win32 programs expect WM_CHAR once
// they translate the WM_KEYDOWN. The queue therefore holds the text back until translateMessage is
// called for that press.
TEST_F(WindowTest, TypedTextComesAsCharMessagesRightAfterItsKeyPress)
{
    MessageQueue& queue = MessageQueue::instance();
    queue.translateEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_E, SDLK_e, 0));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(window->sdlWindow());
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "\xC3\xA9\xF0\x9F\x82\xA1"); // é and a card (U+1F0A1)
    queue.translateEvent(text);
    // The release is queued before anything is read. If translateMessage merely appended the text,
    // the characters would land behind this WM_KEYUP; the test expects them in front of it.
    queue.translateEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_E, SDLK_e, 0));

    MSG keyDown{};
    ASSERT_TRUE(Platform::peekMessage(keyDown, PM_REMOVE));
    EXPECT_EQ(keyDown.message, WM_KEYDOWN);
    EXPECT_TRUE(Platform::translateMessage(keyDown));
    EXPECT_FALSE(Platform::translateMessage(keyDown)) << "the text is queued once";

    const std::vector<MSG> rest = drain();
    // Three characters and the key release: é takes one UTF-16 unit, the card two.
    ASSERT_EQ(rest.size(), 4u);
    EXPECT_EQ(rest[0].message, WM_CHAR);
    EXPECT_EQ(rest[0].wParam, 0xE9u);
    // U+1F0A1 less 0x10000 is 0xF0A1. Its upper ten bits, 0x3C, give 0xD800 + 0x3C = 0xD83C, and
    // its lower ten, 0xA1, give 0xDC00 + 0xA1 = 0xDCA1.
    EXPECT_EQ(rest[1].wParam, 0xD83Cu) << "characters above U+FFFF come as a surrogate pair";
    EXPECT_EQ(rest[2].wParam, 0xDCA1u);
    EXPECT_EQ(rest[3].message, WM_KEYUP);
}

// No key press is waiting here, so no translateMessage call would ever release the text. It has to
// go into the queue directly, one WM_CHAR per character.
TEST_F(WindowTest, TextWithoutKeyPressIsQueuedAtOnce)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(window->sdlWindow());
    std::snprintf(text.text.text, sizeof(text.text.text), "%s", "ab");
    const std::vector<MSG> out = translate(text);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message, WM_CHAR);
    EXPECT_EQ(out[0].wParam, WPARAM('a'));
    EXPECT_EQ(out[1].wParam, WPARAM('b'));
}

// [SECTION] Mouse

TEST_F(WindowTest, MouseButtonsGiveButtonMessagesWithFlagsAndClientCoordinates)
{
    // The rows form one sequence and must keep their order, because held buttons carry over from
    // row to row: left down gives MK_LBUTTON, right down adds MK_RBUTTON, left up leaves
    // MK_RBUTTON, right up leaves none. `flags` is the low word of wParam; `highWord` names the
    // extra button and is 0 for the ordinary ones.
    struct Case {
        SDL_Event event;
        UINT message;
        WPARAM flags;
        WORD highWord;
        const char* why;
    } cases[] = {
        {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 34), WM_LBUTTONDOWN, MK_LBUTTON, 0, "left down"},
        {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 12, 34), WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 0,
         "both held"},
        {buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 34), WM_LBUTTONUP, MK_RBUTTON, 0,
         "an up message no longer holds its button"},
        {buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 12, 34), WM_RBUTTONUP, 0, 0, "right up"},
        {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 34, 2), WM_LBUTTONDBLCLK, MK_LBUTTON, 0,
         "second click is a double click"},
        {buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 34, 2), WM_LBUTTONUP, 0, 0, "up after double click"},
        {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 12, 34, 3), WM_LBUTTONDOWN, MK_LBUTTON, 0,
         "third click starts over"},
        {buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 12, 34), WM_LBUTTONUP, 0, 0, "up"},
        {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 12, 34, 2), WM_MBUTTONDBLCLK, MK_MBUTTON, 0,
         "middle double"},
        {buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 12, 34), WM_MBUTTONUP, 0, 0, "middle up"},
        {buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 12, 34), WM_XBUTTONDOWN, MK_XBUTTON2, XBUTTON2,
         "extra button names itself"},
        {buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_X2, 12, 34), WM_XBUTTONUP, 0, XBUTTON2, "extra up"},
    };
    for (const Case& c : cases) {
        const std::vector<MSG> out = translate(c.event);
        ASSERT_EQ(out.size(), 1u) << c.why;
        EXPECT_EQ(out[0].message, c.message) << c.why;
        EXPECT_EQ(GET_KEYSTATE_WPARAM(out[0].wParam), c.flags) << c.why;
        EXPECT_EQ(GET_XBUTTON_WPARAM(out[0].wParam), c.highWord) << c.why;
        EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 12) << c.why;
        EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 34) << c.why;
    }
}

TEST_F(WindowTest, ShiftAndControlShowInMouseFlags)
{
    translate(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0));
    // Each press must count by its own key: this event's modifiers name only Shift, yet the motion
    // below has to show Control as well. Left and right keys share one flag.
    translate(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_LSHIFT));
    std::vector<MSG> out = translate(motionEvent(1, 2));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(out[0].wParam), MK_SHIFT | MK_CONTROL);
    // The release still lists KMOD_LSHIFT among its modifiers, but the next motion must show
    // Control alone. The released key decides, not the modifier mask.
    translate(keyEvent(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT | KMOD_RCTRL));
    out = translate(motionEvent(1, 3));
    EXPECT_EQ(GET_KEYSTATE_WPARAM(out[0].wParam), MK_CONTROL);
}

TEST_F(WindowTest, WheelGivesWheelDeltaPerNotch)
{
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = SDL_GetWindowID(window->sdlWindow());
    wheel.wheel.y = -2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The wheel events below carry no position, so the expected x of 40 can only come from this
    // motion.
    translate(motionEvent(40, 50));
    std::vector<MSG> out = translate(wheel);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(out[0].wParam), -2 * WHEEL_DELTA);
    EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 40);

    // The vertical part is cleared so that the second event yields the horizontal message alone. A
    // step of 1 on a flipped wheel becomes -1, hence -WHEEL_DELTA.
    wheel.wheel.y = 0;
    wheel.wheel.x = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    out = translate(wheel);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_MOUSEHWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(out[0].wParam), -WHEEL_DELTA) << "flipped wheels are turned back";
}

// A motion replaces the last queued message if that is a motion too. The loop ends at i = 49, so
// one message with (49, 98) remains. The button press then closes that message to changes: merging
// later motions across it would move the place where the click appears to happen.
TEST_F(WindowTest, ConsecutiveMotionsCoalesceIntoTheLatest)
{
    MessageQueue& queue = MessageQueue::instance();
    for (int i = 0; i < 50; ++i)
        queue.translateEvent(motionEvent(i, 2 * i));
    ASSERT_EQ(queue.size(), 1u);
    queue.translateEvent(buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 49, 98));
    queue.translateEvent(motionEvent(60, 70));
    queue.translateEvent(motionEvent(61, 71));

    const std::vector<MSG> out = drain();
    ASSERT_EQ(out.size(), 3u) << "a motion after another message starts a new one";
    EXPECT_EQ(out[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(out[0].lParam), 49);
    EXPECT_EQ(GET_Y_LPARAM(out[0].lParam), 98);
    EXPECT_EQ(out[1].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(out[2].lParam), 61);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(out[2].wParam), MK_LBUTTON) << "dragging keeps the button flag";
    // The message's point has to move on with lParam when motions are merged; a stale one would
    // still say 60.
    EXPECT_EQ(out[2].pt.x, 61);
}

TEST_F(WindowTest, PushedSdlEventsArriveThroughThePump)
{
    SDL_Event motion = motionEvent(5, 6);
    // SDL_PushEvent copies the event, so the same variable can be changed and pushed again.
    SDL_PushEvent(&motion);
    motion.motion.x = 7;
    SDL_PushEvent(&motion);
    SDL_Event click = buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 7, 6);
    SDL_PushEvent(&click);

    std::vector<UINT> messages;
    MSG message{};
    // Unlike `translate`, this takes the full path: peekMessage pumps SDL's own queue, translates
    // what it finds and hands the messages out one at a time until none is left.
    while (Platform::peekMessage(message, PM_REMOVE))
        messages.push_back(message.message);
    // Whatever the window itself reported comes first; our two motions became one.
    std::vector<UINT> ours(messages.end() - 2, messages.end());
    EXPECT_EQ(ours, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN}));
}

// [SECTION] Window events and the close chain

TEST_F(WindowTest, WindowEventsBecomeActivationSizeAndPaintMessages)
{
    // The lists are compared in order. Gaining the focus tells the application first and then the
    // window; losing it tells the window first.
    struct Case {
        Uint8 kind;
        std::vector<UINT> messages;
        const char* why;
    } cases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, {WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}, "focus"},
        {SDL_WINDOWEVENT_FOCUS_LOST, {WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}, "focus lost"},
        {SDL_WINDOWEVENT_MINIMIZED, {WM_SIZE}, "minimise"},
        {SDL_WINDOWEVENT_RESTORED, {WM_SIZE}, "restore"},
        {SDL_WINDOWEVENT_SIZE_CHANGED, {WM_SIZE}, "resize"},
        {SDL_WINDOWEVENT_MOVED, {WM_MOVE}, "move"},
        {SDL_WINDOWEVENT_EXPOSED, {WM_PAINT}, "expose"},
        {SDL_WINDOWEVENT_LEAVE, {WM_MOUSELEAVE}, "pointer left"},
        {SDL_WINDOWEVENT_CLOSE, {WM_CLOSE}, "close button"},
        {SDL_WINDOWEVENT_ENTER, {}, "nothing to say"},
    };
    for (const Case& c : cases) {
        std::vector<UINT> got;
        // The same pair of numbers goes with every kind, as a size or a position where one is
        // needed. Only the message numbers are compared here; the parameters have a test of their
        // own below.
        for (const MSG& message : translate(windowEvent(c.kind, 640, 480)))
            got.push_back(message.message);
        EXPECT_EQ(got, c.messages) << c.why;
    }
}

// The steps build on each other: the window has to be minimised before it loses the focus, or the
// high word of WM_ACTIVATE would have nothing to report.
TEST_F(WindowTest, ActivationAndMinimiseParametersFollowWindows)
{
    std::vector<MSG> out = translate(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_EQ(out[0].wParam, SIZE_MINIMIZED);
    EXPECT_TRUE(window->isMinimized());

    out = translate(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(LOWORD(out[0].wParam), WA_INACTIVE);
    EXPECT_EQ(HIWORD(out[0].wParam), 1) << "the high word says the window is minimised";

    out = translate(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_EQ(out[0].wParam, SIZE_RESTORED);
    // The event carried zeros, so 320 x 200 must come from the window itself, at the size SetUp
    // gave it.
    EXPECT_EQ(LOWORD(out[0].lParam), 320);
    EXPECT_EQ(HIWORD(out[0].lParam), 200);
    EXPECT_FALSE(window->isMinimized());

    out = translate(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // Index 1, because WM_ACTIVATEAPP comes first when the focus is gained. On the loss above,
    // WM_ACTIVATE was the first message.
    EXPECT_EQ(LOWORD(out[1].wParam), WA_ACTIVE);
    EXPECT_TRUE(window->hasFocus());
}

TEST_F(WindowTest, CloseDestroysTheWindowWhichPostsQuit)
{
    MessageQueue::instance().translateEvent(windowEvent(SDL_WINDOWEVENT_CLOSE));
    MSG message{};
    ASSERT_EQ(Platform::getMessage(message), 1);
    EXPECT_EQ(message.message, WM_CLOSE);
    // The whole chain runs inside this call: the procedure gets WM_CLOSE, the default handling
    // destroys the window, and that sends WM_DESTROY straight to the procedure. Both are therefore
    // recorded without another getMessage.
    Platform::dispatchMessage(message);

    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_CLOSE);
    EXPECT_EQ(received[1].message, WM_DESTROY);
    EXPECT_FALSE(Platform::isWindow(hwnd));
    EXPECT_EQ(Platform::sendMessage(hwnd, WM_CLOSE, 0, 0), 0) << "a dead handle finds no window";

    ASSERT_EQ(Platform::getMessage(message), 0) << "WM_QUIT ends the loop";
    EXPECT_EQ(message.message, WM_QUIT);
}

TEST_F(WindowTest, AWindowTheXServerTookAwayClosesThroughTheQuitPath)
{
    // What the X error handlers report when the window was destroyed from outside.
    Platform::noteWindowLoss();
    MSG message{};
    // The loss is only noted above; it becomes a WM_CLOSE for the window when messages are
    // fetched. From there the program shuts down as if the user had closed the window.
    ASSERT_EQ(Platform::getMessage(message), 1);
    EXPECT_EQ(message.message, WM_CLOSE);
    EXPECT_EQ(message.hwnd, hwnd);
    Platform::dispatchMessage(message);
    EXPECT_FALSE(Platform::isWindow(hwnd));
    ASSERT_EQ(Platform::getMessage(message), 0);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_FALSE(Platform::takeWindowLoss()) << "the loss was told once";
}

TEST_F(WindowTest, SystemCloseCommandAndQuitRequestBothClose)
{
    // A direct send bypasses the queue, so the window is gone when the call returns. Its
    // WM_DESTROY has left a quit message waiting.
    Platform::sendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(Platform::isWindow(hwnd));
    received.clear();

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // No window is left for SDL_QUIT to close, so it adds no message of its own.
    std::vector<MSG> out = translate(quit);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, WM_QUIT) << "the WM_QUIT of the destroyed window";
}

TEST_F(WindowTest, QueueWorksWithoutSdlThroughPostsAndASource)
{
    int supplied = 0;
    // The source is asked for one message at a time and answers false when it has none. This one
    // hands out WM_USER, WM_USER + 1 and WM_USER + 2.
    MessageQueue::instance().setMessageSource([&supplied](MSG& out) {
        if (supplied == 3)
            return false;
        out = MSG{};
        out.message = WM_USER + UINT(supplied++);
        return true;
    });
    Platform::postMessage(nullptr, WM_TIMER, 5, 0);
    MSG message{};
    ASSERT_TRUE(Platform::peekMessage(message, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_TIMER) << "posted first";
    ASSERT_TRUE(Platform::peekMessage(message, PM_NOREMOVE));
    // The timer message plus one from the source for each of the two peeks makes three.
    // PM_NOREMOVE took none away, which is why both peeks saw the timer.
    EXPECT_EQ(MessageQueue::instance().size(), 3u) << "each pump asks the source once";
    EXPECT_EQ(Platform::dispatchMessage(message), 0) << "no window: nothing to call";

    // Posted while the source still has WM_USER + 2 to give. That message must nevertheless come
    // out before the quit, which is held back until nothing else is waiting. The 7 is the exit
    // code and arrives in wParam.
    Platform::postQuitMessage(7);
    std::vector<UINT> order;
    int result = 1;
    while ((result = Platform::getMessage(message)) == 1)
        order.push_back(message.message);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(order, (std::vector<UINT>{WM_TIMER, WM_USER, WM_USER + 1, WM_USER + 2}));
}

TEST_F(WindowTest, EventObserversSeeRawEventsUntilRemoved)
{
    int seen = 0;
    // The number returned is what removes the observer again. The observer refers to the local
    // `seen`, so it must be removed before the test ends.
    const int number = MessageQueue::instance().addEventObserver([&seen](const SDL_Event&) { ++seen; });
    translate(motionEvent(1, 1));
    MessageQueue::instance().removeEventObserver(number);
    translate(motionEvent(2, 2));
    EXPECT_EQ(seen, 1);
}

// [SECTION] Window placement

TEST_F(WindowTest, CaptionSizeAndPositionFollowTheCalls)
{
    // The caption is handed to SDL as UTF-8: U+00E9 becomes the two bytes C3 A9.
    window->setTitle(L"Quindle \u00e9");
    EXPECT_STREQ(SDL_GetWindowTitle(window->sdlWindow()), "Quindle \xC3\xA9");
    window->setClientSize(400, 300);
    window->setPosition(30, 40);
    const RECT rect = window->windowRect();
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(rect.right - rect.left, 400);

    ASSERT_TRUE(window->setFullscreen(true, Platform::DisplayMode{800, 600, 60, 22}));
    EXPECT_TRUE(window->isFullscreen());
    EXPECT_EQ(window->fullscreenMode().width, 800u);
    // The mode passed for leaving full screen is empty, so the window has to remember its own 400
    // x 300 from before the switch to 800 x 600.
    ASSERT_TRUE(window->setFullscreen(false, Platform::DisplayMode{}));
    int width = 0, height = 0;
    window->clientSize(width, height);
    EXPECT_EQ(width, 400) << "leaving full screen gives the window size back";
    EXPECT_EQ(height, 300);
}

// [SECTION] Cursor, display and message box

TEST(CursorTest, CounterFollowsShowCursorRules)
{
    // The counter belongs to the process, so the test first sets it to a known 0. showCursor
    // returns the new value: 0, -1, -2, -1, 0 over the four calls. In Win32 the cursor is visible
    // from 0 upwards.
    Platform::resetCursorCounter();
    EXPECT_EQ(Platform::showCursor(false), -1);
    EXPECT_EQ(Platform::showCursor(false), -2);
    EXPECT_EQ(Platform::showCursor(true), -1) << "two hides need two shows";
    EXPECT_EQ(Platform::showCursor(true), 0);
    Platform::resetCursorCounter();
    EXPECT_EQ(Platform::cursorCounter(), 0);
}

TEST(DisplayTest, FakeDisplayReplacesTheRealOneUntilRemoved)
{
    auto fake = std::make_shared<Platform::FakeDisplay>();
    fake->setDesktopSize(1680, 1050);
    // The display is replaced for the whole process, so the null pointer below is needed to bring
    // the SDL display back for later tests.
    Platform::setDisplay(fake);
    EXPECT_EQ(Platform::display().currentMode().width, 1680u);
    EXPECT_EQ(Platform::display().desktopRect().bottom, 1050);
    Platform::setDisplay(nullptr);
    EXPECT_NE(dynamic_cast<Platform::SdlDisplay*>(&Platform::display()), nullptr);
}

TEST(DisplayTest, SdlPixelFormatsMapToDirect3DNumbers)
{
    EXPECT_EQ(Platform::formatFromSdlPixelFormat(SDL_PIXELFORMAT_RGB888), 22u);
    EXPECT_EQ(Platform::formatFromSdlPixelFormat(SDL_PIXELFORMAT_RGB565), 23u);
    EXPECT_EQ(Platform::formatFromSdlPixelFormat(SDL_PIXELFORMAT_ARGB2101010), 35u);
    // A format without a counterpart gives 0, Direct3D's own number for an unknown format.
    EXPECT_EQ(Platform::formatFromSdlPixelFormat(SDL_PIXELFORMAT_UNKNOWN), 0u);
}

TEST(MessageBoxTest, SuppressedBoxBecomesOneLineOnStandardError)
{
    setenv("QUINDLE_NO_DIALOGS", "1", 1);
    // Standard error is redirected from here until the captured text is fetched, so the two calls
    // belong together. The comparison is exact: a second line or a missing line break would fail
    // the test.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Platform::messageBox(L"Fehler!", L"CreateDevice() schlug fehl"));
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line, "[message box] Fehler!: CreateDevice() schlug fehl\n");
}

} // namespace
