// The input devices: keyboard signals and key repeat from SDL key events against a fake clock,
// the window-message mouse, the relative mouse, game controllers (virtual), the settings node,
// and the state records' queries.

#include "engine/devices/DirectInputInterface.h"

#include "engine/core/XMLNode.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/MessageQueue.h"
#include "platform/Video.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Lanthorn;

// [SECTION] Fixture

// Input devices of their own, driven by SDL events through the message queue's observer,
// window messages through a stand-in of the engine's signal, and a fake clock. Every signal
// of the block is written into `log` as one readable line.
class InputTest : public ::testing::Test, public has_slots {
protected:
    // The clamping, centring and relative-position checks compute from these two numbers: the
    // right edge is x = 800, the centre is (400, 300), and y = 98 reads as 98/600.
    static constexpr int SCREEN_WIDTH = 800;
    static constexpr int SCREEN_HEIGHT = 600;

    // The time starts at 1000 ms, so the first default poll lands at 1010, which is where the
    // "@1010" stamps in the expected lines come from. It moves when a test advances or sets it,
    // never by itself.
    Platform::ManualTickSource clock{1000};
    // The devices get the addresses of this signal and the next one through the engine link. Both
    // are declared before `input`, so they are destroyed after it.
    signal4<HWND&, UINT&, WPARAM&, LPARAM&> windowMessage;
    signal1<const bool&> consoleToggled;
    // A test changes these fields before calling start(), which passes them to init. Changing them
    // later and calling start() again builds new devices with the new values.
    DInputInitParams settings;
    std::unique_ptr<DirectInputInterface> input;
    std::vector<std::string> log;

    void SetUp() override
    {
        // The cursor counter and the message queue belong to the process, not to the fixture. They
        // are reset before and after each test so that a hidden pointer or a leftover message
        // cannot reach the next one.
        Platform::resetCursorCounter();
        Platform::MessageQueue::instance().clear();
        // The game's settings (see the engine's start-up).
        settings.useWinapi = true;
        settings.scanDoubleClicks = true;
        settings.bufferedKeyboard = true;
        settings.bufferedMouse = true;
        // Both intervals equal the default step of poll(), so a plain poll() is just late enough
        // to read keyboard and mouse again. Raising them would make some polls read nothing and
        // shift the expected times.
        settings.keyboardPollInterval = 10;
        settings.mousePollInterval = 10;
        // With these two values a key that arrives at 1000 is due to repeat at 1500, then 1600 and
        // 1700, as the first repeat case expects.
        settings.keyRepeatDelay = 500;
        settings.keyRepeatInterval = 100;
        settings.swapMouse = -1;
    }

    void TearDown() override
    {
        // The devices go first, while the clock and the signals they were linked to still exist,
        // and before the queue that feeds them is emptied.
        input.reset();
        Platform::MessageQueue::instance().clear();
        Platform::resetCursorCounter();
    }

    // Builds the devices with `settings` and records every signal.
    void start()
    {
        // A second start() in one test replaces the devices: the new object is built first, then
        // the assignment destroys the old one with its connections. The clock is not touched, so a
        // later round continues from the current time unless the test sets it back.
        input = std::make_unique<DirectInputInterface>(nullptr);
        // The link stands in for the running engine: it supplies the window messages, the
        // console's open or closed state, and the screen size used to limit and scale pointer
        // positions.
        DirectInputInterface::EngineLink link;
        link.windowMessage = &windowMessage;
        link.consoleToggled = &consoleToggled;
        link.screenWidth = SCREEN_WIDTH;
        link.screenHeight = SCREEN_HEIGHT;
        ASSERT_TRUE(input->init(&settings, link));
        // Recording begins after init, so signals sent during init are not logged. A test that
        // wants those connects its own handlers before init, as the settings round trip does. The
        // clear that follows drops lines from an earlier start() in the same test.
        record();
        log.clear();
    }

    // This needs `input` to exist, though not to be initialised. The reference belongs to the
    // current devices, so it must be fetched again after another start().
    InputStates& states() { return input->getStates(); }

    void record()
    {
        KeyState& keyboard = states().keyboard;
        // Each call of keyLine returns a handler that remembers its signal's name. The line holds
        // the key code and the fake time at which the signal was sent, so A handed over by the
        // first poll gives "typed 30 @1010".
        auto keyLine = [this](const char* name) {
            return [this, name](KeyState&, const unsigned char& key) {
                log.push_back(std::string(name) + " " + std::to_string(int(key)) + " @" +
                              std::to_string(Platform::tickCountMs()));
            };
        };
        keyboard.keyDown.connect(this, keyLine("down"));
        keyboard.keyPressed.connect(this, keyLine("pressed"));
        keyboard.keyTyped.connect(this, keyLine("typed"));
        keyboard.keyReleased.connect(this, keyLine("released"));
        keyboard.rawKeyTyped.connect(this, keyLine("raw"));

        MouseState& mouse = states().mouse;
        // Button lines carry no time, unlike key lines, so the mouse tests check order and button
        // number: 0 is left, 1 is right, 2 is middle.
        auto buttonLine = [this](const char* name) {
            return [this, name](MouseState&, const LanthornMouseButton& button) {
                log.push_back(std::string(name) + " " + std::to_string(int(button)));
            };
        };
        mouse.buttonDown.connect(this, buttonLine("buttonDown"));
        mouse.buttonUp.connect(this, buttonLine("buttonUp"));
        mouse.doubleClicked.connect(this, buttonLine("doubleClicked"));
        mouse.axisMoved.connect(this, [this](MouseState&, const LanthornAchse& axis) { log.push_back(axisLine(axis)); });

        // Every controller writes the same "pad" prefix, so the log cannot tell two of them apart.
        // A test that compares the whole log has to silence the others first.
        for (JoystickState& joystick : states().controllers) {
            joystick.axisMoved.connect(this, [this](JoystickState&, const LanthornAchse& axis) {
                log.push_back("pad " + axisLine(axis));
            });
            auto padLine = [this](const char* name) {
                return [this, name](JoystickState&, const int& button) {
                    log.push_back(std::string("pad ") + name + " " + std::to_string(button));
                };
            };
            joystick.buttonPressed.connect(this, padLine("pressed"));
            joystick.buttonHeld.connect(this, padLine("held"));
            joystick.buttonReleased.connect(this, padLine("released"));
        }
    }

