// The developer console: keys typed through a "us" keyboard layout edit, complete, run and
// recall lines; the overlay turns the history into the text it shows.
//
// The engine is the process's one engine (not initialised: the console needs no device),
// with the console enabled as the command line would. Keys go straight to the engine's
// key slot with a keyboard record whose modifier keys the test holds down.

#include "engine/core/ConsoleCommand.h"
#include "engine/core/ConsoleOverlay.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/TastaturLayout.h"
#include "platform/DirectInputKeys.h"
#include "platform/KeyboardLayoutSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// [SECTION] Fixture

// The engine, which holds the console.
LanthornEngine* consoleEngine()
{
    // One instance serves all tests, so the history, its limit and the open state carry over from
    // one test to the next.
    return LanthornEngine::getInstance();
}

// One key press: the key code and the modifier key held with it (0 for none).
struct Key {
    unsigned char code;
    // Also the index into the key state in press, which is why 0 can stand for no modifier.
    unsigned char modifier = 0;
};

const Key BACKSPACE{DIK_BACK};
const Key DELETE_KEY{DIK_DELETE};
const Key CTRL_BACKSPACE{DIK_BACK, DIK_LCONTROL};
// Uses the right Ctrl key where the Backspace variant uses the left, so both are covered as
// modifiers.
const Key RIGHT_CTRL_DELETE{DIK_DELETE, DIK_RCONTROL};
const Key LEFT{DIK_LEFT};
const Key RIGHT{DIK_RIGHT};
const Key UP{DIK_UP};
const Key DOWN{DIK_DOWN};
const Key TAB{DIK_TAB};
const Key ENTER{DIK_RETURN};
const Key PAD_ENTER{DIK_NUMPADENTER};
const Key TOGGLE{DIK_GRAVE};

// The console enabled and open, with a "us" layout active (its Backspace and Delete marked
// for the console as the shipped layout file marks them), and an empty line being edited.
class ConsoleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The last argument replaces a value already in the environment, so the tests run without
        // a display or sound device whatever the caller has set.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        consoleEngine()->parseCommandLine("-ENABLE_INGAME_CONSOLE 1");
        TastaturLayoutManager* layouts = TastaturLayoutManager::getInstance();
        // A layout that is already active in this process is kept as it is; loading is needed only
        // once.
        if (layouts->getActiveLayout())
            return;
        Platform::KeyboardLayoutTable us;
        std::string error;
        ASSERT_TRUE(Platform::readKeyboardLayoutByName("us", "", us, &error)) << error;
        // The table supplies the characters of the keys. The XML below names just two keys, so
        // typing letters depends on this step.
        layouts->setKeymap(us);
        XMLNode root;
        ASSERT_TRUE(readXML(root,
                            L"<TASTATUR_LAYOUTS><TASTATUR_LAYOUT NAME=\"us\">"
                            L"<KEY KEY_NAME=\"DIK_BACK\" KEY_TYPE=\"KT_BACKSPACE\"/>"
                            L"<KEY KEY_NAME=\"DIK_DELETE\" KEY_TYPE=\"KT_DEL\"/>"
                            L"</TASTATUR_LAYOUT></TASTATUR_LAYOUTS>",
                            1));
        layouts->load(root);
    }

    void SetUp() override
    {
        // A failed assertion in SetUpTestSuite leaves only that function, so the layout is checked
        // again before type() dereferences it.
        ASSERT_NE(TastaturLayoutManager::getInstance()->getActiveLayout(), nullptr);
        // Closing and opening goes back to the newest line; Down there empties it.
        if (consoleEngine()->isConsoleVisible())
            press(TOGGLE);
        // Reached with the console closed in either case: an open one was just closed above, so a
        // single toggle opens it.
        press(TOGGLE);
        ASSERT_TRUE(consoleEngine()->isConsoleVisible());
        press(DOWN);
        ASSERT_EQ(current()->text, L"");
    }

    static void press(const Key& key)
    {
        // A fresh key state for each press means that a modifier is held for this one key and
        // never stays down for the next.
        KeyState keys;
        // 0x80 is the bit DirectInput sets for a key that is down. Without the check, a press with
        // no modifier would mark key 0 as held.
        if (key.modifier)
            keys.keys[key.modifier] = 0x80;
        consoleEngine()->handleConsoleKey(keys, key.code);
    }

    static void press(const std::vector<Key>& keys)
    {
        for (const Key& key : keys)
            press(key);
    }

    // Types the text key by key through the active layout, holding Shift where the
    // character needs it.
    static void type(const std::wstring& text)
    {
        TastaturLayout* layout = TastaturLayoutManager::getInstance()->getActiveLayout();
        for (wchar_t c : text) {
            unsigned char code = 0;
            ASSERT_TRUE(layout->findKeyByChar(c, code)) << "the us layout types " << char(c);
            // Shift is needed when the plain key gives another character. For "H" the key gives
            // "h", so Shift is held; for "a" both agree and the modifier stays 0.
            const bool shifted = layout->getCharIn(code, TastaturLayout::STATE_NORMAL) != c;
            press(Key{code, shifted ? DIK_LSHIFT : BYTE(0)});
        }
    }

    // The last history entry is the line being edited. Fetch it again after Enter, because a line
    // that ran is followed by a new one.
    static TypedConsoleCommand* current() { return consoleEngine()->getConsoleHistory().back(); }

    // The line before the one being edited (the last one that ran).
    static TypedConsoleCommand* previous()
    {
        const std::vector<TypedConsoleCommand*>& history = consoleEngine()->getConsoleHistory();
        // The size is unsigned, so with fewer than two lines the subtraction would wrap or point
        // at nothing useful; null says there is no earlier line.
        return history.size() < 2 ? nullptr : history[history.size() - 2];
    }
};

