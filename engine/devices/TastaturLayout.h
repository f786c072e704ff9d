#pragma once
// Keyboard layouts and text entry.
//
// A `TastaturLayout` tells, for every DirectInput key code, which character the key types
// without modifier, with Shift and with AltGr, what kind of key it is in each of these states,
// and by which names it is known (name 0 is the name shown to the player). A layout starts
// from the system's keymap (platform/KeyboardLayoutSource.h) and is then corrected and
// completed by its element of the layout file "tastaturlayout.lay", which also names mouse
// buttons, mouse axes and controller buttons and axes. The process-wide
// `TastaturLayoutManager` holds the layouts of that file and the active one. The developer
// console types through the active layout, the menus look keys up by name and character, the
// bitmap-font builder asks for every character a layout can type, and the GUI's edit fields
// edit their texts with `TextEditState` and `TastaturLayout::applyKeyToText`.
//
// The layout file, in short:
//   <TASTATUR_LAYOUTS ACTIVE_LAYOUT="Deutsch">
//     <TASTATUR_LAYOUT NAME="Deutsch">
//       <MOUSE_AXIS AXIS_NAME="W+" STRING="Mausrad hoch"/>       (JOY_AXIS likewise)
//       <JOY_BUTTON BUTTON_NAME="JOY_0" STRING="Knopf 1"/>       (JOY_0 to JOY_63)
//       <MOUSE_BUTTON BUTTON_NAME="MB_0" STRING="Linke Maustaste"/> (MB_0 to MB_7)
//       <KEY KEY_NAME="DIK_Y" CHAR_NORMAL="z" CHAR_SHIFT="Z" KEY_TYPE="KT_LETTER" STRING="Z"/>
//       <KEY KEY_NAME="DIK_Q"> <CHAR_ALTGR KEY_TYPE="KT_SATZ"> "|@|" </CHAR_ALTGR> </KEY>
//     </TASTATUR_LAYOUT>
//   </TASTATUR_LAYOUTS>
// Within a layout the entries are applied kind by kind (mouse axes, controller axes,
// controller buttons, mouse buttons, keys), each kind in file order. A child element of a key
// wins over the attribute of the same name.
//
// [SECTION] Key types and key names
// [SECTION] TextEditState
// [SECTION] TastaturLayout
// [SECTION] TastaturLayoutManager

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "engine/devices/InputStates.h"
#include "platform/KeyboardLayoutSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class XMLNode;

// [SECTION] Key types and key names

// The kind of a key in one modifier state; exactly one bit is set.
enum KeyType : std::uint32_t {
    KT_LETTER = 1,     // a letter
    KT_NUMBER = 2,     // a digit
    KT_SATZ = 4,       // punctuation and other signs
    KT_SONDER = 8,     // another printable character (space included)
    KT_STEUER = 16,    // a control key: cursor keys, Backspace, Escape, function keys, modifiers
    KT_REST = 32,      // a key that types nothing
    KT_BACKSPACE = 64, // Backspace (only when the layout file says so)
    KT_DEL = 128,      // Delete (only when the layout file says so)
};

// The key type a layout file names: "KT_LETTER" or "LETTER" and so on for the eight types,
// compared exactly; any other text gives KT_REST.
KeyType keyTypeFromString(const std::wstring& text);

// DirectInput's name of a key code ("DIK_ESCAPE" for 1, "DIK_Q" for 16, "DIK_RMENU" for
// 184); empty for the codes DirectInput gives no name.
std::wstring scanCodeToName(const unsigned char& code);

// The key code of a DirectInput name, its other names included ("DIK_BACKSPACE",
// "DIK_RALT", "DIK_PGDN" ...), compared exactly; 0 for any other text.
unsigned char nameToScanCode(const std::wstring& name);

// [SECTION] TextEditState

// A text being edited with a cursor: the part left of the cursor and the part right of it,
// the most characters the text may hold, the character that marks the cursor, and whether
// the cursor keys may move the cursor. The GUI's edit fields and the developer console hand
// it to `TastaturLayout::applyKeyToText` for every typed key. Lengths and positions count
// UTF-16 code units, as the texts are stored; the cursor never splits a character.
class TextEditState {
public:
    std::wstring beforeCursor;
    std::wstring afterCursor;
    // Typing stops when the text holds this many UTF-16 code units (or more).
    unsigned maximumLength = 0;
    // Shown at the cursor position by getText(true).
    wchar_t cursorCharacter = 0;
    // Whether Left, Right, Home and End move the cursor.
    bool cursorMovable = true;

