/*
 * Builds and queries keyboard layouts: for 256 key codes and three modifier states (plain, Shift,
 * AltGr) tables hold the character typed and the key's type, and a further table holds the key's
 * names. A layout is filled from a keymap first and then overridden by its XML element, so the
 * file has the last word. Queries pick the state from the held modifier keys, and text entry uses
 * the resulting type and character to edit a text split at its cursor. The manager creates one
 * layout per TASTATUR_LAYOUT element, keeps them all and announces a change of the active one
 * through a signal.
 */
#include "engine/devices/TastaturLayout.h"

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include <locale.h>
#include <wctype.h>

// [SECTION] Key types and key names
// [SECTION] Characters
// [SECTION] TextEditState
// [SECTION] TastaturLayout: building from the keymap
// [SECTION] TastaturLayout: the layout file
// [SECTION] TastaturLayout: queries
// [SECTION] TastaturLayout: text entry
// [SECTION] TastaturLayoutManager

namespace Lanthorn {

namespace {

// [SECTION] Key types and key names

struct KeyTypeWord {
    const wchar_t* longWord;
    const wchar_t* shortWord;
    KeyType type;
};

// Both spellings are matched exactly, including case. Several functions search this table, so a
// new key type needs just one row here to be readable from a layout file.
const KeyTypeWord KEY_TYPE_WORDS[] = {
    {L"KT_LETTER", L"LETTER", KT_LETTER}, {L"KT_NUMBER", L"NUMBER", KT_NUMBER},
    {L"KT_SATZ", L"SATZ", KT_SATZ},       {L"KT_SONDER", L"SONDER", KT_SONDER},
    {L"KT_STEUER", L"STEUER", KT_STEUER}, {L"KT_REST", L"REST", KT_REST},
    {L"KT_BACKSPACE", L"BACKSPACE", KT_BACKSPACE}, {L"KT_DEL", L"DEL", KT_DEL},
};

// Needed beside keyTypeFromString because that function answers KT_REST both for the word KT_REST
// and for an unknown word; this check is what lets the loader warn about the second case alone.
bool isKeyTypeWord(const std::wstring& text)
{
    for (const KeyTypeWord& word : KEY_TYPE_WORDS)
        if (text == word.longWord || text == word.shortWord)
            return true;
    return false;
}

struct KeyName {
    unsigned char code;
    const wchar_t* name;
};

// DirectInput's names of its key codes; where DirectInput has several names for a code, the
// first of that code here is the one `scanCodeToName` gives.
const KeyName KEY_NAMES[] = {
    {1, L"DIK_ESCAPE"}, {2, L"DIK_1"}, {3, L"DIK_2"}, {4, L"DIK_3"}, {5, L"DIK_4"}, {6, L"DIK_5"},
    {7, L"DIK_6"}, {8, L"DIK_7"}, {9, L"DIK_8"}, {10, L"DIK_9"}, {11, L"DIK_0"}, {12, L"DIK_MINUS"},
    {13, L"DIK_EQUALS"}, {14, L"DIK_BACK"}, {15, L"DIK_TAB"}, {16, L"DIK_Q"}, {17, L"DIK_W"},
    {18, L"DIK_E"}, {19, L"DIK_R"}, {20, L"DIK_T"}, {21, L"DIK_Y"}, {22, L"DIK_U"}, {23, L"DIK_I"},
    {24, L"DIK_O"}, {25, L"DIK_P"}, {26, L"DIK_LBRACKET"}, {27, L"DIK_RBRACKET"}, {28, L"DIK_RETURN"},
    {29, L"DIK_LCONTROL"}, {30, L"DIK_A"}, {31, L"DIK_S"}, {32, L"DIK_D"}, {33, L"DIK_F"},
    {34, L"DIK_G"}, {35, L"DIK_H"}, {36, L"DIK_J"}, {37, L"DIK_K"}, {38, L"DIK_L"},
    {39, L"DIK_SEMICOLON"}, {40, L"DIK_APOSTROPHE"}, {41, L"DIK_GRAVE"}, {42, L"DIK_LSHIFT"},
    {43, L"DIK_BACKSLASH"}, {44, L"DIK_Z"}, {45, L"DIK_X"}, {46, L"DIK_C"}, {47, L"DIK_V"},
    {48, L"DIK_B"}, {49, L"DIK_N"}, {50, L"DIK_M"}, {51, L"DIK_COMMA"}, {52, L"DIK_PERIOD"},
    {53, L"DIK_SLASH"}, {54, L"DIK_RSHIFT"}, {55, L"DIK_MULTIPLY"}, {56, L"DIK_LMENU"},
    {57, L"DIK_SPACE"}, {58, L"DIK_CAPSLOCK"}, {59, L"DIK_F1"}, {60, L"DIK_F2"}, {61, L"DIK_F3"},
    {62, L"DIK_F4"}, {63, L"DIK_F5"}, {64, L"DIK_F6"}, {65, L"DIK_F7"}, {66, L"DIK_F8"},
    {67, L"DIK_F9"}, {68, L"DIK_F10"}, {69, L"DIK_NUMLOCK"}, {70, L"DIK_SCROLL"},
    {71, L"DIK_NUMPAD7"}, {72, L"DIK_NUMPAD8"}, {73, L"DIK_NUMPAD9"}, {74, L"DIK_SUBTRACT"},
    {75, L"DIK_NUMPAD4"}, {76, L"DIK_NUMPAD5"}, {77, L"DIK_NUMPAD6"}, {78, L"DIK_ADD"},
    {79, L"DIK_NUMPAD1"}, {80, L"DIK_NUMPAD2"}, {81, L"DIK_NUMPAD3"}, {82, L"DIK_NUMPAD0"},
    {83, L"DIK_DECIMAL"}, {86, L"DIK_OEM_102"}, {87, L"DIK_F11"}, {88, L"DIK_F12"},
    {100, L"DIK_F13"}, {101, L"DIK_F14"}, {102, L"DIK_F15"}, {112, L"DIK_KANA"},
    {115, L"DIK_ABNT_C1"}, {121, L"DIK_CONVERT"}, {123, L"DIK_NOCONVERT"}, {125, L"DIK_YEN"},
    {126, L"DIK_ABNT_C2"}, {141, L"DIK_NUMPADEQUALS"}, {144, L"DIK_CIRCUMFLEX"}, {145, L"DIK_AT"},
    {146, L"DIK_COLON"}, {147, L"DIK_UNDERLINE"}, {148, L"DIK_KANJI"}, {149, L"DIK_STOP"},
    {150, L"DIK_AX"}, {151, L"DIK_UNLABELED"}, {153, L"DIK_NEXTTRACK"}, {156, L"DIK_NUMPADENTER"},
    {157, L"DIK_RCONTROL"}, {160, L"DIK_MUTE"}, {161, L"DIK_CALCULATOR"}, {162, L"DIK_PLAYPAUSE"},
    {164, L"DIK_MEDIASTOP"}, {174, L"DIK_VOLUMEDOWN"}, {176, L"DIK_VOLUMEUP"}, {178, L"DIK_WEBHOME"},
    {179, L"DIK_NUMPADCOMMA"}, {181, L"DIK_DIVIDE"}, {183, L"DIK_SYSRQ"}, {184, L"DIK_RMENU"},
    {197, L"DIK_PAUSE"}, {199, L"DIK_HOME"}, {200, L"DIK_UP"}, {201, L"DIK_PGUP"}, {203, L"DIK_LEFT"},
    {205, L"DIK_RIGHT"}, {207, L"DIK_END"}, {208, L"DIK_DOWN"}, {209, L"DIK_PGDN"},
    {210, L"DIK_INSERT"}, {211, L"DIK_DELETE"}, {219, L"DIK_LWIN"}, {220, L"DIK_RWIN"},
    {221, L"DIK_APPS"}, {222, L"DIK_POWER"}, {223, L"DIK_SLEEP"}, {227, L"DIK_WAKE"},
    {229, L"DIK_WEBSEARCH"}, {230, L"DIK_WEBFAVORITES"}, {231, L"DIK_WEBREFRESH"}, {232, L"DIK_WEBSTOP"},
    {233, L"DIK_WEBFORWARD"}, {234, L"DIK_WEBBACK"}, {235, L"DIK_MYCOMPUTER"}, {236, L"DIK_MAIL"},
    {237, L"DIK_MEDIASELECT"},
    // DirectInput's other names of the same codes: accepted, never given.
    {14, L"DIK_BACKSPACE"}, {55, L"DIK_NUMPADSTAR"}, {56, L"DIK_LALT"}, {58, L"DIK_CAPITAL"},
    {74, L"DIK_NUMPADMINUS"}, {78, L"DIK_NUMPADPLUS"}, {83, L"DIK_NUMPADPERIOD"}, {144, L"DIK_PREVTRACK"},
    {181, L"DIK_NUMPADSLASH"}, {184, L"DIK_RALT"}, {200, L"DIK_UPARROW"}, {201, L"DIK_PRIOR"},
    {203, L"DIK_LEFTARROW"}, {205, L"DIK_RIGHTARROW"}, {208, L"DIK_DOWNARROW"}, {209, L"DIK_NEXT"},
};

// Keys whose names the engine fixes: names 0 to 4 (an empty name keeps the key's own).
struct BuiltInNames {
    unsigned char code;
    // Position i here overwrites name i of the key. Names 5 to 7 are out of reach of this table
    // and keep what the keymap pass gave them.
    const wchar_t* names[5];
};

// Some names belong to two keys, such as "Shift" for 42 and 54 or "Strg" for 29 and 157. A search
// by name runs upwards through the codes, so it finds the left-hand key, 42 or 29.
const BuiltInNames BUILT_IN_NAMES[] = {
    {1, {L"ESCAPE", L"ESC", L"Escape", L"", L""}},
    {14, {L"BACKSPACE", L"Backspace", L"", L"", L""}},
    {15, {L"TABULATOR", L"TAB", L"", L"", L""}},
    {28, {L"ENTER", L"Enter", L"", L"", L""}},
    {29, {L"LCONTROL", L"L CRTL", L"L Strg", L"CRTL", L"Strg"}},
    {42, {L"LSHIFT", L"L Shift", L"Shift", L"", L""}},
    {54, {L"RSHIFT", L"R Shift", L"Shift", L"", L""}},
    {56, {L"LMENU", L"L ALT", L"L Alt", L"ALT", L"Alt"}},
    {57, {L"SPACE", L"SPC", L"", L"", L""}},
    {58, {L"CAPSLOCK", L"CAPS", L"Caps", L"", L""}},
    {157, {L"RCONTROL", L"R CRTL", L"R Strg", L"CRTL", L"Strg"}},
    {184, {L"RMENU", L"R ALT", L"R Alt", L"ALT GR", L"Alt Gr"}},
    {200, {L"UP", L"Up", L"Hoch", L"", L""}},
    {201, {L"PGUP", L"Page Up", L"Bild_Hoch", L"", L""}},
    {203, {L"LEFT", L"Left", L"Links", L"", L""}},
    {205, {L"RIGHT", L"Right", L"Rechts", L"", L""}},
    {208, {L"DOWN", L"Down", L"Runter", L"", L""}},
    {209, {L"PGDN", L"Page Down", L"Bild_Runter", L"", L""}},
    {210, {L"INSERT", L"INS", L"Insert", L"", L""}},
    {211, {L"DELETE", L"DEL", L"Delete", L"", L""}},
};

// Keys that are control keys whatever they type: Escape, Backspace, Caps Lock, the function
// keys F1 to F12, the cursor and page keys (those of the keypad too), Delete (and the
// keypad's), and the Ctrl, Shift and Alt keys.
bool isControlKey(int code)
{
    // Enter (28) and Tab (15) are not in the list. They become KT_STEUER through the control
    // character a keymap gives them, or KT_REST when it gives none.
    static const unsigned char CONTROL_KEYS[] = {
        1, 14, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88,        // Escape ... F12
        199, 200, 201, 203, 205, 207, 208, 209, 211,                      // cursor block, Delete
        71, 72, 73, 75, 77, 79, 80, 81, 83,                               // the keypad's cursor keys
        29, 42, 54, 56, 157, 184,                                         // modifiers
    };
    for (unsigned char control : CONTROL_KEYS)
        if (control == code)
            return true;
    return false;
}

// [SECTION] Characters

// Character classes for key types, the same on every machine whatever the process locale
// says: the classes of the C.UTF-8 locale, or plain ASCII classes where that is missing.
locale_t characterLocale()
{
    // Created on the first call and kept for the life of the process. If creation fails the null
    // result is kept as well, so classifyCharacter then uses its own ranges for the whole run and
    // does not mix the two methods.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return locale;
}

// The type of a key that types `character`.
KeyType classifyCharacter(wchar_t character)
{
    const wint_t c = wint_t(character);
    // The order of the tests decides the type, since the first match returns. Whatever is neither
    // letter, digit, control nor punctuation ends as KT_SONDER; the space character is one
    // example.
    if (locale_t locale = characterLocale()) {
        if (iswalpha_l(c, locale))
            return KT_LETTER;
        if (iswdigit_l(c, locale))
            return KT_NUMBER;
        if (iswcntrl_l(c, locale))
            return KT_STEUER;
        if (iswpunct_l(c, locale))
            return KT_SATZ;
        return KT_SONDER;
    }
    // Besides a to z, the range 0xC0 to 0x24F counts as letters, so 0xE4 (a with diaeresis) is
    // KT_LETTER. 0xD7 and 0xF7 lie inside that range but are the multiplication and division
    // signs, so they fall through to KT_SATZ.
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7))
        return KT_LETTER;
    if (c >= L'0' && c <= L'9')
        return KT_NUMBER;
    // Covers the control characters below the space, DEL (0x7F) and the second control block 0x80
    // to 0x9F.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return KT_STEUER;
    // The space and the no-break space must be caught here, because everything left over is taken
    // for punctuation below.
    if (c == L' ' || c == 0xA0)
        return KT_SONDER;
    return KT_SATZ;
}

