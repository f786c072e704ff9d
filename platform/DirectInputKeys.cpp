/*
 * Turns SDL input into the DirectInput vocabulary of key codes, mouse buttons, wheel units and
 * joystick states. Keyboard and mouse events pass through readInputEvent, which looks keys up in
 * arrays built from one scancode table and renumbers mouse buttons. Game controllers are polled
 * instead: initControllers starts SDL's joystick subsystem, updateControllers refreshes the
 * devices, and GameController::readState copies an open one into a DIJOYSTATE2. Controller calls
 * check that the subsystem still runs before touching a joystick handle, because SDL closes the
 * handles when it shuts down. VirtualController attaches a simulated device that is read through
 * the same path.
 */
#include "platform/DirectInputKeys.h"

#include "platform/Video.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// [SECTION] SDL scancodes and DirectInput key codes
// [SECTION] Keyboard and mouse events
// [SECTION] Mouse
// [SECTION] Game controllers
// [SECTION] Virtual game controllers (tests)

namespace Platform {

// [SECTION] SDL scancodes and DirectInput key codes

namespace {

// The table in SDL's scancode order. DirectInput codes are keyboard places (PC scan codes,
// 0x80 added for extended keys), so each SDL key maps to the code of the key at its place.
const std::vector<ScancodeDik> SCANCODE_DIK_TABLE = {
    // Letters
    {SDL_SCANCODE_A, DIK_A}, {SDL_SCANCODE_B, DIK_B}, {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_D, DIK_D}, {SDL_SCANCODE_E, DIK_E}, {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G}, {SDL_SCANCODE_H, DIK_H}, {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_J, DIK_J}, {SDL_SCANCODE_K, DIK_K}, {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_M, DIK_M}, {SDL_SCANCODE_N, DIK_N}, {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P}, {SDL_SCANCODE_Q, DIK_Q}, {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_S, DIK_S}, {SDL_SCANCODE_T, DIK_T}, {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_V, DIK_V}, {SDL_SCANCODE_W, DIK_W}, {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_Y, DIK_Y}, {SDL_SCANCODE_Z, DIK_Z},
    // Digits of the main block
    {SDL_SCANCODE_1, DIK_1}, {SDL_SCANCODE_2, DIK_2}, {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4}, {SDL_SCANCODE_5, DIK_5}, {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7}, {SDL_SCANCODE_8, DIK_8}, {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    // Editing keys and punctuation of the main block
    {SDL_SCANCODE_RETURN, DIK_RETURN}, {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK}, {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_SPACE, DIK_SPACE}, {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS}, {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET}, {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH}, // the same place on ISO keyboards
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON}, {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE}, {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD}, {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    // Function keys
    {SDL_SCANCODE_F1, DIK_F1}, {SDL_SCANCODE_F2, DIK_F2}, {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4}, {SDL_SCANCODE_F5, DIK_F5}, {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7}, {SDL_SCANCODE_F8, DIK_F8}, {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10}, {SDL_SCANCODE_F11, DIK_F11}, {SDL_SCANCODE_F12, DIK_F12},
    // Navigation block
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ}, {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE}, {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_HOME, DIK_HOME}, {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_DELETE, DIK_DELETE}, {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT}, {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_LEFT, DIK_LEFT}, {SDL_SCANCODE_DOWN, DIK_DOWN}, {SDL_SCANCODE_UP, DIK_UP},
    // Numeric keypad
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY}, {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD}, {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1}, {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3}, {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5}, {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7}, {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9}, {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    // Keys beyond the US layout
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102}, {SDL_SCANCODE_APPLICATION, DIK_APPS},
    {SDL_SCANCODE_POWER, DIK_POWER}, {SDL_SCANCODE_KP_EQUALS, DIK_NUMPADEQUALS},
    {SDL_SCANCODE_F13, DIK_F13}, {SDL_SCANCODE_F14, DIK_F14}, {SDL_SCANCODE_F15, DIK_F15},
    {SDL_SCANCODE_MUTE, DIK_MUTE}, {SDL_SCANCODE_VOLUMEUP, DIK_VOLUMEUP},
    {SDL_SCANCODE_VOLUMEDOWN, DIK_VOLUMEDOWN}, {SDL_SCANCODE_KP_COMMA, DIK_NUMPADCOMMA},
    // Japanese and Brazilian keys
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1}, // Ro, and /? on Brazilian keyboards
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    // Modifiers
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL}, {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_LALT, DIK_LMENU}, {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL}, {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_RALT, DIK_RMENU}, {SDL_SCANCODE_RGUI, DIK_RWIN},
    // Media and browser keys
    {SDL_SCANCODE_AUDIONEXT, DIK_NEXTTRACK}, {SDL_SCANCODE_AUDIOPREV, DIK_PREVTRACK},
    {SDL_SCANCODE_AUDIOSTOP, DIK_MEDIASTOP}, {SDL_SCANCODE_AUDIOPLAY, DIK_PLAYPAUSE},
    {SDL_SCANCODE_AUDIOMUTE, DIK_MUTE}, // SDL names the mute key twice
    {SDL_SCANCODE_MEDIASELECT, DIK_MEDIASELECT}, {SDL_SCANCODE_MAIL, DIK_MAIL},
    {SDL_SCANCODE_CALCULATOR, DIK_CALCULATOR}, {SDL_SCANCODE_COMPUTER, DIK_MYCOMPUTER},
    {SDL_SCANCODE_AC_SEARCH, DIK_WEBSEARCH}, {SDL_SCANCODE_AC_HOME, DIK_WEBHOME},
    {SDL_SCANCODE_AC_BACK, DIK_WEBBACK}, {SDL_SCANCODE_AC_FORWARD, DIK_WEBFORWARD},
    {SDL_SCANCODE_AC_STOP, DIK_WEBSTOP}, {SDL_SCANCODE_AC_REFRESH, DIK_WEBREFRESH},
    {SDL_SCANCODE_AC_BOOKMARKS, DIK_WEBFAVORITES}, {SDL_SCANCODE_SLEEP, DIK_SLEEP},
};