    // Splits `text` at `cursorPosition` (UTF-16 code units from the start; a position inside
    // a surrogate pair moves behind it); a position at or past the end puts the whole text
    // before the cursor.
    TextEditState(const std::wstring& text, const wchar_t& cursorCharacter, unsigned cursorPosition,
                  const unsigned& maximumLength, const bool& cursorMovable);

    // The text left of the cursor, the cursor character when `withCursor`, the text right of it.
    std::wstring getText(const bool& withCursor) const;
    // The length of the whole text in UTF-16 code units (the unit of the maximum length).
    unsigned getLength() const;
};

// [SECTION] TastaturLayout

// One keyboard layout (see the file comment): per key code three characters and three key
// types (without modifier, with Shift, with AltGr) and eight names, and the names of mouse
// buttons and axes and of controller buttons and axes. Built once from the system's keymap
// and the layout file's element; fixed afterwards. The manager owns the layouts.
class TastaturLayout : public NamedObject {
public:
    // The modifier states a key is read in.
    enum ModifierState { STATE_NORMAL = 0, STATE_SHIFT = 1, STATE_ALTGR = 2 };
    static constexpr int STATE_COUNT = 3;
    static constexpr int NAMES_PER_KEY = 8;
    static constexpr int JOY_BUTTON_COUNT = 64;

    // Builds the layout of a "TASTATUR_LAYOUT" element from the system's keymap (read once
    // per process) and the element's corrections.
    explicit TastaturLayout(XMLNode& node);
    // The same from a given keymap table; `fileName` names the layout file in log lines
    // about entries that are skipped.
    TastaturLayout(XMLNode& node, const Platform::KeyboardLayoutTable& keymap,
                   const std::wstring& fileName = L"tastaturlayout.lay");

    // The first key code, from 0 up, one of whose eight names (tried from name 0 to name 7)
    // is exactly `name`; false when no key has it.
    bool findKeyByName(const std::wstring& name, unsigned char& key) const;
    // The first key code, from 0 up, that types `character` without modifier, with Shift or
    // with AltGr (tried in this order per key); false when none does.
    bool findKeyByChar(const wchar_t& character, unsigned char& key) const;
    // The character the key types in the modifier state of `keys` (none given: without
    // modifier); false when it types none.
    bool getChar(const unsigned char& key, wchar_t& character, KeyState* keys) const;
    // The key's type in the modifier state of `keys` (none given: without modifier).
    KeyType getKeyType(const unsigned char& key, KeyState* keys) const;
    // The key's display name (name 0).
    std::wstring getKeyName(const unsigned char& key) const;
    // Every character the layout types with a key whose type in that state is neither
    // KT_STEUER nor KT_REST, in key-code order and per key without modifier, with Shift, with
    // AltGr; a character typed by several keys comes several times.
    std::wstring getTypeableChars() const;
    // Applies one typed key to the text: inserts the key's character before the cursor,
    // removes characters with Backspace and Delete (also when the layout file marks them for
    // the console), moves the cursor with Left, Right, Home and End (when movable), and inserts
    // a line feed with Enter. Nothing is inserted that would take the text past its maximum
    // length; removing and moving still work then. With `refuseMarkup` the characters " < = > are swallowed, with
    // `refuseBar` the vertical bar: they are not inserted, but the key counts as used. True
    // when the key was used.
    bool applyKeyToText(TextEditState& text, const unsigned char& key, KeyState* keys, bool refuseMarkup,
                        bool refuseBar) const;

    // The modifier state of `keys`: Shift when either Shift key is down, else AltGr when the
    // right Alt key is down, else none (no record: none). Caps Lock plays no part; the keys
    // are read also while the developer console is open.
    static ModifierState modifierState(KeyState* keys);

