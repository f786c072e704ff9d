#pragma once
// The polled state of the keyboard, the mouse and the game controllers, with their signals.
//
// The input devices (DirectInputInterface.h) fill these records once per poll and announce
// every change through the records' signals; the developer console, the menus, the GUI system,
// the game's mouse and key handlers and the camera listen to the signals, while the input
// bindings and the keyboard layouts ask the records directly. Key codes are DirectInput key
// codes (platform/DirectInputKeys.h). While the developer console is open, the keyboard's
// signals other than `rawKeyTyped` stay silent and its queries answer "up" unless asked
// otherwise; the mouse and the controllers go on as usual.
//
// [SECTION] Buttons and axes
// [SECTION] KeyState
// [SECTION] MouseState
// [SECTION] JoystickState
// [SECTION] InputStates

#include "engine/core/Signals.h"
#include "platform/DirectInputKeys.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Lanthorn {

class DirectInputInterface;

// [SECTION] Buttons and axes

// A mouse button: DirectInput's numbering.
enum LanthornMouseButton : int {
    MOUSE_LEFT = 0,
    MOUSE_RIGHT = 1,
    MOUSE_MIDDLE = 2,
    MOUSE_BUTTON3 = 3, // the further buttons of the mouse (side buttons first)
    MOUSE_BUTTON4 = 4,
    MOUSE_BUTTON5 = 5,
    MOUSE_BUTTON6 = 6,
    MOUSE_BUTTON7 = 7,
};

// Number of mouse buttons (0 to 7).
constexpr int MOUSE_BUTTON_COUNT = 8;

// An axis direction or an axis: for each of X, Y, Z, X2, Y2, Z2 and W in this order its minus
// direction, its plus direction and the axis itself. For the mouse X and Y are the pointer and
// W the wheel; for a controller X to Z2 are DirectInput's lX, lY, lZ, lRx, lRy, lRz.
enum LanthornAchse : int {
    ACHSE_X_MINUS = 0,
    ACHSE_X_PLUS = 1,
    ACHSE_X = 2,
    ACHSE_Y_MINUS = 3,
    ACHSE_Y_PLUS = 4,
    ACHSE_Y = 5,
    ACHSE_Z_MINUS = 6,
    ACHSE_Z_PLUS = 7,
    ACHSE_Z = 8,
    ACHSE_X2_MINUS = 9,
    ACHSE_X2_PLUS = 10,
    ACHSE_X2 = 11,
    ACHSE_Y2_MINUS = 12,
    ACHSE_Y2_PLUS = 13,
    ACHSE_Y2 = 14,
    ACHSE_Z2_MINUS = 15,
    ACHSE_Z2_PLUS = 16,
    ACHSE_Z2 = 17,
    ACHSE_W_MINUS = 18,
    ACHSE_W_PLUS = 19,
    ACHSE_W = 20,
};

// Number of axis values (0 to 20).
constexpr int ACHSE_COUNT = 21;

// The name of an axis value as the keyboard-layout file writes it ("X-", "X+", "X", ...
// "W"); empty for values outside 0 to 20.
const wchar_t* achseName(int axis);

// [SECTION] KeyState

// The keyboard: which keys are down, which went down in the last poll, and the engine's own
// key repeat. The input devices fill it and emit its five signals; the developer console
// listens to `rawKeyTyped`, the menus to `keyTyped`, the game to `keyPressed`.
class KeyState {
public:
    // One byte per DirectInput key code; the high bit is set while the key is down.
    BYTE keys[256];
    // 1 when the key went down since the previous keyboard poll, else 0.
    BYTE pressed[256];
    // Tick count (milliseconds) of the key's press or of its last repetition.
    std::uint64_t lastRepeat[256];

    // Every keyboard poll, for every key that is down (silent while the console is open).
    signal2<KeyState&, const unsigned char&> keyDown;
    // The key went down (silent while the console is open).
    signal2<KeyState&, const unsigned char&> keyPressed;
    // The key went down or repeats (silent while the console is open).
    signal2<KeyState&, const unsigned char&> keyTyped;
    // The key went up (silent while the console is open).
    signal2<KeyState&, const unsigned char&> keyReleased;
    // The key went down or repeats, also while the console is open.
    signal2<KeyState&, const unsigned char&> rawKeyTyped;

    // 1 once the key has repeated at least once since its press.
    BYTE repeating[256];

    // All keys up.
    KeyState();

    // Whether the key is down; false while the console is open unless `evenWhenConsoleOpen`.
    bool isKeyDown(const unsigned char& key, const bool& evenWhenConsoleOpen = false) const;
    // Whether every listed key is down (an empty list: true); with `exactly`, also no other
    // key. False while the console is open unless `evenWhenConsoleOpen`.
    bool areKeysDown(const std::vector<unsigned char>& list, const bool& exactly,
                     const bool& evenWhenConsoleOpen = false) const;
    // How many listed keys went down in the last poll (a key listed twice counts twice); 0
    // while the console is open unless `evenWhenConsoleOpen`.
    int countKeysPressed(const std::vector<unsigned char>& list, const bool& evenWhenConsoleOpen = false) const;
    // Whether the developer console is open, as the input devices last heard.
    bool isConsoleOpen() const { return m_consoleOpen; }

private:
    friend class DirectInputInterface;
    bool m_consoleOpen = false;
};

// [SECTION] MouseState

// One entry of the mouse's movement history: the movement summed over one poll.
struct MouseMovement {
    std::uint64_t time; // tick count of the poll
    float x;
    float y;
    float wheel;
};

