// The characters of each key, read from xkb keymaps: named layouts of the installed xkb data,
// the X server's keymap, and the key-code bridge between DirectInput and xkb.

#include "platform/KeyboardLayoutSource.h"

#include "platform/DirectInputKeys.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstdlib>
#include <string>

namespace {

using Platform::KeyboardLayoutTable;

// Reads a layout from the xkb data installed on the machine, so the tests that use it need that
// data. A failure is recorded with its reason but does not stop the test: the table is returned
// anyway, and the key checks that follow may then fail as well. An empty variant asks for the
// plain layout.
KeyboardLayoutTable layoutNamed(const char* layout, const char* variant = "")
{
    KeyboardLayoutTable table;
    std::string error;
    EXPECT_TRUE(Platform::readKeyboardLayoutByName(layout, variant, table, &error)) << error;
    return table;
}

// One key of a layout: what it types without modifier, with Shift and with AltGr.
struct CharCase {
    // The key's place, also its index in the table; it does not say which letter is printed there.
    BYTE dik;
    // In this and the next two fields, 0 means that the key types nothing, which is also what a
    // dead key gives.
    char32_t normal;
    char32_t shift;
    char32_t altGr;
    const char* why;
};

// Uses EXPECT throughout, so one run reports every wrong key of a layout and not just the first.
// `count` must be the real length of `cases`.
void expectKeys(const KeyboardLayoutTable& table, const CharCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const CharCase& c = cases[i];
        const Platform::KeyCharacters& key = table.keys[c.dik];
        // The code is turned into an int because a BYTE would be printed as a character.
        EXPECT_EQ(key.normal, c.normal) << "key " << int(c.dik) << ": " << c.why;
        EXPECT_EQ(key.shift, c.shift) << "key " << int(c.dik) << " with Shift: " << c.why;
        EXPECT_EQ(key.altGr, c.altGr) << "key " << int(c.dik) << " with AltGr: " << c.why;
    }
}

// [SECTION] Key codes

