#pragma once
// DirectInput's key codes and state records, and the SDL input they are made from.
//
// Key codes throughout the engine and the game are DirectInput key codes (DIK_*): the key's
// place on the keyboard, not the character it types. This header gives them their DirectInput
// names and numbers, the fixed table between SDL scancodes and those codes (both directions),
// the DirectInput-shaped state records of the mouse and of a game controller, and the few SDL
// calls the input devices (engine/devices/DirectInputInterface.h) need: mouse buttons and
// pointer, game controllers through SDL's joystick subsystem, and virtual controllers for tests.
//
// [SECTION] DirectInput key codes
// [SECTION] DirectInput state records
// [SECTION] SDL scancodes and DirectInput key codes
// [SECTION] Keyboard and mouse events
// [SECTION] Mouse
// [SECTION] Game controllers
// [SECTION] Virtual game controllers (tests)

#include "platform/WinTypes.h"

#include <string>
#include <vector>

struct _SDL_Joystick;
union SDL_Event;

// [SECTION] DirectInput key codes
// The DirectInput numbers; codes 0x80 and up are the extended keys (scan code + 0x80).

constexpr BYTE DIK_ESCAPE = 0x01;
constexpr BYTE DIK_1 = 0x02;
constexpr BYTE DIK_2 = 0x03;
constexpr BYTE DIK_3 = 0x04;
constexpr BYTE DIK_4 = 0x05;
constexpr BYTE DIK_5 = 0x06;
constexpr BYTE DIK_6 = 0x07;
constexpr BYTE DIK_7 = 0x08;
constexpr BYTE DIK_8 = 0x09;
constexpr BYTE DIK_9 = 0x0A;
constexpr BYTE DIK_0 = 0x0B;
constexpr BYTE DIK_MINUS = 0x0C;
constexpr BYTE DIK_EQUALS = 0x0D;
constexpr BYTE DIK_BACK = 0x0E;
constexpr BYTE DIK_TAB = 0x0F;
constexpr BYTE DIK_Q = 0x10;
constexpr BYTE DIK_W = 0x11;
constexpr BYTE DIK_E = 0x12;
constexpr BYTE DIK_R = 0x13;
constexpr BYTE DIK_T = 0x14;
constexpr BYTE DIK_Y = 0x15;
constexpr BYTE DIK_U = 0x16;
constexpr BYTE DIK_I = 0x17;
constexpr BYTE DIK_O = 0x18;
constexpr BYTE DIK_P = 0x19;
constexpr BYTE DIK_LBRACKET = 0x1A;
constexpr BYTE DIK_RBRACKET = 0x1B;
constexpr BYTE DIK_RETURN = 0x1C;
constexpr BYTE DIK_LCONTROL = 0x1D;
constexpr BYTE DIK_A = 0x1E;
constexpr BYTE DIK_S = 0x1F;
constexpr BYTE DIK_D = 0x20;
constexpr BYTE DIK_F = 0x21;
constexpr BYTE DIK_G = 0x22;
constexpr BYTE DIK_H = 0x23;
constexpr BYTE DIK_J = 0x24;
constexpr BYTE DIK_K = 0x25;
constexpr BYTE DIK_L = 0x26;
constexpr BYTE DIK_SEMICOLON = 0x27;
constexpr BYTE DIK_APOSTROPHE = 0x28;
constexpr BYTE DIK_GRAVE = 0x29; // the key left of "1": opens the developer console
constexpr BYTE DIK_LSHIFT = 0x2A;
constexpr BYTE DIK_BACKSLASH = 0x2B;
constexpr BYTE DIK_Z = 0x2C;
constexpr BYTE DIK_X = 0x2D;
constexpr BYTE DIK_C = 0x2E;
constexpr BYTE DIK_V = 0x2F;
constexpr BYTE DIK_B = 0x30;
constexpr BYTE DIK_N = 0x31;
constexpr BYTE DIK_M = 0x32;
constexpr BYTE DIK_COMMA = 0x33;
constexpr BYTE DIK_PERIOD = 0x34;
constexpr BYTE DIK_SLASH = 0x35;
constexpr BYTE DIK_RSHIFT = 0x36;
constexpr BYTE DIK_MULTIPLY = 0x37; // * on the numeric keypad
constexpr BYTE DIK_LMENU = 0x38;    // left Alt
constexpr BYTE DIK_SPACE = 0x39;
constexpr BYTE DIK_CAPITAL = 0x3A;  // Caps Lock
constexpr BYTE DIK_F1 = 0x3B;
constexpr BYTE DIK_F2 = 0x3C;
constexpr BYTE DIK_F3 = 0x3D;
constexpr BYTE DIK_F4 = 0x3E;
constexpr BYTE DIK_F5 = 0x3F;
constexpr BYTE DIK_F6 = 0x40;
constexpr BYTE DIK_F7 = 0x41;
constexpr BYTE DIK_F8 = 0x42;
constexpr BYTE DIK_F9 = 0x43;
constexpr BYTE DIK_F10 = 0x44;
constexpr BYTE DIK_NUMLOCK = 0x45;
constexpr BYTE DIK_SCROLL = 0x46;   // Scroll Lock
constexpr BYTE DIK_NUMPAD7 = 0x47;
constexpr BYTE DIK_NUMPAD8 = 0x48;
constexpr BYTE DIK_NUMPAD9 = 0x49;
constexpr BYTE DIK_SUBTRACT = 0x4A; // - on the numeric keypad
constexpr BYTE DIK_NUMPAD4 = 0x4B;
constexpr BYTE DIK_NUMPAD5 = 0x4C;
constexpr BYTE DIK_NUMPAD6 = 0x4D;
constexpr BYTE DIK_ADD = 0x4E;      // + on the numeric keypad
constexpr BYTE DIK_NUMPAD1 = 0x4F;
constexpr BYTE DIK_NUMPAD2 = 0x50;
constexpr BYTE DIK_NUMPAD3 = 0x51;
constexpr BYTE DIK_NUMPAD0 = 0x52;
constexpr BYTE DIK_DECIMAL = 0x53;  // . on the numeric keypad
constexpr BYTE DIK_OEM_102 = 0x56;  // <> or \| beside left Shift on European keyboards
constexpr BYTE DIK_F11 = 0x57;
constexpr BYTE DIK_F12 = 0x58;
constexpr BYTE DIK_F13 = 0x64;
constexpr BYTE DIK_F14 = 0x65;
constexpr BYTE DIK_F15 = 0x66;
constexpr BYTE DIK_KANA = 0x70;     // Japanese keyboard
constexpr BYTE DIK_ABNT_C1 = 0x73;  // /? on Brazilian keyboards (the Japanese Ro key too)
constexpr BYTE DIK_CONVERT = 0x79;  // Japanese keyboard
constexpr BYTE DIK_NOCONVERT = 0x7B; // Japanese keyboard
constexpr BYTE DIK_YEN = 0x7D;      // Japanese keyboard
constexpr BYTE DIK_ABNT_C2 = 0x7E;  // numeric keypad . on Brazilian keyboards
constexpr BYTE DIK_NUMPADEQUALS = 0x8D;
constexpr BYTE DIK_PREVTRACK = 0x90; // previous track (DIK_CIRCUMFLEX on Japanese keyboards)
constexpr BYTE DIK_AT = 0x91;
constexpr BYTE DIK_COLON = 0x92;
constexpr BYTE DIK_UNDERLINE = 0x93;
constexpr BYTE DIK_KANJI = 0x94;
constexpr BYTE DIK_STOP = 0x95;
constexpr BYTE DIK_AX = 0x96;
constexpr BYTE DIK_UNLABELED = 0x97;
constexpr BYTE DIK_NEXTTRACK = 0x99;
constexpr BYTE DIK_NUMPADENTER = 0x9C;
constexpr BYTE DIK_RCONTROL = 0x9D;
constexpr BYTE DIK_MUTE = 0xA0;
constexpr BYTE DIK_CALCULATOR = 0xA1;
constexpr BYTE DIK_PLAYPAUSE = 0xA2;
constexpr BYTE DIK_MEDIASTOP = 0xA4;
constexpr BYTE DIK_VOLUMEDOWN = 0xAE;
constexpr BYTE DIK_VOLUMEUP = 0xB0;
constexpr BYTE DIK_WEBHOME = 0xB2;
constexpr BYTE DIK_NUMPADCOMMA = 0xB3;
constexpr BYTE DIK_DIVIDE = 0xB5;   // / on the numeric keypad
constexpr BYTE DIK_SYSRQ = 0xB7;    // Print Screen
constexpr BYTE DIK_RMENU = 0xB8;    // right Alt (AltGr)
constexpr BYTE DIK_PAUSE = 0xC5;
constexpr BYTE DIK_HOME = 0xC7;
constexpr BYTE DIK_UP = 0xC8;
constexpr BYTE DIK_PRIOR = 0xC9;    // Page Up
constexpr BYTE DIK_LEFT = 0xCB;
constexpr BYTE DIK_RIGHT = 0xCD;
constexpr BYTE DIK_END = 0xCF;
constexpr BYTE DIK_DOWN = 0xD0;
constexpr BYTE DIK_NEXT = 0xD1;     // Page Down
constexpr BYTE DIK_INSERT = 0xD2;
constexpr BYTE DIK_DELETE = 0xD3;
constexpr BYTE DIK_LWIN = 0xDB;
constexpr BYTE DIK_RWIN = 0xDC;
constexpr BYTE DIK_APPS = 0xDD;     // the menu key
constexpr BYTE DIK_POWER = 0xDE;
constexpr BYTE DIK_SLEEP = 0xDF;
constexpr BYTE DIK_WAKE = 0xE3;
constexpr BYTE DIK_WEBSEARCH = 0xE5;
constexpr BYTE DIK_WEBFAVORITES = 0xE6;
constexpr BYTE DIK_WEBREFRESH = 0xE7;
constexpr BYTE DIK_WEBSTOP = 0xE8;
constexpr BYTE DIK_WEBFORWARD = 0xE9;
constexpr BYTE DIK_WEBBACK = 0xEA;
constexpr BYTE DIK_MYCOMPUTER = 0xEB;
constexpr BYTE DIK_MAIL = 0xEC;
constexpr BYTE DIK_MEDIASELECT = 0xED;