    static std::string axisLine(LanthornAchse axis)
    {
        // Copying the wide name character by character into a narrow string works because axis
        // names such as "X+" or "Y2-" are plain ASCII.
        std::wstring name = achseName(axis);
        return "axis " + std::string(name.begin(), name.end());
    }

    // The lines of `log` that start with `prefix`.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. A prefix that ends in a space, such as "typed 30 ", also pins the whole key
        // number.
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // An SDL key event through the message queue, as the program's loop takes it in.
    void key(SDL_Scancode scancode, bool down, bool systemRepeat = false)
    {
        // The event goes straight to the queue's translation and not through SDL's own event
        // queue, so these tests need no initialised SDL video. Fields that are not set stay zero.
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = systemRepeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        Platform::MessageQueue::instance().translateEvent(event);
    }

    void sdlEvent(const SDL_Event& event) { Platform::MessageQueue::instance().translateEvent(event); }

    void relativeMotion(int dx, int dy)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        // Only the relative movement is filled in; the absolute position stays zero. That is
        // enough for the relative mouse, which adds up movements.
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        sdlEvent(event);
    }

    void sdlButton(Uint8 button, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        sdlEvent(event);
    }

    void send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // The signal passes its arguments by reference, so each one has to be a named variable.
        // The parameters serve for three of them, and the window handle gets a null local.
        HWND window = nullptr;
        windowMessage.emit(window, message, wParam, lParam);
    }

    // MAKELPARAM keeps 16 bits of each coordinate, so a negative one such as -50 is packed as its
    // two's complement. The edge test expects -50 back, which means the receiver has to read the
    // halves as signed.
    void moveTo(int x, int y) { send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

    // Lets `ms` milliseconds pass and polls.
    void poll(int ms = 10)
    {
        // The clock moves before the update, so events sent before a poll arrive at the earlier
        // time and their signals carry the later one. The difference matters for key repeat: a
        // press at 1000 is reported at 1010.
        clock.advance(ms);
        input->update();
    }
};

// [SECTION] Keyboard

struct RepeatCase {
    bool buffered;
    // Milliseconds between polls. With 30 the polls fall at 1030, 1060 and so on, which seldom
    // matches the moment a repetition is due.
    int pollStep;
    std::vector<std::string> typed;
    const char* why;
};

// The third case shows how the next repetition is timed. The first is due at 1500 and comes with
// the poll at 1510; the next counts from that poll, so it is due at 1610 and comes at 1630,
// although there was a poll at 1600. From there 1730 is due and comes at 1750.
TEST_F(InputTest, HeldKeyRepeatsAfterTheDelayThenEveryIntervalAtThePolls)
{
    const RepeatCase cases[] = {
        {true, 10, {"typed 30 @1010", "typed 30 @1500", "typed 30 @1600", "typed 30 @1700"},
         "buffered: counted from the event's arrival"},
        {false, 10, {"typed 30 @1010", "typed 30 @1510", "typed 30 @1610", "typed 30 @1710"},
         "immediate: counted from the poll that saw the press"},
        {true, 30, {"typed 30 @1030", "typed 30 @1510", "typed 30 @1630", "typed 30 @1750"},
         "each repetition comes with the first poll after its time"},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.why);
        // The previous case left the clock near 1800. The expected lines hold absolute times, so
        // each case has to start from 1000 again.
        clock.set(1000);
        settings.bufferedKeyboard = c.buffered;
        start();

        key(SDL_SCANCODE_A, true);
        int polls = 0;
        // The last poll falls at 1780 for both steps: 78 polls of 10 ms or 26 of 30 ms. That is
        // after the last expected repetition (1750 at the latest) and before the next one, which
        // would be due at 1800 or later.
        while (Platform::tickCountMs() + c.pollStep <= 1780) {
            poll(c.pollStep);
            ++polls;
            // The system's own repetitions while the key is held change nothing.
            key(SDL_SCANCODE_A, true, true);
        }
        EXPECT_EQ(linesStartingWith("typed"), c.typed);
        EXPECT_EQ(linesStartingWith("raw").size(), c.typed.size()) << "raw repeats with typed";
        EXPECT_EQ(linesStartingWith("pressed").size(), 1u);
        EXPECT_EQ(linesStartingWith("down").size(), size_t(polls)) << "keyDown on every poll";
        EXPECT_TRUE(states().keyboard.isKeyDown(DIK_A));

        log.clear();
        key(SDL_SCANCODE_A, false);
        poll(c.pollStep);
        poll(c.pollStep);
        // The first poll after the key goes up reports the release, and the second shows that
        // nothing follows it. The release is therefore stamped one step before the current time,
        // for example 1810 when the clock stands at 1840.
        EXPECT_EQ(linesStartingWith("released"), std::vector<std::string>{"released 30 @" + std::to_string(Platform::tickCountMs() - c.pollStep)});
        EXPECT_TRUE(linesStartingWith("down").empty());
        EXPECT_FALSE(states().keyboard.isKeyDown(DIK_A));
    }
}

