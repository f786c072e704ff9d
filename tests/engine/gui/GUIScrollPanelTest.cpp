// Tests of the scroll panel: its parts and bar layout, data keys that would divide by zero,
// scrolling by buttons, wheel and thumb (real mouse events through the GUI system), program
// calls, clamping, the thumbs, AUTO_SCROLL, the focus window, gliding on a fake clock (fixed
// update steps), and a 500-window panel whose own content moves do not re-enter its update.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIScrollPanel.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using namespace GUIWindowTestSupport;

namespace {

// `count` content windows "C0", "C1", ... of 250 x `height`, stacked from the top.
std::wstring contentText(int count, float height = 100.0f)
{
    std::wstring text;
    // Window i starts at i x height, so eight windows of 100 make content 800 high, which leaves
    // 600 to scroll in the 200-high panel.
    for (int i = 0; i < count; ++i)
        text += windowText(L"C" + std::to_wstring(i), placed(0, float(i) * height, 250, height));
    return text;
}

// A scroll panel "S" at (100, 100) of 300 x 200 with the keys and content given.
std::wstring panelText(const std::wstring& params, const std::wstring& content = L"",
                       const std::wstring& paramChildren = L"")
{
    // The keys become attributes of SCROLL_PANEL_PARAMS, the per-bar elements go inside it, and
    // the content windows follow as its siblings. On screen the panel covers 100 to 400 across and
    // 100 to 300 down, the figures that the expected rectangles below build on.
    return L"<WINDOW TYPE=\"SCROLL_PANEL\" NAME=\"S\"><WINDOW_PARAMS>" + placed(100, 100, 300, 200) +
           L"</WINDOW_PARAMS><SCROLL_PANEL_PARAMS " + params + L">" + paramChildren + L"</SCROLL_PANEL_PARAMS>" +
           content + L"</WINDOW>";
}

// Lets a content window be larger than the panel.
const std::wstring kNoMaximum = L"<MAX_SIZE X_REL=\"-1\" Y_REL=\"-1\"/>";

// The vertical bar with 50 x 50 buttons and a 100-pixel track.
const std::wstring kVertical = L"VERTICAL_SCROLL=\"1\"";

// A scroll panel that records how deeply its update nests.
class CountingPanel : public GUIScrollPanel {
public:
    explicit CountingPanel(XMLNode& node) : GUIScrollPanel(node) {}
    // The depth goes up before the base update and down after it, so an update of this panel
    // triggered from within the base call is seen at depth 2.
    void update(const double& seconds) override
    {
        ++depth;
        ++calls;
        deepest = std::max(deepest, depth);
        GUIScrollPanel::update(seconds);
        --depth;
    }
    // Back at 0 whenever no update is running.
    int depth = 0;
    // Holds the highest depth since it was last set to 0; the test resets it between phases to
    // judge each one by itself.
    int deepest = 0;
    int calls = 0;
};

// Drives the panel by simulated mouse input or by direct calls and reads back the rectangles of
// its parts and content. The signals are recorded as well, so a test can check both the movement
// and the order of the reports.
class GUIScrollPanelTest : public GUISystemFixture {
protected:
    // Loads a panel named "S" through the GUI system and hooks a recorder to four of its signals.
    // It returns a value, so it cannot use ASSERT: a failed load gives null, and callers have to
    // test for that before going on.
    GUIScrollPanel* loadPanel(const std::wstring& params, const std::wstring& content = L"",
                              const std::wstring& paramChildren = L"")
    {
        load(guiFile(panelText(params, content, paramChildren)));
        auto* panel = dynamic_cast<GUIScrollPanel*>(find(L"S"));
        EXPECT_NE(panel, nullptr);
        if (panel)
            for (auto* signal : {&panel->scrolledUp, &panel->scrolledDown, &panel->scrolledVertically,
                                 &panel->scrolled})
                signal->connect(this, [this, signal, panel](GUIScrollPanel&) {
                    // One handler serves all four signals and tells them apart by address.
                    signals.push_back(signal == &panel->scrolledUp         ? "up"
                                      : signal == &panel->scrolledDown     ? "down"
                                      : signal == &panel->scrolledVertically ? "vertical"
                                                                             : "scrolled");
                });
        return panel;
    }
    // The part must exist: getPart() gives null for the left-side button of a panel that was
    // loaded without one.
    static RectF rectOf(const GUIScrollPanel& panel, GUIScrollPanel::Part part)
    {
        return panel.getPart(part)->getAbsoluteRect();
    }
    // The top edge of the first content window, in screen pixels. It needs at least one content
    // window. The value falls as the panel scrolls down.
    static float contentTop(const GUIScrollPanel& panel)
    {
        return panel.getPanel()->children().front()->getAbsoluteRect().top;
    }
    // The pointer has to move first, since the press goes to whatever lies beneath it.
    void click(float x, float y)
    {
        moveMouse(x, y);
        press();
        release();
    }
    // One wheel notch over (x, y), as the input devices deliver it.
    void wheel(float x, float y, bool towardsUser)
    {
        moveMouse(x, y);
        // One notch is 120 units, negative towards the user.
        mouse.rawState.lZ = towardsUser ? -120 : 120;
        mouse.deltaWheel = float(mouse.rawState.lZ);
        // Two events make up one notch: the axis for the direction first, then the plain wheel
        // axis.
        mouse.axisMoved.emit(mouse, towardsUser ? ACHSE_W_MINUS : ACHSE_W_PLUS);
        mouse.axisMoved.emit(mouse, ACHSE_W);
    }