// Both directions as arrays, built once from the table.
struct KeyLookup {
    // Indexed by SDL scancode; 0 marks a key without a DirectInput code.
    BYTE dikOfScancode[SDL_NUM_SCANCODES] = {};
    // Indexed by DirectInput code; 0, which is SDL_SCANCODE_UNKNOWN, marks a code without an SDL
    // key. The 256 entries cover every BYTE value.
    int scancodeOfDik[256] = {};

    KeyLookup()
    {
        for (const ScancodeDik& row : SCANCODE_DIK_TABLE) {
            dikOfScancode[row.sdlScancode] = row.dik;
            // Two SDL keys can share one code, and the row that comes first in the table wins the
            // way back. DIK_BACKSLASH therefore gives SDL_SCANCODE_BACKSLASH, not NONUSHASH, and
            // DIK_MUTE gives MUTE, not AUDIOMUTE. Reordering such rows changes what
            // sdlScancodeFromDik returns.
            if (scancodeOfDik[row.dik] == 0)
                scancodeOfDik[row.dik] = row.sdlScancode;
        }
    }
};

const KeyLookup& keyLookup()
{
    // Built on the first call and kept for the rest of the run, so the table is walked once and
    // later lookups are plain array reads.
    static const KeyLookup lookup;
    return lookup;
}

} // namespace

// The rows themselves, including both rows of a shared code, which the reverse array cannot show.
const std::vector<ScancodeDik>& scancodeDikTable()
{
    return SCANCODE_DIK_TABLE;
}

BYTE dikFromSdlScancode(int sdlScancode)
{
    // The bounds check must come before the array read, since the argument is any int.
    // Out-of-range values get the same 0 as unmapped keys.
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return 0;
    return keyLookup().dikOfScancode[sdlScancode];
}

int sdlScancodeFromDik(BYTE dik)
{
    // No range check is needed: a BYTE cannot exceed the last index, 255. Unmapped codes give 0.
    return keyLookup().scancodeOfDik[dik];
}

// [SECTION] Keyboard and mouse events

bool readInputEvent(const SDL_Event& event, InputEvent& out)
{
    // Clears what an earlier event left in out, so only the fields set for this kind differ from
    // their defaults. The return value decides whether out counts: some cases set the kind first
    // and then return false.
    out = InputEvent();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out.kind = event.type == SDL_KEYDOWN ? InputEvent::KEY_DOWN : InputEvent::KEY_UP;
        out.key = dikFromSdlScancode(event.key.keysym.scancode);
        // Set for the key-down events that the system generates while a key is held, so a caller
        // can tell them from the first press.
        out.repeat = event.key.repeat != 0;
        // Keys missing from the table have code 0 and are reported as no event.
        return out.key != 0;
    case SDL_MOUSEMOTION:
        out.kind = InputEvent::MOUSE_MOTION;
        // Relative movement since the last motion event, not a position in the window.
        out.dx = event.motion.xrel;
        out.dy = event.motion.yrel;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MOUSE_BUTTON_DOWN : InputEvent::MOUSE_BUTTON_UP;
        out.button = dinputButtonFromSdlButton(event.button.button);
        // Buttons without a DirectInput number came back as -1 and are dropped here.
        return out.button >= 0;
    case SDL_MOUSEWHEEL: {
        // Widened to long long so that negating even the smallest 32-bit value cannot overflow.
        long long notches = event.wheel.y;
        // With flipped scrolling SDL delivers the opposite sign; negating restores the usual one.
        // A flipped y of -1 becomes 1 notch and then a wheel value of 120.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        // Keeps the product within an int, whatever the event says.
        notches = std::clamp(notches, -100000LL, 100000LL);
        out.kind = InputEvent::MOUSE_WHEEL;
        // Windows counts 120 units per wheel notch, so 2 notches give 240. At the clamp limit the
        // product is 12000000, well inside an int.
        out.wheel = int(notches) * 120;
        // A purely horizontal scroll has y equal to 0 and is not reported.
        return notches != 0;
    }
    case SDL_WINDOWEVENT:
        out.kind = InputEvent::FOCUS_LOST;
        // Every window event reaches this case, but only the loss of focus returns true.
        return event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
    default:
        return false;
    }
}

