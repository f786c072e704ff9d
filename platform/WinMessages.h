#pragma once
// Window message records with their Windows names and numbers.
//
// The engine's window procedure, main loop and input devices speak in window messages:
// a handle, a WM_* code and two parameters. The platform message queue (platform/MessageQueue.h)
// turns SDL events into these records with the Windows numbers, so tables of codes, key and
// mouse flags read the same here as on Windows. Everything lives in the global namespace.
//
// Parameter layouts used by the message queue (the Windows ones):
// - WM_KEYDOWN / WM_KEYUP / WM_SYSKEYDOWN / WM_SYSKEYUP: wParam = VK_* code; lParam bits 0-15
//   repeat count (1), bits 16-23 scan code (keyboard set 1), bit 24 extended key, bit 29 Alt
//   held, bit 30 key was down before, bit 31 key is being released. The DirectInput key code
//   (DIK_*) is the scan code with 0x80 added for extended keys: see `dikFromKeyLParam`.
// - WM_CHAR: wParam = one UTF-16 code unit (characters outside the BMP come as two messages).
// - Mouse messages: lParam = client x (low word) and y (high word), signed 16 bits each;
//   wParam low word = MK_* flags; WM_MOUSEWHEEL high word = signed wheel delta (WHEEL_DELTA
//   per notch); WM_XBUTTON* high word = XBUTTON1 or XBUTTON2.
// - WM_SIZE: wParam = SIZE_*; lParam = client width (low word) and height (high word).
// - WM_ACTIVATE: wParam low word = WA_*; high word non-zero when the window is minimised.
// - WM_QUIT: wParam = exit code.

#include "platform/WinTypes.h"

#include <cstdint>

// [SECTION] Handles and parameter types

struct HWND__;
struct HINSTANCE__;
struct HICON__;
struct HCURSOR__;

// Opaque handle of a native window.
using HWND = HWND__*;
// Opaque handle of the program module (kept for the engine's signatures; unused on Linux).
using HINSTANCE = HINSTANCE__*;
// Opaque handle of an icon.
using HICON = HICON__*;
// Opaque handle of a cursor.
using HCURSOR = HCURSOR__*;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A window procedure: handles one message for one window.
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// One window message as queued and dispatched.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // tick count in milliseconds when the message was queued
    POINT pt;    // cursor position (client coordinates here) when the message was queued
};

// [SECTION] Window messages

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_XBUTTONDOWN = 0x020B;
constexpr UINT WM_XBUTTONUP = 0x020C;
constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// First and last mouse message of the client area.
constexpr UINT WM_MOUSEFIRST = WM_MOUSEMOVE;
constexpr UINT WM_MOUSELAST = WM_MOUSEHWHEEL;
// First and last keyboard message.
constexpr UINT WM_KEYFIRST = WM_KEYDOWN;
constexpr UINT WM_KEYLAST = 0x0109;

// [SECTION] WM_SYSCOMMAND commands (wParam & 0xFFF0)

constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

// [SECTION] Mouse key-state flags (wParam low word of mouse messages)

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr WPARAM MK_XBUTTON1 = 0x0020;
constexpr WPARAM MK_XBUTTON2 = 0x0040;

// Extra buttons named in the high word of WM_XBUTTON* messages.
constexpr WORD XBUTTON1 = 0x0001;
constexpr WORD XBUTTON2 = 0x0002;

// Wheel distance of one notch.
constexpr int WHEEL_DELTA = 120;

// [SECTION] WM_ACTIVATE and WM_SIZE values

constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM SIZE_MAXSHOW = 3;
constexpr WPARAM SIZE_MAXHIDE = 4;

// [SECTION] Window and class styles

constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;  // title bar (includes WS_BORDER)
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_POPUP = 0x80000000;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;

// [SECTION] Show commands

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// [SECTION] Peek options

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// [SECTION] Virtual-key codes (wParam of key messages)

