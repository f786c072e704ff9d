#include "engine/devices/InputStates.h"

#include <cstring>

// [SECTION] Buttons and axes
// [SECTION] KeyState
// [SECTION] MouseState
// [SECTION] JoystickState
// [SECTION] InputStates

namespace Lanthorn {

namespace {

// The raw value behind an axis direction or axis, for the six axes X to Z2: the minus
// direction gives the value when negative, the plus direction when positive, the axis always.
// False for W and values outside the table.
bool readAxisDirection(const LONG axes[6], int axis, double& value)
{
    if (axis < 0 || axis >= ACHSE_W_MINUS)
        return false;
    const LONG raw = axes[axis / 3];
    switch (axis % 3) {
    case 0: // minus direction
        value = raw < 0 ? raw / 1000.0 : 0.0;
        return true;
    case 1: // plus direction
        value = raw > 0 ? raw / 1000.0 : 0.0;
        return true;
    default: // the axis
        value = raw / 1000.0;
        return true;
    }
}

} // namespace

// [SECTION] Buttons and axes

const wchar_t* achseName(int axis)
{
    static const wchar_t* const NAMES[ACHSE_COUNT] = {
        L"X-",  L"X+",  L"X",  L"Y-",  L"Y+",  L"Y",  L"Z-",  L"Z+",  L"Z",  L"X2-", L"X2+",
        L"X2",  L"Y2-", L"Y2+", L"Y2", L"Z2-", L"Z2+", L"Z2", L"W-",  L"W+",  L"W",
    };
    if (axis < 0 || axis >= ACHSE_COUNT)
        return L"";
    return NAMES[axis];
}

// [SECTION] KeyState

KeyState::KeyState()
{
    std::memset(keys, 0, sizeof(keys));
    std::memset(pressed, 0, sizeof(pressed));
    std::memset(lastRepeat, 0, sizeof(lastRepeat));
    std::memset(repeating, 0, sizeof(repeating));
}

bool KeyState::isKeyDown(const unsigned char& key, const bool& evenWhenConsoleOpen) const
{
    if (m_consoleOpen && !evenWhenConsoleOpen)
        return false;
    return (keys[key] & 0x80) != 0;
}

bool KeyState::areKeysDown(const std::vector<unsigned char>& list, const bool& exactly,
                           const bool& evenWhenConsoleOpen) const
{
    if (m_consoleOpen && !evenWhenConsoleOpen)
        return false;
    if (exactly) {
        size_t down = 0;
        for (BYTE key : keys)
            down += (key & 0x80) ? 1 : 0;
        if (down != list.size())
            return false;
    }
    for (unsigned char key : list)
        if (!(keys[key] & 0x80))
            return false;
    return true;
}

int KeyState::countKeysPressed(const std::vector<unsigned char>& list, const bool& evenWhenConsoleOpen) const
{
    if (m_consoleOpen && !evenWhenConsoleOpen)
        return 0;
    int count = 0;
    for (unsigned char key : list)
        count += pressed[key] ? 1 : 0;
    return count;
}

// [SECTION] MouseState

bool MouseState::isButtonDown(const LanthornMouseButton& button) const
{
    int index = int(button);
    if (index < 0 || index >= MOUSE_BUTTON_COUNT)
        return false;
    if (m_exchangeButtons && index <= 1)
        index = 1 - index;
    return (rawState.rgbButtons[index] & 0x80) != 0;
}

double MouseState::getAxisValue(const LanthornAchse& axis) const
{
    // Only X, Y and Z have raw values here; the controller axes X2 to Z2 read 0.
    const LONG axes[6] = {rawState.lX, rawState.lY, rawState.lZ, 0, 0, 0};
    double value = 0.0;
    if (int(axis) >= ACHSE_X2_MINUS || !readAxisDirection(axes, int(axis), value))
        return 0.0;
    return value;
}

// [SECTION] JoystickState

JoystickState::JoystickState() : state(Platform::neutralJoystickState())
{
}

bool JoystickState::isButtonDown(const int& button) const
{
    if (!active || button < 0 || button >= DIJOYSTATE2_BUTTONS)
        return false;
    return (state.rgbButtons[button] & 0x80) != 0;
}

double JoystickState::getAxisValue(const LanthornAchse& axis) const
{
    if (!active)
        return 0.0;
    const LONG axes[6] = {state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz};
    double value = 0.0;
    if (!readAxisDirection(axes, int(axis), value))
        return 0.0;
    return value;
}

// [SECTION] InputStates

void InputStates::setSwapMouse(const int& swap)
{
    swapMouse = swap < 0 ? -1 : (swap == 0 ? 0 : 1);
    const bool swapped = isMouseSwapped();
    mouse.m_exchangeButtons = swapped && !m_buttonsInSystemOrder;
    mouseSwapChanged.emit(swapped);
}

bool InputStates::isMouseSwapped() const
{
    if (swapMouse == -1)
        return Platform::systemSwapsMouseButtons();
    return swapMouse != 0;
}

} // namespace Lanthorn