// The first character of a value (0 for an empty one).
wchar_t firstCharacter(const std::wstring& value)
{
    return value.empty() ? wchar_t(0) : value[0];
}

// UTF-16 code units of a character.
unsigned utf16Units(wchar_t character)
{
    // Characters above 0xFFFF need a surrogate pair in UTF-16. Text limits and cursor positions
    // are counted in these units, although the strings here hold such a character as one element.
    return unsigned(character) > 0xFFFF ? 2 : 1;
}

unsigned utf16Length(const std::wstring& text)
{
    unsigned length = 0;
    for (wchar_t character : text)
        length += utf16Units(character);
    return length;
}

// The order of the names must match the ModifierState values, as the same index is used for the
// character and type tables. The state is not range-checked; callers loop from 0 to STATE_COUNT -
// 1.
const wchar_t* stateAttributeName(int state)
{
    static const wchar_t* const NAMES[TastaturLayout::STATE_COUNT] = {L"CHAR_NORMAL", L"CHAR_SHIFT",
                                                                     L"CHAR_ALTGR"};
    return NAMES[state];
}

// The keymap of the system, read once per process (the keymap is not read again when the
// system's layout changes later).
const Platform::KeyboardLayoutTable& systemKeymap()
{
    // The initialiser runs once, on the first call, so a note from reading the keymap is logged at
    // most once however many layouts are built. A process that sets its own keymap in the manager
    // before loading does not get here through the manager.
    static const Platform::KeyboardLayoutTable table = [] {
        std::string note;
        Platform::KeyboardLayoutTable read = Platform::readSystemKeyboardLayout(&note);
        if (!note.empty())
            logMessage(LOG_KIND_WARNING, 100, L"Keyboard: " + fromUtf8(note));
        return read;
    }();
    return table;
}

} // namespace

