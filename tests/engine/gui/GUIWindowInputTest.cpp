// Tests of the input side of windows: focus and mark with the GUI system's records, the click
// rule on a fake clock (window updates), pressing covered windows, the hit test with its
// input switches and texture check, and moving windows with MOVE_PARENT. The texture check
// reads device textures, so the program runs with an offscreen device.

#include "tests/engine/graphics/TextureTestSupport.h"

#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIWindowTestSupport;

namespace {

using Names = std::vector<std::wstring>;

// Fixture for the input tests. No real mouse is involved: the tests call a window's handlers
// directly, and the signals that follow land in one list, so a single comparison checks which
// window spoke, what it said and in what order.
class GUIWindowInputTest : public GUIWindowFixture {
protected:
    // Records the window's signals in `events` as "<signal> <window>".
    void record(GUIWindow& window)
    {
        auto note = [this](const wchar_t* what) {
            return [this, what](GUIWindow& w) { events.push_back(std::wstring(what) + L" " + w.getName()); };
        };
        // The button signals also carry a flag. When it is false the entry ends in "ignored",
        // which lets a test tell a press the window refused from one it took.
        auto noteHandled = [this](const wchar_t* what) {
            return [this, what](GUIWindow& w, const bool& handled) {
                events.push_back(std::wstring(what) + L" " + w.getName() + (handled ? L"" : L" ignored"));
            };
        };
        window.clicked.connect(this, note(L"clicked"));
        window.rightClicked.connect(this, note(L"rightClicked"));
        window.focusGained.connect(this, note(L"focusGained"));
        window.focusLost.connect(this, note(L"focusLost"));
        window.marked.connect(this, note(L"marked"));
        window.unmarked.connect(this, note(L"unmarked"));
        window.moved.connect(this, note(L"moved"));
        window.leftButtonDown.connect(this, noteHandled(L"leftDown"));
        window.leftButtonUp.connect(this, noteHandled(L"leftUp"));
    }

    // Clips to an 800 by 600 area, so a test that needs a tighter clip has to call hitTest itself.
    static GUIWindow* hit(GUIWindow& window, float x, float y, int mode = 2)
    {
        return window.hitTest(D3DXVECTOR2(x, y), RectF(0, 0, 800, 600), mode);
    }

    MouseState mouse;
    Names events;
};

// The two buttons follow different rules. A left click counts from an immediate release up to and
// including 2.0 seconds, while 2.01 is too long. A right click needs some time to pass: 0.0 gives
// none, 1.0 does, and 2.0 is already too long.
TEST_F(GUIWindowInputTest, ClickRuleCountsTheSecondsSinceThePress)
{
    struct Case {
        bool right;
        double held;
        bool click;
    };
    const Case cases[] = {
        {false, 0.0, true}, {false, 2.0, true},  {false, 2.01, false},
        {true, 0.0, false}, {true, 1.0, true},   {true, 2.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.right ? "right " : "left ") + std::to_string(c.held));
        // A new window for each case keeps the held time and pressed state of one case out of the
        // next.
        GUIWindow* window = windowFrom(windowText(L"W", L""));
        int clicks = 0;
        (c.right ? window->rightClicked : window->clicked).connect(this, [&](GUIWindow&) { ++clicks; });
        c.right ? window->onRightButtonDown(mouse) : window->onLeftButtonDown(mouse);
        EXPECT_TRUE(window->getInteractionState().pressed);
        // For a hold of 0.0 the window gets no update at all between press and release, so this
        // covers both buttons going down and up within one frame.
        if (c.held > 0.0)
            window->update(c.held);
        c.right ? window->onRightButtonUp(mouse) : window->onLeftButtonUp(mouse);
        EXPECT_EQ(clicks, c.click ? 1 : 0);
        window->release();
    }
}

