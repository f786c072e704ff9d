// Tests of the GUI tooltip window: choosing the parameter, the wait, showing beside the cursor,
// following it, keeping inside the screen, fading out and a fade that ends where the tooltip
// moved to, switching off, and texts rewritten on request. The mouse moves by real events
// routed through the GUI system; time advances by fixed steps of the GUI system's update.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/gui/GUILabel.h"
#include "engine/gui/GUITooltip.h"
#include "engine/gui/GUITooltipParam.h"
#include "tests/engine/gui/GUIFontTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using namespace GUIFontTestSupport;
using GUIWindowTestSupport::placed;

namespace {

// A goal of the tooltip window: fades in 0.25 s; its rectangle lies elsewhere on purpose, so
// that a fade that ended at the goal's own rectangle would show.
std::wstring tooltipGoal(const std::wstring& name, int visible)
{
    return L"<ANIMATION_GOAL NAME=\"" + name + L"\" SPEED=\"4\">" + placed(0, 0, 10, 10) + L"<DRAWOPTIONS ALPHA=\"" +
           std::to_wstring(visible) + L"\" EBENE=\"50\"/><OPTIONS VISIBLE=\"" + std::to_wstring(visible) +
           L"\" INPUT_IGNORE=\"3\"/></ANIMATION_GOAL>";
}

// A tooltip window whose label "TipText" is inset by 10 pixels and shows the text at its top
// left in the block font: a text of w x h pixels gives a tooltip of w + 20 x h + 20.
std::wstring tooltipText(const std::wstring& tooltipParams = L"")
{
    return L"<WINDOW TYPE=\"TOOLTIP\" NAME=\"Tip\"><WINDOW_PARAMS ANIMATION_GOAL=\"AUS\">" + placed(0, 0, 10, 10) +
           L"<DRAWOPTIONS EBENE=\"50\"/><OPTIONS INPUT_IGNORE=\"3\"/>" + tooltipGoal(L"AN", 1) + tooltipGoal(L"AUS", 0) +
           L"</WINDOW_PARAMS><TOOLTIP_PARAMS LABEL=\"TipText\" " + tooltipParams +
           L"><RAND_SIZE OFF=\"10\"/><LABEL_PARAMS FONT_NAME=\"blocks\" FLAGS=\"LEFT TOP\"/></TOOLTIP_PARAMS>"
           L"<WINDOW TYPE=\"LABEL\" NAME=\"TipText\"><WINDOW_PARAMS><GUIRECT><POS_TL/><SIZE X_REL=\"1\" Y_REL=\"1\"/>"
           L"</GUIRECT></WINDOW_PARAMS></WINDOW></WINDOW>";
}

// A target window with TOOLTIP elements.
std::wstring target(const std::wstring& name, float x, float y, const std::wstring& tooltips)
{
    return screenWindow(name, x, y, 200, 100, L"<DRAWOPTIONS EBENE=\"1\"/>" + tooltips);
}

std::wstring tip(const std::wstring& attributes)
{
    return L"<TOOLTIP " + attributes + L"/>";
}

class GUITooltipTest : public GUISystemFixture {
protected:
    void SetUp() override
    {
        GUISystemFixture::SetUp();
        clearFonts();
        addBlockFont(L"blocks");
    }
    void TearDown() override
    {
        GUISystemFixture::TearDown();
        clearFonts();
    }

    // Loads the tooltip window (with more TOOLTIP_PARAMS attributes) and the targets.
    GUITooltip& loadWith(const std::wstring& targets, const std::wstring& tooltipParams = L"")
    {
        load(guiFile(targets + tooltipText(tooltipParams)));
        auto* tooltip = dynamic_cast<GUITooltip*>(find(L"Tip"));
        EXPECT_NE(tooltip, nullptr);
        return *tooltip;
    }

