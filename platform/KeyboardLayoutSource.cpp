#include "platform/KeyboardLayoutSource.h"

#include "platform/DirectInputKeys.h"

#include <SDL.h>
#include <linux/input-event-codes.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

// [SECTION] Key codes
// [SECTION] xkb context and messages
// [SECTION] Reading the characters of a keymap
// [SECTION] Named layouts, the X server, the system

namespace Platform {

namespace {

// [SECTION] Key codes

struct ScancodeEvdev {
    int sdlScancode;
    int evdev;
};

// SDL scancode -> Linux input key code, for every SDL key that has a DirectInput key code.
const ScancodeEvdev SCANCODE_EVDEV_TABLE[] = {
    // Letters
    {SDL_SCANCODE_A, KEY_A}, {SDL_SCANCODE_B, KEY_B}, {SDL_SCANCODE_C, KEY_C}, {SDL_SCANCODE_D, KEY_D},
    {SDL_SCANCODE_E, KEY_E}, {SDL_SCANCODE_F, KEY_F}, {SDL_SCANCODE_G, KEY_G}, {SDL_SCANCODE_H, KEY_H},
    {SDL_SCANCODE_I, KEY_I}, {SDL_SCANCODE_J, KEY_J}, {SDL_SCANCODE_K, KEY_K}, {SDL_SCANCODE_L, KEY_L},
    {SDL_SCANCODE_M, KEY_M}, {SDL_SCANCODE_N, KEY_N}, {SDL_SCANCODE_O, KEY_O}, {SDL_SCANCODE_P, KEY_P},
    {SDL_SCANCODE_Q, KEY_Q}, {SDL_SCANCODE_R, KEY_R}, {SDL_SCANCODE_S, KEY_S}, {SDL_SCANCODE_T, KEY_T},
    {SDL_SCANCODE_U, KEY_U}, {SDL_SCANCODE_V, KEY_V}, {SDL_SCANCODE_W, KEY_W}, {SDL_SCANCODE_X, KEY_X},
    {SDL_SCANCODE_Y, KEY_Y}, {SDL_SCANCODE_Z, KEY_Z},
    // Digits of the main block
    {SDL_SCANCODE_1, KEY_1}, {SDL_SCANCODE_2, KEY_2}, {SDL_SCANCODE_3, KEY_3}, {SDL_SCANCODE_4, KEY_4},
    {SDL_SCANCODE_5, KEY_5}, {SDL_SCANCODE_6, KEY_6}, {SDL_SCANCODE_7, KEY_7}, {SDL_SCANCODE_8, KEY_8},
    {SDL_SCANCODE_9, KEY_9}, {SDL_SCANCODE_0, KEY_0},
    // Editing keys and punctuation of the main block
    {SDL_SCANCODE_RETURN, KEY_ENTER}, {SDL_SCANCODE_ESCAPE, KEY_ESC}, {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE},
    {SDL_SCANCODE_TAB, KEY_TAB}, {SDL_SCANCODE_SPACE, KEY_SPACE}, {SDL_SCANCODE_MINUS, KEY_MINUS},
    {SDL_SCANCODE_EQUALS, KEY_EQUAL}, {SDL_SCANCODE_LEFTBRACKET, KEY_LEFTBRACE},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHTBRACE}, {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, KEY_BACKSLASH}, {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE}, {SDL_SCANCODE_GRAVE, KEY_GRAVE}, {SDL_SCANCODE_COMMA, KEY_COMMA},
    {SDL_SCANCODE_PERIOD, KEY_DOT}, {SDL_SCANCODE_SLASH, KEY_SLASH}, {SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK},
    // Function keys
    {SDL_SCANCODE_F1, KEY_F1}, {SDL_SCANCODE_F2, KEY_F2}, {SDL_SCANCODE_F3, KEY_F3}, {SDL_SCANCODE_F4, KEY_F4},
    {SDL_SCANCODE_F5, KEY_F5}, {SDL_SCANCODE_F6, KEY_F6}, {SDL_SCANCODE_F7, KEY_F7}, {SDL_SCANCODE_F8, KEY_F8},
    {SDL_SCANCODE_F9, KEY_F9}, {SDL_SCANCODE_F10, KEY_F10}, {SDL_SCANCODE_F11, KEY_F11},
    {SDL_SCANCODE_F12, KEY_F12}, {SDL_SCANCODE_F13, KEY_F13}, {SDL_SCANCODE_F14, KEY_F14},
    {SDL_SCANCODE_F15, KEY_F15},
    // Navigation block
    {SDL_SCANCODE_PRINTSCREEN, KEY_SYSRQ}, {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLLLOCK},
    {SDL_SCANCODE_PAUSE, KEY_PAUSE}, {SDL_SCANCODE_INSERT, KEY_INSERT}, {SDL_SCANCODE_HOME, KEY_HOME},
    {SDL_SCANCODE_PAGEUP, KEY_PAGEUP}, {SDL_SCANCODE_DELETE, KEY_DELETE}, {SDL_SCANCODE_END, KEY_END},
    {SDL_SCANCODE_PAGEDOWN, KEY_PAGEDOWN}, {SDL_SCANCODE_RIGHT, KEY_RIGHT}, {SDL_SCANCODE_LEFT, KEY_LEFT},
    {SDL_SCANCODE_DOWN, KEY_DOWN}, {SDL_SCANCODE_UP, KEY_UP},
    // Numeric keypad
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, KEY_KPSLASH},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_KPASTERISK}, {SDL_SCANCODE_KP_MINUS, KEY_KPMINUS},
    {SDL_SCANCODE_KP_PLUS, KEY_KPPLUS}, {SDL_SCANCODE_KP_ENTER, KEY_KPENTER}, {SDL_SCANCODE_KP_1, KEY_KP1},
    {SDL_SCANCODE_KP_2, KEY_KP2}, {SDL_SCANCODE_KP_3, KEY_KP3}, {SDL_SCANCODE_KP_4, KEY_KP4},
    {SDL_SCANCODE_KP_5, KEY_KP5}, {SDL_SCANCODE_KP_6, KEY_KP6}, {SDL_SCANCODE_KP_7, KEY_KP7},
    {SDL_SCANCODE_KP_8, KEY_KP8}, {SDL_SCANCODE_KP_9, KEY_KP9}, {SDL_SCANCODE_KP_0, KEY_KP0},
    {SDL_SCANCODE_KP_PERIOD, KEY_KPDOT}, {SDL_SCANCODE_KP_EQUALS, KEY_KPEQUAL},
    {SDL_SCANCODE_KP_COMMA, KEY_KPCOMMA},
    // Keys beyond the US layout, Japanese and Brazilian keys
    {SDL_SCANCODE_NONUSBACKSLASH, KEY_102ND}, {SDL_SCANCODE_APPLICATION, KEY_COMPOSE},
    {SDL_SCANCODE_POWER, KEY_POWER}, {SDL_SCANCODE_INTERNATIONAL1, KEY_RO},
    {SDL_SCANCODE_INTERNATIONAL2, KEY_KATAKANAHIRAGANA}, {SDL_SCANCODE_INTERNATIONAL3, KEY_YEN},
    {SDL_SCANCODE_INTERNATIONAL4, KEY_HENKAN}, {SDL_SCANCODE_INTERNATIONAL5, KEY_MUHENKAN},
    // Modifiers
    {SDL_SCANCODE_LCTRL, KEY_LEFTCTRL}, {SDL_SCANCODE_LSHIFT, KEY_LEFTSHIFT}, {SDL_SCANCODE_LALT, KEY_LEFTALT},
    {SDL_SCANCODE_LGUI, KEY_LEFTMETA}, {SDL_SCANCODE_RCTRL, KEY_RIGHTCTRL},
    {SDL_SCANCODE_RSHIFT, KEY_RIGHTSHIFT}, {SDL_SCANCODE_RALT, KEY_RIGHTALT},
    {SDL_SCANCODE_RGUI, KEY_RIGHTMETA},
    // Media and browser keys
    {SDL_SCANCODE_MUTE, KEY_MUTE}, {SDL_SCANCODE_AUDIOMUTE, KEY_MUTE}, {SDL_SCANCODE_VOLUMEUP, KEY_VOLUMEUP},
    {SDL_SCANCODE_VOLUMEDOWN, KEY_VOLUMEDOWN}, {SDL_SCANCODE_AUDIONEXT, KEY_NEXTSONG},
    {SDL_SCANCODE_AUDIOPREV, KEY_PREVIOUSSONG}, {SDL_SCANCODE_AUDIOSTOP, KEY_STOPCD},
    {SDL_SCANCODE_AUDIOPLAY, KEY_PLAYPAUSE}, {SDL_SCANCODE_MEDIASELECT, KEY_MEDIA},
    {SDL_SCANCODE_MAIL, KEY_MAIL}, {SDL_SCANCODE_CALCULATOR, KEY_CALC}, {SDL_SCANCODE_COMPUTER, KEY_COMPUTER},
    {SDL_SCANCODE_AC_SEARCH, KEY_SEARCH}, {SDL_SCANCODE_AC_HOME, KEY_HOMEPAGE}, {SDL_SCANCODE_AC_BACK, KEY_BACK},
    {SDL_SCANCODE_AC_FORWARD, KEY_FORWARD}, {SDL_SCANCODE_AC_STOP, KEY_STOP},
    {SDL_SCANCODE_AC_REFRESH, KEY_REFRESH}, {SDL_SCANCODE_AC_BOOKMARKS, KEY_BOOKMARKS},
    {SDL_SCANCODE_SLEEP, KEY_SLEEP},
};

