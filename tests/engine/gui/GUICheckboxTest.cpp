// Tests of check buttons and check boxes: radio groups by real mouse presses, click modes,
// presses that are ignored or handed on, the cross-fade over the fade time (and without one),
// the layout of the box and the label, the press on the label, copies, templates, a group
// member that is destroyed and a destruction that emits no child signals for the parts.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using GUIWindowTestSupport::childNames;
using GUIWindowTestSupport::edgesOf;
using GUIWindowTestSupport::placed;

namespace {

using Names = std::vector<std::wstring>;

// A CHECKBOX_BUTTON window text at (x, 10), 40 x 40 within its parent.
std::wstring buttonText(const std::wstring& name, float x, const std::wstring& buttonParams,
                        const std::wstring& groupNames = L"", const std::wstring& params = L"")
{
    // Without group names the GROUP_NAMES element is left out, while CHECKBOX_BUTTON_PARAMS is
    // written even when it has no attributes. Each group name is given in the form "|NAME|",
    // quotes and bars included.
    const std::wstring group = groupNames.empty() ? L"" : L"<GROUP_NAMES>" + groupNames + L"</GROUP_NAMES>";
    return L"<WINDOW TYPE=\"CHECKBOX_BUTTON\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(x, 10, 40, 40) +
           params + L"</WINDOW_PARAMS><CHECKBOX_BUTTON_PARAMS " + buttonParams + L">" + group +
           L"</CHECKBOX_BUTTON_PARAMS></WINDOW>";
}

// A CHECKBOX window text at (100, 50), 200 x 100 with the CHECKBOX_PARAMS content.
std::wstring checkboxText(const std::wstring& attributes, const std::wstring& content = L"",
                          const std::wstring& name = L"C", const std::wstring& windowAttributes = L"")
{
    return widgetText(L"CHECKBOX", name, L"<CHECKBOX_PARAMS " + attributes + L">" + content + L"</CHECKBOX_PARAMS>",
                      windowAttributes);
}

// Loads check buttons and check boxes from window texts, presses them at screen positions and
// keeps a log of toggles. The log is shared by all recorded buttons, so it also shows the order in
// which they changed.
class GUICheckboxTest : public GUISystemFixture {
protected:
    template <typename Widget>
    static Widget& widget(const std::wstring& name)
    {
        auto* found = dynamic_cast<Widget*>(find(name));
        EXPECT_NE(found, nullptr) << std::string(name.begin(), name.end());
        return *found;
    }
    // Records every toggle of the button as "<name> on" or "<name> off".
    void record(GUICheckboxButton& button)
    {
        // The state is read while the signal is being emitted, so an entry holds the state the
        // button has just taken on. Names are narrowed character by character, which suits the
        // plain ASCII names used here.
        button.toggled.connect(this, [this](GUICheckboxButton& b) {
            const std::wstring& name = b.getName();
            toggles.push_back(std::string(name.begin(), name.end()) + (b.isChecked() ? " on" : " off"));
        });
    }
    // A click (press and release) at (x, y) on the screen.
    void clickAt(float x, float y)
    {
        // The press carries no position of its own and lands where the mouse was last moved, so
        // the move has to come first.
        moveMouse(x, y);
        press();
        release();
    }