// [SECTION] Editing

TEST_F(ConsoleTest, KeysEditTheLineAtTheCursor)
{
    struct Case {
        const char* why;
        std::wstring typed;
        std::vector<Key> then;
        std::wstring text;
        int cursor;
    };
    // In the Ctrl+Delete case the cursor starts at 8, and six Lefts bring it to 2. "cd" and the
    // two blanks go, which joins "ab" and "ef" with the cursor still at 2.
    const std::vector<Case> cases = {
        {"letters, digits and blanks", L"abc 12", {}, L"abc 12", 6},
        {"Shift types capitals and signs", L"Hello_World!", {}, L"Hello_World!", 12},
        {"punctuation types too", L"a.b-c=d/e", {}, L"a.b-c=d/e", 9},
        {"a key typed after Left goes in before the cursor", L"ac", {LEFT, Key{DIK_B}}, L"abc", 2},
        {"Backspace removes the character left of the cursor", L"abc", {LEFT, BACKSPACE}, L"ac", 1},
        {"Backspace at position 0 changes nothing", L"ab", {LEFT, LEFT, BACKSPACE}, L"ab", 0},
        {"Backspace on an empty line changes nothing", L"", {BACKSPACE}, L"", 0},
        {"Delete removes the character at the cursor", L"abc", {LEFT, LEFT, DELETE_KEY}, L"ac", 1},
        {"Delete at the end changes nothing", L"abc", {DELETE_KEY}, L"abc", 3},
        {"Ctrl+Backspace after a word removes it and the blanks before it", L"abc def", {CTRL_BACKSPACE}, L"abc", 3},
        {"Ctrl+Backspace after blanks removes only the blanks", L"abc   ", {CTRL_BACKSPACE}, L"abc", 3},
        {"Ctrl+Backspace in the only word empties the line", L"abc", {CTRL_BACKSPACE}, L"", 0},
        {"Ctrl+Backspace at position 0 changes nothing", L"ab", {LEFT, LEFT, CTRL_BACKSPACE}, L"ab", 0},
        {"Ctrl+Delete removes the rest of the word and the blanks after it",
         L"abcd  ef",
         {LEFT, LEFT, LEFT, LEFT, LEFT, LEFT, RIGHT_CTRL_DELETE},
         L"abef",
         2},
        {"Ctrl+Delete at the end changes nothing", L"ab", {RIGHT_CTRL_DELETE}, L"ab", 2},
        {"Left stops at the start", L"ab", {LEFT, LEFT, LEFT}, L"ab", 0},
        {"Right stops at the end", L"ab", {LEFT, RIGHT, RIGHT}, L"ab", 2},
        {"keys the console does not use change nothing", L"ab", {Key{DIK_F5}, Key{DIK_ESCAPE}}, L"ab", 2},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, not per table row, so each row calls it again
        // to start from an empty line.
        SetUp();
        type(c.typed);
        press(c.then);
        EXPECT_EQ(current()->text, c.text) << c.why;
        EXPECT_EQ(current()->cursor, c.cursor) << c.why;
    }
}