// [SECTION] Mouse

int dinputButtonFromSdlButton(int sdlButton)
{
    // SDL numbers left, middle, right as 1, 2, 3, while DirectInput numbers left, right, middle as
    // 0, 1, 2. Subtracting one would swap right and middle, so these three are mapped by name.
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        break;
    }
    // SDL_BUTTON_X1 (4) and up follow in order: 3, 4, ... 7.
    if (sdlButton >= SDL_BUTTON_X1 && sdlButton - 1 < DIMOUSESTATE2_BUTTONS)
        return sdlButton - 1;
    return -1;
}

bool systemSwapsMouseButtons()
{
    return false;
}

void showArrowCursor()
{
    // SDL's cursor calls need the video subsystem, so without it this does nothing.
    if (!isVideoReady())
        return;
    // SDL's default pointer is the system arrow; SDL owns it.
    if (SDL_Cursor* arrow = SDL_GetDefaultCursor())
        SDL_SetCursor(arrow);
}

bool setRelativeMouse(bool relative)
{
    // Without video there is no mouse to capture; the request counts as a success but is not
    // remembered for later.
    if (!isVideoReady())
        return true;
    return SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE) == 0;
}

// [SECTION] Game controllers

namespace {

// An SDL axis value (-32768 to 32767) over the whole range -1000 to 1000.
LONG scaleAxis(Sint16 value)
{
    // Shifts the value to 0..65535, stretches that to 0..2000 and moves it back by 1000. So -32768
    // gives -1000, 32767 gives 1000 and 16384 gives about 500.02, rounded to 500. The rest value 0
    // gives about 0.015, which rounding turns into an exact 0.
    const double scaled = (double(value) + 32768.0) * 2000.0 / 65535.0 - 1000.0;
    const LONG rounded = LONG(std::lround(scaled));
    if (rounded < CONTROLLER_AXIS_MIN)
        return CONTROLLER_AXIS_MIN;
    if (rounded > CONTROLLER_AXIS_MAX)
        return CONTROLLER_AXIS_MAX;
    return rounded;
}

// An SDL hat position as a DirectInput point-of-view value.
DWORD povFromHat(Uint8 hat)
{
    // The angle runs clockwise from up in hundredths of a degree: right is 90 degrees, hence 9000.
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        // Covers the centred hat and any combination that is no direction, such as up and down
        // together.
        return POV_CENTERED;
    }
}

// Whether the joystick subsystem still runs: after SDL_Quit every joystick is closed already.
bool controllersRunning()
{
    return SDL_WasInit(SDL_INIT_JOYSTICK) != 0;
}

} // namespace

bool initControllers(std::string* error)
{
    // SDL counts the starts of a subsystem, so each success needs one matching quitControllers.
    // The error text is written only on failure, and error may be null.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0)
        return true;
    if (error)
        *error = SDL_GetError();
    return false;
}