constexpr WPARAM VK_LBUTTON = 0x01;
constexpr WPARAM VK_RBUTTON = 0x02;
constexpr WPARAM VK_CANCEL = 0x03;
constexpr WPARAM VK_MBUTTON = 0x04;
constexpr WPARAM VK_XBUTTON1 = 0x05;
constexpr WPARAM VK_XBUTTON2 = 0x06;
constexpr WPARAM VK_BACK = 0x08;
constexpr WPARAM VK_TAB = 0x09;
constexpr WPARAM VK_CLEAR = 0x0C;
constexpr WPARAM VK_RETURN = 0x0D;
constexpr WPARAM VK_SHIFT = 0x10;
constexpr WPARAM VK_CONTROL = 0x11;
constexpr WPARAM VK_MENU = 0x12;
constexpr WPARAM VK_PAUSE = 0x13;
constexpr WPARAM VK_CAPITAL = 0x14;
constexpr WPARAM VK_ESCAPE = 0x1B;
constexpr WPARAM VK_SPACE = 0x20;
constexpr WPARAM VK_PRIOR = 0x21;
constexpr WPARAM VK_NEXT = 0x22;
constexpr WPARAM VK_END = 0x23;
constexpr WPARAM VK_HOME = 0x24;
constexpr WPARAM VK_LEFT = 0x25;
constexpr WPARAM VK_UP = 0x26;
constexpr WPARAM VK_RIGHT = 0x27;
constexpr WPARAM VK_DOWN = 0x28;
constexpr WPARAM VK_SELECT = 0x29;
constexpr WPARAM VK_PRINT = 0x2A;
constexpr WPARAM VK_EXECUTE = 0x2B;
constexpr WPARAM VK_SNAPSHOT = 0x2C;
constexpr WPARAM VK_INSERT = 0x2D;
constexpr WPARAM VK_DELETE = 0x2E;
constexpr WPARAM VK_HELP = 0x2F;
// Digits '0'..'9' are 0x30..0x39 and letters 'A'..'Z' are 0x41..0x5A, as their ASCII codes.
constexpr WPARAM VK_LWIN = 0x5B;
constexpr WPARAM VK_RWIN = 0x5C;
constexpr WPARAM VK_APPS = 0x5D;
constexpr WPARAM VK_SLEEP = 0x5F;
constexpr WPARAM VK_NUMPAD0 = 0x60;  // VK_NUMPAD1..9 follow: 0x61..0x69
constexpr WPARAM VK_MULTIPLY = 0x6A;
constexpr WPARAM VK_ADD = 0x6B;
constexpr WPARAM VK_SEPARATOR = 0x6C;
constexpr WPARAM VK_SUBTRACT = 0x6D;
constexpr WPARAM VK_DECIMAL = 0x6E;
constexpr WPARAM VK_DIVIDE = 0x6F;
constexpr WPARAM VK_F1 = 0x70;  // VK_F2..VK_F24 follow: 0x71..0x87
constexpr WPARAM VK_F2 = 0x71;
constexpr WPARAM VK_F3 = 0x72;
constexpr WPARAM VK_F4 = 0x73;
constexpr WPARAM VK_F5 = 0x74;
constexpr WPARAM VK_F6 = 0x75;
constexpr WPARAM VK_F7 = 0x76;
constexpr WPARAM VK_F8 = 0x77;
constexpr WPARAM VK_F9 = 0x78;
constexpr WPARAM VK_F10 = 0x79;
constexpr WPARAM VK_F11 = 0x7A;
constexpr WPARAM VK_F12 = 0x7B;
constexpr WPARAM VK_F24 = 0x87;
constexpr WPARAM VK_NUMLOCK = 0x90;
constexpr WPARAM VK_SCROLL = 0x91;
constexpr WPARAM VK_LSHIFT = 0xA0;
constexpr WPARAM VK_RSHIFT = 0xA1;
constexpr WPARAM VK_LCONTROL = 0xA2;
constexpr WPARAM VK_RCONTROL = 0xA3;
constexpr WPARAM VK_LMENU = 0xA4;
constexpr WPARAM VK_RMENU = 0xA5;
constexpr WPARAM VK_OEM_1 = 0xBA;       // ';:' on a US keyboard
constexpr WPARAM VK_OEM_PLUS = 0xBB;    // '=+'
constexpr WPARAM VK_OEM_COMMA = 0xBC;   // ',<'
constexpr WPARAM VK_OEM_MINUS = 0xBD;   // '-_'
constexpr WPARAM VK_OEM_PERIOD = 0xBE;  // '.>'
constexpr WPARAM VK_OEM_2 = 0xBF;       // '/?'
constexpr WPARAM VK_OEM_3 = 0xC0;       // '`~'
constexpr WPARAM VK_OEM_4 = 0xDB;       // '[{'
constexpr WPARAM VK_OEM_5 = 0xDC;       // '\|'
constexpr WPARAM VK_OEM_6 = 0xDD;       // ']}'
constexpr WPARAM VK_OEM_7 = 0xDE;       // quote
constexpr WPARAM VK_OEM_102 = 0xE2;     // '<>' beside left shift on European keyboards