TEST(KeyboardLayoutSource, DirectInputCodesReachTheLinuxKeyCodesOfTheSamePlace)
{
    struct Case {
        BYTE dik;
        int evdev;
        const char* why;
    };
    // The main block has the same numbers on both sides, so a function that just returned its
    // argument would pass those rows; the extended keys, such as Up with 200 against 103, show
    // that codes are really translated. The result 0 means that there is no matching key.
    const Case cases[] = {
        {DIK_ESCAPE, KEY_ESC, "main block: DirectInput and Linux agree"},
        {DIK_Q, KEY_Q, "letters by place"},
        {DIK_GRAVE, KEY_GRAVE, "the key left of 1"},
        {DIK_OEM_102, KEY_102ND, "the extra key of ISO keyboards"},
        {DIK_UP, KEY_UP, "extended keys differ: DirectInput 200, Linux 103"},
        {DIK_RMENU, KEY_RIGHTALT, "AltGr"},
        {DIK_NUMPADENTER, KEY_KPENTER, "keypad Enter is not the main Enter"},
        {DIK_DIVIDE, KEY_KPSLASH, "keypad /"},
        {DIK_SYSRQ, KEY_SYSRQ, "Print Screen"},
        {0, 0, "code 0 is no key"},
        {DIK_AT, 0, "a DirectInput code no SDL key gives"},
        {255, 0, "past the named codes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::evdevCodeFromDik(c.dik), c.evdev) << int(c.dik) << ": " << c.why;
}

// [SECTION] Named layouts

TEST(KeyboardLayoutSource, UsLayoutTypesLettersDigitsAndShiftedSigns)
{
    const KeyboardLayoutTable us = layoutNamed("us");
    // Zeros in the AltGr column say that the layout has nothing on that level; the plain character
    // must not be repeated there. Enter and Backspace give control characters (carriage return and
    // 0x08), while Delete gives none, so code that handles typed text never receives a DEL
    // character from it.
    const CharCase cases[] = {
        {DIK_A, U'a', U'A', 0, "letter; the US layout has no third level"},
        {DIK_Q, U'q', U'Q', 0, "Q is not @ here"},
        {DIK_Y, U'y', U'Y', 0, "QWERTY: Y where it is printed"},
        {DIK_1, U'1', U'!', 0, "digit row"},
        {DIK_2, U'2', U'@', 0, "@ is Shift+2 in the US layout"},
        {DIK_GRAVE, U'`', U'~', 0, "the key left of 1 types, it is not dead"},
        {DIK_MINUS, U'-', U'_', 0, "punctuation"},
        {DIK_SPACE, U' ', U' ', 0, "space with and without Shift"},
        {DIK_RETURN, U'\r', U'\r', 0, "Enter types a carriage return"},
        {DIK_BACK, 0x08, 0x08, 0, "Backspace types its control character"},
        {DIK_DELETE, 0, 0, 0, "Delete types no character (no DEL in texts)"},
        {DIK_DIVIDE, U'/', U'/', 0, "keypad / types a slash"},
        {DIK_LEFT, 0, 0, 0, "cursor keys type nothing"},
        {DIK_LSHIFT, 0, 0, 0, "modifiers type nothing"},
        {DIK_F1, 0, 0, 0, "function keys type nothing"},
    };
    expectKeys(us, cases, std::size(cases));
    // Without a variant the source names just the layout, with no empty brackets after it.
    EXPECT_EQ(us.source, "xkb layout us");
}

TEST(KeyboardLayoutSource, GermanLayoutTypesAltGrSignsAndHasDeadKeys)
{
    const KeyboardLayoutTable de = layoutNamed("de");
    // Rows go by place: DIK_Y is the key that is Y on a US keyboard, and it types z here. A dead
    // key gives 0 only on the levels where it is dead: the key left of 1 has 0 alone but the
    // degree sign with Shift, while DIK_EQUALS is dead on all three levels.
    const CharCase cases[] = {
        {DIK_Q, U'q', U'Q', U'@', "AltGr+Q is the at sign"},
        {DIK_E, U'e', U'E', U'\u20AC', "AltGr+E is the euro sign"},
        {DIK_Y, U'z', U'Z', U'\u2190', "QWERTZ: the key at Y types z"},
        {DIK_Z, U'y', U'Y', U'\u00BB', "QWERTZ: the key at Z types y"},
        {DIK_2, U'2', U'"', U'\u00B2', "Shift+2 is the quote, AltGr+2 the superscript two"},
        {DIK_7, U'7', U'/', U'{', "AltGr+7 is the brace"},
        {DIK_MINUS, U'\u00DF', U'?', U'\\', "sharp s; the backslash needs AltGr"},
        {DIK_OEM_102, U'<', U'>', U'|', "the key beside left Shift"},
        {DIK_SEMICOLON, U'\u00F6', U'\u00D6', 0, "umlaut keys are letters"},
        {DIK_M, U'm', U'M', U'\u00B5', "AltGr+M is the micro sign"},
        {DIK_GRAVE, 0, U'\u00B0', U'\u2032', "left of 1: dead circumflex types nothing itself; Shift gives the degree sign"},
        {DIK_EQUALS, 0, 0, 0, "dead acute, grave and cedilla type nothing"},
    };
    expectKeys(de, cases, std::size(cases));
}

TEST(KeyboardLayoutSource, VariantWithoutDeadKeysTypesTheSignsThemselves)
{
    const KeyboardLayoutTable de = layoutNamed("de", "nodeadkeys");
    // The first two keys are the ones with dead levels in the plain German layout. Here the same
    // places give real characters, "^" instead of 0 for instance, which shows that the variant
    // reached xkb and was not dropped.
    const CharCase cases[] = {
        {DIK_GRAVE, U'^', U'\u00B0', U'\u00AC', "the circumflex is a plain character in this variant"},
        {DIK_EQUALS, U'\u00B4', U'`', U'\u00B8', "acute and grave too"},
        {DIK_Q, U'q', U'Q', U'@', "the rest of the German layout stays"},
    };
    expectKeys(de, cases, std::size(cases));
    EXPECT_EQ(de.source, "xkb layout de(nodeadkeys)");
}

TEST(KeyboardLayoutSource, UnknownLayoutsFailAndLeaveTheTableAlone)
{
    struct Case {
        const char* layout;
        const char* variant;
        const char* why;
    };
    // The path row matters because xkb uses a layout name to find a file in its data folders. The
    // empty name must be refused before xkb sees it, since xkb would quietly load its default and
    // report success.
    const Case cases[] = {
        {"xx", "", "no such layout"},
        {"de", "nosuchvariant", "no such variant of a real layout"},
        {"../../etc/passwd", "", "a path is no layout name"},
        {"", "", "empty name (xkb would take its default)"},
    };
    for (const Case& c : cases) {
        KeyboardLayoutTable table;
        // The table gets values that no layout would put there, since A never types "!" in these
        // tests, so even a partial write before the failure would be noticed.
        table.keys[DIK_A].normal = U'!';
        table.source = "kept";
        std::string error;
        // On failure the caller gets false and a reason, and can go on using the table it already
        // had.
        EXPECT_FALSE(Platform::readKeyboardLayoutByName(c.layout, c.variant, table, &error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
        EXPECT_EQ(table.keys[DIK_A].normal, U'!') << c.why;
        EXPECT_EQ(table.source, "kept") << c.why;
    }
}

// [SECTION] The system's layout

TEST(KeyboardLayoutSource, WithoutAnX11VideoDriverTheSystemTypesWithTheUsLayout)
{
    // SDL's video does not run in this test program, so no X server is asked.
    std::string note;
    const KeyboardLayoutTable table = Platform::readSystemKeyboardLayout(&note);
    EXPECT_EQ(table.source, "xkb layout us");
    // Z tells the US layout from a German one, where this place types y.
    EXPECT_EQ(table.keys[DIK_Z].normal, U'z');
    // Using the US layout here is the normal course, not a failure, so there is nothing to tell
    // the caller.
    EXPECT_TRUE(note.empty()) << note;
}

TEST(KeyboardLayoutSource, TheXServersKeymapIsReadWhenThereIsOne)
{
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as no display, the same as an unset one. The test is then skipped,
    // not failed, so machines without an X server can run the whole program.
    if (!display || !*display)
        GTEST_SKIP() << "no X display (run under xvfb-run to include this test)";
    KeyboardLayoutTable table;
    std::string error;
    // Stops here on failure, because the checks below would only describe a table that was never
    // filled.
    ASSERT_TRUE(Platform::readX11KeyboardLayout(table, &error)) << error;
    EXPECT_EQ(table.source, "X server keymap");
    // Every keymap types a space with the space bar and something with the A key.
    EXPECT_EQ(table.keys[DIK_SPACE].normal, U' ');
    // Which character it is depends on the user's keymap: the same place types q on a French
    // keyboard. So the test asks only that there is one.
    EXPECT_NE(table.keys[DIK_A].normal, 0u);
}

} // namespace