// xkb numbers keys as the Linux input layer does, plus 8 (the X11 convention).
constexpr int XKB_EVDEV_OFFSET = 8;

// [SECTION] xkb context and messages

// Collects xkb's complaints, so that a failure can say why.
void collectXkbMessage(xkb_context* context, xkb_log_level, const char* format, va_list args)
{
    auto* messages = static_cast<std::string*>(xkb_context_get_user_data(context));
    if (!messages)
        return;
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    if (messages->size() < 4096)
        *messages += line;
}

// An xkb context that reads only the installed xkb data, never the XKB_DEFAULT_* variables.
struct XkbContext {
    xkb_context* context = nullptr;
    std::string messages;

    XkbContext()
    {
        context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        if (!context)
            return;
        xkb_context_set_user_data(context, &messages);
        xkb_context_set_log_fn(context, collectXkbMessage);
        xkb_context_set_log_level(context, XKB_LOG_LEVEL_ERROR);
    }
    ~XkbContext()
    {
        if (context)
            xkb_context_unref(context);
    }
    XkbContext(const XkbContext&) = delete;
    XkbContext& operator=(const XkbContext&) = delete;

    // xkb's last complaints without the final line end, or `fallback` when it said nothing.
    std::string reason(const std::string& fallback) const
    {
        std::string text = messages.empty() ? fallback : messages;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }
};

