// Tests of the GUI system's mouse routing, driven through the mouse state's signals with a
// fake clock (the system's update): hover marking and its fade, presses and releases with the
// click rule, the press guards, dragging with MOUSE_MOVE and MOVE_PARENT, marking under a
// resting cursor, and listeners that release windows while the system routes.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using GUIWindowTestSupport::windowText;
using GUIWindowTestSupport::placed;

namespace {

using Names = std::vector<std::wstring>;

// Takes the list by value, so the caller's list keeps its order. It serves checks where the order
// of destruction does not matter.
Names sorted(Names names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Half a second for fading in and for fading out, so an update of 0.25 seconds moves the active
// factor by 0.5.
const wchar_t* const FADE = L"<DRAWOPTIONS ACTIVE_BLEND=\"0.5\" INACTIVE_BLEND=\"0.5\"/>";

// Adds a log of signals to the fixture. Tests drive the mouse and the clock, then compare `events`
// with the expected texts in the order in which they were sent.
class GUISystemRoutingTest : public GUISystemFixture {
protected:
    // Records the window's clicks and presses in `events` as "<signal> <window>".
    void record(GUIWindow& window)
    {
        // Builds one listener for each signal name. The inner lambda keeps only the pointer
        // `what`, which is fine as long as string literals are passed, since they live as long as
        // the program.
        auto note = [this](const wchar_t* what) {
            return [this, what](GUIWindow& w) { events.push_back(std::wstring(what) + L" " + w.getName()); };
        };
        // The button-down signals pass an additional bool, so they need a listener of a second
        // shape. The flag itself is not recorded.
        auto noteHandled = [this](const wchar_t* what) {
            return [this, what](GUIWindow& w, const bool&) { events.push_back(std::wstring(what) + L" " + w.getName()); };
        };
        window.clicked.connect(this, note(L"clicked"));
        window.rightClicked.connect(this, note(L"rightClicked"));
        window.leftButtonDown.connect(this, noteHandled(L"leftDown"));
        window.rightButtonDown.connect(this, noteHandled(L"rightDown"));
    }
    GUIWindow* window(const std::wstring& name)
    {
        // A missing window is reported by name and null is returned. ASSERT cannot be used here,
        // because the function returns a value.
        GUIWindow* found = system()->findWindow(name);
        EXPECT_NE(found, nullptr) << std::string(name.begin(), name.end());
        return found;
    }
    static float leftOf(GUIWindow* window) { return window->getAbsoluteRect().left; }
    static float topOf(GUIWindow* window) { return window->getAbsoluteRect().top; }

    Names events;
};

TEST_F(GUISystemRoutingTest, HoverMarksTheWindowUnderTheCursorAndFadesItInAndOut)
{
    load(guiFile(screenWindow(L"A", 100, 100, 200, 100, FADE) + screenWindow(L"B", 400, 100, 200, 100, FADE)));
    GUIWindow* a = window(L"A");
    GUIWindow* b = window(L"B");
    std::vector<GUIWindow*> changes;
    // Connected before the first mouse move, so the very first mark is counted as well.
    system()->markedWindowChanged.connect(this, [&](GUIWindow* w) { changes.push_back(w); });

    moveMouse(150, 150);
    // The second move stays inside A and must not add another entry to `changes`.
    moveMouse(160, 150);
    EXPECT_EQ(system()->getMarkedWindow(), a);
    EXPECT_TRUE(a->getInteractionState().marked);
    system()->update(0.25);
    EXPECT_DOUBLE_EQ(a->getInteractionState().activeFactor, 0.5);
    system()->update(0.25);
    EXPECT_DOUBLE_EQ(a->getInteractionState().activeFactor, 1.0);

    moveMouse(450, 150);
    EXPECT_EQ(system()->getMarkedWindow(), b);
    EXPECT_FALSE(a->getInteractionState().marked);
    // No window lies at (700, 500), so the mark goes to null, and that counts as a change of its
    // own.
    moveMouse(700, 500);
    EXPECT_EQ(system()->getMarkedWindow(), nullptr);
    EXPECT_FALSE(b->getInteractionState().marked);
    // A lost its mark earlier, but no time has passed since. Only this update lets the factor
    // fall, from 1.0 by 0.25 / 0.5 to 0.5.
    system()->update(0.25);
    EXPECT_DOUBLE_EQ(a->getInteractionState().activeFactor, 0.5);
    EXPECT_EQ(changes, (std::vector<GUIWindow*>{a, b, nullptr})) << "one change per new mark";
}

TEST_F(GUISystemRoutingTest, PressAndReleaseOverThePressedWindowWithinTwoSecondsIsOneClick)
{
    struct Case {
        LanthornMouseButton button;
        double held;
        float releaseX; // the release happens at (releaseX, 150)
        Names events;
    };
    // Left held for 1.5 seconds clicks, 2.5 seconds is too long, and a release at x = 450 is over
    // B and so not over the pressed window. The middle button presses A like the others but sends
    // neither of the recorded signals.
    const Case cases[] = {
        {MOUSE_LEFT, 1.5, 150, {L"leftDown A", L"clicked A"}},
        {MOUSE_LEFT, 2.5, 150, {L"leftDown A"}},
        {MOUSE_LEFT, 0.5, 450, {L"leftDown A"}},
        {MOUSE_RIGHT, 1.0, 150, {L"rightDown A", L"rightClicked A"}},
        {MOUSE_MIDDLE, 1.0, 150, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " held " + std::to_string(c.held) + " at " + std::to_string(c.releaseX));
        load(guiFile(screenWindow(L"A", 100, 100, 200, 100) + screenWindow(L"B", 400, 100, 200, 100)));
        GUIWindow* a = window(L"A");
        record(*a);
        // B is recorded too, so a signal wrongly sent to the window under the release would show
        // up in the list.
        record(*window(L"B"));
        moveMouse(150, 150);
        press(c.button);
        EXPECT_EQ(system()->getPressedWindow(), a) << "every button presses";
        EXPECT_EQ(system()->getMarkedWindow(), a);
        // The whole time the button is held passes in one update, so the click rule is tested
        // without waiting.
        system()->update(c.held);
        moveMouse(c.releaseX, 150);
        release(c.button);
        EXPECT_EQ(system()->getPressedWindow(), nullptr);
        EXPECT_EQ(events, c.events);
        events.clear();
        system()->reset();
    }
}

TEST_F(GUISystemRoutingTest, APressBringsTheWindowToTheFrontOfItsLayer)
{
    load(guiFile(screenWindow(L"A", 100, 100, 200, 100) + screenWindow(L"B", 150, 120, 200, 100) +
                 screenWindow(L"Top", 600, 400, 100, 100, L"<DRAWOPTIONS EBENE=\"3\"/>")));
    // Only A lies at (120, 110), since B begins at (150, 120). A can therefore be pressed although
    // B is in front where the two overlap.
    moveMouse(120, 110);
    press(MOUSE_MIDDLE);
    std::vector<GUIWindow*> order;
    system()->getTopLevelWindows(order);
    // The list runs from back to front. A passes B within their layer but stays behind Top, whose
    // layer 3 is higher.
    EXPECT_EQ(GUIWindowTestSupport::namesOf(order), (Names{L"B", L"A", L"Top"}));
    // The point (200, 150) lies in both A and B, so the hit shows which of them is in front.
    EXPECT_EQ(system()->hitTest(D3DXVECTOR2(200, 150), GUISystem::HIT_TEST_PRESS), window(L"A"));
}

// A window that keeps the mark once it has it.
class StickyWindow : public GUIWindow {
public:
    StickyWindow() : GUIWindow(std::wstring(L"Sticky")) {}
    bool canLoseMark() override { return false; }
};

TEST_F(GUISystemRoutingTest, APressChangesNothingWhileTheMarkedWindowKeepsItsMark)
{
    load(guiFile(screenWindow(L"A", 100, 100, 200, 100) + screenWindow(L"B", 400, 100, 200, 100)));
    GUIWindow* a = window(L"A");
    record(*a);
    moveMouse(450, 150);
    // This press on B is not released, so the system still has a pressed window when the refused
    // press comes.
    press();
    ASSERT_EQ(system()->getPressedWindow(), window(L"B"));

    StickyWindow* sticky = new StickyWindow();
    // The window is made by hand and not loaded, so it is marked directly instead of by the
    // cursor. From here on its canLoseMark keeps others from taking the mark.
    sticky->setMarked(true, nullptr);
    moveMouse(150, 150);
    press();
    EXPECT_EQ(system()->getMarkedWindow(), sticky);
    EXPECT_FALSE(a->getInteractionState().marked);
    EXPECT_EQ(system()->getPressedWindow(), nullptr) << "the earlier pressed window is forgotten";
    EXPECT_TRUE(events.empty());
    // The mark is taken away explicitly before the test gives up its own reference to the window.
    system()->setMarkedWindow(nullptr);
    sticky->release();
}

TEST_F(GUISystemRoutingTest, APressOnADisabledWindowMarksItWithoutPressing)
{
    load(guiFile(screenWindow(L"Off", 100, 100, 200, 100, L"<OPTIONS ENABLED=\"0\"/>")));
    GUIWindow* off = window(L"Off");
    record(*off);
    // The position is written straight into the mouse state without a move event. So it is the
    // press that has to find and mark the window, not an earlier hover.
    mouse.absoluteX = 150;
    mouse.absoluteY = 150;
    press();
    EXPECT_EQ(system()->getMarkedWindow(), off);
    EXPECT_EQ(system()->getPressedWindow(), nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(GUISystemRoutingTest, DraggingMovesAMouseMoveWindowOrTheAncestorMoveParentNames)
{
    // The handle covers the top 30 pixels of its frame. MOVE_PARENT="1" names the ancestor one
    // level up, so dragging the handle moves the frame.
    const std::wstring handle =
        windowText(L"Handle", placed(0, 0, 400, 30) + L"<OPTIONS MOUSE_MOVE=\"1\" MOVE_PARENT=\"1\"/>");
    load(guiFile(screenWindow(L"Drag", 100, 100, 200, 100, L"<OPTIONS MOUSE_MOVE=\"1\"/>") +
                 screenWindow(L"Fixed", 100, 300, 200, 100) + screenWindow(L"Frame", 300, 400, 400, 150, L"", handle) +
                 screenWindow(L"Other", 600, 100, 100, 100)));
    GUIWindow* drag = window(L"Drag");
    int moves = 0;
    drag->moved.connect(this, [&](GUIWindow&) { ++moves; });

    moveMouse(150, 120);
    press();
    // The cursor moves by (100, 100) and the window with it, from (100, 100) to (200, 200).
    moveMouse(250, 220);
    EXPECT_EQ(leftOf(drag), 200.0f);
    EXPECT_EQ(topOf(drag), 200.0f);
    moveMouse(250, 220);
    EXPECT_EQ(moves, 1) << "no move while the cursor rests";
    // The cursor goes on by (400, -70), which takes the left edge from 200 to 600. The new point
    // lies in Other, so hover marking would have a candidate if it were active.
    moveMouse(650, 150);
    EXPECT_EQ(system()->getMarkedWindow(), drag) << "no hover marking while dragging";
    EXPECT_EQ(leftOf(drag), 600.0f);
    release();

    GUIWindow* fixed = window(L"Fixed");
    moveMouse(150, 320);
    press();
    moveMouse(250, 420);
    EXPECT_EQ(leftOf(fixed), 100.0f) << "MOUSE_MOVE off";
    release();

    GUIWindow* frame = window(L"Frame");
    moveMouse(350, 410);
    press();
    EXPECT_EQ(system()->getPressedWindow(), window(L"Handle"));
    // The cursor moves by (-20, -30), so the frame goes from (300, 400) to (280, 370).
    moveMouse(330, 380);
    EXPECT_EQ(leftOf(frame), 280.0f);
    EXPECT_EQ(topOf(frame), 370.0f);
    EXPECT_EQ(leftOf(window(L"Handle")), 280.0f) << "the handle goes with its frame";
    release();
}

TEST_F(GUISystemRoutingTest, AWindowAppearingOrLeavingUnderARestingCursorChangesTheMark)
{
    load(guiFile(screenWindow(L"Popup", 100, 100, 200, 100, L"<OPTIONS VISIBLE=\"0\"/>")));
    GUIWindow* popup = window(L"Popup");
    moveMouse(150, 150);
    EXPECT_EQ(system()->getMarkedWindow(), nullptr);
    // Setting the flag sends no mouse event. The next update has to look again at what lies under
    // the resting cursor.
    popup->getOptions().visible = true;
    system()->update(0.01);
    EXPECT_EQ(system()->getMarkedWindow(), popup);
    popup->getOptions().visible = false;
    system()->update(0.01);
    EXPECT_EQ(system()->getMarkedWindow(), nullptr);
}

TEST_F(GUISystemRoutingTest, ListenersReleasingWindowsDuringRoutingLeaveTheCountsBalanced)
{
    const std::wstring children = windowText(L"Gone", placed(10, 10, 50, 50)) + windowText(L"Stay", placed(100, 10, 50, 50));
    load(guiFile(screenWindow(L"Panel", 100, 100, 400, 200, L"", children) + screenWindow(L"Other", 600, 400, 100, 100)));
    GUIWindow* panel = window(L"Panel");
    GUIWindow* gone = window(L"Gone");
    // Each watched window adds its name to `destroyed` when it dies, which is how the test sees
    // who still holds a reference.
    for (GUIWindow* w : {panel, gone, window(L"Stay"), window(L"Other")})
        watch(*w);
    // Removes the window from its parent while its own click is still being routed, so the
    // parent's reference goes away in the middle of the work.
    gone->clicked.connect(this, [panel](GUIWindow& w) { panel->removeChild(&w); });
    // Reorders the list of top-level windows while the system is busy marking, so routing must not
    // depend on that list staying as it was.
    gone->marked.connect(this, [this](GUIWindow&) { system()->bringWindowToFront(*window(L"Other")); });

    moveMouse(120, 120);
    press();
    release();
    EXPECT_TRUE(destroyed.empty()) << "the system still holds the marked window";
    // The cursor moves over Other, so Gone loses the mark and with it the last reference that kept
    // it alive.
    moveMouse(650, 450);
    EXPECT_EQ(destroyed, (Names{L"Gone"}));

    // A press whose listener empties the whole GUI, as a screen change does.
    GUIWindow* other = window(L"Other");
    // The reset runs inside the press. Panel and Stay die at once, but Other has to outlast the
    // call because its own signal is still being sent.
    other->leftButtonDown.connect(this, [](GUIWindow&, const bool&) { GUISystem::getInstance()->reset(); });
    press();
    EXPECT_EQ(sorted(destroyed), (Names{L"Gone", L"Panel", L"Stay"})) << "the pressed window lives to the release";
    release();
    system()->update(0.1);
    EXPECT_EQ(sorted(destroyed), (Names{L"Gone", L"Other", L"Panel", L"Stay"}));
}

TEST_F(GUISystemRoutingTest, EveryWindowHoldsOneReferenceAfterRouting)
{
    load(guiFile(screenWindow(L"A", 100, 100, 200, 100, L"<OPTIONS MOUSE_MOVE=\"1\"/>",
                              windowText(L"Child", placed(10, 10, 50, 50))) +
                 screenWindow(L"B", 400, 100, 200, 100)));
    // The steps from here run through hover, press, move, release and the right button, so a
    // reference taken and not given back at one of them would show in the counts below.
    moveMouse(120, 120);
    press();
    moveMouse(130, 130);
    release();
    moveMouse(450, 150);
    press(MOUSE_RIGHT);
    release(MOUSE_RIGHT);
    // Ends on an empty spot, so that no window is marked when the references are counted.
    moveMouse(700, 500);
    system()->update(0.1);
    std::vector<GUIWindow*> all;
    system()->getAllWindows(all);
    for (GUIWindow* w : all) {
        // One reference belongs to the owner of the window. The focus window may have one more,
        // because the system keeps a record of it.
        const int records = w == system()->getFocusWindow() ? 1 : 0;
        EXPECT_EQ(w->getRefCount(), 1 + records) << std::string(w->getName().begin(), w->getName().end());
    }
}

} // namespace