KeyType keyTypeFromString(const std::wstring& text)
{
    // An unknown or empty word gives KT_REST, the type that text entry ignores.
    for (const KeyTypeWord& word : KEY_TYPE_WORDS)
        if (text == word.longWord || text == word.shortWord)
            return word.type;
    return KT_REST;
}

std::wstring scanCodeToName(const unsigned char& code)
{
    // Returns the first entry of the code, which is why the alternative names stand at the end of
    // the table: code 14 gives "DIK_BACK", not "DIK_BACKSPACE". A code without an entry, such as
    // 84, gives an empty string.
    for (const KeyName& entry : KEY_NAMES)
        if (entry.code == code)
            return entry.name;
    return std::wstring();
}

unsigned char nameToScanCode(const std::wstring& name)
{
    // Accepts the alternative names too, with exact case. No entry has code 0, so 0 can stand for
    // "unknown name".
    for (const KeyName& entry : KEY_NAMES)
        if (name == entry.name)
            return entry.code;
    return 0;
}

// [SECTION] TextEditState

TextEditState::TextEditState(const std::wstring& text, const wchar_t& cursorCharacter, unsigned cursorPosition,
                             const unsigned& maximumLength, const bool& cursorMovable)
    : maximumLength(maximumLength), cursorCharacter(cursorCharacter), cursorMovable(cursorMovable)
{
    // Walks whole characters until the requested number of UTF-16 units is reached, so the split
    // cannot fall inside a surrogate pair. With one-unit "a", a two-unit character and "b",
    // position 2 is passed at 1 + 2 = 3 units, and the cursor lands behind the second character.
    size_t split = 0;
    unsigned units = 0;
    while (split < text.size() && units < cursorPosition)
        units += utf16Units(text[split++]);
    // A position at or beyond the end puts the whole text before the cursor and leaves the part
    // after it empty; an empty text ends here as well.
    if (units < cursorPosition || split >= text.size()) {
        beforeCursor = text;
        return;
    }
    beforeCursor = text.substr(0, split);
    afterCursor = text.substr(split);
}

