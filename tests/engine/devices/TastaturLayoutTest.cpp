// Keyboard layouts: built from xkb keymaps ("us" and "de" by name), corrected by the layout
// file, key names both ways, the layout manager, and typed keys editing texts.

#include "engine/devices/TastaturLayout.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/DirectInputInterface.h"
#include "tests/engine/devices/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Lanthorn;

// [SECTION] Fixtures

const Platform::KeyboardLayoutTable& keymap(const char* name)
{
    // Both tables are static, so the references handed out stay valid until the process ends.
    // Layouts and managers in every test can share them, and the keymaps are read from xkb one
    // time only.
    static Platform::KeyboardLayoutTable us;
    static Platform::KeyboardLayoutTable de;
    // Initialising this static runs the lambda on the first call and never again. Each read stands
    // to the left of `&& ok` or alone, so the German keymap is read even when the US one failed. A
    // failure is reported in whichever test called first; later callers get the same tables
    // without a new report.
    static bool read = [] {
        std::string error;
        bool ok = Platform::readKeyboardLayoutByName("us", "", us, &error);
        ok = Platform::readKeyboardLayoutByName("de", "", de, &error) && ok;
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    (void)read;
    // Every name other than "de" gives the US table. A test for a third keymap needs its own
    // static table, its own read above and its own branch here.
    return std::string(name) == "de" ? de : us;
}

// A property tree from the text of a property file.
std::unique_ptr<XMLNode> tree(const std::wstring& text)
{
    auto root = std::make_unique<XMLNode>();
    // An expectation, not an assertion: after a failed read the test goes on with whatever the
    // tree holds, so this message is the one to look at first when later checks fail too.
    EXPECT_TRUE(readXML(*root, text, 1)) << "the test's own file text must read";
    return root;
}

// A layout built from a keymap and the element's corrections.
std::unique_ptr<TastaturLayout> layoutFrom(const char* keymapName, const std::wstring& element)
{
    // The tree dies when this function returns, while the layout lives on in the test. The tests
    // therefore also depend on a layout not pointing back into the tree it was built from. The
    // keymap table has no such limit, being static.
    std::unique_ptr<XMLNode> root = tree(element);
    // The file name given here is the one that warnings about the element carry; the tests on bad
    // entries look for "test.lay" in the log.
    return std::make_unique<TastaturLayout>(*root, keymap(keymapName), L"test.lay");
}

std::unique_ptr<TastaturLayout> plainLayout(const char* keymapName)
{
    // An element without any KEY child corrects nothing, so the tests using this layout see what
    // the keymap and the built-in key names give by themselves.
    return layoutFrom(keymapName, L"<TASTATUR_LAYOUT NAME=\"plain\"/>");
}

// One key of a layout in one modifier state: its character and its type.
struct KeyCase {
    unsigned char key;
    TastaturLayout::ModifierState state;
    wchar_t character;
    KeyType type;
    const char* why;
};

// The state is passed straight to getCharIn and getKeyTypeIn, so no keyboard record is involved;
// how held keys select a state is tested separately. The key is printed as an int because an
// unsigned char would appear in the message as a character.
void expectKeys(const TastaturLayout& layout, std::initializer_list<KeyCase> cases)
{
    for (const KeyCase& c : cases) {
        EXPECT_EQ(layout.getCharIn(c.key, c.state), c.character) << int(c.key) << ": " << c.why;
        EXPECT_EQ(layout.getKeyTypeIn(c.key, c.state), c.type) << int(c.key) << ": " << c.why;
    }
}

// A folder of its own under the system's temporary folder, removed afterwards.
struct TempFolder {
    fs::path path;
    TempFolder()
    {
        // The process id keeps test processes running at the same time out of each other's files.
        // Within one process the path is the same for every instance, so only one TempFolder may
        // be alive at a time: the first destructor would remove the folder for both.
        path = fs::temp_directory_path() / ("keyboard-layout-test-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path write(const char* name, const std::string& bytes) const
    {
        // Binary mode writes the bytes unchanged, including NULs, since a std::string knows its
        // length. The stream is a temporary that is destroyed at the end of this statement, so the
        // file is flushed and closed before its path is returned and read.
        std::ofstream(path / name, std::ios::binary) << bytes;
        return path / name;
    }
};

// [SECTION] Building from the keymap

TEST(TastaturLayout, GermanKeymapGivesCharactersTypesAndNames)
{
    const std::unique_ptr<TastaturLayout> de = plainLayout("de");
    using S = TastaturLayout::ModifierState;
    // Character and type are separate answers, and both depend on the state. Delete has character
    // 0 but is still KT_STEUER, while the left Windows key has character 0 and is KT_REST.
    // DIK_GRAVE is KT_REST alone and KT_SATZ with Shift. The DIK names mean places on the US
    // keyboard, which is why DIK_SEMICOLON types an umlaut here.
    expectKeys(*de, {
        {DIK_Q, S::STATE_NORMAL, L'q', KT_LETTER, "letter"},
        {DIK_Q, S::STATE_SHIFT, L'Q', KT_LETTER, "capital letter"},
        {DIK_Q, S::STATE_ALTGR, L'@', KT_SATZ, "the at sign is a sign"},
        {DIK_2, S::STATE_NORMAL, L'2', KT_NUMBER, "digit"},
        {DIK_2, S::STATE_SHIFT, L'"', KT_SATZ, "quote"},
        {DIK_SEMICOLON, S::STATE_NORMAL, L'\u00F6', KT_LETTER, "umlauts are letters"},
        {DIK_SPACE, S::STATE_NORMAL, L' ', KT_SONDER, "space is another printable character"},
        {DIK_RETURN, S::STATE_NORMAL, L'\r', KT_STEUER, "Enter types a control character"},
        {DIK_BACK, S::STATE_NORMAL, 0x08, KT_STEUER, "Backspace too"},
        {DIK_DELETE, S::STATE_NORMAL, 0, KT_STEUER, "Delete types nothing and is a control key"},
        {DIK_LEFT, S::STATE_SHIFT, 0, KT_STEUER, "cursor keys are control keys in every state"},
        {DIK_F1, S::STATE_NORMAL, 0, KT_STEUER, "function keys are control keys"},
        {DIK_LSHIFT, S::STATE_NORMAL, 0, KT_STEUER, "modifiers are control keys"},
        {DIK_GRAVE, S::STATE_NORMAL, 0, KT_REST, "a dead key types nothing and keeps its base type"},
        {DIK_GRAVE, S::STATE_SHIFT, L'\u00B0', KT_SATZ, "the same key with Shift types the degree sign"},
        {DIK_LWIN, S::STATE_NORMAL, 0, KT_REST, "a key that types nothing"},
        {0, S::STATE_NORMAL, 0, KT_REST, "code 0 is no key"},
    });

    // Names 0 to 5 of an ordinary key start out alike, made from its character without modifier: q
    // becomes Q. Names 6 and 7 are the DirectInput forms checked below.
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(de->getKeyNameAt(DIK_Q, i), L"Q") << "name " << i << " is the capital letter";
    }
    EXPECT_EQ(de->getKeyNameAt(DIK_Q, 6), L"DIK_Q");
    EXPECT_EQ(de->getKeyNameAt(DIK_Q, 7), L"DIK_Q");
    EXPECT_EQ(de->getKeyNameAt(DIK_SEMICOLON, 0), L"\u00F6") << "only a to z become capitals";
    // The two DirectInput names differ as soon as the keymap moves a letter. DIK_Y types z on the
    // German keymap, so name 7 is "DIK_" plus Z, while name 6 still gives the place, DIK_Y.
    EXPECT_EQ(de->getKeyNameAt(DIK_Y, 7), L"DIK_Z") << "name 7 follows the character, name 6 the place";
    EXPECT_EQ(de->getKeyNameAt(DIK_Y, 6), L"DIK_Y");
    // The expected text has length one and holds a NUL; it is not the empty string, and a
    // comparison with L"" would fail. This matters for corrections from a layout file, where only
    // an empty name gets filled from KEY_NAME.
    EXPECT_EQ(de->getKeyNameAt(DIK_F1, 3), std::wstring(1, L'\0')) << "a key without character: one NUL";
    EXPECT_EQ(de->getKeyNameAt(DIK_F1, 7), L"DIK_");
    EXPECT_EQ(de->getKeyNameAt(DIK_Q, 8), L"") << "names past 7 do not exist";
    EXPECT_EQ(de->getKeyName(DIK_LCONTROL), L"LCONTROL") << "built-in name";
    EXPECT_EQ(de->getKeyNameAt(DIK_RMENU, 4), L"Alt Gr");
    // Built-in names are given per name slot. Where the slot is empty, the name made from the
    // key's character stays, which for Tab is the tab character itself.
    EXPECT_EQ(de->getKeyNameAt(DIK_TAB, 2), std::wstring(1, L'\t')) << "an empty built-in cell keeps the key's own name";
}

TEST(TastaturLayout, ModifiersChooseTheStateShiftFirstCapsLockNever)
{
    const std::unique_ptr<TastaturLayout> de = plainLayout("de");
    struct Case {
        std::vector<unsigned char> down;
        wchar_t expected;
        const char* why;
    };
    // Each row holds some keys down and then asks what DIK_Q types. The German Q suits this
    // because its three states give three different characters, q, Q and @, so the answer shows
    // which state was chosen.
    const Case cases[] = {
        {{}, L'q', "no modifier"},
        {{DIK_LSHIFT}, L'Q', "left Shift"},
        {{DIK_RSHIFT}, L'Q', "right Shift"},
        {{DIK_RMENU}, L'@', "AltGr is the right Alt key"},
        {{DIK_LMENU, DIK_LCONTROL}, L'q', "left Alt with Ctrl is no AltGr"},
        {{DIK_RMENU, DIK_LSHIFT}, L'Q', "Shift wins over AltGr"},
        {{DIK_CAPITAL}, L'q', "Caps Lock plays no part"},
    };
    for (const Case& c : cases) {
        // A new record for each case, so that no modifier from the row before is still held.
        KeyState keys;
        // 0x80 is the bit by which a DirectInput keyboard record marks a key as held down.
        for (unsigned char key : c.down)
            keys.keys[key] = 0x80;
        wchar_t character = 0;
        EXPECT_TRUE(de->getChar(DIK_Q, character, &keys)) << c.why;
        EXPECT_EQ(character, c.expected) << c.why;
    }
    // Starting from x shows that getChar really writes q. The same variable then goes into the F1
    // query still holding q, so the last check proves that a key without character clears the
    // output to 0 as well as returning false.
    wchar_t character = L'x';
    EXPECT_TRUE(de->getChar(DIK_Q, character, nullptr));
    EXPECT_EQ(character, L'q') << "no keyboard record: no modifier";
    EXPECT_FALSE(de->getChar(DIK_F1, character, nullptr)) << "a key without character";
    EXPECT_EQ(character, 0);
}

TEST(TastaturLayout, ModifiersCountWhileTheConsoleIsOpen)
{
    const std::unique_ptr<TastaturLayout> us = plainLayout("us");
    DirectInputInterface devices(nullptr);
    devices.onConsoleToggled(true);
    // This is a reference into the device's own record, so the Shift key set next is seen through
    // the same KeyState that the open console affects. A copy of the record would have to carry
    // that console state along for the test to mean anything.
    KeyState& keys = devices.getStates().keyboard;
    keys.keys[DIK_LSHIFT] = 0x80;
    // Asserted because the rest depends on it. Only when isKeyDown denies the held Shift does the
    // capital A below prove that getChar and getKeyType find modifiers by another way than the
    // ordinary query.
    ASSERT_FALSE(keys.isKeyDown(DIK_LSHIFT)) << "the console hides the key from ordinary queries";
    wchar_t character = 0;
    EXPECT_TRUE(us->getChar(DIK_A, character, &keys));
    EXPECT_EQ(character, L'A');
    EXPECT_EQ(us->getKeyType(DIK_A, &keys), KT_LETTER);
}

TEST(TastaturLayout, FindsKeysByNameAndByCharacterFromTheLowestCode)
{
    const std::unique_ptr<TastaturLayout> de = plainLayout("de");
    const std::unique_ptr<TastaturLayout> us = plainLayout("us");
    struct NameCase {
        const wchar_t* name;
        bool found;
        unsigned char key;
        const char* why;
    };
    // Keys are searched in ascending code order, with all names of one key tried before the next
    // key. The text DIK_Z shows it: DIK_Y has code 21 and carries it as name 7, DIK_Z has code 44
    // and carries it as name 6, and the lower code wins. A search through name 6 of every key
    // first would find DIK_Z instead.
    const NameCase names[] = {
        {L"Strg", true, DIK_LCONTROL, "left Ctrl before right Ctrl"},
        {L"Shift", true, DIK_LSHIFT, "left Shift before right Shift"},
        {L"Alt Gr", true, DIK_RMENU, "built-in name 4"},
        {L"DIK_RETURN", true, DIK_RETURN, "DirectInput name (name 6)"},
        {L"Z", true, DIK_Y, "the German key that shows Z (name 0), not the place named DIK_Z"},
        {L"DIK_Z", true, DIK_Y, "name 7 follows the character: DIK_Y types z"},
        {L"strg", false, 0, "names are compared exactly"},
        {L"Nothing", false, 0, "no key has it"},
    };
    for (const NameCase& c : names) {
        // The preset is a code that no row expects, so a search that reports success without
        // writing the key is noticed. After a failed search the output is not compared, which
        // leaves its value open.
        unsigned char key = 0xEE;
        EXPECT_EQ(de->findKeyByName(c.name, key), c.found) << c.why;
        if (c.found) {
            EXPECT_EQ(int(key), int(c.key)) << c.why;
        }
    }

    struct CharCase {
        const TastaturLayout* layout;
        wchar_t character;
        bool found;
        unsigned char key;
        const char* why;
    };
    // A character is found in whichever modifier state types it: @ is reached through Shift on the
    // US layout and through AltGr on the German one. The result names just the key, not the
    // modifier it needs. For the carriage return two keys qualify, code 28 and the keypad's 156,
    // and the lower one wins.
    const CharCase characters[] = {
        {us.get(), L'@', true, DIK_2, "Shift+2 in the US layout"},
        {de.get(), L'@', true, DIK_Q, "AltGr+Q in the German layout"},
        {de.get(), L'z', true, DIK_Y, "by character, not by place"},
        {de.get(), L'\r', true, DIK_RETURN, "main Enter before keypad Enter"},
        {de.get(), L'\u00E9', false, 0, "a character no key types alone (the German layout types it through a dead key)"},
    };
    for (const CharCase& c : characters) {
        unsigned char key = 0xEE;
        EXPECT_EQ(c.layout->findKeyByChar(c.character, key), c.found) << c.why;
        if (c.found) {
            EXPECT_EQ(int(key), int(c.key)) << c.why;
        }
    }
}

TEST(TastaturLayout, TypeableCharactersLeaveOutControlKeysAndKeysThatTypeNothing)
{
    const std::unique_ptr<TastaturLayout> us = plainLayout("us");
    const std::wstring chars = us->getTypeableChars();
    // Escape (code 1) types a control character: the list starts with the digit row, each
    // key without modifier, then with Shift.
    EXPECT_EQ(chars.substr(0, 6), L"1!2@3#");
    EXPECT_NE(chars.find(L' '), std::wstring::npos) << "space is typeable";
    EXPECT_EQ(chars.find(L'\r'), std::wstring::npos) << "Enter is a control key";
    EXPECT_EQ(chars.find(L'\t'), std::wstring::npos) << "Tab is a control key";
    EXPECT_EQ(chars.find(wchar_t(0x1B)), std::wstring::npos) << "Escape is a control key";
    // The search must be for a single character. Given as a string literal, a NUL would count as
    // empty text, which is found at position 0 of every string.
    EXPECT_EQ(chars.find(wchar_t(0)), std::wstring::npos) << "keys without character add nothing";
    // The main slash key adds "/?", so two slashes in a row can come only from the keypad key,
    // which types the same without modifier and with Shift. Code that removes repeats from the
    // list would break this.
    EXPECT_NE(chars.find(L"//"), std::wstring::npos) << "repeats stay: keypad / types the same with Shift";
}

// [SECTION] Key names and key types

TEST(TastaturLayout, KeyNamesBothWaysWithAliasesAndCodesWithoutNames)
{
    struct Case {
        unsigned char code;
        const wchar_t* name;
        const char* why;
    };
    // Several codes have more than one name, and this direction must settle on one of them. The
    // rows with aliases fix which name is given, since it shows up as name 6 of a key.
    const Case toName[] = {
        {1, L"DIK_ESCAPE", "first code"},
        {14, L"DIK_BACK", "preferred over DIK_BACKSPACE"},
        {56, L"DIK_LMENU", "preferred over DIK_LALT"},
        {144, L"DIK_CIRCUMFLEX", "preferred over DIK_PREVTRACK"},
        {184, L"DIK_RMENU", "preferred over DIK_RALT"},
        {201, L"DIK_PGUP", "preferred over DIK_PRIOR"},
        {209, L"DIK_PGDN", "preferred over DIK_NEXT"},
        {237, L"DIK_MEDIASELECT", "last code"},
        {0, L"", "code 0 has no name"},
        {84, L"", "a gap in the codes"},
        {238, L"", "past the last named code"},
        {255, L"", "the highest code"},
    };
    for (const Case& c : toName) {
        EXPECT_EQ(scanCodeToName(c.code), c.name) << int(c.code) << ": " << c.why;
    }

    // Every alias is accepted in this direction. Code 0 is the answer for text that names no key,
    // and it is unambiguous because code 0 has no name of its own.
    const Case toCode[] = {
        {14, L"DIK_BACKSPACE", "alias"},
        {55, L"DIK_NUMPADSTAR", "alias"},
        {58, L"DIK_CAPITAL", "alias"},
        {144, L"DIK_PREVTRACK", "alias"},
        {184, L"DIK_RALT", "alias"},
        {208, L"DIK_DOWNARROW", "alias"},
        {209, L"DIK_NEXT", "alias"},
        {0, L"dik_q", "case counts"},
        {0, L"DIK_Q ", "a trailing blank counts"},
        {0, L"DIK_", "the prefix alone"},
        {0, L"", "empty text"},
        {0, L"Q", "a key's display name is no DirectInput name"},
    };
    for (const Case& c : toCode) {
        EXPECT_EQ(int(nameToScanCode(c.name)), int(c.code)) << c.why;
    }

    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end. Only the way from code to name and back is exact; an alias such as DIK_BACKSPACE
    // gives 14, and 14 gives DIK_BACK.
    for (int code = 0; code < 256; ++code) {
        const std::wstring name = scanCodeToName(static_cast<unsigned char>(code));
        if (!name.empty()) {
            EXPECT_EQ(int(nameToScanCode(name)), code) << "every name leads back to its code";
        }
    }
}

TEST(TastaturLayout, KeyTypeWordsLongShortAndUnknown)
{
    struct Case {
        const wchar_t* text;
        KeyType type;
    };
    // A word counts with or without the KT_ prefix, but must otherwise match exactly: DEL is
    // known, DELETE is not. Unknown words give KT_REST, the same result as the valid word KT_REST,
    // so the return value alone cannot tell the two apart.
    const Case cases[] = {
        {L"KT_LETTER", KT_LETTER}, {L"LETTER", KT_LETTER}, {L"KT_NUMBER", KT_NUMBER}, {L"SATZ", KT_SATZ},
        {L"KT_SONDER", KT_SONDER}, {L"STEUER", KT_STEUER}, {L"KT_REST", KT_REST},
        {L"BACKSPACE", KT_BACKSPACE}, {L"KT_DEL", KT_DEL}, {L"DEL", KT_DEL},
        {L"kt_letter", KT_REST}, {L"", KT_REST}, {L"KT_DELETE", KT_REST},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyTypeFromString(c.text), c.type) << std::string(c.text, c.text + wcslen(c.text));
    }
}

// [SECTION] Corrections from the layout file

TEST(TastaturLayout, FileCorrectsCharactersTypesAndNamesChildFormsWinning)
{
    // The capture has to exist before the layout is built, because warnings about the file are
    // logged during construction.
    LogCapture log;
    // DIK_2 shows the order of precedence. Its attributes give x for Shift and KT_NUMBER for all
    // three states; then the CHAR_SHIFT child replaces x by the quote between the bars and sets
    // KT_SATZ for Shift alone. The digit without modifier therefore stays KT_NUMBER.
    const std::unique_ptr<TastaturLayout> layout = layoutFrom("us",
        L"<TASTATUR_LAYOUT NAME=\"Test\">"
        L"<KEY KEY_NAME=\"DIK_F1\" STRING=\"F1\"/>"
        L"<KEY KEY_NAME=\"DIK_Y\" CHAR_NORMAL=\"z\" CHAR_SHIFT=\"Z\" KEY_TYPE=\"KT_LETTER\" STRING=\"Z\"/>"
        L"<KEY KEY_NAME=\"DIK_2\" CHAR_SHIFT=\"x\" KEY_TYPE=\"KT_NUMBER\">"
        L"  <CHAR_SHIFT KEY_TYPE=\"KT_SATZ\"> \"|&#34;|\" </CHAR_SHIFT>"
        L"  <STRING> \"|Zwei|\" </STRING>"
        L"</KEY>"
        L"<KEY KEY_NAME=\"DIK_Q\" CHAR_ALTGR=\"@@\"><CHAR_ALTGR KEY_TYPE=\"KT_SATZ\"/></KEY>"
        L"<KEY KEY_NAME=\"DIK_A\" CHAR_NORMAL=\"\"/>"
        L"<KEY KEY_NAME=\"DIK_BACK\" KEY_TYPE=\"KT_BACKSPACE\"/>"
        L"</TASTATUR_LAYOUT>");
    using S = TastaturLayout::ModifierState;

    EXPECT_EQ(layout->getKeyName(DIK_F1), L"F1");
    // A key without character starts with a name of one NUL, which has length one and so is not
    // empty. KEY_NAME goes only into empty names, so this one stays as it was; STRING had replaced
    // name 0 alone.
    EXPECT_EQ(layout->getKeyNameAt(DIK_F1, 1), std::wstring(1, L'\0'))
        << "the key's names 1 to 7 were not empty, so KEY_NAME is not stored again";
    EXPECT_EQ(layout->getKeyNameAt(DIK_F1, 6), L"DIK_F1");

    EXPECT_EQ(layout->getCharIn(DIK_Y, S::STATE_NORMAL), L'z');
    EXPECT_EQ(layout->getCharIn(DIK_Y, S::STATE_SHIFT), L'Z');
    EXPECT_EQ(layout->getKeyName(DIK_Y), L"Z");

    EXPECT_EQ(layout->getCharIn(DIK_2, S::STATE_SHIFT), L'"') << "the child's bare value wins over the attribute";
    EXPECT_EQ(layout->getKeyTypeIn(DIK_2, S::STATE_SHIFT), KT_SATZ) << "the child's type sets its state";
    EXPECT_EQ(layout->getKeyTypeIn(DIK_2, S::STATE_NORMAL), KT_NUMBER) << "the attribute's type the others";
    EXPECT_EQ(layout->getKeyName(DIK_2), L"Zwei") << "the STRING child wins over the attribute";

    EXPECT_EQ(layout->getCharIn(DIK_Q, S::STATE_ALTGR), L'@') << "the first character of the value";
    EXPECT_EQ(layout->getKeyTypeIn(DIK_Q, S::STATE_ALTGR), KT_SATZ) << "a child without value still sets the type";
    EXPECT_EQ(layout->getKeyTypeIn(DIK_Q, S::STATE_NORMAL), KT_LETTER) << "untouched";
    // An empty attribute differs from an absent one. CHAR_NORMAL is present and empty, which
    // clears the keymap's a to 0, while the absent CHAR_SHIFT leaves A in place.
    EXPECT_EQ(layout->getCharIn(DIK_A, S::STATE_NORMAL), 0) << "an empty value gives no character";
    EXPECT_EQ(layout->getCharIn(DIK_A, S::STATE_SHIFT), L'A') << "untouched";
    EXPECT_EQ(layout->getKeyTypeIn(DIK_BACK, S::STATE_SHIFT), KT_BACKSPACE) << "KEY_TYPE sets all three states";
    EXPECT_EQ(log.text, "") << "a correct file logs nothing";
}

TEST(TastaturLayout, UnknownKeyNamesEditCodeZeroWithAWarning)
{
    LogCapture log;
    const std::unique_ptr<TastaturLayout> layout = layoutFrom("us",
        L"<TASTATUR_LAYOUT NAME=\"Test\">"
        L"<KEY KEY_NAME=\"DIK_NOSUCHKEY\" CHAR_NORMAL=\"!\" STRING=\"Nothing\"/>"
        L"<KEY KEY_NAME=\"DIK_W\" KEY_TYPE=\"KT_WHATEVER\"/>"
        L"</TASTATUR_LAYOUT>");
    unsigned char key = 0xEE;
    // An unknown key name resolves to code 0, and the entry's corrections are then applied to that
    // slot, which belongs to no real key. Its name 6 is empty, since code 0 has no DirectInput
    // name, so the unknown KEY_NAME is stored there and can be found again.
    EXPECT_TRUE(layout->findKeyByName(L"DIK_NOSUCHKEY", key)) << "stored in the empty name 6 of code 0";
    EXPECT_EQ(key, 0);
    EXPECT_EQ(layout->getKeyName(0), L"Nothing");
    EXPECT_EQ(layout->getCharIn(0, TastaturLayout::STATE_NORMAL), L'!');
    EXPECT_EQ(layout->getCharIn(DIK_A, TastaturLayout::STATE_NORMAL), L'a') << "no real key changed";
    // The unknown word does not leave the keymap's type alone: W was a letter and becomes KT_REST,
    // with a warning that quotes the word.
    EXPECT_EQ(layout->getKeyTypeIn(DIK_W, TastaturLayout::STATE_NORMAL), KT_REST) << "an unknown type is KT_REST";
    EXPECT_NE(log.text.find("test.lay"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("DIK_NOSUCHKEY"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("KT_WHATEVER"), std::string::npos) << log.text;
}

TEST(TastaturLayout, MouseAndControllerNamesGoToTheirSlots)
{
    LogCapture log;
    // The number in a button name is the slot, counted from 0. MB_7 and JOY_63 are the highest
    // valid names, for 8 mouse buttons and 64 controller buttons; the next test uses the numbers
    // just past them. Mouse and controller axes share the same index constants but keep separate
    // names, as the X2- and W+ rows show.
    const std::unique_ptr<TastaturLayout> layout = layoutFrom("us",
        L"<TASTATUR_LAYOUT NAME=\"Test\">"
        L"<KEY KEY_NAME=\"DIK_A\" STRING=\"Key A\"/>"  // keys come last whatever the order
        L"<MOUSE_BUTTON BUTTON_NAME=\"MB_0\" STRING=\"Left\"/>"
        L"<MOUSE_BUTTON BUTTON_NAME=\"MB_7\" STRING=\"Eighth\"/>"
        L"<JOY_BUTTON BUTTON_NAME=\"JOY_0\" STRING=\"A\"/>"
        L"<JOY_BUTTON BUTTON_NAME=\"JOY_63\" STRING=\"Last\"/>"
        L"<MOUSE_AXIS AXIS_NAME=\"W+\" STRING=\"Wheel up\"/>"
        L"<JOY_AXIS AXIS_NAME=\"X2-\" STRING=\"Right stick left\"/>"
        L"</TASTATUR_LAYOUT>");
    EXPECT_EQ(layout->getMouseButtonName(0), L"Left");
    EXPECT_EQ(layout->getMouseButtonName(7), L"Eighth");
    EXPECT_EQ(layout->getJoyButtonName(0), L"A");
    EXPECT_EQ(layout->getJoyButtonName(63), L"Last");
    EXPECT_EQ(layout->getJoyButtonName(1), L"") << "unnamed";
    EXPECT_EQ(layout->getMouseAxisName(ACHSE_W_PLUS), L"Wheel up");
    EXPECT_EQ(layout->getMouseAxisName(ACHSE_X_MINUS), L"");
    EXPECT_EQ(layout->getJoyAxisName(ACHSE_X2_MINUS), L"Right stick left");
    EXPECT_EQ(layout->getJoyAxisName(ACHSE_X_MINUS), L"");
    EXPECT_EQ(layout->getKeyName(DIK_A), L"Key A");
    // Reading with a bad index is harmless and silent: it returns an empty name, the same as a
    // valid slot without one, and the empty log below confirms that no warning is written.
    EXPECT_EQ(layout->getMouseButtonName(8), L"") << "asking out of range gives nothing";
    EXPECT_EQ(layout->getJoyButtonName(-1), L"");
    EXPECT_EQ(log.text, "");
}

TEST(TastaturLayout, EntriesNamingNoButtonOrAxisAreSkippedWithAWarning)
{
    // Slot 0 is a real button or axis: an entry that names none must not land there.
    struct Case {
        const wchar_t* entry;
        const char* why;
    };
    // The rows cover the ways a name can fail: number out of range, number too large to convert,
    // wrong or missing prefix, trailing text, and a missing or empty name. Axis names have no
    // number and must match a known name in exact case.
    const Case cases[] = {
        {L"<MOUSE_BUTTON BUTTON_NAME=\"MB_8\" STRING=\"bad\"/>", "one past the mouse buttons"},
        {L"<MOUSE_BUTTON STRING=\"bad\"/>", "no button name"},
        {L"<JOY_BUTTON BUTTON_NAME=\"JOY_64\" STRING=\"bad\"/>", "one past the controller buttons"},
        {L"<JOY_BUTTON BUTTON_NAME=\"JOY_99999999999\" STRING=\"bad\"/>", "a number beyond any integer"},
        {L"<JOY_BUTTON BUTTON_NAME=\"JOY_-1\" STRING=\"bad\"/>", "a negative number"},
        {L"<JOY_BUTTON BUTTON_NAME=\"JOY_1x\" STRING=\"bad\"/>", "text after the number"},
        {L"<JOY_BUTTON BUTTON_NAME=\"JOY_\" STRING=\"bad\"/>", "no number"},
        {L"<JOY_BUTTON BUTTON_NAME=\"MB_1\" STRING=\"bad\"/>", "a mouse button's name"},
        {L"<MOUSE_AXIS AXIS_NAME=\"w+\" STRING=\"bad\"/>", "axis names are compared exactly"},
        {L"<JOY_AXIS AXIS_NAME=\"\" STRING=\"bad\"/>", "an empty axis name"},
    };
    for (const Case& c : cases) {
        // A new capture for each entry, so that the warning for one row cannot satisfy the checks
        // of the next.
        LogCapture log;
        const std::unique_ptr<TastaturLayout> layout = layoutFrom("us",
            std::wstring(L"<TASTATUR_LAYOUT NAME=\"Test\">") + c.entry + L"</TASTATUR_LAYOUT>");
        // Slot 0 of all four lists is checked whatever the kind of entry, as that is where a
        // failed conversion to 0 would land. JOY_1x would reach slot 1 if only its leading digits
        // were read, so for that row the word "skipped" in the log is what shows the rejection.
        EXPECT_EQ(layout->getMouseButtonName(0), L"") << c.why;
        EXPECT_EQ(layout->getJoyButtonName(0), L"") << c.why;
        EXPECT_EQ(layout->getMouseAxisName(0), L"") << c.why;
        EXPECT_EQ(layout->getJoyAxisName(0), L"") << c.why;
        EXPECT_NE(log.text.find("test.lay"), std::string::npos) << c.why << "\n" << log.text;
        EXPECT_NE(log.text.find("skipped"), std::string::npos) << c.why << "\n" << log.text;
    }
}

// [SECTION] The manager

struct ChangeRecorder : has_slots {
    // Plain pointers, with no reference taken. They may be compared only while the manager that
    // owns the layouts is alive, which is why each case below makes its own recorder and manager
    // together.
    std::vector<std::pair<TastaturLayout*, TastaturLayout*>> changes;
    void changed(TastaturLayout* previous, TastaturLayout* now) { changes.emplace_back(previous, now); }
};

TEST(TastaturLayoutManager, ActiveLayoutFollowsTheFileAndEveryChangeIsSignalled)
{
    struct Case {
        const wchar_t* file;
        const wchar_t* active;      // the active layout's name afterwards
        int changes;                // layoutChanged emissions
        bool logs;
        const char* why;
    };
    // The first layout becomes active as soon as it is added, and ACTIVE_LAYOUT is applied after
    // that. With B named, the signal comes twice, as (null, A) and then (A, B). With A named it
    // also comes twice, the second time as (A, A), so a listener must cope with a change to the
    // layout it already has.
    const Case cases[] = {
        {L"<R><TASTATUR_LAYOUT NAME=\"A\"/><TASTATUR_LAYOUT NAME=\"B\"/></R>", L"A", 1, false,
         "no ACTIVE_LAYOUT: the first"},
        {L"<R ACTIVE_LAYOUT=\"B\"><TASTATUR_LAYOUT NAME=\"A\"/><TASTATUR_LAYOUT NAME=\"B\"/></R>", L"B", 2, false,
         "the first on its way in, then the named one"},
        {L"<R ACTIVE_LAYOUT=\"A\"><TASTATUR_LAYOUT NAME=\"A\"/></R>", L"A", 2, false,
         "naming the active one signals again"},
        {L"<R ACTIVE_LAYOUT=\"C\"><TASTATUR_LAYOUT NAME=\"A\"/><TASTATUR_LAYOUT NAME=\"B\"/></R>", L"A", 1, true,
         "an unknown name keeps the first, with a warning"},
        {L"<R><OTHER NAME=\"A\"/></R>", nullptr, 0, true, "no layouts: nothing active, with a warning"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        TastaturLayoutManager manager;
        // The keymap has to be in place before load, because each layout is built from it at the
        // moment its element is read.
        manager.setKeymap(keymap("us"));
        ChangeRecorder recorder;
        // Connected before load, since the first emission already happens while the layouts are
        // being added.
        manager.layoutChanged.connect(&recorder, &ChangeRecorder::changed);
        manager.load(*tree(c.file));
        // Both this and the size check below are assertions because the lines after them
        // dereference the active layout and index into the recorded changes.
        ASSERT_EQ(manager.getActiveLayout() != nullptr, c.active != nullptr) << c.why;
        if (c.active) {
            EXPECT_EQ(manager.getActiveLayout()->getName(), c.active) << c.why;
        }
        ASSERT_EQ(int(recorder.changes.size()), c.changes) << c.why;
        if (c.changes > 0) {
            EXPECT_EQ(recorder.changes[0].first, nullptr) << c.why;
            EXPECT_EQ(recorder.changes[0].second, manager.getLayouts().front()) << c.why;
        }
        if (c.changes > 1) {
            EXPECT_EQ(recorder.changes[1].first, manager.getLayouts().front()) << c.why;
        }
        EXPECT_EQ(!log.text.empty(), c.logs) << c.why << "\n" << log.text;
    }
}

// Two layouts of one name are both kept, in file order. The lookup goes from the end and so gives
// the later one, whereas the layout made active on loading without ACTIVE_LAYOUT is the first.
TEST(TastaturLayoutManager, FindsTheLastLayoutOfANameAndReleasesItsLayouts)
{
    TastaturLayout* kept = nullptr;
    {
        TastaturLayoutManager manager;
        manager.setKeymap(keymap("us"));
        manager.load(*tree(L"<R><TASTATUR_LAYOUT NAME=\"A\"/><TASTATUR_LAYOUT NAME=\"A\"/></R>"));
        ASSERT_EQ(manager.getLayouts().size(), 2u);
        EXPECT_EQ(manager.findLayout(L"A"), manager.getLayouts()[1]) << "searched from the end";
        EXPECT_EQ(manager.findLayout(L"a"), nullptr) << "names are compared exactly";
        kept = manager.getLayouts()[0];
        // The extra reference keeps the layout alive past the manager's scope so that its count
        // can be read. Without it the manager's release would be the last one, and the check below
        // would touch a deleted object.
        kept->addRef();
    }
    EXPECT_EQ(kept->getRefCount(), 1) << "the manager gave back its reference";
    // Gives back the test's own reference, the only one left.
    kept->release();
}

TEST(TastaturLayoutManager, ShippedFileMakesTheGermanLayoutTypeGermanOnAnyKeymap)
{
    LogCapture log;
    TastaturLayoutManager manager;
    // The US keymap is chosen on purpose: it has no umlauts and no AltGr characters, so every
    // German character found below must come from the file's corrections.
    manager.setKeymap(keymap("us"));
    const fs::path file = fs::path(QUINDLE_SOURCE_DIR) / "data" / "tastaturlayout.lay";
    // Asserted, because every later check needs the layouts. The file is read from the source
    // tree, so a change to the shipped data can break this test without any change in code.
    ASSERT_TRUE(manager.loadFile(file.wstring()));
    EXPECT_EQ(log.text, "") << "the shipped file is free of errors";
    ASSERT_NE(manager.getActiveLayout(), nullptr);
    EXPECT_EQ(manager.getActiveLayout()->getName(), L"English (US)") << "the first layout is active";

    // The pointer belongs to the manager and is used here without a reference of its own, so it
    // must not be released and is good only while the manager lives.
    TastaturLayout* german = manager.findLayout(L"Deutsch");
    ASSERT_NE(german, nullptr);
    using S = TastaturLayout::ModifierState;
    // Compare the dead keys with the plain German keymap, where DIK_GRAVE has character 0 and
    // KT_REST: the file gives it a circumflex and KT_SATZ, so it can be typed. Backspace and
    // Delete get types of their own here instead of the general KT_STEUER.
    expectKeys(*german, {
        {DIK_Y, S::STATE_NORMAL, L'z', KT_LETTER, "QWERTZ"},
        {DIK_Z, S::STATE_SHIFT, L'Y', KT_LETTER, "QWERTZ"},
        {DIK_Q, S::STATE_ALTGR, L'@', KT_SATZ, "AltGr+Q"},
        {DIK_E, S::STATE_ALTGR, L'\u20AC', KT_SATZ, "AltGr+E is the euro sign"},
        {DIK_2, S::STATE_SHIFT, L'"', KT_SATZ, "a quote from an escaped attribute"},
        {DIK_2, S::STATE_NORMAL, L'2', KT_NUMBER, "the digit keeps its type"},
        {DIK_6, S::STATE_SHIFT, L'&', KT_SATZ, "an ampersand"},
        {DIK_OEM_102, S::STATE_NORMAL, L'<', KT_SATZ, "an escaped less-than sign"},
        {DIK_OEM_102, S::STATE_ALTGR, L'|', KT_SATZ, "a bar from a bare value"},
        {DIK_GRAVE, S::STATE_NORMAL, L'^', KT_SATZ, "the dead circumflex types itself"},
        {DIK_EQUALS, S::STATE_SHIFT, L'`', KT_SATZ, "the dead grave types itself"},
        {DIK_MINUS, S::STATE_NORMAL, L'\u00DF', KT_LETTER, "sharp s"},
        {DIK_SEMICOLON, S::STATE_SHIFT, L'\u00D6', KT_LETTER, "umlaut"},
        {DIK_BACK, S::STATE_NORMAL, 0x08, KT_BACKSPACE, "Backspace for the console"},
        {DIK_DELETE, S::STATE_NORMAL, 0, KT_DEL, "Delete for the console"},
    });
    EXPECT_EQ(german->getKeyName(DIK_SEMICOLON), L"\u00D6");
    EXPECT_EQ(german->getKeyName(DIK_HOME), L"Pos1");
    EXPECT_EQ(german->getMouseButtonName(MOUSE_LEFT), L"Linke Maustaste");

    TastaturLayout* english = manager.getActiveLayout();
    // The corrections for one layout must not leak into another built from the same shared keymap:
    // Y still types y here although the German layout has z on that key.
    EXPECT_EQ(english->getCharIn(DIK_Y, S::STATE_NORMAL), L'y') << "the US layout keeps the keymap's characters";
    EXPECT_EQ(english->getKeyTypeIn(DIK_BACK, S::STATE_NORMAL), KT_BACKSPACE);
    EXPECT_EQ(english->getKeyName(DIK_F12), L"F12");
    EXPECT_EQ(english->getMouseAxisName(ACHSE_W_PLUS), L"Wheel up");
}

TEST(TastaturLayoutManager, BrokenLayoutFilesAreLoggedAndSkipped)
{
    TempFolder folder;
    struct Case {
        std::string name;
        std::string bytes; // empty name: no file at all
        const char* why;
    };
    // The length 7 in the binary row is needed because the bytes contain NULs; built from the
    // literal alone, the string would end at the first of them. The last row is a readable file,
    // so it shows that loadFile also fails when no layout was found.
    const Case cases[] = {
        {"", "", "a missing file"},
        {"garbage.lay", "this is not a property file at all", "no element"},
        {"binary.lay", std::string("\xff\xfe\x00\xd8\x00\x00<", 7), "stray UTF-16 bytes"},
        {"nolayouts.lay", "<TASTATUR_LAYOUTS><KEY KEY_NAME=\"DIK_Q\"/></TASTATUR_LAYOUTS>", "no TASTATUR_LAYOUT"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        TastaturLayoutManager manager;
        manager.setKeymap(keymap("us"));
        // The row with the empty name writes nothing and asks for a file that was never created.
        // The others are written first, and the file name, without its folder, is then expected in
        // the log.
        const fs::path path = c.name.empty() ? folder.path / "missing.lay" : folder.write(c.name.c_str(), c.bytes);
        EXPECT_FALSE(manager.loadFile(path.wstring())) << c.why;
        EXPECT_EQ(manager.getActiveLayout(), nullptr) << c.why;
        EXPECT_NE(log.text.find(path.filename().string()), std::string::npos) << c.why << "\n" << log.text;
    }

    // A file cut short keeps what it holds: the layout whose element began is loaded.
    LogCapture log;
    TastaturLayoutManager manager;
    manager.setKeymap(keymap("us"));
    // The text ends in the middle of an attribute name, inside a KEY element. The layout element
    // and its NAME are complete by then, so loading still succeeds with one active layout, unlike
    // the files above that hold no layout at all.
    const fs::path cut = folder.write("cut.lay", "<TASTATUR_LAYOUTS><TASTATUR_LAYOUT NAME=\"A\"><KEY KEY_NAME=\"DIK_Q\" STRI");
    EXPECT_TRUE(manager.loadFile(cut.wstring()));
    ASSERT_NE(manager.getActiveLayout(), nullptr);
    EXPECT_EQ(manager.getActiveLayout()->getName(), L"A");
}

// [SECTION] Text entry

TEST(TextEditState, SplitsAtTheCursorAndShowsIt)
{
    struct Case {
        const wchar_t* text;
        unsigned position;
        const wchar_t* before;
        const wchar_t* after;
        const char* why;
    };
    // A character beyond U+FFFF counts as two units. In x, emoji, y the emoji takes units 1 and 2,
    // so position 1 is before it and 3 behind it. Position 2 falls inside the pair and moves
    // forward, giving the same split as 3; the text is never cut within a character.
    const Case cases[] = {
        {L"ab", 1, L"a", L"b", "split inside"},
        {L"ab", 0, L"", L"ab", "at the start"},
        {L"ab", 2, L"ab", L"", "at the end"},
        {L"ab", 99, L"ab", L"", "past the end: all before the cursor"},
        {L"", 0, L"", L"", "empty text"},
        {L"x\U0001F600y", 1, L"x", L"\U0001F600y", "positions count UTF-16 units"},
        {L"x\U0001F600y", 2, L"x\U0001F600", L"y", "inside a surrogate pair: behind the pair"},
        {L"x\U0001F600y", 3, L"x\U0001F600", L"y", "after the pair"},
    };
    for (const Case& c : cases) {
        TextEditState state(c.text, L'|', c.position, 100, true);
        EXPECT_EQ(state.beforeCursor, c.before) << c.why;
        EXPECT_EQ(state.afterCursor, c.after) << c.why;
        EXPECT_EQ(state.getText(false), c.text) << c.why;
    }
    // With true, getText puts the cursor character between the two halves; with false, as in the
    // loop above, it gives the plain text. The typing test below relies on this to compare text
    // and cursor in one go.
    EXPECT_EQ(TextEditState(L"ab", L'|', 1, 10, true).getText(true), L"a|b");
    EXPECT_EQ(TextEditState(L"x\U0001F600", L'|', 0, 10, true).getLength(), 3u) << "a pair counts twice";
}

TEST(TextEditState, TypedKeysEditTheText)
{
    // One layout from the US keymap alone, one corrected by a layout file that marks
    // Backspace and Delete for the console (as the shipped file does), one German.
    const std::unique_ptr<TastaturLayout> us = plainLayout("us");
    // Backspace and Delete can reach the editing code as plain KT_STEUER keys or with their own
    // types KT_BACKSPACE and KT_DEL. The table runs both kinds of layout through the same edits,
    // which must come out the same.
    const std::unique_ptr<TastaturLayout> marked = layoutFrom("us",
        L"<TASTATUR_LAYOUT NAME=\"marked\">"
        L"<KEY KEY_NAME=\"DIK_BACK\" KEY_TYPE=\"KT_BACKSPACE\"/><KEY KEY_NAME=\"DIK_DELETE\" KEY_TYPE=\"KT_DEL\"/>"
        L"</TASTATUR_LAYOUT>");
    const std::unique_ptr<TastaturLayout> de = plainLayout("de");

    struct Case {
        const TastaturLayout* layout;
        const wchar_t* text;   // "|" marks the cursor
        unsigned maximum;
        bool movable;
        unsigned char key;
        std::vector<unsigned char> down;
        bool refuseMarkup;
        bool refuseBar;
        // The expected return value of applyKeyToText. It is not the same as "the text changed": a
        // refused character leaves the text alone and still counts as used, while a character that
        // no longer fits, or a cursor key with nowhere to go, is not used.
        bool used;
        const wchar_t* after;  // "|" marks the cursor
        const char* why;
    };
    const TastaturLayout* U = us.get();
    const TastaturLayout* M = marked.get();
    const TastaturLayout* D = de.get();
    // The maximum limits only what is inserted: with abc and maximum 3, a letter or a line feed is
    // turned away, but deleting and moving still work. In the result "a||" the first bar is the
    // typed character and the second is the cursor, since the cursor is shown behind what was just
    // typed.
    const Case cases[] = {
        // Characters
        {U, L"ab|", 10, true, DIK_A, {}, false, false, true, L"aba|", "a letter goes before the cursor"},
        {U, L"a|b", 10, true, DIK_A, {DIK_LSHIFT}, false, false, true, L"aA|b", "with Shift, in the middle"},
        {U, L"|", 10, true, DIK_SPACE, {}, false, false, true, L" |", "space"},
        {D, L"|", 10, true, DIK_Q, {DIK_RMENU}, false, false, true, L"@|", "AltGr on the German layout"},
        {U, L"|", 10, true, DIK_Q, {DIK_RMENU}, false, false, false, L"|", "the US layout types nothing with AltGr"},
        {D, L"|", 10, true, DIK_GRAVE, {}, false, false, false, L"|", "a dead key types nothing"},
        // The maximum length
        {U, L"abc|", 3, true, DIK_A, {}, false, false, false, L"abc|", "full: no more characters"},
        {U, L"abcd|", 3, true, DIK_A, {}, false, false, false, L"abcd|", "over the maximum: still none"},
        {U, L"abc|", 3, true, DIK_RETURN, {}, false, false, false, L"abc|", "full: no line feed"},
        {U, L"ab|c", 3, true, DIK_BACK, {}, false, false, true, L"a|c", "full: Backspace still works"},
        {U, L"a|bc", 3, true, DIK_DELETE, {}, false, false, true, L"a|c", "full: Delete still works"},
        {U, L"ab|c", 3, true, DIK_LEFT, {}, false, false, true, L"a|bc", "full: the cursor still moves"},
        {U, L"|", 0, true, DIK_A, {}, false, false, false, L"|", "maximum 0 takes nothing"},
        // Refused characters count as used
        {U, L"a|", 10, true, DIK_APOSTROPHE, {DIK_LSHIFT}, true, false, true, L"a|", "a quote is markup"},
        {U, L"a|", 10, true, DIK_COMMA, {DIK_LSHIFT}, true, false, true, L"a|", "less-than is markup"},
        {U, L"a|", 10, true, DIK_EQUALS, {}, true, false, true, L"a|", "equals is markup"},
        {U, L"a|", 10, true, DIK_PERIOD, {DIK_RSHIFT}, true, false, true, L"a|", "greater-than is markup"},
        {U, L"a|", 10, true, DIK_APOSTROPHE, {DIK_LSHIFT}, false, true, true, L"a\"|", "a quote is no bar"},
        {U, L"a|", 10, true, DIK_BACKSLASH, {DIK_LSHIFT}, false, true, true, L"a|", "the bar is refused"},
        {U, L"a|", 10, true, DIK_BACKSLASH, {DIK_LSHIFT}, true, false, true, L"a||", "the bar is no markup"},
        // Backspace and Delete
        {U, L"ab|", 10, true, DIK_BACK, {}, false, false, true, L"a|", "Backspace"},
        {U, L"|ab", 10, true, DIK_BACK, {}, false, false, false, L"|ab", "Backspace at the start"},
        {M, L"ab|c", 10, true, DIK_BACK, {}, false, false, true, L"a|c", "Backspace marked by the file"},
        {M, L"|ab", 10, true, DIK_BACK, {}, false, false, false, L"|ab", "marked Backspace at the start"},
        {U, L"a|bc", 10, true, DIK_DELETE, {}, false, false, true, L"a|c", "Delete"},
        {U, L"ab|", 10, true, DIK_DELETE, {}, false, false, false, L"ab|", "Delete at the end"},
        {M, L"a|bc", 10, true, DIK_DELETE, {}, false, false, true, L"a|c", "Delete marked by the file still deletes"},
        {M, L"ab|", 10, true, DIK_DELETE, {}, false, false, false, L"ab|", "marked Delete at the end"},
        {U, L"a\U0001F600|", 10, true, DIK_BACK, {}, false, false, true, L"a|", "a whole character goes"},
        // Cursor moves
        {U, L"ab|", 10, true, DIK_LEFT, {}, false, false, true, L"a|b", "Left"},
        {U, L"|ab", 10, true, DIK_LEFT, {}, false, false, false, L"|ab", "Left at the start"},
        {U, L"ab|", 10, false, DIK_LEFT, {}, false, false, false, L"ab|", "Left with a fixed cursor"},
        {U, L"a|b", 10, true, DIK_RIGHT, {}, false, false, true, L"ab|", "Right"},
        {U, L"ab|", 10, true, DIK_RIGHT, {}, false, false, false, L"ab|", "Right at the end"},
        {U, L"ab|c", 10, true, DIK_HOME, {}, false, false, true, L"|abc", "Home"},
        {U, L"|abc", 10, true, DIK_HOME, {}, false, false, false, L"|abc", "Home at the start"},
        {U, L"a|bc", 10, true, DIK_END, {}, false, false, true, L"abc|", "End"},
        {U, L"a|bc", 10, false, DIK_END, {}, false, false, false, L"a|bc", "End with a fixed cursor"},
        {U, L"a\U0001F600|b", 10, true, DIK_LEFT, {}, false, false, true, L"a|\U0001F600b", "Left over a whole character"},
        // Enter and other keys
        {U, L"a|b", 10, true, DIK_RETURN, {}, false, false, true, L"a\n|b", "Enter inserts a line feed"},
        {U, L"a|", 10, true, DIK_TAB, {}, false, false, false, L"a|", "Tab is a control key without an edit"},
        {U, L"a|", 10, true, DIK_ESCAPE, {}, false, false, false, L"a|", "Escape"},
        {U, L"a|", 10, true, DIK_F1, {}, false, false, false, L"a|", "a function key"},
        {U, L"a|", 10, true, DIK_LWIN, {}, false, false, false, L"a|", "a key that types nothing"},
    };
    for (const Case& c : cases) {
        const std::wstring text = c.text;
        // The first bar is taken as the cursor, so each starting text needs exactly one. A text
        // without a bar would give npos, and the two substr calls below would then join the whole
        // text to itself.
        const size_t cursor = text.find(L'|');
        // The bar is cut out and its place becomes the cursor position: "a|bc" gives the text abc
        // and position 1. The position is counted in UTF-16 units, so the part before the bar is
        // converted before it is measured; for a letter and an emoji that gives 3, not 2.
        TextEditState state(text.substr(0, cursor) + text.substr(cursor + 1), L'|',
                            unsigned(toUtf16(text.substr(0, cursor)).size()), c.maximum, c.movable);
        KeyState keys;
        for (unsigned char key : c.down)
            keys.keys[key] = 0x80;
        // The state is edited in place, so the return value and the text are checked separately. A
        // key that is not used must also leave text and cursor exactly as they were, which the
        // next check covers because it includes the cursor.
        EXPECT_EQ(c.layout->applyKeyToText(state, c.key, &keys, c.refuseMarkup, c.refuseBar), c.used) << c.why;
        EXPECT_EQ(state.getText(true), c.after) << c.why;
    }
}

} // namespace
