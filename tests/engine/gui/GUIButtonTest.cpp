// Tests of GUI buttons: the caption's margins, texts, input, user id, tooltips and style, the
// children a button refuses, copies, templates and destruction. The mouse is moved and pressed
// by real events and time advances by fixed steps. Drawn pixels are in GUIWidgetDrawingTest.cpp.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/graphics/FontStyle.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUITooltipParam.h"
#include "tests/engine/gui/GUIFontTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using namespace GUIFontTestSupport;
using GUIWindowTestSupport::childNames;
using GUIWindowTestSupport::placed;

namespace {

// A BUTTON window text at (x, y), w x h on the screen, with BUTTON_PARAMS content (none: no
// BUTTON_PARAMS), more WINDOW_PARAMS, attributes and children.
std::wstring buttonText(const std::wstring& name, float x, float y, float w, float h, const std::wstring& buttonParams,
                        const std::wstring& params = L"", const std::wstring& attributes = L"",
                        const std::wstring& children = L"")
{
    // The pieces are pasted in as they stand, so attributes and parameters must already be
    // well-formed XML. An empty buttonParams leaves the BUTTON_PARAMS element out altogether,
    // which is a different input from an empty element.
    return L"<WINDOW TYPE=\"BUTTON\" NAME=\"" + name + L"\" " + attributes + L"><WINDOW_PARAMS>" + placed(x, y, w, h) +
           params + L"</WINDOW_PARAMS>" +
           (buttonParams.empty() ? L"" : L"<BUTTON_PARAMS>" + buttonParams + L"</BUTTON_PARAMS>") + children +
           L"</WINDOW>";
}

// Turns a position or size into one string, so a single comparison covers all four numbers. The
// stream's default six significant digits also hide float rounding: 1 - 0.1 - 0.1 prints as 0.8.
std::string show(const GUIRectParams& p)
{
    std::ostringstream out;
    out << "rel " << p.X_REL << " " << p.Y_REL << " off " << p.X_OFF << " " << p.Y_OFF;
    return out.str();
}

// Adds two font styles that differ in colour to the GUI system fixture. Teardown runs in the
// reverse order of setup: the base fixture goes first and the fonts are cleared after it.
class GUIButtonTest : public GUISystemFixture {
protected:
    void SetUp() override
    {
        GUISystemFixture::SetUp();
        clearFonts();
        loadFonts(plainStyle(L"Red", L"FFFF0000") + plainStyle(L"Blue", L"FF0000FF"));
    }
    void TearDown() override
    {
        GUISystemFixture::TearDown();
        clearFonts();
    }