    // Names in order of arrival. They pile up over a whole test, so a test that wants just the
    // latest step has to clear the list first.
    std::vector<std::string> signals;
};

void expectRect(const RectF& rect, float left, float top, float right, float bottom, const char* what)
{
    EXPECT_FLOAT_EQ(rect.left, left) << what;
    EXPECT_FLOAT_EQ(rect.top, top) << what;
    EXPECT_FLOAT_EQ(rect.right, right) << what;
    EXPECT_FLOAT_EQ(rect.bottom, bottom) << what;
}

// Checks which parts exist and where they hang, then the pixel layout for no bar, one bar, two
// bars and a bar without buttons.
TEST_F(GUIScrollPanelTest, PartsAndBarLayout)
{
    GUIScrollPanel* plain = loadPanel(L"", contentText(2));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(childNames(*plain), std::vector<std::wstring>{L"S_Panel"});
    EXPECT_EQ(childNames(*plain->getPanel()), (std::vector<std::wstring>{L"C0", L"C1"}));
    EXPECT_EQ(plain->getPart(GUIScrollPanel::UP)->getName(), L"S_Hoch");
    // Without a bar the buttons are still created, but they stay outside the window tree.
    EXPECT_EQ(plain->getPart(GUIScrollPanel::UP)->getParent(), nullptr);
    EXPECT_EQ(plain->getPart(GUIScrollPanel::THUMB_V)->getParent(), plain->getPart(GUIScrollPanel::TRACK_V));
    EXPECT_EQ(plain->getPart(GUIScrollPanel::UP_LEFT_SIDE), nullptr);
    // The new id is handed on to the thumb, while the scroll panel and its track go on reporting
    // ids made from the panel's name.
    plain->setUserId(L"HELP");
    EXPECT_EQ(plain->getUserId(), L"S");
    EXPECT_EQ(plain->getPart(GUIScrollPanel::TRACK_V)->getUserId(), L"S_Grenze_TB");
    EXPECT_EQ(plain->getPart(GUIScrollPanel::THUMB_V)->getUserId(), L"HELP");
    // Clears the content inside the inner panel; the inner panel itself must remain, or there
    // would be nowhere to put later content.
    plain->removeAllChildren();
    EXPECT_TRUE(plain->getPanel()->children().empty());
    EXPECT_EQ(childNames(*plain), std::vector<std::wstring>{L"S_Panel"});

    // Drops the loaded windows so that the next search for "S" finds the new panel. Pointers from
    // before this call must not be used afterwards.
    system()->reset();
    GUIScrollPanel* vertical = loadPanel(kVertical);
    ASSERT_NE(vertical, nullptr);
    // The bar takes 50 pixels at the right edge, 350 to 400. Its two buttons use 50 each of the
    // 200 height, which leaves the track 150 to 250.
    expectRect(rectOf(*vertical, GUIScrollPanel::UP), 350, 100, 400, 150, "up");
    expectRect(rectOf(*vertical, GUIScrollPanel::DOWN), 350, 250, 400, 300, "down");
    expectRect(rectOf(*vertical, GUIScrollPanel::TRACK_V), 350, 150, 400, 250, "track");
    expectRect(rectOf(*vertical, GUIScrollPanel::PANEL), 100, 100, 350, 300, "panel");

    system()->reset();
    GUIScrollPanel* both =
        loadPanel(L"VERTICAL_SCROLL=\"1\" HORIZONTAL_SCROLL=\"1\"", L"", L"<VERTICAL_PARAMS USE_LEFT_RIGHT=\"1\"/>");
    ASSERT_NE(both, nullptr);
    // Bars at the left, the right and the bottom take 50 each: 100 + 50 to 400 - 50 across, and
    // 300 - 50 as the lower edge.
    expectRect(rectOf(*both, GUIScrollPanel::PANEL), 150, 100, 350, 250, "panel between two bars");
    expectRect(rectOf(*both, GUIScrollPanel::UP_LEFT_SIDE), 100, 100, 150, 150, "left-side up");
    expectRect(rectOf(*both, GUIScrollPanel::TRACK_H), 150, 250, 300, 300, "horizontal track");

    system()->reset();
    GUIScrollPanel* bare = loadPanel(L"VERTICAL_SCROLL=\"1\" NO_BUTTONS=\"1\"");
    ASSERT_NE(bare, nullptr);
    // The buttons remain as windows but lose their area: the up button shrinks to a point, the
    // down button to a line as wide as the bar.
    expectRect(rectOf(*bare, GUIScrollPanel::UP), 350, 100, 350, 100, "no up button");
    expectRect(rectOf(*bare, GUIScrollPanel::DOWN), 350, 250, 400, 250, "flat down button");
    // The track is asked for the whole height and one unit more (its maximum size then holds it).
    const GUIRectParams& trackSize = bare->getPart(GUIScrollPanel::TRACK_V)->getGuiRect().size;
    EXPECT_EQ(trackSize.Y_REL, 1.0f);
    EXPECT_EQ(trackSize.Y_OFF, 1.0f);
}

// A value with a divisor of zero, or one too close to zero, must be refused with a log line and
// leave the panel at its defaults: a 50-wide bar and steps of 20.
TEST_F(GUIScrollPanelTest, DivisorsOfZeroAreRefusedWithALogLine)
{
    struct Case {
        std::wstring params;
        std::wstring vertical;
        float upLeft;      // where the up button starts: the bar's width
        float thumbWidth;  // the vertical thumb across its track
        float clickStep;   // what a down click scrolls
        float wheelStep;   // what a wheel notch scrolls
        bool logged;
    };
    // The accepted steps add the first word to a share of the 200 height: "20 1 10" scrolls 20 +
    // 200 / 10 = 40, and "0 1 4" scrolls 200 / 4 = 50. The refused "0 1 -0.0000001" gives the
    // default 20 and not the 0 of its first word, so the whole value is dropped.
    const Case cases[] = {
        {L"SIZE_RELATIV=\"1 2 10\"", L"", 320, 80, 20, 20, false},
        {L"SIZE_RELATIV=\"1 2 0\"", L"", 350, 50, 20, 20, true},
        {L"SIZE_RELATIV=\"1 2 1e-9\"", L"", 350, 50, 20, 20, true},
        {L"SIZE_RELATIV=\"1 2 10 0\"", L"", 350, 50, 20, 20, true},
        {L"SCROLL_SIZE_RELATIV=\"1 1 2\"", L"", 350, 25, 20, 20, false},
        {L"SCROLL_SIZE_RELATIV=\"1 1 0\"", L"", 350, 50, 20, 20, true},
        {L"", L"SCROLL_CHANGE=\"20 1 10\"", 350, 50, 40, 20, false},
        {L"", L"SCROLL_CHANGE=\"20 1 0\"", 350, 50, 20, 20, true},
        {L"", L"SCROLL_CHANGE_WHEEL=\"0 1 4\"", 350, 50, 20, 50, false},
        {L"", L"SCROLL_CHANGE_WHEEL=\"0 1 -0.0000001\"", 350, 50, 20, 20, true},
    };
    for (const Case& c : cases) {
        const std::string what(c.params.begin(), c.params.end());
        const std::string whatV(c.vertical.begin(), c.vertical.end());
        system()->reset();
        // Must exist before the panel is loaded, because the check right after loading expects the
        // lines to be there already.
        LogCapture log;
        GUIScrollPanel* panel =
            loadPanel(L"VERTICAL_SCROLL=\"1\" " + c.params, contentText(8), L"<VERTICAL_PARAMS " + c.vertical + L"/>");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(log.text.find("zero") != std::string::npos, c.logged) << what << whatV << log.text;
        EXPECT_FLOAT_EQ(rectOf(*panel, GUIScrollPanel::UP).left, c.upLeft) << what;
        const RectF thumb = rectOf(*panel, GUIScrollPanel::THUMB_V);
        EXPECT_FLOAT_EQ(thumb.right - thumb.left, c.thumbWidth) << what;
        const float top = contentTop(*panel);
        const RectF down = rectOf(*panel, GUIScrollPanel::DOWN);
        // The middle is worked out from the button's own rectangle, as the width of the bar
        // differs from case to case.
        click((down.left + down.right) / 2, (down.top + down.bottom) / 2);
        EXPECT_FLOAT_EQ(top - contentTop(*panel), c.clickStep) << what << whatV;
        wheel(150, 150, true);
        // The top is not read again after the click, so the distance covers both steps.
        EXPECT_FLOAT_EQ(top - contentTop(*panel), c.clickStep + c.wheelStep) << what << whatV;
    }
}

// A step larger than the distance left is cut to that distance, and the signals come even when
// nothing moves.
TEST_F(GUIScrollPanelTest, StepsStopAtTheEdgeAndStillSignal)
{
    // 210 high in a 200-high panel: 10 to scroll.
    GUIScrollPanel* panel = loadPanel(kVertical, windowText(L"C0", placed(0, 0, 250, 210) + kNoMaximum));
    ASSERT_NE(panel, nullptr);
    click(375, 125); // up at the top: nothing moves, the signals still come
    EXPECT_FLOAT_EQ(contentTop(*panel), 100.0f);
    EXPECT_EQ(signals, (std::vector<std::string>{"up", "vertical", "scrolled"}));
    click(375, 275);
    // The click asks for 20 but just 10 are left, so the top ends at 90.
    EXPECT_FLOAT_EQ(contentTop(*panel), 90.0f);
    signals.clear();
    click(375, 275); // at the bottom
    EXPECT_FLOAT_EQ(contentTop(*panel), 90.0f);
    // The specific signal comes first, then the one for the axis, then the general one.
    EXPECT_EQ(signals, (std::vector<std::string>{"down", "vertical", "scrolled"}));
    wheel(150, 150, false);
    EXPECT_FLOAT_EQ(contentTop(*panel), 100.0f);
    EXPECT_FLOAT_EQ(panel->getScrollOffset().y, 0.0f);
}

// The test sets positions far out of range and leaves it to update() to bring the content back.
TEST_F(GUIScrollPanelTest, UpdateClampsTheContentIntoThePanel)
{
    GUIScrollPanel* panel = loadPanel(kVertical, contentText(8));
    ASSERT_NE(panel, nullptr);
    panel->setScrollPosition(D3DXVECTOR2(100000.0f, 100000.0f));
    panel->update(0.0);
    EXPECT_FLOAT_EQ(contentTop(*panel), 100.0f);
    EXPECT_FLOAT_EQ(panel->getPanel()->children().front()->getAbsoluteRect().left, 100.0f);
    panel->setScrollPosition(D3DXVECTOR2(0.0f, -100000.0f));
    panel->update(0.0);
    EXPECT_FLOAT_EQ(panel->getPanel()->children().back()->getAbsoluteRect().bottom, 300.0f);
    // Offsets run negative as the content moves up. The lowest one is the panel height less the
    // content height: 200 - 800 = -600.
    EXPECT_FLOAT_EQ(panel->getScrollOffset().y, -600.0f);

    // Moving the whole scroll panel (a blend sliding it in) moves the content with it.
    panel->setScrollPosition(D3DXVECTOR2(0.0f, -100.0f));
    panel->getGuiRect().position.X_OFF = 300.0f;
    panel->getGuiRect().position.Y_OFF = 250.0f;
    panel->updateRect();
    // updateRect() alone has to carry the content along, keeping the 100 already scrolled.
    EXPECT_FLOAT_EQ(contentTop(*panel), 250.0f - 100.0f);
    EXPECT_FLOAT_EQ(panel->getPanel()->children().front()->getAbsoluteRect().left, 300.0f);

    // Content lower than the panel sits at its top whatever the offset was.
    system()->reset();
    GUIScrollPanel* shortPanel = loadPanel(kVertical, contentText(1));
    ASSERT_NE(shortPanel, nullptr);
    shortPanel->setScrollPosition(D3DXVECTOR2(0.0f, 60.0f));
    shortPanel->update(0.0);
    EXPECT_FLOAT_EQ(contentTop(*shortPanel), 100.0f);
}

// The length and place of the thumb are shares of the track: 200 of 800 visible on a 100-pixel
// track makes it 25 long.
TEST_F(GUIScrollPanelTest, ThumbShowsTheVisiblePartAndDragsTheContent)
{
    GUIScrollPanel* panel = loadPanel(kVertical, contentText(8)); // 800 in 200, track 100
    ASSERT_NE(panel, nullptr);
    expectRect(rectOf(*panel, GUIScrollPanel::THUMB_V), 350, 150, 400, 175, "thumb at the top");
    panel->setScrollPosition(D3DXVECTOR2(0.0f, -300.0f));
    // There is no update() in between: setting the position has to move the thumb at once. 300 /
    // 800 x 100 = 37.5 below the track's start at 150.
    expectRect(rectOf(*panel, GUIScrollPanel::THUMB_V), 350, 187.5f, 400, 212.5f, "thumb 300 / 800 down");

    // The drag measures whole pixels: the content may end a fraction of a pixel off.
    dragMouse(375, 200, 375, 290); // to the track's bottom and beyond
    EXPECT_NEAR(panel->getPanel()->children().back()->getAbsoluteRect().bottom, 300.0f, 1.0f);
    // The pointer left the track, but the thumb may go no lower than 250 - 25 = 225.
    EXPECT_NEAR(rectOf(*panel, GUIScrollPanel::THUMB_V).top, 225.0f, 0.25f) << "thumb back on its track";
    dragMouse(375, 240, 375, 100);
    EXPECT_NEAR(contentTop(*panel), 100.0f, 1.0f);

    // With SCROLL_RASTER and 4 windows the thumb snaps to quarters of the track.
    system()->reset();
    GUIScrollPanel* raster =
        loadPanel(kVertical, contentText(4, 200.0f), L"<VERTICAL_PARAMS SCROLL_RASTER=\"1\"/>"); // 800 high
    ASSERT_NE(raster, nullptr);
    dragMouse(375, 160, 375, 195); // 35 down: snaps back to 25
    // A quarter of the track stands for a quarter of the 800 content, exactly one 200-high window.
    EXPECT_FLOAT_EQ(contentTop(*raster), 100.0f - 200.0f);
    expectRect(rectOf(*raster, GUIScrollPanel::THUMB_V), 350, 175, 400, 200, "a quarter down");
}

// The bar has to follow the content in both directions, showing when a window too tall is added
// and going again when it is removed.
TEST_F(GUIScrollPanelTest, AutoScrollShowsTheBarOnlyWhileTheContentOverflows)
{
    GUIScrollPanel* panel = loadPanel(L"VERTICAL_SCROLL=\"1\" AUTO_SCROLL=\"1\"");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVerticalBarShown());
    XMLNode node = GUITestSupport::parseNode(windowText(L"Tall", placed(0, 0, 200, 500) + kNoMaximum));
    GUIWindow* tall = new GUIWindow(node);
    EXPECT_TRUE(panel->addChild(tall, true, true));
    EXPECT_TRUE(panel->isVerticalBarShown());
    EXPECT_EQ(panel->getPart(GUIScrollPanel::UP)->getParent(), panel);
    EXPECT_FLOAT_EQ(rectOf(*panel, GUIScrollPanel::PANEL).right, 350.0f);
    EXPECT_TRUE(panel->removeChild(tall));
    EXPECT_FALSE(panel->isVerticalBarShown());
    // Hiding the bar takes its parts out of the window tree, the same state as in a panel that
    // never had a bar.
    EXPECT_EQ(panel->getPart(GUIScrollPanel::UP)->getParent(), nullptr);
}