    // Moves the cursor as the input does: absolute pixels and the fraction of the screen.
    void moveTo(float x, float y)
    {
        mouse.relativeX = x / 800.0f;
        mouse.relativeY = y / 600.0f;
        moveMouse(x, y);
    }
    // Advances the GUI in steps of 0.1 s.
    void wait(double seconds)
    {
        for (int step = 0; step < int(seconds * 10.0 + 0.5); ++step)
            system()->update(0.1);
    }
    static bool visible(GUITooltip& tooltip) { return tooltip.getOptions().visible; }
    static D3DXVECTOR2 corner(GUITooltip& tooltip)
    {
        const RectF& r = tooltip.getAbsoluteRect();
        return D3DXVECTOR2(r.left, r.top);
    }
};

TEST_F(GUITooltipTest, TheTipShowsAfterTheWaitBesideTheCursorSizedAroundItsText)
{
    // Keyed texts: two fixed texts of the same tooltip id count as the same tip.
    static const bool texts = (loadTexts(text(L"TIP_SLOW", L"ab") + text(L"TIP_QUICK", L"abc")), true);
    (void)texts;
    GUITooltip& tooltip = loadWith(target(L"Slow", 100, 100, tip(L"TEXT_ID=\"TIP_SLOW\"")) +
                                   target(L"Quick", 400, 100, tip(L"TEXT_ID=\"TIP_QUICK\" TIMER=\"0.5\"")));
    moveTo(150, 120);
    EXPECT_EQ(tooltip.getTargetWindow(), find(L"Slow"));
    EXPECT_EQ(tooltip.getLabel()->getText(), L"ab");
    wait(0.9);
    EXPECT_FALSE(tooltip.isShown()) << "the tooltip's own timer is 1 s";
    wait(0.2);
    EXPECT_TRUE(tooltip.isShown());
    wait(0.3);
    EXPECT_TRUE(visible(tooltip)) << "faded in";
    EXPECT_EQ(corner(tooltip), D3DXVECTOR2(200, 170)) << "50 pixels right of and below the cursor";
    const RectF& rect = tooltip.getAbsoluteRect();
    EXPECT_EQ(rect.right - rect.left, 40.0f) << "the text's 20 plus 20";
    EXPECT_EQ(rect.bottom - rect.top, 40.0f);

    moveTo(450, 120); // onto the window whose tip has a timer of 0.5 s
    EXPECT_FALSE(tooltip.isShown());
    EXPECT_EQ(tooltip.getLabel()->getText(), L"abc");
    wait(0.4);
    EXPECT_FALSE(tooltip.isShown());
    wait(0.2);
    EXPECT_TRUE(tooltip.isShown()) << "the parameter's timer wins";
    wait(0.3);
    EXPECT_EQ(tooltip.getAbsoluteRect().right - tooltip.getAbsoluteRect().left, 50.0f);
}

TEST_F(GUITooltipTest, SmallMovesCarryTheTipAlongAndLargerOnesStartANewWait)
{
    GUITooltip& tooltip = loadWith(target(L"Slow", 100, 100, tip(L"TEXT=\"ab\"")));
    moveTo(150, 120);
    wait(1.5);
    ASSERT_TRUE(visible(tooltip));
    moveTo(154, 120); // 4 pixels from where the wait began
    EXPECT_TRUE(tooltip.isShown());
    EXPECT_EQ(corner(tooltip), D3DXVECTOR2(204, 170));
    moveTo(150, 125); // 5 pixels from there
    EXPECT_FALSE(tooltip.isShown());
    wait(0.3);
    EXPECT_FALSE(visible(tooltip)) << "faded out";
    wait(1.0);
    EXPECT_TRUE(tooltip.isShown()) << "a new wait from the new place";
}

TEST_F(GUITooltipTest, AStaticAxisKeepsTheWindowsOwnPlace)
{
    GUITooltip& tooltip = loadWith(target(L"Slow", 100, 100, tip(L"TEXT=\"ab\"")), L"STATIC_POSITION=\"1 0\"");
    moveTo(150, 120);
    wait(1.5);
    ASSERT_TRUE(tooltip.isShown());
    EXPECT_EQ(corner(tooltip), D3DXVECTOR2(0, 170));
    moveTo(153, 123);
    EXPECT_EQ(corner(tooltip), D3DXVECTOR2(0, 173)) << "it follows only vertically";
}

TEST_F(GUITooltipTest, WithoutOnlyStaticEveryMoveBeforeTheTipShowsRestartsTheWait)
{
    GUITooltip& tooltip = loadWith(target(L"Slow", 100, 100, tip(L"TEXT=\"ab\"")), L"ONLY_STATIC=\"0\"");
    for (int i = 0; i < 6; ++i) {
        moveTo(150.0f + float(i % 2), 120);
        wait(0.6);
        EXPECT_FALSE(tooltip.isShown()) << "jiggle " << i;
    }
    wait(0.5);
    ASSERT_TRUE(tooltip.isShown());
    moveTo(190, 150);
    EXPECT_EQ(corner(tooltip), D3DXVECTOR2(240, 200)) << "shown, it follows any move";
}

TEST_F(GUITooltipTest, NearTheBottomRightCornerTheTipIsShiftedInsideTheScreen)
{
    GUITooltip& tooltip = loadWith(target(L"Corner", 600, 500, tip(L"TEXT=\"ab\"")));
    moveTo(780, 590);
    wait(1.5);
    ASSERT_TRUE(visible(tooltip));
    const RectF& rect = tooltip.getAbsoluteRect();
    EXPECT_EQ(rect.right, 800.0f);
    EXPECT_EQ(rect.bottom, 600.0f);
    EXPECT_EQ(corner(tooltip), D3DXVECTOR2(760, 560));
    moveTo(782, 590); // following keeps it inside
    EXPECT_EQ(tooltip.getAbsoluteRect().right, 800.0f);
}

TEST_F(GUITooltipTest, AFadeEndsWhereTheTipMovedDuringIt)
{
    GUITooltip& tooltip = loadWith(target(L"Slow", 100, 100, tip(L"TEXT=\"ab\"")));
    moveTo(150, 120);
    wait(1.1);
    ASSERT_TRUE(tooltip.isShown());
    ASSERT_TRUE(tooltip.getGoalBlend().isBlending()) << "fading in";
    moveTo(153, 122);
    wait(0.5);
    EXPECT_FALSE(tooltip.getGoalBlend().isBlending());
    EXPECT_EQ(corner(tooltip), D3DXVECTOR2(203, 172)) << "not the goal's own place";
    EXPECT_EQ(tooltip.getAbsoluteRect().right - tooltip.getAbsoluteRect().left, 40.0f);
}

TEST_F(GUITooltipTest, TheTipOfTheTooltipIdIsChosenAndTheDefaultTipOnlyWhenAllowed)
{
    const std::wstring tips = tip(L"TEXT=\"a\"") + tip(L"TEXT=\"bb\" TOOLTIP_ID=\"1\"");
    const struct {
        const wchar_t* params;
        const wchar_t* shown;
    } cases[] = {
        {L"TOOLTIP_ID=\"1\"", L"bb"},
        {L"TOOLTIP_ID=\"0\"", L"a"},
        {L"TOOLTIP_ID=\"2\"", L"a"},
        {L"TOOLTIP_ID=\"2\" USE_DEFAULT_TIP=\"0\"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.params)));
        GUITooltip& tooltip = loadWith(target(L"Two", 100, 100, tips), c.params);
        moveTo(150, 120);
        ASSERT_EQ(tooltip.getCurrentParam() != nullptr, c.shown != nullptr);
        if (c.shown)
            EXPECT_EQ(tooltip.getLabel()->getText(), c.shown);
        wait(1.5);
        EXPECT_EQ(tooltip.isShown(), c.shown != nullptr);
        system()->reset();
        moveTo(0, 0);
    }
}

TEST_F(GUITooltipTest, SwitchingOffHidesAtOnceAndAnEmptiedTextHidesAtTheNextUpdate)
{
    GUITooltip& tooltip = loadWith(target(L"Slow", 100, 100, tip(L"TEXT=\"ab\"")));
    moveTo(150, 120);
    wait(1.5);
    ASSERT_TRUE(visible(tooltip));
    tooltip.setEnabled(false);
    EXPECT_FALSE(visible(tooltip));
    wait(0.5);
    EXPECT_FALSE(tooltip.isShown());
    tooltip.setEnabled(true);
    wait(0.1);
    EXPECT_TRUE(tooltip.isShown()) << "still due";

    bool empty = false;
    find(L"Slow")->getTooltipParam()->textRequested.connect(
        this, [&empty](GUIWindow&, GUITooltipParam&, std::wstring& text) {
            if (empty)
                text.clear();
        });
    wait(0.3);
    ASSERT_TRUE(visible(tooltip));
    empty = true;
    wait(0.1);
    EXPECT_FALSE(tooltip.isShown());
    wait(0.3);
    EXPECT_FALSE(visible(tooltip));
}

// A button that closes with its page (a tutorial strip's Next) takes the tip's target away, and
// the cursor moves off before the next update: the tip still goes.
TEST_F(GUITooltipTest, ATipWhoseTargetWentAwayGoesWhenTheCursorLeavesBeforeAnUpdate)
{
    GUITooltip& tooltip = loadWith(target(L"Slow", 100, 100, tip(L"TEXT=\"ab\"")));
    moveTo(150, 120);
    wait(1.5);
    ASSERT_TRUE(visible(tooltip));
    tooltip.setTargetWindow(nullptr);
    moveTo(600, 500);
    wait(0.5);
    EXPECT_FALSE(tooltip.isShown());
    EXPECT_FALSE(visible(tooltip)) << "faded out";
}

TEST_F(GUITooltipTest, ATooltipWindowThatTargetsItselfIsStillReleased)
{
    GUITooltip& tooltip = loadWith(L"");
    watch(tooltip);
    system()->setMarkedWindow(&tooltip); // a tooltip window that does not ignore the mouse
    EXPECT_EQ(tooltip.getTargetWindow(), &tooltip);
    system()->reset();
    EXPECT_EQ(destroyed, (std::vector<std::wstring>{L"Tip"}));
}

TEST_F(GUITooltipTest, ACopyHasNoLabelAndATipWithoutLabelNeverShows)
{
    GUITooltip& tooltip = loadWith(target(L"Slow", 100, 100, tip(L"TEXT=\"ab\"")), L"TIMER=\"0.3\"");
    GUIWindow* made = tooltip.clone();
    auto* copy = dynamic_cast<GUITooltip*>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLabel(), nullptr);
    copy->setTargetWindow(find(L"Slow"));
    EXPECT_EQ(copy->getCurrentParam(), nullptr);
    made->release();
}

} // namespace