// The cursor character is inserted only into the returned copy. It is not part of the stored text
// and does not count in getLength.
std::wstring TextEditState::getText(const bool& withCursor) const
{
    std::wstring text = beforeCursor;
    if (withCursor)
        text += cursorCharacter;
    return text + afterCursor;
}

unsigned TextEditState::getLength() const
{
    return utf16Length(beforeCursor) + utf16Length(afterCursor);
}

// [SECTION] TastaturLayout: building from the keymap

TastaturLayout::TastaturLayout(XMLNode& node)
    : TastaturLayout(node, systemKeymap())
{
}

TastaturLayout::TastaturLayout(XMLNode& node, const Platform::KeyboardLayoutTable& keymap,
                               const std::wstring& fileName)
    : NamedObject(node), m_fileName(fileName)
{
    // The keymap has to come first: it writes all 256 keys and would wipe out whatever the file
    // had set. Keys the file does not mention keep their keymap values.
    buildFromKeymap(keymap);
    applyFile(node);
}

void TastaturLayout::buildFromKeymap(const Platform::KeyboardLayoutTable& keymap)
{
    for (int code = 0; code < 256; ++code) {
        const Platform::KeyCharacters& keys = keymap.keys[code];
        const char32_t characters[STATE_COUNT] = {keys.normal, keys.shift, keys.altGr};
        // This type applies only to states in which the keymap types nothing. F1 (59) without a
        // character becomes KT_STEUER, while a listed keypad key that the keymap lets type "7"
        // becomes KT_NUMBER for that state.
        const KeyType baseType = isControlKey(code) ? KT_STEUER : KT_REST;
        for (int state = 0; state < STATE_COUNT; ++state) {
            m_chars[code][state] = wchar_t(characters[state]);
            m_types[code][state] = characters[state] == 0 ? baseType : classifyCharacter(wchar_t(characters[state]));
        }

        // Every name is the character without modifier, a to z in capitals.
        wchar_t shown = m_chars[code][STATE_NORMAL];
        // Only a to z are raised to capitals; a letter such as 0xE4 stays small in the names.
        if (shown >= L'a' && shown <= L'z')
            shown = wchar_t(shown - L'a' + L'A');
        for (std::wstring& name : m_names[code])
            name = std::wstring(1, shown);
        // Name 6 goes by the key's position and name 7 by what it types. On a German layout code
        // 21 types "z", so name 6 is "DIK_Y" and name 7 is "DIK_Z".
        m_names[code][6] = scanCodeToName(static_cast<unsigned char>(code));
        m_names[code][7] = shown == 0 ? std::wstring(L"DIK_") : L"DIK_" + std::wstring(1, shown);
    }
    // Runs after the loop above so that the fixed names replace the generated ones. Empty entries
    // are skipped, which leaves the generated name in that position.
    for (const BuiltInNames& builtIn : BUILT_IN_NAMES)
        for (int i = 0; i < 5; ++i)
            if (builtIn.names[i][0] != 0)
                m_names[builtIn.code][i] = builtIn.names[i];
}