// The last reading was at 1010 and the interval is 10 ms, so the polls at 1015 are skipped and the
// one at 1020 reads again. By then the key is merely held, which gives a "down" line and no second
// press.
TEST_F(InputTest, KeyboardIsReadAtMostOncePerPollInterval)
{
    start();
    key(SDL_SCANCODE_S, true);
    poll(10);
    poll(5); // too early: nothing
    poll(0);
    // The order is part of the contract: raw, pressed and typed come from the key event, and
    // "down" follows from the state once the events are handled. The console test relies on raw
    // coming first.
    EXPECT_EQ(log, (std::vector<std::string>{"raw 31 @1010", "pressed 31 @1010", "typed 31 @1010", "down 31 @1010"}));
    poll(5);
    EXPECT_EQ(log.back(), "down 31 @1020");
}

TEST_F(InputTest, PressAndReleaseBetweenTwoPolls)
{
    // Buffered: every event is handed over in order. Immediate: the poll sees the state only.
    settings.bufferedKeyboard = true;
    start();
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_SPACE, false);
    poll();
    EXPECT_EQ(log, (std::vector<std::string>{"raw 57 @1010", "pressed 57 @1010", "typed 57 @1010", "released 57 @1010"}));
    EXPECT_EQ(states().keyboard.countKeysPressed({DIK_SPACE}), 0) << "up again at the poll";

    // Without buffering, the two events cancel out before the poll looks at the state, so not even
    // a raw signal is sent.
    settings.bufferedKeyboard = false;
    start();
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_SPACE, false);
    poll();
    EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, BufferedKeyboardHandsOverEightEventsPerPollAndLosesNone)
{
    start();
    const SDL_Scancode letters[] = {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E,
                                    SDL_SCANCODE_F, SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_J};
    for (SDL_Scancode letter : letters)
        key(letter, true);
    poll();
    EXPECT_EQ(linesStartingWith("pressed").size(), 8u);
    EXPECT_EQ(states().keyboard.countKeysPressed({DIK_A, DIK_H, DIK_I}), 2);
    poll();
    EXPECT_EQ(linesStartingWith("pressed").size(), 10u);
    EXPECT_TRUE(states().keyboard.areKeysDown({DIK_I, DIK_J}, false));
}

TEST_F(InputTest, AKeyLetGoBeforeASlowPollDoesNotRepeat)
{
    // Typed quickly while a frame takes a second: a held Shift, then four letters pressed and let
    // go. The first poll hands over eight events, so the last letter's release still waits when
    // its press is handed over, a second after it came: that letter must not repeat.
    start();
    key(SDL_SCANCODE_LSHIFT, true);
    const SDL_Scancode letters[] = {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D};
    for (SDL_Scancode letter : letters) {
        key(letter, true);
        key(letter, false);
    }
    // Shift down, three letters down and up, and D down make the eight events. At this poll the
    // clock reads 2000, already past the 1500 at which D would repeat counting from its arrival at
    // 1000. Its release is handed over at 3000.
    poll(1000);
    poll(1000);
    for (const char* letter : {"typed 30 ", "typed 48 ", "typed 46 ", "typed 32 "}) // A, B, C, D
        EXPECT_EQ(linesStartingWith(letter).size(), 1u) << letter;
    EXPECT_FALSE(states().keyboard.areKeysDown({DIK_D}, false));
}

TEST_F(InputTest, OpenConsoleSilencesEverythingButRawKeyTyped)
{
    start();
    // The console opens on the raw signal of its key, as the engine's console handler does.
    states().keyboard.rawKeyTyped.connect(this, [this](KeyState&, const unsigned char& key) {
        // The handler opens the console while the raw signal is still being sent. Since raw comes
        // before pressed, typed and down, those three are already held back for the same key
        // press.
        if (key == DIK_GRAVE)
            consoleToggled.emit(true);
    });
    key(SDL_SCANCODE_GRAVE, true);
    poll();
    EXPECT_EQ(log, std::vector<std::string>{"raw 41 @1010"}) << "the key that opened the console goes no further";

    log.clear();
    key(SDL_SCANCODE_GRAVE, false);
    key(SDL_SCANCODE_X, true);
    poll();
    poll(500);
    key(SDL_SCANCODE_X, false);
    poll();
    // Raw typing keeps its repeat while the console is open: X arrives at 1010, is reported at
    // 1020 and repeats at the poll at 1520, being due at 1510. The releases of both keys leave no
    // line.
    EXPECT_EQ(log, (std::vector<std::string>{"raw 45 @1020", "raw 45 @1520"}));

    key(SDL_SCANCODE_X, true);
    poll();
    const KeyState& keyboard = states().keyboard;
    // The state still knows that X is down. The queries hide it while the console is open unless
    // their last argument asks to look past the console; for areKeysDown that is the third
    // argument, after the exact-match flag.
    EXPECT_FALSE(keyboard.isKeyDown(DIK_X));
    EXPECT_TRUE(keyboard.isKeyDown(DIK_X, true));
    EXPECT_FALSE(keyboard.areKeysDown({DIK_X}, true));
    EXPECT_TRUE(keyboard.areKeysDown({DIK_X}, true, true));
    EXPECT_EQ(keyboard.countKeysPressed({DIK_X}), 0);
    EXPECT_EQ(keyboard.countKeysPressed({DIK_X}, true), 1);

    consoleToggled.emit(false);
    log.clear();
    poll();
    // X was pressed while the console was open and is still held, so after closing it counts as
    // down. Its press is not signalled belatedly.
    EXPECT_EQ(log, std::vector<std::string>{"down 45 @1550"});
}