// Other names DirectInput gives the same keys.
constexpr BYTE DIK_BACKSPACE = DIK_BACK;
constexpr BYTE DIK_NUMPADSTAR = DIK_MULTIPLY;
constexpr BYTE DIK_LALT = DIK_LMENU;
constexpr BYTE DIK_CAPSLOCK = DIK_CAPITAL;
constexpr BYTE DIK_NUMPADMINUS = DIK_SUBTRACT;
constexpr BYTE DIK_NUMPADPLUS = DIK_ADD;
constexpr BYTE DIK_NUMPADPERIOD = DIK_DECIMAL;
constexpr BYTE DIK_CIRCUMFLEX = DIK_PREVTRACK;
constexpr BYTE DIK_NUMPADSLASH = DIK_DIVIDE;
constexpr BYTE DIK_RALT = DIK_RMENU;
constexpr BYTE DIK_UPARROW = DIK_UP;
constexpr BYTE DIK_PGUP = DIK_PRIOR;
constexpr BYTE DIK_LEFTARROW = DIK_LEFT;
constexpr BYTE DIK_RIGHTARROW = DIK_RIGHT;
constexpr BYTE DIK_DOWNARROW = DIK_DOWN;
constexpr BYTE DIK_PGDN = DIK_NEXT;

// [SECTION] DirectInput state records

