#pragma once
// The input devices: keyboard, mouse and game controllers, read into the input-state block.
//
// `DirectInputInterface` is the process-wide reader of the keyboard, the mouse and the game
// controllers. The game calls `update` once per engine tick; the keyboard and the mouse are
// read at most once per poll interval, the controllers on every update, and every change is
// announced by a signal of the record concerned (InputStates.h). `DInputInitParams` is the
// "DINPUTINITPARAMS" node of the settings file in memory.
//
// Where the state comes from:
// - Keyboard: SDL's key events, seen by the message queue's event observer as they arrive,
//   with their scancodes turned into DirectInput key codes. The state is built from these
//   events alone. Read buffered (every press and release in order, up to 8 per poll) or
//   immediate (the state as it stands at the poll). Repetitions of the system's own key repeat
//   are ignored: the engine repeats keys itself, after the repeat delay and then every repeat
//   interval, measured at the polls.
// - Mouse, window-message mode ("USE_WINAPI"): the window's mouse messages, queued by
//   `onWindowMessage` and handled at the next poll; positions are the window's client
//   coordinates, with double clicks and the wheel as the window reports them.
// - Mouse, relative mode: SDL's relative motion, button and wheel events, buffered or summed
//   up to the poll, times the mouse sensitivity; the pointer position is summed from them.
// - Controllers: SDL's joysticks found at `init`, read as a whole on every poll.
//
// [SECTION] DInputInitParams
// [SECTION] DirectInputInterface

#include "engine/core/Signals.h"
#include "engine/devices/InputStates.h"
#include "platform/DirectInputKeys.h"
#include "platform/WinMessages.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class AppWindow;
class D3DInterface;
class XMLNode;

// [SECTION] DInputInitParams

// The input options of the settings file ("DINPUTINITPARAMS"); one instance lives in the
// engine's settings block. `DirectInputInterface::init` takes its values over; the game's
// start-up overrides several of them after the settings file is read.
class DInputInitParams {
public:
    AppWindow* window;              // the application window (for centring the mouse)
    float mouseSensitivity = 1.0f;  // "MOUSE_SENSITIVITY": factor on relative mouse movement
    bool bufferedKeyboard = false;  // "BUFFERED_KEYBOARD": every key event in order (8 per poll)
    bool bufferedMouse = false;     // "BUFFERED_MOUSE": every relative mouse event in order
    int mousePollInterval = 20;     // "MAX_POLL_RATE_MOUSE": least ms between mouse polls
    int keyboardPollInterval = 20;  // "MAX_POLL_RATE_KEYBOARD": least ms between keyboard polls
    int keyRepeatDelay = 500;       // "KEY_REPEAT_RATE", first value: ms to the first repetition
    int keyRepeatInterval = 200;    // "KEY_REPEAT_RATE", second value: ms between repetitions
    int swapMouse = -1;             // "SWAP_MOUSE": -1 follow the system, 0 never, else always
    bool useWinapi = false;         // "USE_WINAPI": the mouse from the window's messages
    bool scanDoubleClicks = true;   // "SCAN_DBL_CLICKS": pass the window's double clicks on
    bool useHardwareCursor = false; // "USE_HW_CURSOR": show the system arrow over the window

    // The defaults above, for the window.
    explicit DInputInitParams(AppWindow* window = nullptr);

    // Takes every key of the node that is present; "KEY_REPEAT_RATE" is one or two numbers (one
    // sets the delay and the interval, a second then the interval). Always true.
    bool read(XMLNode& node);
    // Appends every key. The sensitivity, swap setting, poll intervals and key repeat come from
    // the input-state block in effect (the one `init` filled, else the process's); the key
    // repeat is also copied back into this record. Always true.
    bool write(XMLNode& node);

private:
    friend class DirectInputInterface;
    InputStates* m_block = nullptr; // the block `init` filled from this record
};

// [SECTION] DirectInputInterface

// The input devices of the process; see the file comment. Built on first use (during the
// engine's construction), initialised once by the engine's `init`, polled by the game's tick.
class DirectInputInterface : public has_slots {
public:
    // What the engine lends the input devices at `init`: its window-message and console
    // signals, whether the console is open, and the screen size.
    struct EngineLink {
        signal4<HWND&, UINT&, WPARAM&, LPARAM&>* windowMessage = nullptr;
        signal1<const bool&>* consoleToggled = nullptr;
        bool consoleOpen = false;
        int screenWidth = 0;
        int screenHeight = 0;
    };

    // The input devices of the process, built on first use.
    static DirectInputInterface* getInstance();
    // The input-state block of the process (builds the input devices when needed).
    static InputStates* getInputStates();