TEST_F(InputTest, LosingTheFocusLetsGoOfHeldKeys)
{
    for (bool buffered : {true, false}) {
        SCOPED_TRACE(buffered ? "buffered" : "immediate");
        settings.bufferedKeyboard = buffered;
        start();
        key(SDL_SCANCODE_LSHIFT, true);
        poll();
        // No key-up event is sent here. When the window loses the focus, the release may go to
        // another window, so the keyboard has to let go of its held keys by itself or Shift would
        // stay down.
        SDL_Event focus{};
        focus.type = SDL_WINDOWEVENT;
        focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
        sdlEvent(focus);
        poll();
        // The clock runs on from the first round to the second, so the expected time is taken from
        // it and not written as a number.
        EXPECT_EQ(linesStartingWith("released"), std::vector<std::string>{"released 42 @" + std::to_string(Platform::tickCountMs())});
        EXPECT_FALSE(states().keyboard.isKeyDown(DIK_LSHIFT));
    }
}

TEST_F(InputTest, AreKeysDown)
{
    start();
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_S, true);
    poll();
    struct Case {
        std::vector<unsigned char> keys;
        bool exactly;
        bool expected;
        const char* why;
    };
    // A and S are down in all these cases. With `exactly` set, a further key that is down makes
    // the answer false; without it, only the listed keys matter, so an empty list is true.
    const Case cases[] = {
        {{DIK_A}, false, true, "listed key down"},
        {{DIK_A}, true, false, "one more key than listed is down"},
        {{DIK_S, DIK_A}, true, true, "exactly the listed keys, in any order"},
        {{DIK_A, DIK_D}, false, false, "a listed key is up"},
        {{}, false, true, "an empty list"},
        {{}, true, false, "an empty list, but keys are down"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(states().keyboard.areKeysDown(c.keys, c.exactly), c.expected) << c.why;
}

TEST_F(InputTest, PushedSdlEventsReachTheKeyboardThroughTheMessageQueue)
{
    // SDL picks its video driver when video is initialised, so the variable has to be set before
    // initVideo.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    ASSERT_TRUE(Platform::initVideo(&error)) << error;
    start();
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    MSG message;
    // Taking messages until none is left makes the queue fetch and translate the pushed SDL event,
    // which is how it reaches the keyboard. The messages themselves are not needed.
    while (Platform::peekMessage(message, PM_REMOVE)) {
    }
    poll();
    EXPECT_EQ(linesStartingWith("pressed"), std::vector<std::string>{"pressed 28 @1010"});
    // SDL_PushEvent queues an event without changing SDL's own key table. A keyboard that polled
    // that table would miss this press.
    EXPECT_FALSE(SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_RETURN]) << "the state comes from the event alone";
    // The devices are destroyed before SDL's video is shut down. The reset in TearDown then finds
    // an empty pointer and does nothing.
    input.reset();
    Platform::quitVideo();
}

TEST_F(InputTest, NothingHappensBeforeInit)
{
    input = std::make_unique<DirectInputInterface>(nullptr);
    // After a refused init the object must still accept events, polls and queries. They leave it
    // at its initial values: no key down, position 0 and an empty history.
    EXPECT_FALSE(input->init(nullptr));
    key(SDL_SCANCODE_A, true);
    moveTo(50, 50);
    input->centerMouse();
    poll(100);
    EXPECT_FALSE(states().keyboard.isKeyDown(DIK_A, true));
    EXPECT_EQ(states().mouse.absoluteX, 0.0f);
    EXPECT_TRUE(states().mouse.history.empty());
}

// [SECTION] Mouse from window messages

TEST_F(InputTest, MovesAreAxisSignalsWithTheLastEventsDeltas)
{
    start();
    moveTo(100, 100);
    poll();
    log.clear();

    moveTo(103, 98);
    poll();
    // One move becomes an event for X and then one for Y, and each event signals the signed axis
    // before the plain one. The deltas afterwards belong to the Y event, so deltaX is 0, while the
    // poll movement keeps both, 3 and -2.
    EXPECT_EQ(log, (std::vector<std::string>{"axis X+", "axis X", "axis Y-", "axis Y"}));
    const MouseState& mouse = states().mouse;
    EXPECT_EQ(mouse.deltaX, 0.0f);
    EXPECT_EQ(mouse.deltaY, -2.0f);
    EXPECT_EQ(mouse.deltaWheel, 0.0f);
    EXPECT_EQ(mouse.pollMovementX, 3.0f);
    EXPECT_EQ(mouse.pollMovementY, -2.0f);
    EXPECT_EQ(mouse.absoluteX, 103.0f);
    EXPECT_FLOAT_EQ(mouse.relativeY, 98.0f / SCREEN_HEIGHT);
    EXPECT_EQ(mouse.rawState.lY, -2);
    // Axis values are thousandths of the raw state: -2 reads as -0.002. The minus axis keeps the
    // negative sign.
    EXPECT_DOUBLE_EQ(mouse.getAxisValue(ACHSE_Y_MINUS), -0.002);
}