TEST_F(GUIWindowInputTest, IgnoringAndPassingTheMouseOn)
{
    // The two options differ in who reports. Deaf still emits its own button signals, flagged as
    // not handled, and gives no click. Passing emits nothing itself; its parent R reports the
    // press, the click and the release, with clicked coming before leftUp.
    GUIWindow* root = windowFrom(rootText(
        L"R", windowText(L"Deaf", L"<OPTIONS INPUT_IGNORE=\"1\"/>") +
                  windowText(L"Passing", L"<OPTIONS INPUT_TO_PARENT=\"1\"/>")));
    record(*root);
    record(*root->findWindow(L"Deaf"));
    record(*root->findWindow(L"Passing"));
    root->findWindow(L"Deaf")->onLeftButtonDown(mouse);
    root->findWindow(L"Deaf")->onLeftButtonUp(mouse);
    root->findWindow(L"Passing")->onLeftButtonDown(mouse);
    root->findWindow(L"Passing")->onLeftButtonUp(mouse);
    EXPECT_EQ(events, (Names{L"leftDown Deaf ignored", L"leftUp Deaf ignored", L"leftDown R", L"clicked R",
                             L"leftUp R"}));
    // A refused press must not leave the pressed state set either.
    EXPECT_FALSE(root->findWindow(L"Deaf")->getInteractionState().pressed);
    root->release();
}

TEST_F(GUIWindowInputTest, APressFocusesOnlyACoveredWindow)
{
    // Low spans 0 to 100 and Over starts at 50.5 by 50, so they overlap near Low's lower right
    // corner. Far, at 300 to 350, touches neither and can only be covered by the Front root.
    load(L"<GUI>" + rootText(L"Back", windowText(L"Low", placed(0, 0, 100, 100)) +
                                          windowText(L"Far", placed(300, 300, 50, 50))) +
         rootText(L"Front", windowText(L"Over", placed(50.5f, 50, 100, 100))) + L"</GUI>");
    GUIWindow* low = find(L"Low");
    GUIWindow* far = find(L"Far");
    GUIWindow* over = find(L"Over");
    EXPECT_TRUE(low->isCovered()) << "the later top-level tree covers it";
    EXPECT_FALSE(over->isCovered());
    EXPECT_TRUE(far->isCovered()) << "the later top-level root itself covers the whole screen";
    // Shrinking Front to 10 by 10 takes the root off Far. Low stays covered, because Over itself
    // still overlaps it, and the press on Low below depends on that.
    find(L"Front")->getGuiRect().size.X_OFF = 10;
    find(L"Front")->getGuiRect().size.Y_OFF = 10;
    find(L"Front")->updateRect();
    EXPECT_FALSE(far->isCovered());

    record(*low);
    record(*over);
    // Over has nothing on top of it, so the press is signalled but leaves the focus record empty.
    over->onLeftButtonDown(mouse);
    EXPECT_EQ(GUISystem::getInstance()->getFocusWindow(), nullptr);
    low->onLeftButtonDown(mouse);
    EXPECT_EQ(GUISystem::getInstance()->getFocusWindow(), low);
    // Calling setFocus directly works on an uncovered window too. The old holder reports its loss
    // before the new one reports its gain.
    over->setFocus(true);
    EXPECT_EQ(events, (Names{L"leftDown Over", L"leftDown Low", L"focusGained Low", L"focusLost Low",
                             L"focusGained Over"}));
    EXPECT_FALSE(low->getInteractionState().focused);
    EXPECT_EQ(GUISystem::getInstance()->getFocusWindow(), over);
}

// The mark is a single record in the GUI system, so marking one window unmarks the previous one
// first.
TEST_F(GUIWindowInputTest, MarkMovesBetweenWindowsAndActivateParentHandsItUp)
{
    GUIWindow* root = windowFrom(rootText(
        L"R", windowText(L"A", L"") + windowText(L"B", L"", windowText(L"Part", L"<OPTIONS ACTIVATE_PARENT=\"1\"/>"))));
    GUIWindow* a = root->findWindow(L"A");
    GUIWindow* b = root->findWindow(L"B");
    record(*a);
    record(*b);
    std::vector<GUIWindow*> changes;
    GUISystem::getInstance()->markedWindowChanged.connect(this, [&](GUIWindow* w) { changes.push_back(w); });
    a->setMarked(true, nullptr);
    // Marking the same window again must stay silent: neither events nor changes gains a second
    // entry for A.
    a->setMarked(true, nullptr);
    root->findWindow(L"Part")->setMarked(true, nullptr);
    EXPECT_EQ(GUISystem::getInstance()->getMarkedWindow(), b);
    b->setMarked(false, nullptr);
    EXPECT_EQ(events, (Names{L"marked A", L"unmarked A", L"marked B", L"unmarked B"}));
    // Going from A to B is reported as one change, with no null in between; null appears only once
    // the last mark is removed.
    EXPECT_EQ(changes, (std::vector<GUIWindow*>{a, b, nullptr}));
    EXPECT_FALSE(a->getInteractionState().marked);
    root->release();
}