// The mouse: its position (clamped to the screen, relative to it, and unclamped), the
// movement of the last event and of the last poll, the raw DirectInput-style state and a
// short history of movement. The input devices fill it and emit its signals; the GUI system,
// the game and the camera listen.
class MouseState {
public:
    // Absolute position divided by the screen width and height (0 to 1).
    float relativeX = 0;
    float relativeY = 0;
    // Pointer position in pixels, held within 0 and the screen width and height.
    float absoluteX = 0;
    float absoluteY = 0;
    // Pointer position summed from all movement, without the clamp.
    float unclampedX = 0;
    float unclampedY = 0;
    // Movement of the last event (relative mouse: times the sensitivity; wheel units as
    // delivered, 120 per notch).
    float deltaX = 0;
    float deltaY = 0;
    float deltaWheel = 0;
    // Movement summed over the last poll.
    float pollMovementX = 0;
    float pollMovementY = 0;
    float pollMovementWheel = 0;
    // The last raw movement (lZ is the wheel) and the button bytes (high bit = down).
    DIMOUSESTATE2 rawState{};
    // How long (milliseconds) the movement history reaches back.
    unsigned historyWindow = 5000;
    // One entry per poll, oldest first; entries older than the window are dropped.
    std::deque<MouseMovement> history;

    // A button went down.
    signal2<MouseState&, const LanthornMouseButton&> buttonDown;
    // A button went up.
    signal2<MouseState&, const LanthornMouseButton&> buttonUp;
    // The pointer moved or the wheel turned: the direction, then the axis.
    signal2<MouseState&, const LanthornAchse&> axisMoved;
    // A double click (mouse from window messages only).
    signal2<MouseState&, const LanthornMouseButton&> doubleClicked;

    // Whether the button is down; left and right exchange places when the buttons are
    // swapped and the button bytes are in the device's order. False for values outside 0 to 7.
    bool isButtonDown(const LanthornMouseButton& button) const;
    // The raw movement of an axis direction divided by 1000: X- gives lX / 1000 when lX is
    // negative (else 0), X+ when positive, X always; likewise Y and Z (lZ, the wheel). 0 for
    // every other value, W included.
    double getAxisValue(const LanthornAchse& axis) const;

private:
    friend class DirectInputInterface;
    friend class InputStates;
    bool m_exchangeButtons = false; // isButtonDown exchanges left and right
};

// [SECTION] JoystickState

// One game controller found at start-up: its last state (axes from -1000 to 1000), whether it
// is attached, its name and its signals. The input devices poll it on every update.
class JoystickState {
public:
    // The controller's last state.
    DIJOYSTATE2 state;
    // True when the controller was opened and attached at start-up.
    bool active = false;
    // The controller's product name.
    std::wstring name;

    // Every poll, for every axis direction and axis whose value is not 0.
    signal2<JoystickState&, const LanthornAchse&> axisMoved;
    // Every poll, for every button that is down.
    signal2<JoystickState&, const int&> buttonHeld;
    // A button went up.
    signal2<JoystickState&, const int&> buttonReleased;
    // A button went down.
    signal2<JoystickState&, const int&> buttonPressed;

    // Neutral state, not active, no name.
    JoystickState();

    // Whether the button (0 to 127) is down; false when not active or out of range.
    bool isButtonDown(const int& button) const;
    // An axis direction or axis as for the mouse, over lX, lY, lZ, lRx, lRy, lRz for X, Y, Z,
    // X2, Y2, Z2 (values -1 to 1); 0 when not active, for W and outside 0 to 20.
    double getAxisValue(const LanthornAchse& axis) const;
};

// [SECTION] InputStates

// The input-state block: the keyboard, the mouse and the controllers, the input settings in
// effect and the signals that announce them. `getInstance` (the same as
// `DirectInputInterface::getInputStates`) gives the block of the process. The block can be
// copied as a snapshot.
class InputStates {
public:
    KeyState keyboard;
    MouseState mouse;
    // One per controller found at start-up, in the system's order.
    std::vector<JoystickState> controllers;

    // Emitted at start-up with the configured mouse sensitivity.
    signal1<const float&> sensitivityChanged;
    // Whether the mouse buttons are now swapped.
    signal1<const bool&> mouseSwapChanged;
    // Emitted at start-up with the mouse poll interval (milliseconds).
    signal1<const unsigned&> mousePollIntervalChanged;
    // Emitted at start-up with the keyboard poll interval (milliseconds).
    signal1<const unsigned&> keyboardPollIntervalChanged;
    // Emitted at start-up with the key repeat delay and interval (milliseconds).
    signal2<const unsigned&, const unsigned&> keyRepeatChanged;

    // -1 follow the system, 0 never swap, 1 always swap the left and right mouse buttons.
    int swapMouse = 0;
    // The factor applied to relative mouse movement (equals the configured sensitivity).
    float effectiveSensitivity = 1.0f;
    // The sensitivity as read from the settings; written back to them.
    float configuredSensitivity = 1.0f;
    // Least milliseconds between two mouse polls and between two keyboard polls.
    unsigned mousePollInterval = 10;
    unsigned keyboardPollInterval = 10;
    // Milliseconds from a key's press to its first repetition, and between repetitions.
    unsigned keyRepeatDelay = 500;
    unsigned keyRepeatInterval = 100;

    // The block of the process (builds the input devices when needed).
    static InputStates* getInstance();

    // A negative value follows the system, 0 never swaps, any other value always swaps the
    // left and right mouse buttons; emits `mouseSwapChanged` with the result.
    void setSwapMouse(const int& swap);
    // Whether the left and right mouse buttons are swapped.
    bool isMouseSwapped() const;

private:
    friend class DirectInputInterface;
    // The mouse comes from window messages, whose buttons the system already swapped.
    bool m_buttonsInSystemOrder = false;
};

} // namespace Lanthorn