TEST_F(InputTest, PositionsBeyondTheScreenStopAtItsEdges)
{
    start();
    // x = 2000 stops at 800, the width itself and not 799, so the relative position is exactly 1.
    // The unclamped fields keep what the message said.
    moveTo(2000, -50);
    poll();
    const MouseState& mouse = states().mouse;
    EXPECT_EQ(mouse.absoluteX, float(SCREEN_WIDTH));
    EXPECT_EQ(mouse.relativeX, 1.0f);
    EXPECT_EQ(mouse.absoluteY, 0.0f);
    EXPECT_EQ(mouse.unclampedX, 2000.0f);
    EXPECT_EQ(mouse.unclampedY, -50.0f);
}

TEST_F(InputTest, WheelTurnsAreAxisWSignals)
{
    start();
    // The turn sits in the high word of wParam as a signed 16-bit number. One notch is 120, which
    // reads as 0.12 on the Z axis; two notches back are -240.
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA));
    poll();
    EXPECT_EQ(log, (std::vector<std::string>{"axis W+", "axis W"}));
    const MouseState& mouse = states().mouse;
    EXPECT_EQ(mouse.deltaWheel, 120.0f);
    EXPECT_EQ(mouse.getAxisValue(ACHSE_W), 0.0) << "the wheel is read through Z";
    EXPECT_DOUBLE_EQ(mouse.getAxisValue(ACHSE_Z), 0.12);

    log.clear();
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA));
    send(WM_MOUSEWHEEL, MAKEWPARAM(0, 0)); // no turn: nothing
    poll();
    EXPECT_EQ(log, (std::vector<std::string>{"axis W-", "axis W"}));
    EXPECT_EQ(mouse.pollMovementWheel, -240.0f);
}

TEST_F(InputTest, DoubleClicks)
{
    struct Case {
        bool scan;
        std::vector<UINT> messages;
        std::vector<std::string> expected;
        // Whether the button of the case's first message still reads as down once all its messages
        // have been handled.
        bool downAfter;
        const char* why;
    };
    const Case cases[] = {
        {true,
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP},
         {"buttonDown 0", "buttonUp 0", "doubleClicked 0", "buttonUp 0"},
         false,
         "the second press arrives as a double click"},
        {false, {WM_RBUTTONDBLCLK}, {"buttonUp 1", "buttonDown 1"}, true,
         "without double clicks it is an up and a down, so the button is down afterwards"},
        {true, {WM_MBUTTONDOWN}, {"buttonDown 2"}, true, "middle button"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        settings.scanDoubleClicks = c.scan;
        start();
        for (UINT message : c.messages)
            send(message, 0, MAKELPARAM(10, 10));
        poll();
        std::vector<std::string> buttons;
        // Each message also carries the position (10, 10), so the first one can move the pointer.
        // Axis lines are left out because the cases are about buttons.
        for (const std::string& line : log)
            if (line.rfind("axis", 0) != 0)
                buttons.push_back(line);
        EXPECT_EQ(buttons, c.expected);
        // The button to query follows from the first message of the case, with left as the
        // fallback. A new case that starts with another right or middle button message needs its
        // own branch here.
        const LanthornMouseButton button = c.messages[0] == WM_RBUTTONDBLCLK ? MOUSE_RIGHT
                                           : c.messages[0] == WM_MBUTTONDOWN ? MOUSE_MIDDLE : MOUSE_LEFT;
        EXPECT_EQ(states().mouse.isButtonDown(button), c.downAfter);
    }
}

TEST_F(InputTest, WindowButtonsAreNeverExchanged)
{
    // The system already swapped them; reading the state must agree with the signal.
    settings.swapMouse = 1;
    start();
    EXPECT_TRUE(states().isMouseSwapped());
    // The message carries position (0, 0), where a new pointer already is, so no axis line joins
    // the button line.
    send(WM_LBUTTONDOWN);
    poll();
    EXPECT_EQ(log, std::vector<std::string>{"buttonDown 0"});
    EXPECT_TRUE(states().mouse.isButtonDown(MOUSE_LEFT));
    EXPECT_FALSE(states().mouse.isButtonDown(MOUSE_RIGHT));
}

TEST_F(InputTest, PointerHidesOverTheClientAreaAndShowsOutside)
{
    start();
    EXPECT_FALSE(input->isMouseInClientArea());
    moveTo(10, 10);
    EXPECT_TRUE(input->isMouseInClientArea());
    EXPECT_LT(Platform::cursorCounter(), 0) << "the engine draws its own pointer";
    send(WM_MOUSELEAVE);
    EXPECT_FALSE(input->isMouseInClientArea());
    EXPECT_GE(Platform::cursorCounter(), 0);
    send(WM_NCMOUSEMOVE, 0, MAKELPARAM(-3, -3)); // already outside: no change
    EXPECT_GE(Platform::cursorCounter(), 0);

    settings.useHardwareCursor = true;
    start();
    // Resetting the counter after start() makes the check below measure the move alone, without
    // what replacing the devices may have done to it.
    Platform::resetCursorCounter();
    moveTo(10, 10);
    EXPECT_TRUE(input->isMouseInClientArea());
    EXPECT_EQ(Platform::cursorCounter(), 0) << "the system arrow stays";
}