// [SECTION] TastaturLayout: the layout file

void TastaturLayout::warn(const XMLNode& entry, const std::wstring& message) const
{
    logDataError(m_fileName, entry.getLine(), L"keyboard layout \"" + getName() + L"\": " + message);
}

// The element is walked once per kind of entry, so the order between different kinds in the file
// does not matter. Within one kind the file order counts: a later entry for the same key, button
// or axis overrides an earlier one.
void TastaturLayout::applyFile(XMLNode& node)
{
    applyAxisEntries(node, L"MOUSE_AXIS", m_mouseAxisNames);
    applyAxisEntries(node, L"JOY_AXIS", m_joyAxisNames);
    applyButtonEntries(node, L"JOY_BUTTON", L"JOY_", JOY_BUTTON_COUNT, m_joyButtonNames);
    applyButtonEntries(node, L"MOUSE_BUTTON", L"MB_", MOUSE_BUTTON_COUNT, m_mouseButtonNames);
    for (XMLNode* entry : node.children())
        if (entry->getName() == L"KEY")
            applyKeyEntry(*entry);
}

// `names` must have room for ACHSE_COUNT strings, because the index found among the axis names is
// used on it directly.
void TastaturLayout::applyAxisEntries(XMLNode& node, const wchar_t* kind, std::wstring* names)
{
    for (XMLNode* entry : node.children()) {
        if (entry->getName() != kind)
            continue;
        // Marked before the checks, so an entry that is skipped with a warning counts as read too.
        entry->markRead();
        XMLAttribute* axisName = entry->getAttribute(L"AXIS_NAME");
        XMLAttribute* text = entry->getAttribute(L"STRING");
        // Stays -1 when AXIS_NAME is missing or matches no axis name, and both cases are reported
        // by the same warning.
        int axis = -1;
        for (int i = 0; axisName && i < ACHSE_COUNT; ++i)
            if (axisName->getValue() == achseName(i))
                axis = i;
        if (axis < 0) {
            warn(*entry, std::wstring(kind) + L" with the axis name \"" + (axisName ? axisName->getValue() : L"") +
                 L"\", which is no axis; entry skipped");
            continue;
        }
        // An entry without STRING is accepted silently and leaves the axis name as it was.
        if (text)
            names[axis] = text->getValue();
    }
}

void TastaturLayout::applyButtonEntries(XMLNode& node, const wchar_t* kind, const wchar_t* prefix, int count,
                                        std::wstring* names)
{
    const std::wstring start = prefix;
    for (XMLNode* entry : node.children()) {
        if (entry->getName() != kind)
            continue;
        entry->markRead();
        XMLAttribute* buttonName = entry->getAttribute(L"BUTTON_NAME");
        XMLAttribute* text = entry->getAttribute(L"STRING");
        const std::wstring value = buttonName ? buttonName->getValue() : std::wstring();
        // The prefix and the button number in one or two digits; nothing else.
        int button = -1;
        // The size check comes first because substr throws when its start lies beyond the end, as
        // it would for a value shorter than the prefix.
        const std::wstring digits = value.size() > start.size() ? value.substr(start.size()) : std::wstring();
        if (value.compare(0, start.size(), start) == 0 && !digits.empty() && digits.size() <= 2) {
            // Reads the digits from left to right: "JOY_12" gives 1, then 1 * 10 + 2 = 12. A
            // character that is no digit turns the number into -1, and the test for button >= 0
            // keeps it there, so "JOY_x1" is rejected. The two-digit limit keeps the value at 99
            // or below.
            button = 0;
            for (wchar_t digit : digits)
                button = (digit >= L'0' && digit <= L'9' && button >= 0) ? button * 10 + (digit - L'0') : -1;
        }
        if (button < 0 || button >= count) {
            warn(*entry, std::wstring(kind) + L" with the button name \"" + value + L"\", which is no button from " + start +
                 L"0 to " + start + std::to_wstring(count - 1) + L"; entry skipped");
            continue;
        }
        if (text)
            names[button] = text->getValue();
    }
}