    // Input devices of their own that hear the device's reset signals when `device` is given.
    // The program uses `getInstance`; tests build their own.
    explicit DirectInputInterface(D3DInterface* device);
    // Lets go of the devices: the controllers, the relative mouse and the event observer.
    ~DirectInputInterface() override;
    DirectInputInterface(const DirectInputInterface&) = delete;
    DirectInputInterface& operator=(const DirectInputInterface&) = delete;

    // Takes the settings over into the block (announcing each), connects to the engine's
    // window messages and console, and opens the keyboard, the mouse and every controller the
    // system knows. False when `settings` is null. A joystick subsystem that cannot start is
    // logged and leaves the game without controllers.
    bool init(DInputInitParams* settings);
    // The same with the engine's part given by the caller.
    bool init(DInputInitParams* settings, const EngineLink& engine);

    // Polls the mouse, the keyboard and the controllers, in this order (nothing before `init`).
    void update();
    // Puts the mouse position in the middle of the window (the screen in full screen) without
    // moving the system pointer and without a signal. Nothing before `init`.
    void centerMouse();
    // Whether the pointer is over the window's client area, as the window messages last said.
    bool isMouseInClientArea() const { return !m_pointerOutside; }
    // This interface's input-state block.
    InputStates& getStates() { return m_states; }

    // Slot on the engine's window messages: queues the mouse messages for the next poll
    // (window-message mode only) and shows or hides the pointer as it leaves or enters.
    void onWindowMessage(HWND& window, UINT& message, WPARAM& wParam, LPARAM& lParam);
    // Slot on the device's reset: takes the new back-buffer size as the screen size.
    void onDeviceReset();
    // Slot on the device's loss (nothing to release).
    void onDeviceLost();
    // Slot on the engine's console signal: silences the keyboard's signals while it is open.
    void onConsoleToggled(const bool& open);
    // Takes one keyboard or mouse event into the devices (the event observer calls it; tests
    // may too).
    void onInputEvent(const Platform::InputEvent& event);

private:
    // One key event waiting in the keyboard buffer.
    struct KeyEvent {
        BYTE key;
        bool down;
        std::uint64_t time;
    };
    // One relative-mouse event waiting in the mouse buffer.
    struct MouseEvent {
        enum Part { X, Y, WHEEL, BUTTON } part;
        LONG data;      // movement, or the button byte (0x80 down, 0 up)
        int button = 0; // for BUTTON
    };

    void releaseDevices();
    void takeOverSettings(DInputInitParams& settings);
    void openControllers();
    void handleFocusLost();
    void queueWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void updatePointerVisibility(UINT message);

    void pollKeyboard();
    void readBufferedKeys();
    void handleKeyChanges(const BYTE previous[256], std::uint64_t now, bool buffered);
    // Whether a release of the key waits in the buffer (the key was let go already).
    bool releaseWaiting(unsigned char key) const;

    void pollMouse();
    void pollWindowMouse();
    void handleWindowMessage(const MSG& message);
    void moveWindowMouseAxis(float position, bool horizontal);
    void pollBufferedMouse();
    void pollImmediateMouse();
    DIMOUSESTATE2 readMouseDevice();
    void moveMouse(float dx, float dy, float wheel);
    void clampMousePosition();
    void emitAxis(LONG raw, LanthornAchse minus, LanthornAchse plus, LanthornAchse axis);
    void emitButton(int number, bool down);
    void recordMouseHistory(std::uint64_t now);

    void pollControllers();

    InputStates m_states;
    DInputInitParams* m_settings = nullptr;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    std::uint64_t m_lastMousePoll;
    std::uint64_t m_lastKeyboardPoll;
    D3DInterface* m_device;

    // The devices, opened by `init`.
    bool m_opened = false;
    int m_eventObserver = 0;
    bool m_controllersStarted = false;
    std::vector<std::unique_ptr<Platform::GameController>> m_controllers;
    std::vector<std::wstring> m_controllerNames;
    bool m_relativeMouseTaken = false;

    // The keyboard device: the keys as the events left them, and the buffer of key events.
    BYTE m_deviceKeys[256];
    std::deque<KeyEvent> m_keyEvents;
    // The relative mouse device: movement since its last reading with the buttons, and the
    // buffer of its events.
    DIMOUSESTATE2 m_deviceMouse;
    std::deque<MouseEvent> m_mouseEvents;

    // The window's mouse messages waiting for the next poll.
    std::vector<MSG> m_windowMessages;

    bool m_consoleOpen = false;
    bool m_pointerOutside = true;
};

} // namespace Lanthorn