TEST_F(InputTest, WindowMessagesAreIgnoredForTheRelativeMouse)
{
    settings.useWinapi = false;
    start();
    moveTo(300, 200);
    send(WM_LBUTTONDOWN);
    poll();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(input->isMouseInClientArea());
}

TEST_F(InputTest, MovementHistoryReachesBackFiveSeconds)
{
    start();
    // The 700 polls cover 7000 ms, so the clock ends at 8000 and the oldest entry kept is from
    // 3000; one that is exactly 5000 ms old stays. Every step changes the position, so each poll
    // has a movement to record.
    for (int i = 1; i <= 700; ++i) {
        moveTo(i % 400, 0);
        poll(10);
    }
    const MouseState& mouse = states().mouse;
    ASSERT_FALSE(mouse.history.empty());
    EXPECT_EQ(mouse.history.back().time, Platform::tickCountMs());
    EXPECT_EQ(mouse.history.front().time, Platform::tickCountMs() - 5000) << "older entries are dropped";
    // The pointer ends at x = 700 % 400 = 300, having come from 299. An x of 1 shows that entries
    // hold movements, not positions.
    EXPECT_EQ(mouse.history.back().x, 1.0f);
}

TEST_F(InputTest, CenterMouse)
{
    start();
    moveTo(10, 20);
    poll();
    log.clear();
    input->centerMouse();
    const MouseState& mouse = states().mouse;
    EXPECT_EQ(mouse.absoluteX, SCREEN_WIDTH / 2.0f);
    EXPECT_EQ(mouse.unclampedY, SCREEN_HEIGHT / 2.0f);
    EXPECT_EQ(mouse.relativeX, 0.5f);
    EXPECT_TRUE(log.empty()) << "no signal";
}

// [SECTION] Relative mouse

TEST_F(InputTest, BufferedRelativeMouseEventsInOrderTimesTheSensitivity)
{
    settings.useWinapi = false;
    settings.mouseSensitivity = 2.0f;
    start();
    // Centring gives the pointer a known start of (400, 300). The motion of (5, -3) counts double,
    // so it ends at (410, 294). The wheel notch stays 120, as the sensitivity does not apply to
    // it.
    input->centerMouse();

    relativeMotion(5, -3);
    sdlButton(SDL_BUTTON_RIGHT, true);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    sdlEvent(wheel);
    poll();
    EXPECT_EQ(log, (std::vector<std::string>{"axis X+", "axis X", "axis Y-", "axis Y", "buttonDown 1", "axis W+",
                                             "axis W"}));
    const MouseState& mouse = states().mouse;
    EXPECT_EQ(mouse.absoluteX, 410.0f);
    EXPECT_EQ(mouse.absoluteY, 294.0f);
    EXPECT_EQ(mouse.pollMovementWheel, 120.0f);
    // After the events the deltas are those of the whole reading.
    EXPECT_EQ(mouse.deltaX, 10.0f);
    EXPECT_EQ(mouse.deltaY, -6.0f);
    EXPECT_EQ(mouse.deltaWheel, 120.0f);
    EXPECT_TRUE(mouse.isButtonDown(MOUSE_RIGHT));

    log.clear();
    sdlButton(SDL_BUTTON_RIGHT, false);
    poll();
    EXPECT_EQ(log, std::vector<std::string>{"buttonUp 1"});
}

TEST_F(InputTest, ImmediateRelativeMouseSumsTheMovementUpToThePoll)
{
    settings.useWinapi = false;
    settings.bufferedMouse = false;
    start();
    relativeMotion(3, 0);
    relativeMotion(4, 0);
    sdlButton(SDL_BUTTON_LEFT, true);
    sdlButton(SDL_BUTTON_LEFT, false); // lost between two polls, as in any immediate reading
    sdlButton(SDL_BUTTON_MIDDLE, true);
    poll();
    // The two movements arrive as one sum, 3 + 4 = 7. The middle button, still held at the second
    // poll, is not signalled again there.
    EXPECT_EQ(log, (std::vector<std::string>{"axis X+", "axis X", "buttonDown 2"}));
    EXPECT_EQ(states().mouse.deltaX, 7.0f);
    EXPECT_EQ(states().mouse.absoluteX, 7.0f);

    log.clear();
    poll();
    EXPECT_TRUE(log.empty()) << "no movement since the last reading";
}

// Here the exchange is the device's own work, unlike with window messages: the physical left
// button is reported as button 1, and the state agrees with the signal.
TEST_F(InputTest, SwappedRelativeMouseButtonsAreExchanged)
{
    settings.useWinapi = false;
    settings.swapMouse = 1;
    start();
    sdlButton(SDL_BUTTON_LEFT, true);
    poll();
    EXPECT_EQ(log, std::vector<std::string>{"buttonDown 1"});
    EXPECT_TRUE(states().mouse.isButtonDown(MOUSE_RIGHT));
    EXPECT_FALSE(states().mouse.isButtonDown(MOUSE_LEFT));
}