TEST_F(GUIWindowInputTest, MarkPlaysTheNormalAnimationForwardAndUnmarkBackward)
{
    XMLNode animations = GUITestSupport::parseNode(L"<ANIMATIONS><ANIMATION_2D NAME=\"Glow\"/></ANIMATIONS>");
    // The library has to know Glow before the window is built, since the window's XML refers to
    // the animation by name alone.
    TextureAnimationLibrary::getInstance()->load(animations, L"test.ani");
    GUIWindow* window = windowFrom(windowText(L"W", L"<DRAWOPTIONS ANI_NORMAL=\"Glow\" PLAY_ANI_ON_FOCUS=\"1\"/>"));
    Texture2DAnimation* animation = window->getDrawOptions().getAniNormal();
    ASSERT_NE(animation, nullptr);
    window->setMarked(true, nullptr);
    EXPECT_TRUE(animation->isPlaying());
    // The sign of the speed gives the direction: positive plays forward, negative backward.
    EXPECT_GT(animation->getSpeed(), 0.0f);
    window->setMarked(false, nullptr);
    EXPECT_LT(animation->getSpeed(), 0.0f);
    window->release();
    TextureAnimationLibrary::getInstance()->reset();
}

TEST_F(GUIWindowInputTest, HitTestHonoursTheInputSwitches)
{
    struct Case {
        const wchar_t* parentOptions;
        const wchar_t* childOptions;
        int mode;
        const wchar_t* expected; // name of the window hit, empty for none
    };
    // A parent's INPUT_IGNORE of 1 leaves its child reachable, whereas 2 makes the parent take the
    // hit in mode 2 but not in mode 4. Mode 0 disregards the child's INPUT_IGNORE and
    // ACTIVATE_PARENT. Hiding the parent hides the child from the test as well.
    const Case cases[] = {
        {L"", L"", 2, L"Child"},
        {L"", L"INPUT_IGNORE=\"1\"", 2, L"Parent"},
        {L"", L"INPUT_IGNORE=\"1\"", 0, L"Child"},
        {L"INPUT_IGNORE=\"1\"", L"", 2, L"Child"},
        {L"INPUT_IGNORE=\"2\"", L"", 2, L"Parent"},
        {L"INPUT_IGNORE=\"2\"", L"", 4, L"Child"},
        {L"", L"ACTIVATE_PARENT=\"1\"", 2, L"Parent"},
        {L"", L"ACTIVATE_PARENT=\"1\"", 0, L"Child"},
        {L"", L"VISIBLE=\"0\"", 2, L"Parent"},
        {L"DRAW_SUBWINDOWS=\"0\"", L"", 2, L"Parent"},
        {L"VISIBLE=\"0\"", L"", 2, L""},
    };
    for (const Case& c : cases) {
        const std::wstring parentOptions = c.parentOptions;
        const std::wstring childOptions = c.childOptions;
        SCOPED_TRACE(std::string(parentOptions.begin(), parentOptions.end()) + " / " +
                     std::string(childOptions.begin(), childOptions.end()) + " mode " + std::to_string(c.mode));
        GUIWindow* parent = windowFrom(rootText(
            L"Parent", windowText(L"Child", placed(10, 10, 20, 20) + L"<OPTIONS " + childOptions + L"/>"),
            L"<OPTIONS " + parentOptions + L"/>"));
        // The child spans 10 to 30 both ways, so this point is exactly on its lower right corner
        // and counts only because edges are inside.
        GUIWindow* found = hit(*parent, 30, 30, c.mode);
        EXPECT_EQ(found ? found->getName() : L"", c.expected);
        parent->release();
    }
}