    GUIButton& button(const std::wstring& name)
    {
        // The cast gives null for a missing window and also for a window of another type, so the
        // expectation checks both.
        auto* found = dynamic_cast<GUIButton*>(find(name));
        EXPECT_NE(found, nullptr) << std::string(name.begin(), name.end());
        return *found;
    }
};

// [SECTION] The caption

TEST_F(GUIButtonTest, MarginsInsetTheCaptionByRelativeAndPixelParts)
{
    // Values are left, top, right, bottom. One value serves all four sides, a missing right
    // repeats the left, a missing bottom repeats the top, and a fifth value is ignored. OFF "1 2
    // 3" means margins 1, 2, 3, 2, so the width offset is -(1 + 3) + 1 = -3 and the height offset
    // -(2 + 2) + 1 = -3. Relative margins are subtracted from 1 without that extra pixel: 1 - 0.1
    // - 0.2 = 0.7.
    const struct {
        const wchar_t* randSize;
        const char* position;
        const char* size;
    } cases[] = {
        {L"", "rel 0 0 off 0 0", "rel 1 1 off 0 0"},
        {L"REL=\"0.1 0.2\"", "rel 0.1 0.2 off 0 0", "rel 0.8 0.6 off 0 0"},
        // Pixel margins leave the caption one pixel larger than the margins do.
        {L"OFF=\"5\"", "rel 0 0 off 5 5", "rel 1 1 off -9 -9"},
        {L"OFF=\"1 2 3\"", "rel 0 0 off 1 2", "rel 1 1 off -3 -3"},
        {L"OFF=\"1 2 3 4 5\" REL=\"0.1 0 0.2 0.3\"", "rel 0.1 0 off 1 2", "rel 0.7 0.7 off -3 -5"},
        {L"REL=\"\"", "rel 0 0 off 0 0", "rel 1 1 off 0 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.randSize)));
        load(guiFile(buttonText(L"B", 0, 0, 100, 40, L"<RAND_SIZE " + std::wstring(c.randSize) + L"/>")));
        const GUIRect& rect = button(L"B").getLabel()->getGuiRect();
        EXPECT_EQ(show(rect.position), c.position);
        EXPECT_EQ(show(rect.size), c.size);
        // Each round loads a window named B again, so the one from this round has to go first.
        system()->reset();
    }
}

// Bare has no BUTTON_PARAMS and still gets a caption, named after the button and covering it from
// 100 to 300. Text has a margin of 10: its caption starts at 100 + 10 = 110, is 200 - 20 + 1 = 181
// wide and so ends at 291.
TEST_F(GUIButtonTest, TheCaptionFillsAButtonWithoutParamsAndShowsTheGivenText)
{
    load(guiFile(buttonText(L"Bare", 100, 100, 200, 50, L"") +
                 buttonText(L"Text", 100, 200, 200, 50, L"<RAND_SIZE OFF=\"10\"/><LABEL_PARAMS TEXT=\"ab\"/>")));
    GUILabel* bare = button(L"Bare").getLabel();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getName(), L"Bare_LABEL");
    EXPECT_EQ(bare->getParent(), find(L"Bare"));
    EXPECT_EQ(bare->getText(), L"");
    const RectF& whole = bare->getAbsoluteRect();
    EXPECT_EQ(whole.left, 100.0f);
    EXPECT_EQ(whole.right, 300.0f);
    EXPECT_EQ(whole.bottom, 150.0f);
    GUILabel* text = button(L"Text").getLabel();
    EXPECT_EQ(text->getText(), L"ab");
    EXPECT_EQ(text->getAbsoluteRect().left, 110.0f);
    EXPECT_EQ(text->getAbsoluteRect().right, 291.0f) << "200 - 19 wide";
}

// The mouse stands over the caption, yet the marked window is the button and the click arrives
// there once. The user id is handed to the caption on loading and again on each of the later
// changes made here, so the two stay equal.
TEST_F(GUIButtonTest, ClicksAndHoverOnTheCaptionAreTheButtonsAndCarryItsUserId)
{
    load(guiFile(buttonText(L"B", 100, 100, 200, 50, L"<LABEL_PARAMS TEXT=\"ab\"/>", L"",
                            L"USER_ID=\"START\"")));
    GUIButton& start = button(L"B");
    EXPECT_EQ(start.getLabel()->getUserId(), L"START");
    start.setUserId(L"AGAIN");
    EXPECT_EQ(start.getLabel()->getUserId(), L"AGAIN");
    int clicks = 0;
    start.clicked.connect(this, [&clicks](GUIWindow&) { ++clicks; });
    moveMouse(200, 125); // over the caption, which fills the button
    EXPECT_EQ(system()->getMarkedWindow(), &start);
    press();
    release();
    EXPECT_EQ(clicks, 1);
}

TEST_F(GUIButtonTest, TheCaptionSharesTheButtonsTooltipsAndBlendsByItsActiveFactor)
{
    load(guiFile(buttonText(L"B", 100, 100, 200, 50,
                            L"<LABEL_PARAMS TEXT=\"ab\" FONT_STYLENAME=\"Red\" FONT_STYLENAME_MARK=\"Blue\"/>",
                            L"<DRAWOPTIONS ACTIVE_BLEND=\"1\"/><TOOLTIP NAME=\"tip\" TEXT=\"Start\"/>")));
    GUIButton& start = button(L"B");
    ASSERT_EQ(start.getLabel()->getTooltipParams().size(), 1u);
    EXPECT_EQ(start.getLabel()->getTooltipParams()[0], start.getTooltipParam()) << "the same parameter";
    FontStyle style;
    moveMouse(200, 125);
    // The mouse must be over the button before time advances, because the blend grows only from
    // then on. With ACTIVE_BLEND 1, a quarter second gives a factor of 0.25: red 255 * 0.75 = 191
    // (BF) and blue 255 * 0.25 = 64 (40), rounded.
    system()->update(0.25);
    start.getLabel()->getTextStyle(style);
    EXPECT_EQ(colourToD3D(style.getForeground()), 0xFFBF0040u);
}

// [SECTION] Children, copies and templates

TEST_F(GUIButtonTest, TheButtonRefusesChildrenAndKeepsItsCaption)
{
    // Children written in the window text are accepted and stand before the caption; the refusal
    // concerns children added later by a call.
    load(guiFile(buttonText(L"B", 0, 0, 100, 40, L"", L"", L"",
                            GUIWindowTestSupport::windowText(L"Deco", placed(0, 0, 10, 10)))));
    GUIButton& b = button(L"B");
    EXPECT_EQ(childNames(b), (std::vector<std::wstring>{L"Deco", L"B_LABEL"})) << "defined children stay";
    GUIWindow* other = new GUIWindow(L"Other");
    EXPECT_FALSE(b.addChild(other, false, true));
    EXPECT_EQ(other->getParent(), nullptr);
    // A refused child gets no parent and stays the caller's, so the test releases it itself.
    other->release();
    EXPECT_FALSE(b.removeChild(b.getLabel()));
    // Deco goes, but the caption survives both this call and the direct removal above, so
    // getLabel() stays usable.
    b.removeAllChildren();
    EXPECT_EQ(childNames(b), (std::vector<std::wstring>{L"B_LABEL"}));
    EXPECT_EQ(b.getLabel()->getParent(), &b);
}

// A button brings its own caption, so cloning must not add the source's caption as a second child.
// The list of one name checks that, and the differing pointers show that the caption is not
// shared. The size offset is again -(5 + 5) + 1 = -9.
TEST_F(GUIButtonTest, ACopyHasOneCaptionCopiedFromTheSource)
{
    load(guiFile(buttonText(L"B", 0, 0, 100, 40, L"<RAND_SIZE OFF=\"5\"/><LABEL_PARAMS TEXT=\"ab\"/>", L"",
                            L"USER_ID=\"ID\"")));
    GUIButton& source = button(L"B");
    GUIWindow* made = source.clone();
    auto* copy = dynamic_cast<GUIButton*>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(childNames(*copy), (std::vector<std::wstring>{L"B_LABEL"}));
    EXPECT_NE(copy->getLabel(), source.getLabel());
    EXPECT_EQ(copy->getLabel()->getText(), L"ab");
    EXPECT_EQ(copy->getLabel()->getUserId(), L"ID");
    EXPECT_EQ(show(copy->getLabel()->getGuiRect().size), "rel 1 1 off -9 -9");
    made->release();
}

// The caption's place comes from the template whichever groups are chosen: a margin of 0.25 on
// every side leaves 1 - 0.25 - 0.25 = 0.5. The text arrives only with TEXTIDS; under !ALL it stays
// empty.
TEST_F(GUIButtonTest, ATemplateButtonPassesItsCaptionsPlaceAndTheChosenGroups)
{
    const std::wstring templates =
        L"<VORLAGEN>" + buttonText(L"Tpl", 0, 0, 50, 20, L"<RAND_SIZE REL=\"0.25\"/><LABEL_PARAMS TEXT=\"ab\"/>") +
        L"</VORLAGEN>";
    load(guiFile(templates + buttonText(L"Place", 0, 0, 100, 40, L"", L"", L"VORLAGE_POST=\"Tpl !ALL\"") +
                 buttonText(L"Texts", 0, 0, 100, 40, L"", L"", L"VORLAGE_POST=\"Tpl TEXTIDS\"")));
    for (const wchar_t* name : {L"Place", L"Texts"}) {
        const GUIRect& rect = button(name).getLabel()->getGuiRect();
        EXPECT_EQ(show(rect.position), "rel 0.25 0.25 off 0 0") << "always passed on";
        EXPECT_EQ(show(rect.size), "rel 0.5 0.5 off 0 0");
    }
    EXPECT_EQ(button(L"Place").getLabel()->getText(), L"");
    EXPECT_EQ(button(L"Texts").getLabel()->getText(), L"ab");
}

TEST_F(GUIButtonTest, ListenersOfADyingButtonSeeAButtonWhenItsCaptionLeaves)
{
    // The caption leaves while the button is still whole: its listeners may use it as one.
    GUIButton* dying = new GUIButton(L"Dying");
    // These live outside the button because the handler runs during its destruction and the
    // results are read after it is gone. The button was never loaded, so its caption exists from
    // construction.
    int seen = 0;
    bool wasButton = false;
    dying->childRemoved.connect(this, [&](GUIWindow& child, const bool&) {
        ++seen;
        wasButton = dynamic_cast<GUIButton*>(dying) != nullptr && &child == dying->getLabel();
    });
    dying->release();
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(wasButton);
}

} // namespace