// A mouse as DirectInput reports it: the movement since the last reading (lZ is the wheel, in
// WHEEL_DELTA units of 120 per notch) and eight button bytes whose high bit is set while down.
struct DIMOUSESTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};

// A game controller as DirectInput reports it. The axes lX to lRz and the two sliders lie in
// the range the reader set (the engine uses -1000 to 1000); a point-of-view hat is its
// direction in hundredths of a degree clockwise from north, 0xFFFFFFFF when centred; a button
// byte has its high bit set while down. Velocity, acceleration and force fields complete the
// record; controllers here report none of them (they stay 0).
struct DIJOYSTATE2 {
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};

// Number of buttons in a DIJOYSTATE2.
constexpr int DIJOYSTATE2_BUTTONS = 128;
// Number of buttons in a DIMOUSESTATE2.
constexpr int DIMOUSESTATE2_BUTTONS = 8;
// The range of the controller axes as the engine reads them.
constexpr LONG CONTROLLER_AXIS_MIN = -1000;
constexpr LONG CONTROLLER_AXIS_MAX = 1000;
// A centred point-of-view hat.
constexpr DWORD POV_CENTERED = 0xFFFFFFFFu;

namespace Platform {

// [SECTION] SDL scancodes and DirectInput key codes

// One row of the key table: an SDL scancode (SDL_SCANCODE_*) and its DirectInput key code.
struct ScancodeDik {
    int sdlScancode;
    BYTE dik;
};

// Every SDL scancode that has a DirectInput key code, in SDL's order. Two scancodes share a
// code only where SDL names one key twice: the backslash key of US and ISO keyboards
// (BACKSLASH, NONUSHASH) and the mute key (MUTE, AUDIOMUTE).
const std::vector<ScancodeDik>& scancodeDikTable();

// The DirectInput key code of an SDL scancode, 0 for keys DirectInput does not name.
BYTE dikFromSdlScancode(int sdlScancode);

// The SDL scancode of a DirectInput key code (the first of the table where two share it),
// 0 (SDL_SCANCODE_UNKNOWN) for codes no SDL key gives.
int sdlScancodeFromDik(BYTE dik);

// [SECTION] Keyboard and mouse events

// A keyboard or mouse event in DirectInput's terms, read from an SDL event.
struct InputEvent {
    enum Kind {
        KEY_DOWN,          // `key` went down (`repeat`: a repetition of the system's own)
        KEY_UP,            // `key` went up
        MOUSE_MOTION,      // the mouse moved by (`dx`, `dy`) pixels
        MOUSE_BUTTON_DOWN, // `button` went down
        MOUSE_BUTTON_UP,   // `button` went up
        MOUSE_WHEEL,       // the wheel turned by `wheel` (120 per notch, positive away from the user)
        FOCUS_LOST,        // the window lost the keyboard focus: held keys and buttons let go
    };
    Kind kind = KEY_DOWN;
    BYTE key = 0;        // DirectInput key code
    bool repeat = false; // a key press repeated by the system while the key is held
    int button = 0;      // DirectInput mouse button, 0 to 7
    int dx = 0;
    int dy = 0;
    int wheel = 0;
};

// Reads a keyboard, mouse or focus event; false for every other event, for keys DirectInput
// does not name and for buttons past 7.
bool readInputEvent(const SDL_Event& event, InputEvent& out);

// [SECTION] Mouse

// The DirectInput button number (0 left, 1 right, 2 middle, 3 and 4 the side buttons, up to
// 7) of an SDL mouse button (SDL_BUTTON_*), -1 for buttons past 7.
int dinputButtonFromSdlButton(int sdlButton);

// Whether the system swaps the left and right mouse buttons for the left-handed. On Linux the
// window system applies that setting before SDL reports a button, so the answer is false.
bool systemSwapsMouseButtons();

// Shows the system's arrow pointer over the window (while SDL's video runs).
void showArrowCursor();

// Takes the mouse for relative movement (the pointer hidden and held in the window) or gives
// it back. Does nothing while SDL's video does not run; false when SDL refused.
bool setRelativeMouse(bool relative);

// [SECTION] Game controllers

// Starts SDL's joystick subsystem (counted: each successful call is matched by one
// `quitControllers`). False, with SDL's reason in `error`, when it cannot start.
bool initControllers(std::string* error = nullptr);

// Undoes one successful `initControllers`.
void quitControllers();

// Number of game controllers the system knows now (0 while the subsystem is not running).
int controllerCount();

// Brings the open controllers' states up to date (call once before reading them).
void updateControllers();

// One game controller opened through SDL, read as a DirectInput controller with axes from
// -1000 to 1000. The input devices keep one per controller found at start-up.
class GameController {
public:
    GameController() = default;
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Opens the controller with SDL's device index; false when it cannot be opened.
    bool open(int deviceIndex);
    // Closes the controller (nothing when it is not open).
    void close();
    bool isOpen() const { return m_joystick != nullptr; }
    // Whether the controller is still plugged in.
    bool isAttached() const;
    // The product name in UTF-8, empty when not open.
    std::string name() const;
    // Fills the record from the controller's current state: axes 0 to 5 are lX, lY, lZ, lRx,
    // lRy, lRz and axes 6 and 7 the sliders, scaled to -1000 to 1000; hats 0 to 3 the
    // point-of-view values; buttons 0 to 127. Everything the controller lacks reads 0 (hats:
    // centred). A closed controller gives the neutral record.
    void readState(DIJOYSTATE2& state) const;

private:
    _SDL_Joystick* m_joystick = nullptr;
};

// The neutral controller record: every axis and button 0, every hat centred.
DIJOYSTATE2 neutralJoystickState();

// [SECTION] Virtual game controllers (tests)

// A game controller that exists only in software, for tests (a plain joystick whose axes all
// rest at 0): the joystick subsystem lists it like a plugged-in device, and its buttons, axes and hats change when the test says so (the
// change is seen after `updateControllers`). Starts the joystick subsystem while it lives.
class VirtualController {
public:
    // Attaches a controller with that many axes, buttons and hats; `isValid` tells success.
    VirtualController(int axes, int buttons, int hats);
    ~VirtualController();
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    bool isValid() const { return m_joystick != nullptr; }
    // SDL's device index of the controller (for `GameController::open`), -1 when not valid.
    int deviceIndex() const { return m_deviceIndex; }
    // Presses or releases a button.
    void setButton(int button, bool down);
    // Sets an axis to an SDL value (-32768 to 32767).
    void setAxis(int axis, int value);
    // Sets a hat to an SDL hat value (SDL_HAT_*).
    void setHat(int hat, int value);

private:
    bool m_subsystemStarted = false;
    int m_deviceIndex = -1;
    _SDL_Joystick* m_joystick = nullptr;
};

} // namespace Platform