TEST_F(ConsoleTest, EveryKeyReportsTheLineAsChanged)
{
    struct Recorder : has_slots {
        int changes = 0;
        void changed(TypedConsoleCommand*) { ++changes; }
    } recorder;
    type(L"ab");
    consoleEngine()->onConsoleLineChanged.connect(&recorder, &Recorder::changed);
    // With "ab" the cursor starts at 2: Right cannot move it, two Lefts bring it to 0, the third
    // Left is stuck, and Backspace finds nothing to remove. All five must still report.
    for (const Key& key : {RIGHT, LEFT, LEFT, LEFT, BACKSPACE}) {
        recorder.changes = 0;
        press(key);
        // Asks for at least one report, so a key that reports more than once passes as well.
        EXPECT_GE(recorder.changes, 1) << "key " << int(key.code) << ", also when the cursor cannot move";
    }
    // The engine outlives this local recorder, so the connection must end before the recorder goes
    // out of scope.
    consoleEngine()->onConsoleLineChanged.disconnect(&recorder);
}

// [SECTION] Completion

TEST_F(ConsoleTest, TabCompletesToTheCommonPrefixAndListsTheProposals)
{
    struct Case {
        const char* why;
        std::wstring typed;
        std::vector<Key> before;
        std::wstring text;
        std::wstring proposals;
    };
    // The text becomes the longest start that all proposals share. For "e_set" the three names
    // differ right after "E_Set", at E, W and I, so completion stops there. In the last row two
    // Lefts put the cursor at 1, which shows that Tab moves it to the end even without a proposal.
    const std::vector<Case> cases = {
        {"two commands share the prefix", L"time_", {}, L"TIME_", L"TIME_Pause\nTIME_UserTimeFaktor"},
        {"the typed part takes the commands' spelling", L"t", {}, L"TIME_", L"TIME_Pause\nTIME_UserTimeFaktor"},
        {"a single proposal replaces the text", L"e_ex", {}, L"E_Exit", L"E_Exit"},
        {"three proposals agree on fewer characters", L"e_set", {},
         L"E_Set", L"E_SetErrorOutputPriority\nE_SetWarningOutputPriority\nE_SetInfoOutputPriority"},
        {"no proposal keeps the text", L"xyz", {LEFT, LEFT}, L"xyz", L""},
    };
    for (const Case& c : cases) {
        SetUp();
        type(c.typed);
        press(c.before);
        press(TAB);
        EXPECT_EQ(current()->text, c.text) << c.why;
        EXPECT_EQ(current()->proposals, c.proposals) << c.why;
        EXPECT_EQ(current()->cursor, int(c.text.size())) << c.why << ": the cursor goes to the end";
    }
}

// [SECTION] Running lines

TEST_F(ConsoleTest, EnterRunsTheLineAnswersAndStartsANewOne)
{
    struct Case {
        const char* why;
        std::wstring typed;
        Key enter;
        std::wstring answer;
    };
    // Answers are compared exactly, including the leading blank in " still running!". The bare
    // E_Exit shows that it needs one argument, which "e_exit 0" then provides.
    const std::vector<Case> cases = {
        {"an unknown command", L"nonsense 1", ENTER, L"Befehl nicht gefunden!"},
        {"too few arguments give the help text", L"E_Exit", ENTER, L"E_Exit 1; um Anwendung zu beenden"},
        {"names compare case-insensitively", L"e_exit 0", ENTER, L" still running!"},
        {"the keypad's Enter runs too", L"E_Debug 0", PAD_ENTER, L""},
    };
    for (const Case& c : cases) {
        SetUp();
        type(c.typed);
        press(TAB); // proposals are cleared when the line runs
        // Kept from before Enter, so that the pointer comparison below proves the edited object
        // itself became the earlier line.
        TypedConsoleCommand* line = current();
        press(c.enter);
        ASSERT_NE(current(), line) << c.why << ": a new line is being edited";
        ASSERT_EQ(previous(), line) << c.why;
        EXPECT_EQ(line->answer, c.answer) << c.why;
        EXPECT_EQ(line->proposals, L"") << c.why;
        // A line that has run is no longer edited, and -1 marks it as having no cursor.
        EXPECT_EQ(line->cursor, -1) << c.why;
        EXPECT_EQ(current()->text, L"") << c.why;
        EXPECT_EQ(current()->cursor, 0) << c.why;
    }
    EXPECT_FALSE(consoleEngine()->isRunning());
}