// Applies attributes first and child elements after them, so when both give a value the child's
// stays. Bad names and types are logged, but the rest of the entry still takes effect.
void TastaturLayout::applyKeyEntry(XMLNode& entry)
{
    entry.markRead();
    // The key edited; a name that is no key name edits key code 0, which no key sends.
    unsigned char key = 0;
    if (XMLAttribute* keyName = entry.getAttribute(L"KEY_NAME")) {
        key = nameToScanCode(keyName->getValue());
        if (key == 0)
            warn(entry, L"KEY_NAME \"" + keyName->getValue() + L"\" is no DirectInput key name; the entry edits key code 0");
        // Starts at 1 because name 0 is the displayed name, which this function changes only
        // through STRING. Names that already hold something are kept.
        for (int i = 1; i < NAMES_PER_KEY; ++i)
            if (m_names[key][i].empty())
                m_names[key][i] = keyName->getValue();
    } else {
        warn(entry, L"KEY without KEY_NAME; the entry edits key code 0");
    }

    // An attribute that is present but empty stores 0, so the key types nothing in that state; a
    // missing attribute changes nothing. The type is not derived again from the new character: a
    // key that was KT_REST needs a KEY_TYPE as well before text entry accepts it.
    for (int state = 0; state < STATE_COUNT; ++state)
        if (XMLAttribute* character = entry.getAttribute(stateAttributeName(state)))
            m_chars[key][state] = firstCharacter(character->getValue());
    if (XMLAttribute* text = entry.getAttribute(L"STRING"))
        m_names[key][0] = text->getValue();
    if (XMLAttribute* type = entry.getAttribute(L"KEY_TYPE")) {
        if (!isKeyTypeWord(type->getValue()))
            warn(entry, L"KEY_TYPE \"" + type->getValue() + L"\" is no key type; using KT_REST");
        // The attribute form sets the type for all three modifier states at once; the child
        // elements below can then give a single state its own type.
        const KeyType keyType = keyTypeFromString(type->getValue());
        for (KeyType& stateType : m_types[key])
            stateType = keyType;
    }

    // The child forms win over the attributes.
    for (int state = 0; state < STATE_COUNT; ++state) {
        XMLNode* child = entry.getChild(stateAttributeName(state));
        if (!child)
            continue;
        // The character is taken from the child's first property, and a child without properties
        // leaves it alone. Its KEY_TYPE is handled separately, so a child may change the type
        // without touching the character.
        if (child->getPropertyCount() > 0)
            m_chars[key][state] = firstCharacter(child->getProperty(0)->getValue());
        if (XMLAttribute* type = child->getAttribute(L"KEY_TYPE")) {
            if (!isKeyTypeWord(type->getValue()))
                warn(*child, L"KEY_TYPE \"" + type->getValue() + L"\" is no key type; using KT_REST");
            m_types[key][state] = keyTypeFromString(type->getValue());
        }
    }
    if (XMLNode* text = entry.getChild(L"STRING"))
        if (text->getPropertyCount() > 0)
            m_names[key][0] = text->getProperty(0)->getValue();
}

// [SECTION] TastaturLayout: queries

TastaturLayout::ModifierState TastaturLayout::modifierState(KeyState* keys)
{
    // Without a key state the plain column is used, so lookups also work when no keyboard is at
    // hand.
    if (!keys)
        return STATE_NORMAL;
    // Shift is tested before the right Alt key, so with both held the Shift column is used.
    if (keys->isKeyDown(DIK_LSHIFT, true) || keys->isKeyDown(DIK_RSHIFT, true))
        return STATE_SHIFT;
    if (keys->isKeyDown(DIK_RMENU, true))
        return STATE_ALTGR;
    return STATE_NORMAL;
}

bool TastaturLayout::findKeyByName(const std::wstring& name, unsigned char& key) const
{
    // Searches all names of a code before going to the next, so the lowest code wins when several
    // keys share a name. `key` is left untouched when nothing matches.
    for (int code = 0; code < 256; ++code)
        for (const std::wstring& keyName : m_names[code])
            if (keyName == name) {
                key = static_cast<unsigned char>(code);
                return true;
            }
    return false;
}

