#pragma once
// The characters each key of the system's keyboard types, read through libxkbcommon.
//
// The keyboard layouts of the engine (engine/devices/TastaturLayout.h) start from this table:
// for every DirectInput key code, the character the key types without modifier, with Shift
// and with AltGr (the third shift level). The table comes from the X server's keymap when
// SDL's video runs on X11, otherwise from the "us" layout; tests build named layouts ("us",
// "de", "fr" with a variant ...) from the xkb data files installed on the system.
//
// Key codes are DirectInput key codes; they reach xkb through the SDL scancode table of
// platform/DirectInputKeys.h and the Linux input key codes (xkb key code = evdev code + 8).
// A key that types no character in a state, a dead key among them, has character 0 there.
//
// [SECTION] The table
// [SECTION] Reading a keymap

#include "platform/WinTypes.h"

#include <string>

namespace Platform {

// [SECTION] The table

// The characters of one key: without modifier, with Shift, with AltGr. 0 = none.
struct KeyCharacters {
    char32_t normal = 0;
    char32_t shift = 0;
    char32_t altGr = 0;
};

// The characters of all 256 DirectInput key codes in one keymap, and where they came from.
struct KeyboardLayoutTable {
    KeyCharacters keys[256];
    // Where the table came from, for log lines: "X server keymap" or "xkb layout de(nodeadkeys)".
    std::string source;
};

// [SECTION] Reading a keymap

// The Linux input key code (evdev) of a DirectInput key code; 0 for codes no key gives.
int evdevCodeFromDik(BYTE dik);

// Builds the table of a layout of the xkb data files: `layout` such as "us" or "de",
// `variant` such as "nodeadkeys" or empty for the layout's basic variant (pc105 model, evdev
// rules, no options; the XKB_DEFAULT_* environment plays no part). False, with the reason in
// `error`, when the layout or variant does not exist or xkb cannot be set up; the table is
// then left unchanged.
bool readKeyboardLayoutByName(const std::string& layout, const std::string& variant, KeyboardLayoutTable& out,
                              std::string* error = nullptr);

// Builds the table of the X server's current keymap (its first group) through the display
// named by $DISPLAY. False, with the reason in `error`, when there is no X server to ask.
bool readX11KeyboardLayout(KeyboardLayoutTable& out, std::string* error = nullptr);

// The table the program types with: the X server's keymap when SDL's video driver is "x11",
// otherwise (or when the X server cannot be asked) the "us" layout. `note` receives one line
// about a fallback, empty when none was needed. Only a system without xkb data at all gives
// an empty table (and says so in `note`).
KeyboardLayoutTable readSystemKeyboardLayout(std::string* note = nullptr);

} // namespace Platform