void quitControllers()
{
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int controllerCount()
{
    if (!controllersRunning())
        return 0;
    const int count = SDL_NumJoysticks();
    // SDL reports a failure as a negative number, which becomes 0 here so that callers can loop up
    // to the result.
    return count > 0 ? count : 0;
}

// readState returns the values SDL last stored, so call this before it, unless SDL's event loop is
// already pumping the joysticks.
void updateControllers()
{
    if (controllersRunning())
        SDL_JoystickUpdate();
}

GameController::~GameController()
{
    close();
}

bool GameController::open(int deviceIndex)
{
    // Releases a joystick opened before, so its handle is not lost. If the new open fails, the
    // object therefore ends up closed and does not keep the old device.
    close();
    if (!controllersRunning())
        return false;
    m_joystick = SDL_JoystickOpen(deviceIndex);
    return m_joystick != nullptr;
}

void GameController::close()
{
    // Once the subsystem has stopped, the pointer refers to a joystick SDL has already freed, so
    // it is only forgotten. Clearing it also makes a second close harmless.
    if (m_joystick && controllersRunning())
        SDL_JoystickClose(m_joystick);
    m_joystick = nullptr;
}

bool GameController::isAttached() const
{
    // Becomes false when the device is unplugged, even though the handle stays open until close().
    return m_joystick && controllersRunning() && SDL_JoystickGetAttached(m_joystick) == SDL_TRUE;
}

std::string GameController::name() const
{
    if (!m_joystick || !controllersRunning())
        return std::string();
    const char* text = SDL_JoystickName(m_joystick);
    return text ? std::string(text) : std::string();
}

DIJOYSTATE2 neutralJoystickState()
{
    DIJOYSTATE2 state;
    std::memset(&state, 0, sizeof(state));
    // Zero bytes suit centred axes and released buttons, but a point-of-view value of 0 means up,
    // so each hat has to be marked as centred.
    for (DWORD& pov : state.rgdwPOV)
        pov = POV_CENTERED;
    return state;
}

void GameController::readState(DIJOYSTATE2& state) const
{
    // Starting from neutral gives a closed controller a resting state, and leaves axes, hats and
    // buttons the device lacks at rest.
    state = neutralJoystickState();
    if (!m_joystick || !controllersRunning())
        return;

    // SDL axis numbers map to fields by position: axis 0 is lX, axis 3 is lRx, axis 6 the first
    // slider. Further axes are ignored.
    LONG* axes[8] = {&state.lX, &state.lY, &state.lZ, &state.lRx, &state.lRy, &state.lRz,
                     &state.rglSlider[0], &state.rglSlider[1]};
    const int axisCount = SDL_JoystickNumAxes(m_joystick);
    // A failed count is negative, so the loop does not run and the neutral values stay. The same
    // holds for hats and buttons.
    for (int i = 0; i < axisCount && i < 8; ++i)
        *axes[i] = scaleAxis(SDL_JoystickGetAxis(m_joystick, i));

    const int hatCount = SDL_JoystickNumHats(m_joystick);
    for (int i = 0; i < hatCount && i < 4; ++i)
        state.rgdwPOV[i] = povFromHat(SDL_JoystickGetHat(m_joystick, i));

    const int buttonCount = SDL_JoystickNumButtons(m_joystick);
    // DirectInput marks a pressed button with the high bit of its byte, hence 0x80 and not 1.
    for (int i = 0; i < buttonCount && i < DIJOYSTATE2_BUTTONS; ++i)
        state.rgbButtons[i] = SDL_JoystickGetButton(m_joystick, i) ? 0x80 : 0x00;
}

// [SECTION] Virtual game controllers (tests)

VirtualController::VirtualController(int axes, int buttons, int hats)
{
    // Remembered so that the destructor gives back exactly the start made here, even when
    // attaching or opening fails below.
    m_subsystemStarted = initControllers();
    if (!m_subsystemStarted)
        return;
    // A plain joystick: every axis rests at 0 (a virtual game controller's triggers rest at
    // the minimum, as on real pads).
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, buttons, hats);
    if (index < 0)
        return;
    // SDL counts the opens of a device, so a GameController can open the same one and close it
    // independently.
    m_joystick = SDL_JoystickOpen(index);
    // A device that could not be opened is detached again at once, as the destructor finds its
    // device through the open handle only.
    if (m_joystick)
        m_deviceIndex = index;
    else
        SDL_JoystickDetachVirtual(index);
}

VirtualController::~VirtualController()
{
    if (m_joystick && controllersRunning()) {
        // Device indices shift as controllers come and go: find ours by its instance id.
        const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
        // The id was read above because the handle must not be used after this call.
        SDL_JoystickClose(m_joystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                // Detaching changes the device list, so the loop must not go on with its old
                // index.
                break;
            }
        }
    }
    m_joystick = nullptr;
    // Comes last, since detaching needs the running subsystem.
    if (m_subsystemStarted)
        quitControllers();
}

// SDL applies virtual input at its next joystick update, so call updateControllers before reading
// the change with readState. The same goes for setAxis and setHat. All three do nothing if the
// constructor failed.
void VirtualController::setButton(int button, bool down)
{
    if (m_joystick)
        SDL_JoystickSetVirtualButton(m_joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualController::setAxis(int axis, int value)
{
    // Clamped before the cast to 16 bits, where 40000 would otherwise wrap to -25536 and push the
    // axis the wrong way.
    if (value < -32768)
        value = -32768;
    if (value > 32767)
        value = 32767;
    if (m_joystick)
        SDL_JoystickSetVirtualAxis(m_joystick, axis, Sint16(value));
}

// The value is one of SDL's SDL_HAT_ masks, not an angle: SDL_HAT_RIGHT is read back as 9000.
void VirtualController::setHat(int hat, int value)
{
    if (m_joystick)
        SDL_JoystickSetVirtualHat(m_joystick, hat, Uint8(value));
}

} // namespace Platform