    std::vector<std::string> toggles;
};

// [SECTION] Check buttons

TEST_F(GUICheckboxTest, ARadioGroupFollowsAClickWithOneToggleFromEachButtonThatChanges)
{
    // Three buttons at x 10, 60 and 110, each naming the other two.
    load(guiFile(screenWindow(
        L"Panel", 0, 0, 400, 100, L"",
        buttonText(L"A", 10, L"", L"\"|B|\" \"|C|\"") + buttonText(L"B", 60, L"", L"\"|A|\" \"|C|\"") +
            buttonText(L"C", 110, L"", L"\"|A|\" \"|B|\""))));
    auto& a = widget<GUICheckboxButton>(L"A");
    auto& b = widget<GUICheckboxButton>(L"B");
    auto& c = widget<GUICheckboxButton>(L"C");
    // A names B and C before either is defined, and still finds both: siblings in one panel are
    // resolved whatever their order. The group keeps the order of the names and leaves out the
    // button itself.
    EXPECT_EQ(a.getGroup(), (std::vector<GUICheckboxButton*>{&b, &c}));
    for (GUICheckboxButton* button : {&a, &b, &c})
        record(*button);
    clickAt(30, 30);
    EXPECT_EQ(toggles, (std::vector<std::string>{"A on"}));
    toggles.clear();
    clickAt(80, 30);
    // The clicked button reports first, then the one it switches off. C was already off and so
    // emits nothing.
    EXPECT_EQ(toggles, (std::vector<std::string>{"B on", "A off"}));
    EXPECT_FALSE(a.isChecked());
    EXPECT_TRUE(b.isChecked());
    EXPECT_FALSE(c.isChecked());
    toggles.clear();
    b.setChecked(true);
    EXPECT_EQ(toggles, std::vector<std::string>{}) << "checking a checked button changes nobody";
    // A click on the checked button may leave the whole group unchecked; the group allows at most
    // one checked button but does not demand one.
    clickAt(80, 30);
    EXPECT_EQ(toggles, (std::vector<std::string>{"B off"})) << "a click toggles it off again";
}

// Mode 0 flips the state on every press, mode 1 only ever checks and mode -1 only ever unchecks.
// The third case starts checked by ENABLED, otherwise its first press would have nothing to change
// and would prove nothing.
TEST_F(GUICheckboxTest, TheClickModeDecidesWhatAPressDoes)
{
    const struct {
        const wchar_t* params;
        std::vector<bool> states; // after each of three presses
    } cases[] = {{L"ONE_WAY_CLICK=\"0\"", {true, false, true}},
                 {L"ONE_WAY_CLICK=\"1\"", {true, true, true}},
                 {L"ONE_WAY_CLICK=\"-1\" ENABLED=\"1\"", {false, false, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.params, c.params + wcslen(c.params)));
        load(guiFile(screenWindow(L"Panel", 0, 0, 400, 100, L"", buttonText(L"A", 10, c.params))));
        auto& a = widget<GUICheckboxButton>(L"A");
        std::vector<bool> states;
        for (int i = 0; i < 3; ++i) {
            clickAt(30, 30);
            states.push_back(a.isChecked());
        }
        EXPECT_EQ(states, c.states);
        // The next round loads Panel and A under the same names, so this round's windows must be
        // gone by then.
        system()->reset();
    }
}

TEST_F(GUICheckboxTest, AnIgnoredPressChangesNothingAndOneForTheParentGoesThere)
{
    load(guiFile(screenWindow(L"Panel", 0, 0, 400, 100, L"",
                              buttonText(L"Deaf", 10, L"", L"", L"<OPTIONS INPUT_IGNORE=\"1\"/>") +
                                  buttonText(L"Relay", 60, L"", L"", L"<OPTIONS INPUT_TO_PARENT=\"1\"/>"))));
    GUIWindow& panel = *find(L"Panel");
    bool panelPressed = false;
    panel.leftButtonDown.connect(this, [&](GUIWindow&, const bool&) { panelPressed = true; });
    auto& deaf = widget<GUICheckboxButton>(L"Deaf");
    auto& relay = widget<GUICheckboxButton>(L"Relay");
    // The handler is called directly instead of through a mouse event, so the result depends on
    // what the button does with a press and not on which window is picked under the mouse.
    deaf.onLeftButtonDown(mouse);
    EXPECT_FALSE(deaf.isChecked());
    EXPECT_FALSE(deaf.getInteractionState().pressed);
    relay.onLeftButtonDown(mouse);
    EXPECT_FALSE(relay.isChecked());
    EXPECT_TRUE(panelPressed);
}

TEST_F(GUICheckboxTest, TheLookFadesOverTheFadeTimeAndBackFromWhereItStands)
{
    load(guiFile(screenWindow(L"Panel", 0, 0, 400, 100, L"", buttonText(L"A", 10, L"ENABLE_TIMER=\"1\""))));
    auto& a = widget<GUICheckboxButton>(L"A");
    // Two seconds is more than the fade time of one, so the weight stops at 1.0 and the fade below
    // has a known start whatever look the button was loaded with.
    a.update(2.0); // settle unchecked
    EXPECT_DOUBLE_EQ(a.getUncheckedWeight(), 1.0);
    a.setChecked(true);
    std::vector<double> weights;
    for (int i = 0; i < 5; ++i) {
        a.update(0.25);
        weights.push_back(a.getUncheckedWeight());
    }
    // Each step moves the weight by 0.25 / 1 and it stops at 0. Quarters are exact in binary, so
    // the values can be compared without a tolerance.
    EXPECT_EQ(weights, (std::vector<double>{0.75, 0.5, 0.25, 0.0, 0.0}));
    // A negative step runs the fade backwards, from 0.0 to 0.5 while the button is still checked.
    // Unchecking goes on from there, so a quarter second gives 0.75; a restart from the checked
    // look would give 0.25.
    a.update(-0.5); // half way back is where the uncheck starts
    a.setChecked(false);
    a.update(0.25);
    EXPECT_DOUBLE_EQ(a.getUncheckedWeight(), 0.75);
}

// Right after loading, each button shows the look opposite to its state and fades towards the
// right one: A starts at weight 1.0 and B at 0.0. After one of two seconds both stand at 0.5,
// coming from different sides.
TEST_F(GUICheckboxTest, AButtonLoadedCheckedFadesInFromTheUncheckedLook)
{
    load(guiFile(screenWindow(L"Panel", 0, 0, 400, 100, L"",
                              buttonText(L"A", 10, L"ENABLED=\"1\" ENABLE_TIMER=\"2\"") +
                                  buttonText(L"B", 60, L"ENABLED=\"0\" ENABLE_TIMER=\"2\""))));
    auto& a = widget<GUICheckboxButton>(L"A");
    auto& b = widget<GUICheckboxButton>(L"B");
    EXPECT_DOUBLE_EQ(a.getUncheckedWeight(), 1.0);
    EXPECT_DOUBLE_EQ(b.getUncheckedWeight(), 0.0);
    a.update(1.0);
    b.update(1.0);
    EXPECT_DOUBLE_EQ(a.getUncheckedWeight(), 0.5);
    EXPECT_DOUBLE_EQ(b.getUncheckedWeight(), 0.5);
}

// Without a positive fade time the weight follows the state immediately. The first check after
// setChecked comes before any update, so the jump cannot depend on time passing; the updates
// afterwards must leave the weight and the fade value where they are.
TEST_F(GUICheckboxTest, AFadeTimeOfZeroOrLessShowsTheStateAtOnce)
{
    for (const wchar_t* time : {L"0", L"-1"}) {
        SCOPED_TRACE(std::string(time, time + wcslen(time)));
        load(guiFile(screenWindow(L"Panel", 0, 0, 400, 100, L"",
                                  buttonText(L"A", 10, std::wstring(L"ENABLE_TIMER=\"") + time + L"\""))));
        auto& a = widget<GUICheckboxButton>(L"A");
        EXPECT_EQ(a.getUncheckedWeight(), 1.0);
        a.setChecked(true);
        EXPECT_EQ(a.getUncheckedWeight(), 0.0);
        a.update(0.5);
        EXPECT_EQ(a.getUncheckedWeight(), 0.0);
        EXPECT_EQ(a.getFadeValue(), 0.0);
        a.setChecked(false);
        a.update(0.5);
        EXPECT_EQ(a.getUncheckedWeight(), 1.0);
        system()->reset();
    }
}

// Groups hold plain pointers, so a destroyed button has to disappear from the groups of both
// others or they would reach it on their next change. The rest of the group keeps working:
// checking C still unchecks A.
TEST_F(GUICheckboxTest, ADestroyedGroupMemberLeavesTheGroupsOfTheOthers)
{
    load(guiFile(screenWindow(
        L"Panel", 0, 0, 400, 100, L"",
        buttonText(L"A", 10, L"", L"\"|B|\" \"|C|\"") + buttonText(L"B", 60, L"", L"\"|A|\" \"|C|\"") +
            buttonText(L"C", 110, L"", L"\"|A|\" \"|B|\""))));
    GUIWindow& panel = *find(L"Panel");
    auto& a = widget<GUICheckboxButton>(L"A");
    auto& c = widget<GUICheckboxButton>(L"C");
    EXPECT_TRUE(panel.removeChild(find(L"B")));
    EXPECT_EQ(a.getGroup(), (std::vector<GUICheckboxButton*>{&c}));
    EXPECT_EQ(c.getGroup(), (std::vector<GUICheckboxButton*>{&a}));
    a.setChecked(true);
    c.setChecked(true);
    EXPECT_FALSE(a.isChecked());
}

TEST_F(GUICheckboxTest, AButtonHeldOnlyByTheGroupsOfOthersLeavesThemWhenDestroyedWithItsChildren)
{
    // B, a child of A, and C hold A in their groups; A names no group. Destroying A destroys B
    // on the way, and neither may reach A once A is no longer a whole check button.
    std::wstring a = buttonText(L"A", 10, L"");
    // Puts B's text in front of A's closing tag, which makes B a child of A. This relies on that
    // tag being the last thing buttonText writes.
    a.insert(a.size() - std::wstring(L"</WINDOW>").size(), buttonText(L"B", 0, L"", L"\"|A|\""));
    load(guiFile(screenWindow(L"Panel", 0, 0, 400, 100, L"", a + buttonText(L"C", 110, L"", L"\"|A|\""))));
    auto& c = widget<GUICheckboxButton>(L"C");
    ASSERT_EQ(c.getGroup(), (std::vector<GUICheckboxButton*>{&widget<GUICheckboxButton>(L"A")}));
    EXPECT_TRUE(find(L"Panel")->removeChild(find(L"A")));
    EXPECT_TRUE(c.getGroup().empty());
    // Checking C goes through its group, so this would touch the destroyed A if the pointer were
    // still held.
    c.setChecked(true);
    EXPECT_TRUE(c.isChecked());
}

TEST_F(GUICheckboxTest, ACopiedButtonKeepsItsStateAndFadeButNoGroup)
{
    load(guiFile(screenWindow(L"Panel", 0, 0, 400, 100, L"",
                              buttonText(L"A", 10, L"ENABLED=\"1\" ENABLE_TIMER=\"3\" ONE_WAY_CLICK=\"1\"", L"\"|B|\"") +
                                  buttonText(L"B", 60, L""))));
    auto& a = widget<GUICheckboxButton>(L"A");
    // One of three seconds leaves the fade part way, so the comparison of fade values below covers
    // a value that is neither start nor end.
    a.update(1.0);
    auto* copy = static_cast<GUICheckboxButton*>(a.clone());
    EXPECT_TRUE(copy->isChecked());
    EXPECT_EQ(copy->getFadeTime(), 3.0);
    EXPECT_EQ(copy->getFadeValue(), a.getFadeValue());
    EXPECT_EQ(copy->getClickMode(), 1);
    // The copy starts without a group, while the source keeps B in its own. The copy is therefore
    // not tied to the buttons the source switches off.
    EXPECT_TRUE(copy->getGroup().empty());
    EXPECT_EQ(a.getGroup().size(), 1u);
    // A check button refuses added children just as an ordinary button does, and the refused
    // window remains the test's to release.
    GUIWindow* child = new GUIWindow(L"Child");
    EXPECT_FALSE(copy->addChild(child, false, true));
    child->release();
    copy->release();
}

// The template is loaded first and used by a second load with no reset between them, as templates
// outlive the load that brought them. TIMES passes the fade time of 4 but not the checked state;
// OPTIONS passes the state and the click mode and leaves the fade time at its default of 1.
TEST_F(GUICheckboxTest, ATemplateButtonGivesItsFadeWithTimesAndItsStateWithOptions)
{
    load(guiFile(L"<VORLAGEN>" +
                 buttonText(L"T", 0, L"ENABLED=\"1\" ENABLE_TIMER=\"4\" ONE_WAY_CLICK=\"-1\" DRAW_ENABLED_FULL=\"0\"") +
                 L"</VORLAGEN>"));
    load(guiFile(L"<WINDOW TYPE=\"CHECKBOX_BUTTON\" NAME=\"Times\" VORLAGE_PRE=\"T TIMES\"/>"
                 L"<WINDOW TYPE=\"CHECKBOX_BUTTON\" NAME=\"Options\" VORLAGE_PRE=\"T OPTIONS\"/>"));
    auto& times = widget<GUICheckboxButton>(L"Times");
    auto& options = widget<GUICheckboxButton>(L"Options");
    EXPECT_EQ(times.getFadeTime(), 4.0);
    EXPECT_FALSE(times.isChecked());
    EXPECT_EQ(options.getFadeTime(), 1.0);
    EXPECT_TRUE(options.isChecked());
    EXPECT_EQ(options.getClickMode(), -1);
}

// [SECTION] Check boxes

TEST_F(GUICheckboxTest, TheBoxTakesItsSideAndTheLabelTheRest)
{
    // Edges are left, top, right, bottom within a check box from (100, 50) to (300, 150). A size
    // of 0.2 on the right is 200 * 0.2 = 40 wide, so the box starts at 260. At the bottom, REL "1
    // 10" is the fraction 1/10, so the height is 100 / 10 + 10 = 20 and the box starts at 130. In
    // the TOP case the label still gives up the default quarter, 25 pixels, although the box
    // itself stays empty.
    const std::wstring both = L"<CHECKBOX_BUTTON_PARAMS/><LABEL_PARAMS TEXT=\"Sound\"/>";
    const struct {
        const wchar_t* attributes;
        std::wstring content;
        std::vector<float> box, label;
        const char* why;
    } cases[] = {
        {L"CHECKBOX_LOC=\"RIGHT\" CHECKBOX_SIZE=\"0.2\"", both, {260, 50, 300, 150}, {100, 50, 260, 150},
         "the right fifth and the left four fifths"},
        {L"CHECKBOX_LOC=\"RIGHT\" CHECKBOX_SIZE=\"0.2\" LABEL_LOC=\"CENTER\"", both, {260, 50, 300, 150},
         {100, 50, 300, 150}, "the label fills the check box"},
        {L"", both, {100, 50, 150, 150}, {150, 50, 300, 150}, "a quarter on the left by default"},
        {L"CHECKBOX_LOC=\"BOTTOM\"",
         L"<CHECKBOX_BUTTON_PARAMS><CHECKBOX_SIZE OFF=\"10\" REL=\"1 10\"/></CHECKBOX_BUTTON_PARAMS>"
         L"<LABEL_PARAMS/>",
         {100, 130, 300, 150}, {100, 50, 300, 130}, "a tenth plus 10 pixels at the bottom"},
        {L"CHECKBOX_LOC=\"TOP\"", L"<LABEL_PARAMS/>", {100, 50, 100, 50}, {100, 75, 300, 150},
         "without its parameters the box keeps the rectangle of a window made by name"},
        {L"CHECKBOX_LOC=\"MIDDLE\"", both, {100, 50, 150, 150}, {150, 50, 300, 150}, "no such side: left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        load(guiFile(checkboxText(c.attributes, c.content)));
        auto& checkbox = widget<GUICheckbox>(L"C");
        EXPECT_EQ(edgesOf(*checkbox.getButton()), c.box);
        EXPECT_EQ(edgesOf(*checkbox.getLabel()), c.label);
        system()->reset();
    }
}

// The order of the two parts decides whether the button may be brought to the front: only where it
// is already the last child. The label ignores input, so a press on it is left to the check box,
// which the click test below depends on.
TEST_F(GUICheckboxTest, TheLabelComesFirstUnlessToldOtherwise)
{
    load(guiFile(checkboxText(L"") + checkboxText(L"LABEL_FIRST=\"0\"", L"", L"D")));
    auto& first = widget<GUICheckbox>(L"C");
    auto& second = widget<GUICheckbox>(L"D");
    EXPECT_EQ(childNames(first), (Names{L"C_LABEL", L"C_BUTTON"}));
    EXPECT_TRUE(first.getButton()->getOptions().canBringToFront);
    EXPECT_EQ(childNames(second), (Names{L"D_BUTTON", L"D_LABEL"}));
    EXPECT_FALSE(second.getButton()->getOptions().canBringToFront);
    EXPECT_EQ(first.getLabel()->getOptions().inputIgnore, 1u);
    EXPECT_TRUE(first.getButton()->getOptions().moveParent);
}

TEST_F(GUICheckboxTest, AClickOnTheLabelTogglesTheBoxUnlessPressesStayWithTheCheckBox)
{
    load(guiFile(checkboxText(L"", L"<CHECKBOX_BUTTON_PARAMS/><LABEL_PARAMS TEXT=\"Music\"/>") +
                 checkboxText(L"SEND_TO_BOX=\"0\"", L"<CHECKBOX_BUTTON_PARAMS/><LABEL_PARAMS/>", L"Own",
                              L"USER_ID=\"OWN\"")));
    auto& sending = widget<GUICheckbox>(L"C");
    auto& own = widget<GUICheckbox>(L"Own");
    // Both check boxes load at the same place. Moving the second to 200 puts it at 200 to 300,
    // clear of the first, and updateRect applies the changed offset to the place on the screen.
    own.getGuiRect().position.Y_OFF = 200; // below the first
    own.updateRect();
    record(*sending.getButton());
    // The box takes the left quarter, x 100 to 150, and the label the rest up to 300, so x 250 is
    // on the label and x 120 on the box.
    clickAt(250, 100); // on the label
    EXPECT_TRUE(sending.isChecked());
    clickAt(120, 100); // on the box
    EXPECT_FALSE(sending.isChecked());
    EXPECT_EQ(toggles, (std::vector<std::string>{"C_BUTTON on", "C_BUTTON off"}));
    bool ownPressed = false;
    own.leftButtonDown.connect(this, [&](GUIWindow&, const bool&) { ownPressed = true; });
    // With SEND_TO_BOX 0 the same kind of click stays with the check box: its own press signal
    // fires and the box keeps its state.
    clickAt(250, 250);
    EXPECT_FALSE(own.isChecked());
    EXPECT_TRUE(ownPressed);
}

// Unlike a check button loaded on its own, which fades in from the unchecked look, the box inside
// a check box has weight 0.0 straight after loading. Its nested parameters, here the minimum
// width, reach it as well.
TEST_F(GUICheckboxTest, ABoxLoadedCheckedAnnouncesItAndShowsTheCheckedLookAtOnce)
{
    load(guiFile(checkboxText(L"", L"<CHECKBOX_BUTTON_PARAMS ENABLED=\"1\"><GROUP_NAMES>\"|X_BUTTON|\"</GROUP_NAMES>"
                                   L"<MIN_SIZE X_OFF=\"60\"/></CHECKBOX_BUTTON_PARAMS>") +
                 checkboxText(L"", L"", L"X")));
    auto& checkbox = widget<GUICheckbox>(L"C");
    GUICheckboxButton& box = *checkbox.getButton();
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(box.getUncheckedWeight(), 0.0);
    EXPECT_EQ(box.getMinSize().X_OFF, 60.0f);
    EXPECT_EQ(box.getGroup(), (std::vector<GUICheckboxButton*>{})) << "X loads later than C";
    // Group names are looked up when loading finishes, and X did not exist then. Running the step
    // again finds X's box by its part name, X_BUTTON.
    box.finishLoading();
    EXPECT_EQ(box.getGroup(), (std::vector<GUICheckboxButton*>{widget<GUICheckbox>(L"X").getButton()}));
}

// The copy has exactly one label and one box of its own, with text, state, user id and the
// SEND_TO_BOX setting taken over. A new user id on the copy is passed on to its label.
TEST_F(GUICheckboxTest, ACopiedCheckBoxHasItsOwnLabelAndBox)
{
    load(guiFile(checkboxText(L"SEND_TO_BOX=\"0\"", L"<CHECKBOX_BUTTON_PARAMS ENABLED=\"1\"/><LABEL_PARAMS TEXT=\"Hints\"/>",
                              L"C", L"USER_ID=\"HINTS\"")));
    auto& checkbox = widget<GUICheckbox>(L"C");
    auto* copy = static_cast<GUICheckbox*>(checkbox.clone());
    EXPECT_EQ(childNames(*copy), (Names{L"C_LABEL", L"C_BUTTON"}));
    EXPECT_NE(copy->getButton(), checkbox.getButton());
    EXPECT_TRUE(copy->isChecked());
    EXPECT_EQ(copy->getLabel()->getText(), L"Hints");
    EXPECT_FALSE(copy->getSendToBox());
    EXPECT_EQ(copy->getButton()->getUserId(), L"HINTS");
    copy->setUserId(L"OTHER");
    EXPECT_EQ(copy->getLabel()->getUserId(), L"OTHER");
    // The label and the box are parts of the check box and not removable children, so both are
    // still there afterwards.
    copy->removeAllChildren();
    EXPECT_EQ(copy->children().size(), 2u);
    copy->release();
}

// The side of the box is passed on with either group: a quarter of 200 on the right is x 250 to
// 300. It holds because C and D give no side themselves. SEND_TO_BOX comes only with OPTIONS, so D
// keeps the default of true.
TEST_F(GUICheckboxTest, ATemplateCheckBoxPassesPlacesToItsPartsAndSendToBoxWithOptions)
{
    load(guiFile(L"<VORLAGEN>" +
                 checkboxText(L"CHECKBOX_LOC=\"RIGHT\" SEND_TO_BOX=\"0\"",
                              L"<CHECKBOX_BUTTON_PARAMS/><LABEL_PARAMS/>", L"T") +
                 L"</VORLAGEN>"));
    load(guiFile(checkboxText(L"", L"", L"C", L"VORLAGE_PRE=\"T OPTIONS\"") +
                 checkboxText(L"", L"", L"D", L"VORLAGE_PRE=\"T COLORS\"")));
    auto& withOptions = widget<GUICheckbox>(L"C");
    auto& withColours = widget<GUICheckbox>(L"D");
    EXPECT_FALSE(withOptions.getSendToBox());
    EXPECT_TRUE(withColours.getSendToBox());
    for (GUICheckbox* checkbox : {&withOptions, &withColours})
        EXPECT_EQ(edgesOf(*checkbox->getButton()), (std::vector<float>{250, 50, 300, 150}));
}

TEST_F(GUICheckboxTest, DestroyingACheckBoxEmitsNoChildSignalsForItsParts)
{
    load(guiFile(checkboxText(L"")));
    auto& checkbox = widget<GUICheckbox>(L"C");
    // Declared outside the window because the handler would write to it while the check box is
    // being destroyed. After the reset only this list may be read; the reference to the check box
    // is no longer valid.
    Names removed;
    checkbox.childRemoving.connect(this, [&](GUIWindow& child) { removed.push_back(child.getName()); });
    system()->reset();
    EXPECT_EQ(removed, Names{});
}

} // namespace