// With SCROLL_SPEED a step is queued, and each update moves a share of what is still pending:
// seconds x speed, here 5 / 60 = 1/12 per frame.
TEST_F(GUIScrollPanelTest, GlidesOnTheClock)
{
    GUIScrollPanel* panel =
        loadPanel(kVertical + L" SCROLL_SPEED=\"5\"", contentText(8), L"<VERTICAL_PARAMS SCROLL_CHANGE=\"100 0\"/>");
    ASSERT_NE(panel, nullptr);
    click(375, 275);
    EXPECT_FLOAT_EQ(contentTop(*panel), 100.0f); // queued, nothing moved yet
    EXPECT_FLOAT_EQ(panel->getPending(GUIScrollPanel::SCROLL_DOWN), 100.0f);
    panel->update(1.0 / 60.0);
    EXPECT_NEAR(100.0f - contentTop(*panel), 100.0 / 12.0, 1e-3);
    panel->update(1.0 / 60.0);
    // The second frame takes 1/12 of what the first one left, so 100 x (11/12)^2 is still pending
    // and about 16 have been covered.
    EXPECT_NEAR(100.0f - contentTop(*panel), 100.0 - 100.0 * (11.0 / 12.0) * (11.0 / 12.0), 1e-3);
    for (int frame = 0; frame < 120; ++frame)
        panel->update(1.0 / 60.0);
    // The glide nears its goal ever more slowly, so the check allows for a small rest.
    EXPECT_NEAR(100.0f - contentTop(*panel), 99.0, 1.0);
    // A frame far too long glides the rest, never past it.
    click(375, 125);
    // Unlimited, 2 seconds at speed 5 would cover ten times the pending distance.
    panel->update(2.0);
    EXPECT_FLOAT_EQ(contentTop(*panel), 100.0f);
}