TEST_F(ConsoleTest, EnterOnAnEmptyLineRunsNothing)
{
    // The same pointer and the same size afterwards show that no line was added or replaced.
    TypedConsoleCommand* line = current();
    const size_t lines = consoleEngine()->getConsoleHistory().size();
    press(ENTER);
    EXPECT_EQ(current(), line);
    EXPECT_EQ(consoleEngine()->getConsoleHistory().size(), lines);
    EXPECT_EQ(line->answer, L"");
}

// [SECTION] History

TEST_F(ConsoleTest, UpAndDownRecallEarlierLinesWithinTheHistory)
{
    // The limit includes the line being edited. After the two commands below, the history holds
    // "first 1", "second 2" and the empty line, and this command has already dropped out.
    type(L"E_MaxConsoleHistory 3");
    press(ENTER);
    type(L"first 1");
    press(ENTER);
    type(L"second 2");
    press(ENTER);
    ASSERT_EQ(consoleEngine()->getConsoleHistory().size(), 3u);

    const std::vector<std::pair<Key, std::wstring>> steps = {
        {UP, L"second 2"}, {UP, L"first 1"}, {UP, L"first 1"}, // the oldest line is the limit
        {DOWN, L"second 2"}, {DOWN, L""}, {DOWN, L""},
    };
    for (const auto& [key, text] : steps) {
        press(key);
        // Recalling puts the old text into the edited line, so current() remains the last entry
        // while its text changes.
        EXPECT_EQ(current()->text, text);
        EXPECT_EQ(current()->cursor, int(text.size()));
    }
    // A recalled line runs as a new line; the recalled one keeps its answer.
    press(UP);
    // The first Up gives "second 2", this one "first 1".
    press(UP);
    press(ENTER);
    EXPECT_EQ(previous()->text, L"first 1");
    // The rerun adds a line, so the older "first 1" drops out. What stays is "second 2", the new
    // "first 1" and the empty line.
    EXPECT_EQ(consoleEngine()->getConsoleHistory().size(), 3u);

    // The engine is shared, so the limit is raised again; otherwise later tests would run with
    // three lines.
    type(L"E_MaxConsoleHistory 10");
    press(ENTER);
}

TEST_F(ConsoleTest, TheHistoryKeepsAtLeastTwoLinesAndReportsTheRemovedOnes)
{
    struct Recorder : has_slots {
        std::vector<std::wstring> removed;
        // Copies the text instead of keeping the pointer, so the check below does not depend on
        // how long a removed line lives.
        void lineRemoved(TypedConsoleCommand* line) { removed.push_back(line->text); }
    } recorder;
    // Run before the recorder is connected, so that it is the newest finished line when the limit
    // shrinks.
    type(L"one 1");
    press(ENTER);
    consoleEngine()->onConsoleLineRemoved.connect(&recorder, &Recorder::lineRemoved);
    type(L"E_MaxConsoleHistory 1");
    press(ENTER);
    consoleEngine()->onConsoleLineRemoved.disconnect(&recorder);

    EXPECT_EQ(consoleEngine()->getMaxConsoleHistory(), 2) << "1 is raised to 2 and stored";
    ASSERT_EQ(consoleEngine()->getConsoleHistory().size(), 2u);
    EXPECT_EQ(previous()->text, L"E_MaxConsoleHistory 1");
    EXPECT_EQ(current()->text, L"");
    // Must be fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(recorder.removed.empty());
    // Lines are removed from the oldest on, so the newest of those dropped is reported last.
    EXPECT_EQ(recorder.removed.back(), L"one 1");

    // Up reaches only the one line kept.
    press(UP);
    // The first Up already reaches the oldest line, so the second one must stay there.
    press(UP);
    EXPECT_EQ(current()->text, L"E_MaxConsoleHistory 1");

    // Leaves the recalled line for the empty one. Without it the next command would be typed onto
    // the end of "E_MaxConsoleHistory 1".
    press(DOWN);
    type(L"E_MaxConsoleHistory 10");
    press(ENTER);
    EXPECT_EQ(consoleEngine()->getMaxConsoleHistory(), 10);
}

