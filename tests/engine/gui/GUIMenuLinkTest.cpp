// Tests of the menu links, fed by real key events through the input devices and a fake clock:
// priority and BREAK_AFTER_AKTION, key combinations (exactly their keys, repetition, shortcuts
// that follow a label's text), waits with MAX_PARALLEL, combinations, the history and its
// skipping (also stuck at either end), goal toggling, click cycles, keys that press a disabled
// button, and typing into labels
// (first clear, maximum length, control keys, the blinking cursor, and texts that survive a
// property file).

#include "tests/engine/gui/GUIMenuTestSupport.h"

#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuCreateClickN.h"
#include "engine/gui/GUIMenuEditLabelN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIMenuTestSupport;

namespace {

using Names = std::vector<std::wstring>;

// Sends keys and mouse clicks through the manager's menus and compares what happened with an
// expected list. A test first loads its windows, then a menu whose links name those windows, then
// sends input and reads the fixture's `calls`, the windows' state and `log.text`. Where a link
// carries an event, the order of the entries in `calls` shows which link acted and when. The
// manager, the held keys and `calls` outlast a single step, so loops reset or release them before
// the next round. Waits and the blinking cursor move on when a test calls `frame` with seconds.
class GUIMenuLinkTest : public GUIMenuFixture {
protected:
    // Loads one active menu "M" holding `links`, with the events of `events` declared.
    void loadActiveMenu(const std::wstring& links, const Names& events, const std::wstring& more = L"")
    {
        // CALL_EVENTS can only name declared events, so the same file declares them, here after
        // the menu that uses them.
        std::wstring declared;
        for (const std::wstring& event : events)
            declared += L"<GUIEVENT NAME=\"" + event + L"\"/>";
        // ACTIVE_MENU makes M the active menu at loading, so its links are usable without a
        // further call. `more` stands beside M, not inside it, which lets a test add other menus.
        loadMenus(menusFile(menu(L"M", L"", links) + more + declared, L"ACTIVE_MENU=\"M\""));
    }
    // Holds the keys down (one poll), lets `ms` pass with polls every 10 ms, then releases them.
    void hold(std::initializer_list<SDL_Scancode> scancodes, int ms)
    {
        // The keys go down together before the first poll, so a combination is seen complete at
        // once and not key by key.
        for (SDL_Scancode scancode : scancodes)
            keyEvent(scancode, true);
        // A hold of 50 ms gives five polls, at 0, 10, 20, 30 and 40 ms; 800 ms gives eighty.
        for (int passed = 0; passed < ms; passed += 10)
            poll();
        for (SDL_Scancode scancode : scancodes)
            keyEvent(scancode, false);
        // The releases need a poll of their own, or the next step would start with these keys
        // still down.
        poll();
    }
    static GUILabel& label(const std::wstring& name)
    {
        GUILabel* found = dynamic_cast<GUILabel*>(find(name));
        // ASSERT_NE returns without a value, which a function returning a reference does not
        // allow, so this is an EXPECT.
        EXPECT_NE(found, nullptr);
        return *found;
    }
};

// Gives the link an event of its own name, so "event high" in `calls` means that the link "high"
// acted. The name must also be passed to loadActiveMenu among the events, which declares it.
std::wstring eventLink(const std::wstring& name, const std::wstring& attributes, const std::wstring& trigger)
{
    return link(name, attributes, trigger + list(L"CALL_EVENTS", {name}));
}

// [SECTION] Dispatch order

TEST_F(GUIMenuLinkTest, HigherPriorityActsFirstAndBreakAfterActionStopsTheRest)
{
    for (const wchar_t* breaks : {L"1", L"0"}) {
        SCOPED_TRACE(breaks);
        // The SOUND link's cue does not exist: its common action still runs.
        loadActiveMenu(eventLink(L"low", L"TYPE=\"SOUND\" CUE=\"no such sound\" PRIORITY=\"5\"", keys({{L"DIK_A"}})) +
                           eventLink(L"high", std::wstring(L"PRIORITY=\"10\" BREAK_AFTER_AKTION=\"") + breaks + L"\"",
                                     keys({{L"DIK_A"}})),
                       {L"low", L"high"});
        calls.clear();
        tap({SDL_SCANCODE_A});
        // `breaks` is a pointer, so it is compared as a wstring to compare the text and not the
        // address. The parentheses round the second Names keep the macro from splitting its
        // argument at the comma.
        EXPECT_EQ(calls, breaks == std::wstring(L"1") ? Names{L"event high"} : (Names{L"event high", L"event low"}));
        // Loading adds to the menus already there, so without the reset a second M would stand
        // beside the first one.
        manager().reset();
    }
}

TEST_F(GUIMenuLinkTest, ActivateMenusMakesTheFirstNameActiveLast)
{
    // The list is worked from its end: "Nobody" names no menu and is passed over, then B is
    // activated, then A. A is therefore the active menu, and the history reads M, B, A.
    loadActiveMenu(link(L"go", L"", keys({{L"DIK_A"}}) + list(L"ACTIVATE_MENUS", {L"A", L"B", L"Nobody"})), {},
                   menu(L"A") + menu(L"B"));
    tap({SDL_SCANCODE_A});
    EXPECT_EQ(manager().getActiveMenu()->getName(), L"A");
    EXPECT_EQ(namesOf(manager().getHistory()), (Names{L"M", L"B", L"A"}));
}

// [SECTION] Key combinations

TEST_F(GUIMenuLinkTest, CombinationFiresForExactlyItsKeysAndRepeatsOnlyWhenContinuous)
{
    for (const wchar_t* continuous : {L"0", L"1"}) {
        SCOPED_TRACE(continuous);
        loadActiveMenu(eventLink(L"ctrlQ", std::wstring(L"CONTINUOUS_KEY_TRIGGER=\"") + continuous + L"\"",
                                 keys({{L"DIK_LCONTROL", L"DIK_Q"}})),
                       {L"ctrlQ"});
        calls.clear();
        tap({SDL_SCANCODE_Q});
        EXPECT_TRUE(calls.empty()) << "Q alone";
        // Control stays down from here until the end of the round, so the steps below differ only
        // in what joins it.
        keyEvent(SDL_SCANCODE_LCTRL, true);
        poll();
        EXPECT_TRUE(calls.empty()) << "Control alone";
        // The hold is too short for a repetition, so one event is expected whether or not the link
        // is continuous.
        hold({SDL_SCANCODE_Q}, 50);
        EXPECT_EQ(calls.size(), 1u) << "Q went down while Control was held";
        calls.clear();
        // Long enough for more than three repetitions, which separates the two settings: the press
        // alone counts for "0", the press and its repetitions for "1".
        hold({SDL_SCANCODE_Q}, 800);
        if (continuous == std::wstring(L"0"))
            EXPECT_EQ(calls.size(), 1u) << "the repetitions of the held keys do not fire";
        else
            EXPECT_GT(calls.size(), 3u) << "every repetition fires";
        calls.clear();
        // Shift is no part of the combination, so Control and Q being down is no longer enough,
        // even for the continuous link.
        keyEvent(SDL_SCANCODE_LSHIFT, true);
        poll();
        hold({SDL_SCANCODE_Q}, 50);
        EXPECT_TRUE(calls.empty()) << "a third key is down";
        // Both keys are let go and polled before the next round, whose first check needs Q to be
        // the only key down.
        keyEvent(SDL_SCANCODE_LSHIFT, false);
        keyEvent(SDL_SCANCODE_LCTRL, false);
        poll();
        manager().reset();
    }
}

TEST_F(GUIMenuLinkTest, ShortcutFollowsTheFirstCharacterOfALabelsText)
{
    // The windows come first because loading the menus looks up each name in a key combination as
    // a key or a window.
    loadWindows(labelWindow(L"Caption", L"Quit") +
                L"<WINDOW NAME=\"Button\" TYPE=\"BUTTON\"><BUTTON_PARAMS><LABEL_PARAMS TEXT=\"Back\"/></BUTTON_PARAMS></WINDOW>");
    loadActiveMenu(eventLink(L"shortcut", L"", keys({{L"Caption"}})) + eventLink(L"button", L"", keys({{L"Button"}})),
                   {L"shortcut", L"button"});
    // Neither text begins with W yet, so this tap must leave no entry ahead of the two expected
    // ones.
    tap({SDL_SCANCODE_W});
    tap({SDL_SCANCODE_Q});
    tap({SDL_SCANCODE_B});
    EXPECT_EQ(calls, (Names{L"event shortcut", L"event button"})) << "a label, and a button's caption";
    // The link is not loaded again: the changed text moves the shortcut from Q to W by itself. The
    // text's small w still answers the W key.
    label(L"Caption").setText(L"weiter");
    calls.clear();
    tap({SDL_SCANCODE_Q});
    tap({SDL_SCANCODE_W});
    EXPECT_EQ(calls, Names{L"event shortcut"}) << "W types the text's first character";
    label(L"Caption").setText(L"");
    calls.clear();
    tap({SDL_SCANCODE_Q});
    tap({SDL_SCANCODE_W});
    EXPECT_TRUE(calls.empty()) << "an empty text adds no key";
}

// [SECTION] Waits

TEST_F(GUIMenuLinkTest, WaitsAreCappedByMaxParallelAndCountOnlyWhileUsable)
{
    // The first trigger is due after 0.5 s. The frames bring it to 0.3, then 0.49, where nothing
    // may have happened, then 0.51, where the event is due. The second trigger at 0.3 s finds one
    // wait already running and is dropped.
    loadActiveMenu(eventLink(L"late", L"WAITTIMER=\"0.5\" MAX_PARALLEL=\"1\"", keys({{L"DIK_A"}})), {L"late"},
                   menu(L"Other"));
    tap({SDL_SCANCODE_A});
    frame(0.3);
    tap({SDL_SCANCODE_A});
    frame(0.19);
    EXPECT_TRUE(calls.empty());
    frame(0.02);
    EXPECT_EQ(calls, Names{L"event late"}) << "one action, 0.5 s after the first trigger";
    // A second wait kept from 0.3 s would have ended at 0.8 s, so this frame, which reaches 1.51
    // s, would show it.
    frame(1.0);
    EXPECT_EQ(calls.size(), 1u) << "the second trigger was dropped";

    tap({SDL_SCANCODE_A});
    // Both steps are needed to make the link unusable: links of other menus that are switched on
    // still count, so M must lose its place as the active menu and be switched off as well.
    manager().activateMenuByName(L"Other", 0.0);
    findMenu(L"M")->deactivate(0.0);
    frame(2.0);
    EXPECT_EQ(calls.size(), 1u) << "the link is not usable: its wait stands still";
    manager().activateMenuByName(L"M", 0.0);
    // Almost nothing of the wait had passed before M was left, so it takes this half second after
    // the return, although 2 s went by in between.
    frame(0.5);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(GUIMenuLinkTest, CombinationTriggersItsLinksWithTheirOwnWaits)
{
    // "later" and "now" have no trigger of their own; the combination's key sets them off. "now"
    // acts before the combination's own event, and "later" starts its wait of 0.5 s although it
    // stands first.
    loadActiveMenu(link(L"both", L"TYPE=\"COMBINATION\"",
                        keys({{L"DIK_A"}}) + list(L"CALL_EVENTS", {L"own"}) +
                            link(L"later", L"WAITTIMER=\"0.5\"", list(L"CALL_EVENTS", {L"later"})) +
                            link(L"now", L"", list(L"CALL_EVENTS", {L"now"}))),
                   {L"own", L"later", L"now"});
    tap({SDL_SCANCODE_A});
    EXPECT_EQ(calls, (Names{L"event now", L"event own"}));
    frame(0.5);
    EXPECT_EQ(calls, (Names{L"event now", L"event own", L"event later"}));
}

// [SECTION] History

TEST_F(GUIMenuLinkTest, UndoSkipsListedMenusAndStopsAtEitherEndOfTheHistory)
{
    // The links stand outside the menus and each menu names them, so the same three keys work
    // whichever menu the history leads to.
    const std::wstring shared = list(L"GUIMENULINKS", {L"Back", L"Forward", L"Stay"});
    const std::wstring skip = list(L"SKIP_MENUES", {L"S1", L"S2"});
    loadMenus(menusFile(menu(L"S1", L"", shared) + menu(L"M", L"", shared) + menu(L"S2", L"", shared) +
                        link(L"Back", L"TYPE=\"UNDO\"", keys({{L"DIK_ESCAPE"}}) + skip) +
                        link(L"Forward", L"TYPE=\"UNDO\" UNDOS=\"1\"", keys({{L"DIK_A"}}) + skip) +
                        link(L"Stay", L"TYPE=\"UNDO\" UNDOS=\"0\"", keys({{L"DIK_B"}}) + skip)));
    // Activating the three in turn gives the history S1, M, S2 with the position on S2.
    for (const wchar_t* name : {L"S1", L"M", L"S2"})
        manager().activateMenuByName(name, 0.0);
    const auto active = [] { return manager().getActiveMenu()->getName(); };

    // S2 is on the skip list, but a step of 0 gives no direction in which to look for another
    // menu, so S2 stays.
    tap({SDL_SCANCODE_B});
    EXPECT_EQ(active(), L"S2") << "UNDOS 0 on a skipped menu ends";
    tap({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(active(), L"M");
    // S1 is on the skip list and nothing lies before it, so the step ends on S1 and logs that it
    // could not skip. The next Escape starts at that end and changes nothing.
    tap({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(active(), L"S1") << "the first entry is to be skipped, but the history ends there";
    tap({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(active(), L"S1");
    // A positive UNDOS goes towards the newer entries: S1 to M, then M to S2, where the other end
    // is met.
    tap({SDL_SCANCODE_A});
    EXPECT_EQ(active(), L"M");
    tap({SDL_SCANCODE_A});
    EXPECT_EQ(active(), L"S2") << "the last entry likewise";
    // Stepping moves the position only; it neither adds entries nor cuts them.
    EXPECT_EQ(namesOf(manager().getHistory()), (Names{L"S1", L"M", L"S2"}));
    EXPECT_NE(log.text.find("test.mnu:1: GUIMENULINK Back: cannot skip menu S1"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("GUIMENULINK Forward: cannot skip menu S2"), std::string::npos) << log.text;
}

// [SECTION] Goals

TEST_F(GUIMenuLinkTest, BlendGoalTogglesThroughItsGoalsFromWhereTheWindowIs)
{
    loadWindows(goalWindow(L"W1") + goalWindow(L"W2"));
    // The BLENDGOAL attribute is the first goal and the quoted names follow it, so W1 has AN, then
    // AUS. The window "Gone" does not exist and must not keep the entry after it from being
    // carried out.
    loadActiveMenu(link(L"toggle", L"TYPE=\"BLENDGOAL\"",
                        keys({{L"DIK_A"}}) +
                            L"<BLENDGOAL GUIWINDOW=\"W1\" BLENDGOAL=\"AN\" TOGGLE=\"1\"> \"|AUS|\" </BLENDGOAL>"
                            L"<BLENDGOAL GUIWINDOW=\"Gone\" TOGGLE=\"1\"> \"|AN|\" </BLENDGOAL>"
                            L"<BLENDGOAL GUIWINDOW=\"W2\" BLENDGOAL=\"AUS\"> \"|AN|\" </BLENDGOAL>"),
                   {});
    // Toggling starts from the goal the window has now: W1 at AN goes to AUS, and the second tap
    // wraps round to AN.
    find(L"W1")->setGoal(L"AN");
    find(L"W2")->setGoal(L"AN");
    tap({SDL_SCANCODE_A});
    EXPECT_EQ(goalOf(L"W1"), L"AUS");
    EXPECT_EQ(goalOf(L"W2"), L"AUS");
    tap({SDL_SCANCODE_A});
    EXPECT_EQ(goalOf(L"W1"), L"AN");
    EXPECT_EQ(goalOf(L"W2"), L"AUS") << "without TOGGLE always the first goal";
}

// [SECTION] Clicks

TEST_F(GUIMenuLinkTest, LinksClickingEachOtherStopAtTheLinkWhoseActionRuns)
{
    loadWindows(goalWindow(L"W1", 0, 0) + goalWindow(L"W2", 100, 0) + goalWindow(L"W3", 200, 0));
    // The counter has the higher priority and does not break, so it notes a click before the
    // clicking links answer it. W1 is clicked, "one" clicks W2, "two" clicks W1, and "one" refuses
    // because its action is still running: three events.
    loadActiveMenu(eventLink(L"one", L"TYPE=\"CREATE_CLICK\" BREAK_AFTER_AKTION=\"0\"",
                             list(L"TRIGGER_WINDOW_LCLICK", {L"W1"}) + list(L"CREATE_LCLICK", {L"W2"})) +
                       eventLink(L"two", L"TYPE=\"CREATE_CLICK\"",
                                 list(L"TRIGGER_WINDOW_LCLICK", {L"W2"}) + list(L"CREATE_LCLICK", {L"W1"})) +
                       eventLink(L"self", L"TYPE=\"CREATE_CLICK\" N_TIMES=\"100\"",
                                 list(L"TRIGGER_WINDOW_LCLICK", {L"W3"}) + list(L"CREATE_LCLICK", {L"W3"})) +
                       eventLink(L"counter", L"PRIORITY=\"1\" BREAK_AFTER_AKTION=\"0\"",
                                 list(L"TRIGGER_WINDOW_LCLICK", {L"W1", L"W2", L"W3"})),
                   {L"one", L"two", L"self", L"counter"});
    moveMouse(10, 10);
    press();
    release();
    // The create-click links act without their common action; only the counter's events show.
    EXPECT_EQ(calls, (Names{L"event counter", L"event counter", L"event counter"}))
        << "W1 (real), W2 (by one), W1 again (by two, where one refuses)";
    EXPECT_NE(log.text.find("test.mnu:1: GUIMENULINK one: was triggered again by its own action"), std::string::npos)
        << log.text;
    // "self" clicks its own window 100 times but is not set off again by those clicks, so the
    // counter sees 1 + 100 = 101.
    calls.clear();
    moveMouse(210, 10);
    press();
    release();
    EXPECT_EQ(calls.size(), 101u) << "the real click and the 100 simulated ones reach the counter";
}

// A key that clicks a button does nothing while the button, or a window it lies in, is disabled,
// as the mouse could not click it then either.
TEST_F(GUIMenuLinkTest, AKeyDoesNotClickADisabledWindow)
{
    loadWindows(goalWindow(L"On", 0, 0) + goalWindow(L"Off", 60, 0) +
                GUIWindowTestSupport::windowText(L"Parent", GUIWindowTestSupport::placed(120, 0, 50, 50),
                                                 goalWindow(L"Child", 0, 0)));
    find(L"Off")->getOptions().enabled = false;
    // Child itself stays enabled; only the window round it is disabled, so the check has to look
    // at the parents too.
    find(L"Parent")->getOptions().enabled = false;
    // The link tries all three windows. A single event shows that the two refused clicks do not
    // stop the enabled window from being clicked.
    loadActiveMenu(link(L"press", L"TYPE=\"CREATE_CLICK\"",
                        keys({{L"DIK_A"}}) + list(L"CREATE_LCLICK", {L"On", L"Off", L"Child"})) +
                       eventLink(L"counter", L"", list(L"TRIGGER_WINDOW_LCLICK", {L"On", L"Off", L"Child"})),
                   {L"counter"});
    tap({SDL_SCANCODE_A});
    EXPECT_EQ(calls, (Names{L"event counter"})) << "only the enabled window is clicked";
}

// Four links each click the next one's window 100 times: 100 to the 4th clicks without a bound.
TEST_F(GUIMenuLinkTest, ClicksThatSetOffClickingLinksShareOneBudget)
{
    std::wstring windows;
    std::wstring links;
    for (int index = 0; index < 5; ++index) {
        const std::wstring window = L"W" + std::to_wstring(index);
        windows += goalWindow(window, float(index) * 60, 0);
        // W4 has no clicking link; it is the end of the chain, and the link "last" counts the
        // clicks that arrive there.
        if (index < 4)
            links += link(L"click" + std::to_wstring(index), L"TYPE=\"CREATE_CLICK\" N_TIMES=\"100\"",
                          list(L"TRIGGER_WINDOW_LCLICK", {window}) +
                              list(L"CREATE_LCLICK", {L"W" + std::to_wstring(index + 1)}));
    }
    loadWindows(windows);
    loadActiveMenu(links + eventLink(L"last", L"", list(L"TRIGGER_WINDOW_LCLICK", {L"W4"})), {L"last"});
    moveMouse(10, 10);
    press();
    release();
    // If a click is carried through before the next one starts, the budget of 256 is used up like
    // this: one click each on W1, W2 and W3, 100 on W4, another on W3, 100 on W4, a third on W3,
    // and the last 51 on W4. That puts 251 events between the two limits checked here.
    EXPECT_LE(calls.size(), GUIMenuCreateClickN::MAX_NESTED_CLICKS);
    // More than 200 means that the last clicking link ran at least three times, as one run gives
    // at most 100.
    EXPECT_GT(calls.size(), 200u);
    EXPECT_NE(log.text.find("clicks set off more than 256 clicks"), std::string::npos) << log.text;
}

// [SECTION] Typing into labels

TEST_F(GUIMenuLinkTest, EditLabelClearsFirstInsertsAtTheCursorAndKeepsTheLength)
{
    loadWindows(labelWindow(L"Name", L"Your name"));
    // The label starts with nine characters, more than MAX_LENGTH, so the first key can only fit
    // because the old text is cleared. "Nowhere" names no window and must not disturb the editing
    // of Name.
    loadActiveMenu(link(L"edit", L"TYPE=\"EDIT_LABEL\" FIRST_CLEAR=\"1\" RESET_CLEAR=\"1\" MAX_LENGTH=\"4\" "
                                 L"USES_KEYTYPES=\"LETTER\"",
                        list(L"LABELS", {L"Name", L"Nowhere"})),
                   {});
    GUILabel& name = label(L"Name");
    tap({SDL_SCANCODE_Q});
    EXPECT_EQ(name.getText(), L"q") << "the first key replaces the placeholder";
    tap({SDL_SCANCODE_U});
    tap({SDL_SCANCODE_I});
    // After "qui" the cursor is at 3; Left takes it to 2, so the N lands before the i and gives
    // "quni", which is exactly four characters.
    tap({SDL_SCANCODE_LEFT});
    EXPECT_EQ(name.getCursorPosition(), 2u) << "control keys are accepted though USES_KEYTYPES leaves them out";
    tap({SDL_SCANCODE_N});
    EXPECT_EQ(name.getText(), L"quni");
    tap({SDL_SCANCODE_X});
    EXPECT_EQ(name.getText(), L"quni") << "MAX_LENGTH";
    tap({SDL_SCANCODE_BACKSPACE});
    tap({SDL_SCANCODE_1});
    EXPECT_EQ(name.getText(), L"quni") << "Backspace and digits are not among the key types";

    // RESET_CLEAR lets a text set by its key arm the clearing again, after the first typed key had
    // used it up.
    name.setTextId(L"PLACEHOLDER");
    EXPECT_TRUE(dynamic_cast<GUIMenuEditLabelN*>(findMenu(L"M")->getOwnLinks()[0])->isClearArmed())
        << "a text by key re-arms the clear flag";
    // A text set directly leaves the flag armed. Without the clearing the c would join "ab", since
    // three characters are within the limit.
    name.setText(L"ab");
    tap({SDL_SCANCODE_C});
    EXPECT_EQ(name.getText(), L"c");
}

TEST_F(GUIMenuLinkTest, CursorBlinksWhileTheConditionsHold)
{
    loadWindows(labelWindow(L"Name", L"Ann"));
    loadActiveMenu(link(L"edit", L"TYPE=\"EDIT_LABEL\" SHOW_CURSOR=\"1\" CURSOR_BLINK_FREQ=\"0.5\" CURSOR_OFF=\"-\"",
                        list(L"LABELS", {L"Name"}) + list(L"CAN_TRIGGER_IF_ACTIVE", {L"M"})),
                   {});
    GUILabel& name = label(L"Name");
    std::wstring phases;
    // Quarter seconds are exact in binary, so the sums meet the phase ends without rounding. A
    // phase lasts 0.5 s, two frames, hence two of each character in turn.
    for (int step = 0; step < 8; ++step) {
        frame(0.25);
        phases += name.getCursorChar();
    }
    EXPECT_EQ(phases, L"__--__--");
    EXPECT_TRUE(name.isCursorVisible());
    // The cursor stands behind "Ann", so the a is added at the end and the cursor moves from 3 to
    // 4.
    tap({SDL_SCANCODE_A});
    EXPECT_EQ(name.getText(), L"Anna");
    EXPECT_EQ(name.getCursorPosition(), 4u);

    // M stays the active menu, so the link stays usable, but its condition fails.
    findMenu(L"M")->deactivate(0.0);
    const wchar_t before = name.getCursorChar();
    frame(0.5);
    frame(0.5);
    EXPECT_EQ(name.getCursorChar(), before) << "M is inactive: no blinking";
}

TEST_F(GUIMenuLinkTest, TypedMarkupCharactersSurviveAPropertyFile)
{
    loadWindows(labelWindow(L"Free", L"") + labelWindow(L"Safe", L""));
    // "free" does not break, so the same key goes on to "safe" and one run of typing tests both
    // labels.
    loadActiveMenu(link(L"free", L"TYPE=\"EDIT_LABEL\" BREAK_AFTER_AKTION=\"0\"", list(L"LABELS", {L"Free"})) +
                       link(L"safe", L"TYPE=\"EDIT_LABEL\" IGNORE_ATT_CHARS=\"1\" IGNORE_PROP_CHARS=\"1\"",
                            list(L"LABELS", {L"Safe"})),
                   {});
    const SDL_Scancode shifted[] = {SDL_SCANCODE_COMMA, SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_PERIOD,
                                    SDL_SCANCODE_BACKSLASH};
    keyEvent(SDL_SCANCODE_LSHIFT, true);
    poll();
    for (SDL_Scancode scancode : shifted) {
        tap({scancode});
        if (scancode == SDL_SCANCODE_APOSTROPHE) {
            // Equals is the one character typed without Shift; with Shift held the key would give
            // a plus sign. It follows the quotation mark, so the text becomes <"=>| in that order.
            keyEvent(SDL_SCANCODE_LSHIFT, false);
            tap({SDL_SCANCODE_EQUALS});
            keyEvent(SDL_SCANCODE_LSHIFT, true);
            poll();
        }
    }
    keyEvent(SDL_SCANCODE_LSHIFT, false);
    poll();
    const std::wstring typed = label(L"Free").getText();
    ASSERT_EQ(typed, L"<\"=>|");
    EXPECT_EQ(label(L"Safe").getText(), L"") << "the refused characters are swallowed";

    // A profile saved with the name as an attribute and as a bare value reads back unchanged.
    XMLNode profile(L"PROFILE");
    profile.addAttribute(new XMLAttribute(L"NAME", typed));
    profile.addProperty(new XMLProperty(typed));
    const std::string bytes = formatXML(profile);
    std::wstring text;
    // Each character is two bytes, the low one first: 3C 00 becomes 003C. The first two bytes are
    // not part of the text. The unsigned casts stop a byte of 80 or more from being widened as a
    // negative number, and the form of the condition holds for an empty string too.
    for (size_t index = 2; index + 1 < bytes.size(); index += 2)
        text += wchar_t((unsigned char)bytes[index] | ((unsigned char)bytes[index + 1] << 8));
    XMLNode read;
    ASSERT_TRUE(readXML(read, text, 1));
    ASSERT_NE(read.getAttribute(L"NAME"), nullptr);
    EXPECT_EQ(read.getAttribute(L"NAME")->getValue(), typed);
    // The typed text holds the characters that enclose values in these files, so one wrongly
    // written value could read back as several or none.
    ASSERT_EQ(read.getPropertyCount(), 1u);
    EXPECT_EQ(read.getProperty(0)->getValue(), typed);
}

} // namespace