bool TastaturLayout::findKeyByChar(const wchar_t& character, unsigned char& key) const
{
    // The lowest code wins, whichever modifier state types the character, and the caller is not
    // told which state that was. Searching for the null character finds the first state that types
    // nothing.
    for (int code = 0; code < 256; ++code)
        for (wchar_t typed : m_chars[code])
            if (typed == character) {
                key = static_cast<unsigned char>(code);
                return true;
            }
    return false;
}

bool TastaturLayout::getChar(const unsigned char& key, wchar_t& character, KeyState* keys) const
{
    // `character` is overwritten in any case: it becomes 0 when the function returns false.
    character = m_chars[key][modifierState(keys)];
    return character != 0;
}

KeyType TastaturLayout::getKeyType(const unsigned char& key, KeyState* keys) const
{
    return m_types[key][modifierState(keys)];
}

std::wstring TastaturLayout::getKeyName(const unsigned char& key) const
{
    return m_names[key][0];
}

std::wstring TastaturLayout::getTypeableChars() const
{
    std::wstring characters;
    // Characters come in order of key code, then plain, Shift, AltGr. Nothing is filtered for
    // duplicates, so a digit typed by both the main row and the keypad appears twice.
    for (int code = 0; code < 256; ++code)
        for (int state = 0; state < STATE_COUNT; ++state) {
            const KeyType type = m_types[code][state];
            if (m_chars[code][state] != 0 && type != KT_STEUER && type != KT_REST)
                characters += m_chars[code][state];
        }
    return characters;
}

// `key` cannot leave the table, being an unsigned char, but `state` is used unchecked and must be
// one of the three column indices.
wchar_t TastaturLayout::getCharIn(const unsigned char& key, ModifierState state) const
{
    return m_chars[key][state];
}

KeyType TastaturLayout::getKeyTypeIn(const unsigned char& key, ModifierState state) const
{
    return m_types[key][state];
}

std::wstring TastaturLayout::getKeyNameAt(const unsigned char& key, int index) const
{
    if (index < 0 || index >= NAMES_PER_KEY)
        return std::wstring();
    return m_names[key][index];
}

std::wstring TastaturLayout::getMouseButtonName(int button) const
{
    return button >= 0 && button < MOUSE_BUTTON_COUNT ? m_mouseButtonNames[button] : std::wstring();
}

std::wstring TastaturLayout::getMouseAxisName(int axis) const
{
    return axis >= 0 && axis < ACHSE_COUNT ? m_mouseAxisNames[axis] : std::wstring();
}

std::wstring TastaturLayout::getJoyButtonName(int button) const
{
    return button >= 0 && button < JOY_BUTTON_COUNT ? m_joyButtonNames[button] : std::wstring();
}

std::wstring TastaturLayout::getJoyAxisName(int axis) const
{
    return axis >= 0 && axis < ACHSE_COUNT ? m_joyAxisNames[axis] : std::wstring();
}

// [SECTION] TastaturLayout: text entry

bool TastaturLayout::applyKeyToText(TextEditState& text, const unsigned char& key, KeyState* keys,
                                    bool refuseMarkup, bool refuseBar) const
{
    std::wstring& before = text.beforeCursor;
    std::wstring& after = text.afterCursor;
    // Type and character are both read with the same modifiers, so a key may be a control key in
    // one state and type a character in another. The return value tells whether the key was taken,
    // which is not the same as whether the text changed.
    const KeyType type = getKeyType(key, keys);
    if (type == KT_REST)
        return false;
    if (type == KT_BACKSPACE) {
        // KT_BACKSPACE works for the Backspace key alone; another key given this type by the file
        // does nothing here.
        if (key != DIK_BACK || before.empty())
            return false;
        before.pop_back();
        return true;
    }
    // The Delete key marked for the console still deletes in edit fields.
    if (type == KT_DEL && key == DIK_DELETE) {
        if (after.empty())
            return false;
        after.erase(0, 1);
        return true;
    }
    if (type == KT_STEUER) {
        switch (key) {
        case DIK_BACK:
            if (before.empty())
                return false;
            before.pop_back();
            return true;
        case DIK_DELETE:
            if (after.empty())
                return false;
            after.erase(0, 1);
            return true;
        case DIK_LEFT:
            if (before.empty() || !text.cursorMovable)
                return false;
            // Moving the cursor carries one character across the split: "ab" and "cd" become "a"
            // and "bcd". The joined text and its length stay the same, so no room check is needed.
            after.insert(after.begin(), before.back());
            before.pop_back();
            return true;
        case DIK_HOME:
            if (before.empty() || !text.cursorMovable)
                return false;
            // Joins the halves before clearing the first one; the reverse order would lose the
            // text before the cursor.
            after = before + after;
            before.clear();
            return true;
        case DIK_RIGHT:
            if (after.empty() || !text.cursorMovable)
                return false;
            before += after[0];
            after.erase(0, 1);
            return true;
        case DIK_END:
            if (after.empty() || !text.cursorMovable)
                return false;
            before += after;
            after.clear();
            return true;
        case DIK_RETURN:
            // The line break counts as one unit: with a maximum of 10 it is accepted at length 9
            // and refused at 10.
            if (text.getLength() + 1 > text.maximumLength)
                return false;
            before += L'\n';
            return true;
        default:
            return false;
        }
    }

    // Letters, digits, signs, other characters and keys the file made Delete keys type their
    // character, while the text has room for it.
    wchar_t character = 0;
    if (!getChar(key, character, keys))
        return false;
    // Counted in UTF-16 units: with a maximum of 10 and a length of 9, an ordinary character fits,
    // while one above 0xFFFF would make 11 and is refused.
    if (text.getLength() + utf16Units(character) > text.maximumLength)
        return false;
    const bool markup = character == L'"' || character == L'<' || character == L'=' || character == L'>';
    // A refused sign is swallowed: the function returns true although the text is unchanged. This
    // comes after the room check, so in a full text the same key returns false.
    if ((refuseMarkup && markup) || (refuseBar && character == L'|'))
        return true;
    before += character;
    return true;
}