TEST_F(ConsoleTest, TheToggleKeyClosesTheConsoleAndAClosedConsoleIgnoresKeys)
{
    type(L"ab");
    press(TOGGLE);
    EXPECT_FALSE(consoleEngine()->isConsoleVisible());
    // type() sends its keys just as before; it is the closed console that drops them, so "cd"
    // never reaches the line and Backspace removes nothing.
    type(L"cd");
    press(BACKSPACE);
    EXPECT_EQ(current()->text, L"ab");
    press(TOGGLE);
    EXPECT_TRUE(consoleEngine()->isConsoleVisible());
    EXPECT_EQ(current()->text, L"ab") << "the line waits while the console is closed";
}

// [SECTION] Overlay

TEST(ConsoleOverlayLines, ShowLinesAnswersTheCursorAndProposals)
{
    TypedConsoleCommand ran(L"E_Exit");
    ran.answer = L"E_Exit 1; um Anwendung zu beenden";
    ran.cursor = -1;
    // No cursor is set here or on the silent line, so they keep the -1 from parsing and are shown
    // without a bar.
    TypedConsoleCommand twoLineAnswer(L"x");
    twoLineAnswer.answer = L"one\ntwo";
    // Has no answer, so it must add its own line and no blank one below it.
    TypedConsoleCommand silent(L"E_Debug 1");
    TypedConsoleCommand edited(L"TIME_");
    // Position 2 lies between "TI" and "ME_", which gives "TI|ME_" below.
    edited.cursor = 2;
    edited.proposals = L"TIME_Pause\nTIME_UserTimeFaktor";
    const std::vector<TypedConsoleCommand*> history = {&ran, &twoLineAnswer, &silent, &edited};

    // Each line of an answer or proposal list is indented by itself, so "one\ntwo" takes two rows.
    // The four commands make nine rows in all.
    const std::vector<std::wstring> all = {
        L"> E_Exit", L"    E_Exit 1; um Anwendung zu beenden", L"> x", L"    one", L"    two", L"> E_Debug 1",
        L"> TI|ME_", L"    TIME_Pause", L"    TIME_UserTimeFaktor",
    };
    // A limit of 0 means no limit. The limit of 3 below counts rows shown, not commands, and so
    // keeps just the edited line and its two proposals.
    EXPECT_EQ(ConsoleOverlay::buildLines(history, 0), all);
    EXPECT_EQ(ConsoleOverlay::buildLines(history, 3), std::vector<std::wstring>(all.end() - 3, all.end()))
        << "the newest lines are kept";

    edited.cursor = 99;
    edited.proposals.clear();
    EXPECT_EQ(ConsoleOverlay::buildLines({&edited}, 1), std::vector<std::wstring>{L"> TIME_|"})
        << "a cursor beyond the text is shown at its end";
    // An empty history gives no rows, not even an empty prompt.
    EXPECT_EQ(ConsoleOverlay::buildLines({}, 5), std::vector<std::wstring>{});
}

TEST_F(ConsoleTest, TheOverlayFollowsTheConsoleSignals)
{
    // SetUp has already opened the console, so the overlay must take over the current state when
    // it is built instead of waiting for the next signal.
    ConsoleOverlay overlay(consoleEngine());
    EXPECT_TRUE(overlay.isVisible());
    type(L"ab");
    // Fatal, because the checks below call back() on these lines.
    ASSERT_FALSE(overlay.getLines().empty());
    EXPECT_EQ(overlay.getLines().back(), L"> ab|");
    press(LEFT);
    EXPECT_EQ(overlay.getLines().back(), L"> a|b");
    press(TOGGLE);
    EXPECT_FALSE(overlay.isVisible());
    overlay.draw(); // closed: draws nothing, needs no device
    press(TOGGLE);
    EXPECT_TRUE(overlay.isVisible());
}

} // namespace