// [SECTION] Reading the characters of a keymap

// The character a keysym types as a key's character: the Delete key's DEL character is no
// typed text, so it counts as none.
char32_t typedCharacter(xkb_keysym_t keysym)
{
    const char32_t character = xkb_keysym_to_utf32(keysym);
    return character == 0x7F ? 0 : character;
}

// The keysym the key gives in the state, with the state's shift level (0-based) in `level`.
xkb_keysym_t keysymInState(xkb_state* state, xkb_keycode_t keycode, xkb_level_index_t& level)
{
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycode);
    level = xkb_state_key_get_level(state, keycode, layout);
    return xkb_state_key_get_one_sym(state, keycode);
}

// Fills the table from the keymap in `group` (a layout index of the keymap). Shift is the
// Shift modifier; AltGr is the right Alt key held, and counts only where it reaches the
// key's third level (on a keymap whose right Alt is plain Alt, no key types with AltGr).
void readKeymap(xkb_keymap* keymap, xkb_layout_index_t group, KeyboardLayoutTable& out)
{
    xkb_state* plain = xkb_state_new(keymap);
    xkb_state* shifted = xkb_state_new(keymap);
    xkb_state* altGr = xkb_state_new(keymap);
    if (!plain || !shifted || !altGr) {
        xkb_state_unref(plain);
        xkb_state_unref(shifted);
        xkb_state_unref(altGr);
        return;
    }
    xkb_state_update_mask(plain, 0, 0, 0, 0, 0, group);
    const xkb_mod_index_t shiftIndex = xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    const xkb_mod_mask_t shiftMask = shiftIndex == XKB_MOD_INVALID ? 0 : (1u << shiftIndex);
    xkb_state_update_mask(shifted, shiftMask, 0, 0, 0, 0, group);
    xkb_state_update_mask(altGr, 0, 0, 0, 0, 0, group);
    xkb_state_update_key(altGr, KEY_RIGHTALT + XKB_EVDEV_OFFSET, XKB_KEY_DOWN);

    for (int dik = 0; dik < 256; ++dik) {
        KeyCharacters& key = out.keys[dik];
        key = KeyCharacters();
        const int evdev = evdevCodeFromDik(BYTE(dik));
        if (evdev == 0)
            continue;
        const xkb_keycode_t keycode = xkb_keycode_t(evdev + XKB_EVDEV_OFFSET);
        xkb_level_index_t level = 0;
        key.normal = typedCharacter(keysymInState(plain, keycode, level));
        key.shift = typedCharacter(keysymInState(shifted, keycode, level));
        const xkb_keysym_t third = keysymInState(altGr, keycode, level);
        key.altGr = level >= 2 ? typedCharacter(third) : 0;
    }
    xkb_state_unref(plain);
    xkb_state_unref(shifted);
    xkb_state_unref(altGr);
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

} // namespace