// Runs the same request with two borders, to show which edge of the panel the window is brought
// to.
TEST_F(GUIScrollPanelTest, FocusWindowIsBroughtIntoView)
{
    for (const bool bottomSide : {false, true}) {
        system()->reset();
        GUIScrollPanel* panel =
            loadPanel(kVertical + (bottomSide ? L" FOCUS_BORDER=\"LEFT BOTTOM\"" : L""), contentText(8));
        ASSERT_NE(panel, nullptr);
        GUIWindow* target = panel->getPanel()->children()[4]; // 400 to 500 below the top
        panel->setFocusWindow(target, RectF(0.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_FLOAT_EQ(target->getAbsoluteRect().top, 500.0f); // nothing before the update
        panel->update(0.0);
        // By default the window's lower edge meets the panel's at 300, a scroll of 300. With the
        // bottom border it ends at 200, which puts its upper edge at the panel's top after a
        // scroll of 400.
        EXPECT_FLOAT_EQ(target->getAbsoluteRect().bottom, bottomSide ? 200.0f : 300.0f);
        panel->update(0.0); // one attempt: the window is forgotten
        EXPECT_FLOAT_EQ(target->getAbsoluteRect().bottom, bottomSide ? 200.0f : 300.0f);
    }
    // A focus window taken out and let go before the update is held until then.
    GUIScrollPanel* panel = dynamic_cast<GUIScrollPanel*>(find(L"S"));
    ASSERT_NE(panel, nullptr);
    GUIWindow* gone = panel->getPanel()->children()[7];
    watch(*gone);
    panel->setFocusWindow(gone, RectF(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(panel->removeChild(gone));
    // After the removal the pending focus request must still hold the window, because the next
    // update is going to look at it.
    EXPECT_TRUE(destroyed.empty());
    panel->update(0.0);
    // The update drops the request, and with it the last hold on the window.
    EXPECT_EQ(destroyed, std::vector<std::wstring>{L"C7"});
}

// Each step ends with a click on the content window whose top left lies nearest the panel's.
TEST_F(GUIScrollPanelTest, EveryStepClicksTheWindowNearestTheCorner)
{
    GUIScrollPanel* panel = loadPanel(kVertical + L" CLICK_ON_FIRST_IN_PANEL=\"1\"", contentText(8));
    ASSERT_NE(panel, nullptr);
    std::vector<std::wstring> clicked;
    for (GUIWindow* window : panel->getPanel()->children())
        window->clicked.connect(this, [&clicked](GUIWindow& w) { clicked.push_back(w.getName()); });
    panel->scrollStep(GUIScrollPanel::SCROLL_DOWN, 60.0f);
    panel->scrollStep(GUIScrollPanel::SCROLL_DOWN, 60.0f);
    // After 60 C1 is 40 from the corner and C0 is 60; after 120 C1 is 20 away and C2 80. So C1
    // gets both clicks.
    EXPECT_EQ(clicked, (std::vector<std::wstring>{L"C1", L"C1"}));

    // A click handler that scrolls the same panel gets no click of its own from that step.
    clicked.clear();
    // Added to C2 beside the recorder. After the inner step C2 is still the nearest (40 away, C3
    // 60), so a click from that step would run this handler again, and so on without end.
    panel->getPanel()->children()[2]->clicked.connect(
        this, [panel](GUIWindow&) { panel->scrollStep(GUIScrollPanel::SCROLL_DOWN, 60.0f); });
    panel->scrollStep(GUIScrollPanel::SCROLL_DOWN, 60.0f); // 180 down: C2 is nearest
    EXPECT_EQ(clicked, std::vector<std::wstring>{L"C2"});
    // Both steps count, 180 + 60, even though the inner one brought no click.
    EXPECT_FLOAT_EQ(contentTop(*panel), 100.0f - 240.0f);
}

// The position in a window's data refers to the unscrolled content, so a window added later has to
// take over the current offset.
TEST_F(GUIScrollPanelTest, WindowsAddedWhileScrolledSitInTheContent)
{
    GUIScrollPanel* panel = loadPanel(kVertical, contentText(8));
    ASSERT_NE(panel, nullptr);
    panel->setScrollPosition(D3DXVECTOR2(0.0f, -100.0f));
    XMLNode node = GUITestSupport::parseNode(windowText(L"Late", placed(0, 800, 250, 100)));
    GUIWindow* late = new GUIWindow(node);
    EXPECT_TRUE(panel->addChild(late, true, true));
    // Beneath the last window, which now ends at 100 + 800 - 100.
    EXPECT_FLOAT_EQ(late->getAbsoluteRect().top, 800.0f);
    // The windows already there must not shift when another one is added.
    EXPECT_FLOAT_EQ(panel->getPanel()->children()[7]->getAbsoluteRect().bottom, 800.0f);
}

// Moving the content could make each window report back and start another update of the panel. The
// counting panel shows that the nesting stays at two levels however many windows there are.
TEST_F(GUIScrollPanelTest, FiveHundredWindowsMoveWithoutReenteringTheUpdate)
{
    XMLNode node = GUITestSupport::parseNode(panelText(kVertical));
    // Built directly and not loaded through the GUI system, so the test has to lay it out itself
    // and release it at the end.
    auto* panel = new CountingPanel(node);
    panel->updateRect();
    for (int i = 0; i < 500; ++i) {
        GUIWindow* window = new GUIWindow(L"W" + std::to_wstring(i));
        GUIRect& rect = window->getGuiRect();
        rect.position.Y_OFF = float(i) * 20.0f;
        rect.size.X_OFF = 250.0f;
        rect.size.Y_OFF = 20.0f;
        ASSERT_TRUE(panel->addChild(window, true, true));
    }
    EXPECT_LE(panel->deepest, 2);
    panel->deepest = 0;

    panel->setScrollPosition(D3DXVECTOR2(0.0f, -100000.0f));
    panel->update(0.0);
    EXPECT_LE(panel->deepest, 2);
    EXPECT_FLOAT_EQ(panel->getPanel()->children().back()->getAbsoluteRect().bottom, 300.0f);
    // 500 windows of 20 are 10000 high, and 200 of that stay visible.
    EXPECT_FLOAT_EQ(panel->getScrollOffset().y, -(10000.0f - 200.0f));

    // Steps and removals: every window still moves as one.
    panel->deepest = 0;
    for (int i = 0; i < 10; ++i)
        panel->scrollStep(GUIScrollPanel::SCROLL_UP, 30.0f);
    // A copy is needed because removeChild() changes the panel's own list during the loop.
    std::vector<GUIWindow*> content = panel->getPanel()->children();
    for (size_t i = 250; i < content.size(); ++i)
        panel->removeChild(content[i]);
    panel->update(0.0);
    EXPECT_LE(panel->deepest, 2);
    const std::vector<GUIWindow*>& left = panel->getPanel()->children();
    ASSERT_EQ(left.size(), 250u);
    // Equal gaps show that no window was left behind or moved twice.
    for (size_t i = 1; i < left.size(); ++i)
        ASSERT_FLOAT_EQ(left[i]->getAbsoluteRect().top - left[i - 1]->getAbsoluteRect().top, 20.0f) << i;
    // The remaining 250 windows are 5000 high. The old offset of about -9500 lies past their end,
    // so the update has to pull the last one back to the panel's lower edge.
    EXPECT_FLOAT_EQ(left.back()->getAbsoluteRect().bottom, 300.0f);
    panel->release();
}

// There are few checks at the end: the test passes if moving the survivors does not reach into the
// destroyed panel.
TEST_F(GUIScrollPanelTest, ContentOutlivingThePanelDoesNotCallBack)
{
    GUIScrollPanel* panel = loadPanel(kVertical, contentText(3));
    ASSERT_NE(panel, nullptr);
    auto* copy = static_cast<GUIScrollPanel*>(panel->clone());
    // A clone starts without the content windows of its original.
    EXPECT_TRUE(copy->getPanel()->children().empty());
    copy->release();

    GUIWindow* content = panel->getPanel()->children().front();
    GUIWindow* thumb = panel->getPart(GUIScrollPanel::THUMB_V);
    // These extra references keep the content window and the thumb alive when the panel lets go of
    // them.
    content->addRef();
    thumb->addRef();
    system()->reset(); // releases the scroll panel
    content->getGuiRect().position.Y_OFF = 40.0f;
    content->updateRect();
    // Moving the thumb normally scrolls the content, so it is a second path by which a call could
    // reach the panel that is gone.
    thumb->moveTo(D3DXVECTOR2(0.0f, 10.0f));
    // Gives back the references taken above; without this both windows would leak.
    content->release();
    thumb->release();
}

} // namespace