// [SECTION] Game controllers

TEST_F(InputTest, VirtualControllerButtonsAndAxesArriveAsSignals)
{
    // The controller is created before start() so that it is already present when the devices are
    // initialised.
    Platform::VirtualController pad(6, 8, 1);
    ASSERT_TRUE(pad.isValid()) << SDL_GetError();
    start();
    JoystickState* joystick = nullptr;
    for (JoystickState& candidate : states().controllers)
        if (candidate.name.find(L"Virtual") != std::wstring::npos)
            joystick = &candidate;
    ASSERT_NE(joystick, nullptr);
    EXPECT_TRUE(joystick->active);
    // Only the virtual controller speaks in this test.
    for (JoystickState& other : states().controllers)
        if (&other != joystick)
            other.active = false;

    pad.setButton(2, true);
    pad.setAxis(0, 20000);
    pad.setAxis(4, -32768);
    input->update(); // controllers are read on every update, without an interval
    // Buttons are handled before axes, and a new press is followed by "held" in the same update.
    // Axis 4 of the controller arrives as Y2.
    EXPECT_EQ(log, (std::vector<std::string>{"pad pressed 2", "pad held 2", "pad axis X+", "pad axis X",
                                             "pad axis Y2-", "pad axis Y2"}));
    EXPECT_TRUE(joystick->isButtonDown(2));
    // 20000 of 32768 is about 0.6104. The state holds whole thousandths, 610, hence 0.61; the full
    // deflection of -32768 gives exactly -1.
    EXPECT_DOUBLE_EQ(joystick->getAxisValue(ACHSE_X_PLUS), 0.61);
    EXPECT_DOUBLE_EQ(joystick->getAxisValue(ACHSE_Y2_MINUS), -1.0);
    EXPECT_DOUBLE_EQ(joystick->getAxisValue(ACHSE_Y2_PLUS), 0.0);

    log.clear();
    pad.setAxis(0, 0);
    pad.setAxis(4, 0);
    input->update();
    // An axis that returns to the middle sends no signal, while a held button is reported on every
    // update until it is let go.
    EXPECT_EQ(log, std::vector<std::string>{"pad held 2"});

    log.clear();
    pad.setButton(2, false);
    input->update();
    EXPECT_EQ(log, std::vector<std::string>{"pad released 2"});
}

// [SECTION] State records

TEST(InputStateRecords, IndexedReadsOutsideTheirRangeAreSafe)
{
    JoystickState joystick;
    joystick.active = true;
    // The high bit marks a pressed button. With every entry set, a "not down" answer must come
    // from the range check and not from an empty record.
    for (BYTE& button : joystick.state.rgbButtons)
        button = 0x80;
    joystick.state.lX = 500;
    for (int button : {-1, 128, 1000, -100000})
        EXPECT_FALSE(joystick.isButtonDown(button)) << button;
    EXPECT_TRUE(joystick.isButtonDown(127));
    for (int axis : {-1, 21, 99})
        EXPECT_EQ(joystick.getAxisValue(static_cast<LanthornAchse>(axis)), 0.0) << axis;
    EXPECT_EQ(joystick.getAxisValue(ACHSE_W), 0.0);
    EXPECT_EQ(joystick.getAxisValue(ACHSE_X), 0.5);

    joystick.active = false;
    EXPECT_FALSE(joystick.isButtonDown(0)) << "an inactive controller reads nothing";
    EXPECT_EQ(joystick.getAxisValue(ACHSE_X), 0.0);

    MouseState mouse;
    for (BYTE& button : mouse.rawState.rgbButtons)
        button = 0x80;
    mouse.rawState.lX = -250;
    for (int button : {-1, 8, 255})
        EXPECT_FALSE(mouse.isButtonDown(static_cast<LanthornMouseButton>(button))) << button;
    EXPECT_TRUE(mouse.isButtonDown(MOUSE_BUTTON7));
    EXPECT_EQ(mouse.getAxisValue(ACHSE_X_MINUS), -0.25);
    // A signed axis reads 0 when the deflection goes the other way, so -250 shows as -0.25 on X-
    // and as 0 on X+.
    EXPECT_EQ(mouse.getAxisValue(ACHSE_X_PLUS), 0.0);
    EXPECT_EQ(mouse.getAxisValue(ACHSE_X2), 0.0) << "the mouse has no second axes";
    EXPECT_EQ(mouse.getAxisValue(static_cast<LanthornAchse>(40)), 0.0);

    EXPECT_STREQ(achseName(ACHSE_Y2_PLUS), L"Y2+");
    EXPECT_STREQ(achseName(21), L"");
}

// [SECTION] Settings node