// [SECTION] Named layouts, the X server, the system

int evdevCodeFromDik(BYTE dik)
{
    const int scancode = sdlScancodeFromDik(dik);
    if (scancode == 0)
        return 0;
    for (const ScancodeEvdev& row : SCANCODE_EVDEV_TABLE)
        if (row.sdlScancode == scancode)
            return row.evdev;
    return 0;
}

bool readKeyboardLayoutByName(const std::string& layout, const std::string& variant, KeyboardLayoutTable& out,
                              std::string* error)
{
    if (layout.empty()) {
        setError(error, "no keyboard layout named");
        return false;
    }
    XkbContext xkb;
    if (!xkb.context) {
        setError(error, "xkb cannot be set up");
        return false;
    }
    xkb_rule_names names{};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layout.c_str();
    names.variant = variant.c_str();
    names.options = "";
    xkb_keymap* keymap = xkb_keymap_new_from_names(xkb.context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        const std::string name = variant.empty() ? layout : layout + "(" + variant + ")";
        setError(error, "no keyboard layout \"" + name + "\": " + xkb.reason("xkb could not build it"));
        return false;
    }
    const std::string name = variant.empty() ? layout : layout + "(" + variant + ")";
    readKeymap(keymap, 0, out);
    out.source = "xkb layout " + name;
    xkb_keymap_unref(keymap);
    return true;
}

bool readX11KeyboardLayout(KeyboardLayoutTable& out, std::string* error)
{
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        setError(error, "no X server to ask for its keymap");
        return false;
    }
    XkbContext xkb;
    bool done = false;
    if (!xkb.context) {
        setError(error, "xkb cannot be set up");
    } else if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                            XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                            nullptr, nullptr, nullptr, nullptr)) {
        setError(error, "the X server has no keyboard extension");
    } else {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
        xkb_keymap* keymap = device < 0 ? nullptr
                                        : xkb_x11_keymap_new_from_device(xkb.context, connection, device,
                                                                         XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap) {
            setError(error, "the X server's keymap cannot be read: " + xkb.reason("no keyboard"));
        } else {
            // The group the user has switched to, not always the first.
            xkb_layout_index_t group = 0;
            if (xkb_state* serverState = xkb_x11_state_new_from_device(keymap, connection, device)) {
                group = xkb_state_serialize_layout(serverState, XKB_STATE_LAYOUT_EFFECTIVE);
                xkb_state_unref(serverState);
            }
            readKeymap(keymap, group, out);
            out.source = "X server keymap";
            xkb_keymap_unref(keymap);
            done = true;
        }
    }
    xcb_disconnect(connection);
    return done;
}

KeyboardLayoutTable readSystemKeyboardLayout(std::string* note)
{
    KeyboardLayoutTable table;
    std::string reason;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        if (readX11KeyboardLayout(table, &reason)) {
            setError(note, "");
            return table;
        }
        reason += "; typing with the \"us\" layout";
    }
    std::string usError;
    if (!readKeyboardLayoutByName("us", "", table, &usError)) {
        table = KeyboardLayoutTable();
        table.source = "none";
        reason += (reason.empty() ? "" : "; ") + usError + "; keys type nothing until the layout file says";
    }
    setError(note, reason);
    return table;
}

} // namespace Platform