// [SECTION] TastaturLayoutManager

TastaturLayoutManager* TastaturLayoutManager::getInstance()
{
    static TastaturLayoutManager manager;
    return &manager;
}

TastaturLayoutManager::TastaturLayoutManager() = default;

TastaturLayoutManager::~TastaturLayoutManager()
{
    // The layouts are created with new in `load` and given up through release, not delete.
    // Pointers obtained from findLayout or the layoutChanged signal do not keep this list alive.
    for (TastaturLayout* layout : m_layouts)
        layout->release();
    m_layouts.clear();
    m_activeLayout = nullptr;
}

void TastaturLayoutManager::setKeymap(const Platform::KeyboardLayoutTable& keymap)
{
    // Stores a copy, so the caller's table need not outlive the call. Layouts already loaded keep
    // the tables they were built with; only later loads use the new keymap.
    m_keymap = std::make_unique<Platform::KeyboardLayoutTable>(keymap);
}

void TastaturLayoutManager::setActive(TastaturLayout* layout)
{
    TastaturLayout* previous = m_activeLayout;
    // The new layout is stored before the signal goes out, so a handler that asks the manager
    // already sees it. The signal is also sent when both layouts are the same, and either of them
    // may be null.
    m_activeLayout = layout;
    layoutChanged.emit(previous, layout);
}

// Adds to the layouts already held and does not replace them. When the file names an active layout
// the signal can go out twice, first for the default and then for the named one.
void TastaturLayoutManager::load(XMLNode& root)
{
    bool first = true;
    for (XMLNode* child : root.children()) {
        if (child->getName() != L"TASTATUR_LAYOUT")
            continue;
        child->markRead();
        TastaturLayout* layout = new TastaturLayout(*child, m_keymap ? *m_keymap : systemKeymap(), m_fileName);
        m_layouts.push_back(layout);
        if (first) {
            first = false;
            // Takes the front of the whole list, so a further load starts again from the first
            // layout ever loaded, not from the first one in the new file.
            setActive(m_layouts.front());
        }
    }
    if (first) {
        logDataError(m_fileName, root.getLine(), L"no TASTATUR_LAYOUT in the file; no keyboard layout loaded");
        return;
    }
    if (XMLAttribute* active = root.getAttribute(L"ACTIVE_LAYOUT")) {
        // Looked up after the loop, so the attribute can name any layout in the file or one from
        // an earlier load. The message below may use m_activeLayout because the loop has set it by
        // then.
        if (TastaturLayout* layout = findLayout(active->getValue()))
            setActive(layout);
        else
            logDataError(m_fileName, root.getLine(),
                         L"ACTIVE_LAYOUT \"" + active->getValue() + L"\" names no layout; keeping \"" +
                             m_activeLayout->getName() + L"\"");
    }
}

bool TastaturLayoutManager::loadFile(const std::wstring& path)
{
    XMLNode root;
    if (!readXML(root, path, 0)) {
        logDataError(path, 0, L"cannot be read as a property file (" + describeReadFailure(path) + L"); no keyboard layout loaded");
        return false;
    }
    const size_t before = m_layouts.size();
    // Must be set before `load`, which puts it into its messages and passes it to each new layout.
    // When reading fails the earlier name stays.
    m_fileName = path;
    load(root);
    // The count is compared because `load` reports nothing itself: a readable file without any
    // layout gives false.
    return m_layouts.size() > before;
}

TastaturLayout* TastaturLayoutManager::findLayout(const std::wstring& name) const
{
    // Searches from the newest to the oldest, so of several layouts with one name the one loaded
    // last is found.
    for (auto it = m_layouts.rbegin(); it != m_layouts.rend(); ++it)
        if ((*it)->getName() == name)
            return *it;
    return nullptr;
}

} // namespace Lanthorn