TEST_F(InputTest, SettingsNodeRoundTrip)
{
    XMLNode node(L"DINPUTINITPARAMS");
    node.addAttribute(new XMLAttribute(L"MOUSE_SENSITIVITY", L"1.5"));
    node.addAttribute(new XMLAttribute(L"SWAP_MOUSE", L"1"));
    node.addAttribute(new XMLAttribute(L"USE_WINAPI", L"0"));
    node.addAttribute(new XMLAttribute(L"USE_HW_CURSOR", L"1"));
    node.addAttribute(new XMLAttribute(L"SCAN_DBL_CLICKS", L"0"));
    node.addAttribute(new XMLAttribute(L"BUFFERED_KEYBOARD", L"0"));
    node.addAttribute(new XMLAttribute(L"BUFFERED_MOUSE", L"1"));
    node.addAttribute(new XMLAttribute(L"MAX_POLL_RATE_KEYBOARD", L"15"));
    node.addAttribute(new XMLAttribute(L"MAX_POLL_RATE_MOUSE", L"25"));
    node.addAttribute(new XMLAttribute(L"KEY_REPEAT_RATE", L"300"));

    // The fixture's values are replaced by defaults, so what is checked afterwards comes from the
    // node or from the defaults.
    settings = DInputInitParams();
    ASSERT_TRUE(settings.read(node));
    EXPECT_EQ(settings.keyRepeatDelay, 300);
    EXPECT_EQ(settings.keyRepeatInterval, 300) << "one value sets the delay and the interval";

    std::vector<std::string> announced;
    input = std::make_unique<DirectInputInterface>(nullptr);
    InputStates& block = input->getStates();
    // These handlers are connected before init because init announces the settings itself: first
    // the swap, then the repeat times, then the sensitivity. std::to_string prints floats with six
    // decimals, hence "1.500000".
    block.keyRepeatChanged.connect(this, [&](const unsigned& delay, const unsigned& interval) {
        announced.push_back("repeat " + std::to_string(delay) + " " + std::to_string(interval));
    });
    block.sensitivityChanged.connect(this, [&](const float& value) { announced.push_back("sensitivity " + std::to_string(value)); });
    block.mouseSwapChanged.connect(this, [&](const bool& swapped) { announced.push_back(swapped ? "swapped" : "not swapped"); });
    ASSERT_TRUE(input->init(&settings, DirectInputInterface::EngineLink{}));
    EXPECT_EQ(announced, (std::vector<std::string>{"swapped", "repeat 300 300", "sensitivity 1.500000"}));

    XMLNode written(L"DINPUTINITPARAMS");
    ASSERT_TRUE(settings.write(written));
    std::vector<std::wstring> text;
    for (const XMLAttribute* attribute : written.attributes())
        text.push_back(attribute->getName() + L"=" + attribute->getValue());
    // The attributes are compared in the order they are written. The key repeat goes out as two
    // numbers even though one was read, and reading the pair back gives the same delay and
    // interval.
    EXPECT_EQ(text, (std::vector<std::wstring>{L"MOUSE_SENSITIVITY=1.5", L"SWAP_MOUSE=1", L"USE_WINAPI=0",
                                               L"USE_HW_CURSOR=1", L"SCAN_DBL_CLICKS=0", L"BUFFERED_KEYBOARD=0",
                                               L"BUFFERED_MOUSE=1", L"MAX_POLL_RATE_KEYBOARD=15",
                                               L"MAX_POLL_RATE_MOUSE=25", L"KEY_REPEAT_RATE=300 300"}));

    DInputInitParams again;
    ASSERT_TRUE(again.read(written));
    EXPECT_EQ(again.mouseSensitivity, 1.5f);
    EXPECT_EQ(again.swapMouse, 1);
    EXPECT_FALSE(again.useWinapi);
    EXPECT_TRUE(again.useHardwareCursor);
    EXPECT_FALSE(again.scanDoubleClicks);
    EXPECT_TRUE(again.bufferedMouse);
    EXPECT_EQ(again.keyboardPollInterval, 15);
    EXPECT_EQ(again.mousePollInterval, 25);
    EXPECT_EQ(again.keyRepeatDelay, 300);
    EXPECT_EQ(again.keyRepeatInterval, 300);
}

TEST_F(InputTest, SettingsNodeKeepsDefaultsForMissingKeysAndRefusesNonsense)
{
    XMLNode node(L"DINPUTINITPARAMS");
    // The first number is the delay and the second the interval; the third is ignored.
    node.addAttribute(new XMLAttribute(L"KEY_REPEAT_RATE", L"400 50 7"));
    node.addAttribute(new XMLAttribute(L"MAX_POLL_RATE_KEYBOARD", L"-1"));
    node.addAttribute(new XMLAttribute(L"MOUSE_SENSITIVITY", L"nan"));
    settings = DInputInitParams();
    settings.read(node);
    EXPECT_EQ(settings.keyRepeatDelay, 400);
    EXPECT_EQ(settings.keyRepeatInterval, 50);
    EXPECT_EQ(settings.mousePollInterval, 20) << "missing: default";
    EXPECT_TRUE(settings.scanDoubleClicks) << "missing: default";

    input = std::make_unique<DirectInputInterface>(nullptr);
    ASSERT_TRUE(input->init(&settings, DirectInputInterface::EngineLink{}));
    // Stored unchanged in an unsigned field, -1 would become 4294967295 ms, about 49.7 days. It is
    // taken as 0 instead.
    EXPECT_EQ(states().keyboardPollInterval, 0u) << "a negative interval must not stop the keyboard for 49 days";
    // "nan" cannot serve as a factor for mouse movement, so the sensitivity in effect is 1.
    EXPECT_EQ(states().configuredSensitivity, 1.0f);

    // The keyboard is then read on every update.
    key(SDL_SCANCODE_K, true);
    // The clock still stands at 1000, so this reading works only because an interval of 0 asks for
    // no waiting time.
    input->update();
    EXPECT_TRUE(states().keyboard.isKeyDown(DIK_K));
}

} // namespace