    // The character (0 = none) and the type of the key in one modifier state.
    wchar_t getCharIn(const unsigned char& key, ModifierState state) const;
    KeyType getKeyTypeIn(const unsigned char& key, ModifierState state) const;
    // Name `index` (0 to 7) of the key; empty outside 0 to 7.
    std::wstring getKeyNameAt(const unsigned char& key, int index) const;
    // The names the layout file gave mouse buttons (0 to 7), mouse axes and controller axes
    // (`LanthornAchse`, 0 to 20) and controller buttons (0 to 63); empty when it gave none
    // and for numbers out of range.
    std::wstring getMouseButtonName(int button) const;
    std::wstring getMouseAxisName(int axis) const;
    std::wstring getJoyButtonName(int button) const;
    std::wstring getJoyAxisName(int axis) const;

private:
    void buildFromKeymap(const Platform::KeyboardLayoutTable& keymap);
    void applyFile(XMLNode& node);
    void applyAxisEntries(XMLNode& node, const wchar_t* kind, std::wstring* names);
    void applyButtonEntries(XMLNode& node, const wchar_t* kind, const wchar_t* prefix, int count,
                            std::wstring* names);
    void applyKeyEntry(XMLNode& entry);
    // Logs a problem of the layout file at the entry's line.
    void warn(const XMLNode& entry, const std::wstring& message) const;

    wchar_t m_chars[256][STATE_COUNT];
    std::wstring m_names[256][NAMES_PER_KEY];
    KeyType m_types[256][STATE_COUNT];
    std::wstring m_mouseButtonNames[MOUSE_BUTTON_COUNT];
    std::wstring m_mouseAxisNames[ACHSE_COUNT];
    std::wstring m_joyButtonNames[JOY_BUTTON_COUNT];
    std::wstring m_joyAxisNames[ACHSE_COUNT];
    std::wstring m_fileName;
};

// [SECTION] TastaturLayoutManager

// The keyboard layouts of the process: those of the layout file and the active one. The
// game's loading sequence loads the file once; the console, the menus and the edit fields
// ask for the active layout, which is null until a file with layouts was loaded.
class TastaturLayoutManager : public has_slots {
public:
    // Emitted whenever the active layout is set: the previous one (may be null) and the new one.
    signal2<TastaturLayout*, TastaturLayout*> layoutChanged;

    // The manager of the process, built on first use, destroyed at exit.
    static TastaturLayoutManager* getInstance();

    // An empty manager that builds its layouts from the system's keymap. The process uses
    // getInstance; tests build their own.
    TastaturLayoutManager();
    // Releases every layout.
    ~TastaturLayoutManager() override;
    TastaturLayoutManager(const TastaturLayoutManager&) = delete;
    TastaturLayoutManager& operator=(const TastaturLayoutManager&) = delete;

    // Builds a layout from every "TASTATUR_LAYOUT" child of the file's root, in order, and
    // appends it. The first layout of the list becomes active as soon as the first one of
    // this call is appended; then the root's "ACTIVE_LAYOUT" names the active one (a name no
    // layout has keeps it). Each change of the active layout emits layoutChanged. A root
    // without layouts is logged and changes nothing.
    void load(XMLNode& root);
    // Reads the layout file at `path` (through the file layer's search order) and loads it.
    // False, with a log line, when the file cannot be read or holds no layout.
    bool loadFile(const std::wstring& path);

    // The active layout; null before a layout was loaded.
    TastaturLayout* getActiveLayout() const { return m_activeLayout; }
    // The last layout, from the end of the list, whose name is exactly `name`; null when none.
    TastaturLayout* findLayout(const std::wstring& name) const;
    // Every layout, in the order they were loaded.
    const std::vector<TastaturLayout*>& getLayouts() const { return m_layouts; }

    // Builds later layouts from this keymap instead of the system's (tests, tools).
    void setKeymap(const Platform::KeyboardLayoutTable& keymap);

private:
    void setActive(TastaturLayout* layout);

    std::vector<TastaturLayout*> m_layouts; // one reference each
    TastaturLayout* m_activeLayout = nullptr;
    std::unique_ptr<Platform::KeyboardLayoutTable> m_keymap; // null: the system's
    std::wstring m_fileName = L"tastaturlayout.lay";
};

} // namespace Lanthorn