TEST_F(GUIWindowInputTest, HitTestEdgesClipAndClientArea)
{
    // Wide reaches from x 100 to 300 but its parent Clip ends at 150. The point at 151 is
    // therefore within Wide's own rectangle and still falls through to R.
    GUIWindow* root = windowFrom(rootText(
        L"R", windowText(L"Clip", placed(100, 100, 50, 50) + L"<OPTIONS DRAW_IN_CLIENT_ONLY=\"1\"/>",
                         windowText(L"Wide", placed(0, 0, 200, 20) + L"<MAX_SIZE X_REL=\"-1\" Y_REL=\"-1\"/>"))));
    EXPECT_EQ(hit(*root, 100, 100)->getName(), L"Wide") << "edges are inside";
    EXPECT_EQ(hit(*root, 150, 110)->getName(), L"Wide");
    EXPECT_EQ(hit(*root, 151, 110)->getName(), L"R") << "outside the clipping parent the child is not hit";
    EXPECT_EQ(root->hitTest(D3DXVECTOR2(10, 10), RectF(0, 0, 5, 5), 2), nullptr) << "outside the clip";
    root->release();
}

TEST_F(GUIWindowInputTest, TextureCheckReadsTheAlphaUnderThePoint)
{
    // The picture is two texels wide and stretched over a window 100 wide, so x 25 reads the left
    // texel and x 75 the right one.
    Texture2D* picture = new Texture2D();
    ASSERT_TRUE(picture->createEmpty(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_TRUE(picture->writePixel(D3DXCOLOR(1, 1, 1, 0.05f), 0, 0));
    ASSERT_TRUE(picture->writePixel(D3DXCOLOR(1, 1, 1, 0.1f), 1, 0));
    GUIWindow* root = windowFrom(rootText(
        L"R", windowText(L"Shape", placed(0, 0, 100, 10) + L"<OPTIONS USE_TEXTURE_CHECK=\"1\" INPUT_IGNORE=\"2\"/>")));
    GUIWindow* shape = root->findWindow(L"Shape");
    EXPECT_EQ(hit(*shape, 25, 5), nullptr) << "no picture at all misses";
    shape->getDrawOptions().setTexNormal(picture);
    EXPECT_EQ(hit(*shape, 25, 5), nullptr) << "alpha 0.05 is below 16 of 255";
    EXPECT_EQ(hit(*shape, 75, 5), shape) << "alpha 0.1 reaches it";
    // Alpha 0.1 is about 25 of 255, enough for the default threshold but far below 200, so the
    // same point now misses.
    shape->getOptions().textureCheckValue = 200;
    EXPECT_EQ(hit(*shape, 75, 5), nullptr);
    // The window goes first, as its draw options still refer to the picture.
    root->release();
    picture->release();
}

TEST_F(GUIWindowInputTest, MoveToMovesTheAncestorMoveParentNames)
{
    GUIWindow* root = windowFrom(rootText(
        L"R", windowText(L"Dialog", placed(100, 100, 200, 200),
                         windowText(L"Title", placed(0, 0, 200, 20) + L"<OPTIONS MOVE_PARENT=\"1\"/>",
                                    windowText(L"Grip", placed(0, 0, 10, 10) + L"<OPTIONS MOVE_PARENT=\"1\"/>")))));
    GUIWindow* dialog = root->findWindow(L"Dialog");
    GUIWindow* grip = root->findWindow(L"Grip");
    record(*dialog);
    record(*grip);
    // Grip passes the move to Title, and Title to Dialog, which has no MOVE_PARENT and so is the
    // window that moves. The result here is that window's parent, R, not the moving window itself.
    EXPECT_EQ(grip->findMoveParent(), root);
    EXPECT_EQ(dialog->findMoveParent(), root);
    EXPECT_EQ(root->findMoveParent(), nullptr);
    // Grip and Title both sit at offset 0,0, so Dialog lands at 40,30 and Grip's top becomes 30
    // too. Grip is recorded as well, yet only Dialog signals moved.
    EXPECT_TRUE(grip->moveTo(D3DXVECTOR2(40, 30)));
    EXPECT_EQ(events, Names{L"moved Dialog"});
    EXPECT_EQ(dialog->getAbsoluteRect().left, 40.0f);
    EXPECT_EQ(grip->getAbsoluteRect().top, 30.0f) << "the children follow";
    root->release();
}

} // namespace