// [SECTION] Packing and unpacking parameters

// Low 16 bits of a parameter.
constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFFu); }

// Bits 16-31 of a parameter.
constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFFu); }

// Packs two 16-bit words into an LPARAM (low word first).
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(static_cast<std::int32_t>(
        (static_cast<std::uint32_t>(low) & 0xFFFFu) | ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16)));
}

// Packs two 16-bit words into a WPARAM (low word first).
constexpr WPARAM MAKEWPARAM(int low, int high)
{
    return static_cast<WPARAM>((static_cast<std::uint32_t>(low) & 0xFFFFu) |
                               ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16));
}

// Signed client x coordinate of a mouse message.
constexpr int GET_X_LPARAM(LPARAM lParam) { return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))); }

// Signed client y coordinate of a mouse message.
constexpr int GET_Y_LPARAM(LPARAM lParam) { return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))); }

// Signed wheel distance of WM_MOUSEWHEEL (multiples of WHEEL_DELTA).
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM wParam) { return static_cast<std::int16_t>(HIWORD(wParam)); }

// MK_* flags of a mouse message.
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM wParam) { return LOWORD(wParam); }

// XBUTTON1 or XBUTTON2 of a WM_XBUTTON* message.
constexpr WORD GET_XBUTTON_WPARAM(WPARAM wParam) { return HIWORD(wParam); }

// [SECTION] Key message lParam

constexpr LPARAM KF_EXTENDED_BIT = 1 << 24;
constexpr LPARAM KF_ALTDOWN_BIT = 1 << 29;
constexpr LPARAM KF_REPEAT_BIT = 1 << 30;
constexpr LPARAM KF_UP_BIT = static_cast<LPARAM>(static_cast<std::int32_t>(0x80000000u));

// Scan code (keyboard set 1) of a key message: lParam bits 16-23.
constexpr BYTE scanCodeFromKeyLParam(LPARAM lParam) { return static_cast<BYTE>((lParam >> 16) & 0xFF); }

// True when a key message is for an extended key (lParam bit 24).
constexpr bool isExtendedKeyLParam(LPARAM lParam) { return (lParam & KF_EXTENDED_BIT) != 0; }

// DirectInput key code (DIK_*) of a key message: the scan code, plus 0x80 for extended keys.
constexpr BYTE dikFromKeyLParam(LPARAM lParam)
{
    return static_cast<BYTE>(scanCodeFromKeyLParam(lParam) | (isExtendedKeyLParam(lParam) ? 0x80 : 0x00));
}

// Builds the lParam of a key message: repeat count 1, scan code, extended flag, Alt flag,
// previous-state flag and transition flag set as Windows sets them.
constexpr LPARAM makeKeyLParam(BYTE scanCode, bool extended, bool altDown, bool wasDown, bool released)
{
    std::uint32_t bits = 1u | (static_cast<std::uint32_t>(scanCode) << 16);
    if (extended) bits |= 1u << 24;
    if (altDown) bits |= 1u << 29;
    if (wasDown) bits |= 1u << 30;
    if (released) bits |= 1u << 31;
    return static_cast<LPARAM>(static_cast<std::int32_t>(bits));
}

// Builds a key message lParam from a DirectInput key code (codes 0x80 and up are extended).
constexpr LPARAM makeKeyLParamFromDik(BYTE dik, bool altDown, bool wasDown, bool released)
{
    return makeKeyLParam(static_cast<BYTE>(dik & 0x7F), (dik & 0x80) != 0, altDown, wasDown, released);
}

static_assert(GET_X_LPARAM(MAKELPARAM(-5, 7)) == -5, "x is signed");
static_assert(GET_Y_LPARAM(MAKELPARAM(-5, 7)) == 7, "y is the high word");
static_assert(dikFromKeyLParam(makeKeyLParamFromDik(0xCD, false, false, false)) == 0xCD, "DIK round trip");
