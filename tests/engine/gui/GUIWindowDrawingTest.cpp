// Tests of GUI window drawing on a real device (SDL's offscreen driver), through the batched
// sprite into a 64 x 64 target with a stencil buffer: placement, the order of a window's layers
// and of siblings, the cross-blend of the normal and marked pictures, the disabled picture,
// alpha and colours, animated drawers, beforeDraw and windows outside the clip, clipping by DRAW_IN_CLIENT_ONLY windows
// (rotated, nested seven deep, more clipping windows than stencil bits), debug groups, and a
// device reset. Pictures are one-colour textures made here, so most probes are exact.

#include "tests/engine/gui/GUIDrawingTestSupport.h"

#include "engine/core/PictureRecord.h"
#include "engine/gui/GUIWindowDrawer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIWindowTestSupport;
using namespace GUIDrawingTestSupport;

namespace {

// A 640 x 480 screen.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GUIDrawingEnvironment(640, 480));

// Each test draws into a fresh 64 x 64 target cleared to opaque black.
class GUIWindowDrawingTest : public GUIDrawingFixture {};

const std::wstring kClips = L"<OPTIONS DRAW_IN_CLIENT_ONLY=\"1\"/>";
// Lets a child grow larger than its parent.
const std::wstring kAnySize = L"<MAX_SIZE X_REL=\"-1\" Y_REL=\"-1\"/>";

// [SECTION] Placement and order

TEST_F(GUIWindowDrawingTest, PlacesByRelativeAndOffsetTermsAndCutsToWholePixelsWithoutFloatRectangles)
{
    // The child: left 8 + 0.25 x 48 + 2 = 22, top 8 + 0.5 x 32 - 4 = 20, width 0.5 x 48 = 24,
    // height 6. Its sibling starts at 8 + 2.7 = 10.7 and is drawn from 10 (to 14.7, so to 14).
    GUIWindow& root = build(rootText(
        L"Root", box(L"Frame", 8, 8, 48, 32, L"",
                     windowText(L"Child", L"<GUIRECT><POS_TL X_REL=\"0.25\" X_OFF=\"2\" Y_REL=\"0.5\" Y_OFF=\"-4\"/>"
                                          L"<SIZE X_REL=\"0.5\" Y_OFF=\"6\"/></GUIRECT>") +
                         box(L"Whole", 2.7f, 30.2f, 4, 1, L"<DRAWOPTIONS DRAW_USE_FRECT=\"0\"/>"))));
    paint(child(root, L"Child"), GUIDrawOptions::TEX_NORMAL, kRed);
    paint(child(root, L"Whole"), GUIDrawOptions::TEX_NORMAL, kGreen);
    drawRoot(root);
    expectPicture(
        [](int x, int y) {
            if (Box{22, 20, 46, 26}.contains(x, y))
                return kRed;
            return Box{10, 38, 14, 39}.contains(x, y) ? kGreen : kBlack;
        },
        "placed child and whole-pixel sibling");
}

TEST_F(GUIWindowDrawingTest, LayersGoBackgroundStateForegroundAndSiblingsByLayer)
{
    // A 16 x 8 window: background scaled over all of it, the state picture stretched into the
    // middle 8 x 8 square, the 2 x 2 foreground clamped at its centre.
    GUIWindow& root = build(rootText(
        L"Root", box(L"Layers", 4, 4, 16, 8,
                     L"<DRAWOPTIONS><DRAW_TYPE X=\"STRETCH\" Y=\"STRETCH\"/><BACK_DRAW_TYPE X=\"SCALE\" Y=\"SCALE\"/>"
                     L"<FORE_DRAW_TYPE X=\"CLAMP\" Y=\"CLAMP\"/></DRAWOPTIONS>") +
                     box(L"High", 30, 4, 10, 10, L"<DRAWOPTIONS EBENE=\"2\"/>") +
                     box(L"Low", 34, 8, 10, 10, L"<DRAWOPTIONS EBENE=\"1\"/>",
                         box(L"OnLow", 6, 6, 4, 4))));
    GUIWindow& layers = child(root, L"Layers");
    paint(layers, GUIDrawOptions::TEX_BACKGROUND, kRed);
    paint(layers, GUIDrawOptions::TEX_NORMAL, kGreen);
    paint(layers, GUIDrawOptions::TEX_FOREGROUND, kBlue, 2, 2);
    paint(child(root, L"High"), GUIDrawOptions::TEX_NORMAL, kRed);
    paint(child(root, L"Low"), GUIDrawOptions::TEX_NORMAL, kGreen);
    paint(child(root, L"OnLow"), GUIDrawOptions::TEX_NORMAL, kWhite);
    drawRoot(root);
    expectPicture(
        [](int x, int y) {
            if (Box{11, 7, 13, 9}.contains(x, y))
                return kBlue;
            if (Box{8, 4, 16, 12}.contains(x, y))
                return kGreen;
            if (Box{4, 4, 20, 12}.contains(x, y))
                return kRed;
            // "Low" (layer 1) comes first although "High" (layer 2) was read first; its child
            // is drawn over it and under "High".
            if (Box{30, 4, 40, 14}.contains(x, y))
                return kRed;
            if (Box{40, 14, 44, 18}.contains(x, y))
                return kWhite;
            return Box{34, 8, 44, 18}.contains(x, y) ? kGreen : kBlack;
        },
        "layers and siblings");
}

// [SECTION] State layer, alpha and colour

TEST_F(GUIWindowDrawingTest, NormalAndMarkedPicturesCrossBlendByTheActiveFactor)
{
    struct Case {
        double factor;
        bool crossBlend;
        bool fromParent; // ACTIVATE_PARENT: the parent's factor counts
        DWORD expected;
    };
    const Case cases[] = {
        {0.0, true, false, 0xFFFF0000},  {0.5, true, false, 0xFF3F8000}, {1.0, true, false, 0xFF00FF00},
        {0.0, false, false, 0xFFFF0000}, {0.5, false, false, 0xFF7F8000}, {1.0, false, false, 0xFF00FF00},
        {1.0, true, true, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("factor " + std::to_string(c.factor) + (c.crossBlend ? " cross-blended" : "") +
                     (c.fromParent ? " from the parent" : ""));
        useTarget();
        GUIWindow& root = build(rootText(
            L"Root", box(L"Button", 4, 4, 8, 8,
                         std::wstring(L"<DRAWOPTIONS CROSSBLEND=\"") + (c.crossBlend ? L"1" : L"0") +
                             L"\"/><OPTIONS ACTIVATE_PARENT=\"" + (c.fromParent ? L"1" : L"0") + L"\"/>")));
        GUIWindow& button = child(root, L"Button");
        paint(button, GUIDrawOptions::TEX_NORMAL, kRed);
        paint(button, GUIDrawOptions::TEX_MARK, kGreen);
        (c.fromParent ? root : button).getInteractionState().activeFactor = c.factor;
        drawRoot(root);
        const std::vector<DWORD> values = pixels();
        expectColourNear(at(values, 7, 7), c.expected, "blend");
        EXPECT_EQ(at(values, 12, 7), kBlack);
    }
}

TEST_F(GUIWindowDrawingTest, DisabledWindowsShowTheDisabledPictureElseTheNormalOneWhole)
{
    // "Off" has a disabled picture; "Plain" has none and shows its normal one at full strength
    // although it is marked and cross-blended; "Under" is enabled but its parent is not.
    const std::wstring look = L"<DRAWOPTIONS CROSSBLEND=\"1\"/><OPTIONS ENABLED=\"0\"/>";
    GUIWindow& root = build(rootText(
        L"Root", box(L"Off", 4, 4, 8, 8, look) + box(L"Plain", 20, 4, 8, 8, look, box(L"Under", 0, 12, 8, 8))));
    for (const std::wstring name : {L"Off", L"Plain", L"Under"}) {
        GUIWindow& window = child(root, name);
        paint(window, GUIDrawOptions::TEX_NORMAL, kRed);
        paint(window, GUIDrawOptions::TEX_MARK, kGreen);
        window.getInteractionState().activeFactor = 1.0;
    }
    paint(child(root, L"Off"), GUIDrawOptions::TEX_DISABLE, kBlue);
    drawRoot(root);
    const std::vector<DWORD> values = pixels();
    EXPECT_EQ(hexColour(at(values, 8, 8)), hexColour(kBlue)) << "the disabled picture";
    EXPECT_EQ(hexColour(at(values, 24, 8)), hexColour(kRed)) << "the normal picture, no marked one";
    EXPECT_EQ(hexColour(at(values, 24, 20)), hexColour(kRed)) << "a child of a disabled window";
}

TEST_F(GUIWindowDrawingTest, AlphaHalfwayThroughABlendMultipliesDownTheTreeWithTheColours)
{
    // The panel blends from ALPHA 0 to 1 and is halfway; its child adds MODULATE_COLOR with
    // alpha 0.5 and a drawer colour that takes out the green.
    const std::wstring at4 = placed(4, 4, 24, 8);
    GUIWindow& root = build(rootText(
        L"Root", windowText(L"Panel",
                            at4 + L"<DRAWOPTIONS ALPHA=\"0\"/><ANIMATION_GOAL NAME=\"AN\" SPEED=\"1\">" + at4 +
                                L"<DRAWOPTIONS ALPHA=\"1\"/></ANIMATION_GOAL>",
                            L"<WINDOW NAME=\"Tinted\"><DRAWER COLOR=\"FFFF00FF\"/><WINDOW_PARAMS>" +
                                placed(12, 0, 8, 8) + L"<DRAWOPTIONS MODULATE_COLOR=\"80FFFFFF\"/></WINDOW_PARAMS>"
                                                      L"</WINDOW>")));
    GUIWindow& panel = child(root, L"Panel");
    panel.blendToGoal(L"AN");
    panel.update(0.5);
    EXPECT_DOUBLE_EQ(panel.getEffectiveAlpha(), 0.5);
    GUIWindow& tinted = child(root, L"Tinted");
    EXPECT_NEAR(tinted.getEffectiveAlpha(), 0.5, 1e-6);
    D3DXCOLOR colour;
    tinted.getEffectiveColor(colour);
    EXPECT_NEAR(colour.a, 0.25f, 0.003f);
    paint(panel, GUIDrawOptions::TEX_NORMAL, kWhite);
    paint(tinted, GUIDrawOptions::TEX_NORMAL, kWhite);
    drawRoot(root);
    const std::vector<DWORD> values = pixels();
    expectColourNear(at(values, 6, 8), 0x808080, "white at alpha 0.5 over black");
    // Magenta at a quarter over the panel's grey: 0x80 + (0xFF - 0x80) / 4 in red and blue.
    expectColourNear(at(values, 18, 8), 0x9F609F, "magenta at alpha 0.25 over the grey");
}

TEST_F(GUIWindowDrawingTest, AnimatedDrawersPaintWithTheirPresentColourAndRotation)
{
    // After one second at speed 1 the colour drawer has faded from white to green and the
    // rotation drawer has turned its 16 x 4 window upright about its middle (16, 22).
    GUIWindow& root = build(rootText(
        L"Root", L"<WINDOW NAME=\"Fading\"><DRAWER TYPE=\"COLOR\" COLOR_MIN=\"FF00FF00\" COLOR_MAX=\"FF00FF00\"/>"
                 L"<WINDOW_PARAMS>" + placed(40, 4, 8, 8) + L"</WINDOW_PARAMS></WINDOW>"
                 L"<WINDOW NAME=\"Turning\"><DRAWER TYPE=\"ROTATION\" ROTATION_MIN=\"90\" ROTATION_MAX=\"90\"/>"
                 L"<WINDOW_PARAMS>" + placed(8, 20, 16, 4) + L"</WINDOW_PARAMS></WINDOW>"));
    paint(child(root, L"Fading"), GUIDrawOptions::TEX_NORMAL, kWhite);
    paint(child(root, L"Turning"), GUIDrawOptions::TEX_NORMAL, kRed);
    root.update(1.0);
    drawRoot(root);
    const std::vector<DWORD> values = pixels();
    expectColourNear(at(values, 44, 8), kGreen, "the colour drawer's colour");
    EXPECT_EQ(hexColour(at(values, 16, 15)), hexColour(kRed)) << "the turned window";
    EXPECT_EQ(hexColour(at(values, 16, 28)), hexColour(kRed)) << "the turned window";
    EXPECT_EQ(hexColour(at(values, 10, 21)), hexColour(kBlack)) << "where the window lay before it turned";
}

TEST_F(GUIWindowDrawingTest, BeforeDrawListenersAndWindowsOutsideTheClip)
{
    // "NoSelf" loses its picture, "NoChildren" its children; "Away" lies left of the screen,
    // so it draws nothing of its own and hears no beforeDraw, but its child still draws.
    GUIWindow& root = build(rootText(
        L"Root", box(L"NoSelf", 4, 4, 8, 8, L"", box(L"A", 2, 2, 4, 4)) +
                     box(L"NoChildren", 20, 4, 8, 8, L"", box(L"B", 2, 2, 4, 4)) +
                     box(L"Away", -20, 4, 8, 8, L"", box(L"C", 56, 0, 4, 4))));
    for (const std::wstring name : {L"NoSelf", L"NoChildren", L"Away", L"A", L"B", L"C"})
        paint(child(root, name), GUIDrawOptions::TEX_NORMAL, name.size() == 1 ? kGreen : kRed);
    child(root, L"NoSelf").beforeDraw.connect(this, [](GUIWindow&, bool& self, bool&, bool&) { self = false; });
    child(root, L"NoChildren").beforeDraw.connect(this,
                                                  [](GUIWindow&, bool&, bool&, bool& children) { children = false; });
    std::vector<std::string> heard;
    GUIWindow& away = child(root, L"Away");
    away.beforeDraw.connect(this, [&heard](GUIWindow&, bool&, bool&, bool&) { heard.push_back("before"); });
    away.afterDrawSelf.connect(this, [&heard](GUIWindow&, const bool& drawn) {
        heard.push_back(drawn ? "self drawn" : "self not drawn");
    });
    away.afterDrawChildren.connect(this, [&heard](GUIWindow&, const bool& drawn) {
        heard.push_back(drawn ? "children drawn" : "children, self not drawn");
    });
    drawRoot(root);
    EXPECT_EQ(heard, (std::vector<std::string>{"self not drawn", "children, self not drawn"}));
    expectPicture(
        [](int x, int y) {
            if (Box{6, 6, 10, 10}.contains(x, y) || Box{36, 4, 40, 8}.contains(x, y))
                return kGreen;
            return Box{20, 4, 28, 12}.contains(x, y) ? kRed : kBlack;
        },
        "listeners and the window outside the screen");
}

// [SECTION] Clipping

TEST_F(GUIWindowDrawingTest, AClippingParentCutsItsChildAndLaterWindowsDrawUncut)
{
    // "Clip" cuts the child that reaches 4 pixels past its top-left corner; "Open" does not
    // clip, and neither is its child cut. A device reset in between changes nothing.
    GUIWindow& root = build(rootText(
        L"Root", box(L"Clip", 8, 8, 16, 16, kClips, box(L"In", -4, -4, 12, 12, kAnySize)) +
                     box(L"Open", 40, 8, 16, 16, L"", box(L"Out", -4, -4, 12, 12, kAnySize))));
    paint(child(root, L"Clip"), GUIDrawOptions::TEX_NORMAL, kRed);
    paint(child(root, L"Open"), GUIDrawOptions::TEX_NORMAL, kRed);
    paint(child(root, L"In"), GUIDrawOptions::TEX_NORMAL, kGreen);
    paint(child(root, L"Out"), GUIDrawOptions::TEX_NORMAL, kGreen);
    const auto expected = [](int x, int y) {
        if (Box{8, 8, 16, 16}.contains(x, y) || Box{36, 4, 48, 16}.contains(x, y))
            return kGreen;
        return Box{8, 8, 24, 24}.contains(x, y) || Box{40, 8, 56, 24}.contains(x, y) ? kRed : kBlack;
    };
    drawRoot(root);
    EXPECT_GT(child(root, L"Clip").getStencilId(), 0);
    EXPECT_EQ(child(root, L"Open").getStencilId(), -1);
    expectPicture(expected, "first frame");

    D3DInterface* devices = D3DInterface::getInstance();
    devices->resetDevice(*devices->getPresentParameters());
    useTarget();
    drawRoot(root);
    expectPicture(expected, "after a device reset");
}

TEST_F(GUIWindowDrawingTest, ARotatedClippingParentCutsAlongItsTurnedShape)
{
    // A 24 x 24 square at (20, 20) turned by 45 degrees about its middle (32, 32) is a diamond
    // reaching 17 pixels from the middle; the child covers the whole target.
    GUIWindow& root = build(rootText(
        L"Root", L"<WINDOW NAME=\"Turned\"><DRAWER ROTATION=\"45\"/><WINDOW_PARAMS>" + placed(20, 20, 24, 24) +
                     kClips + L"</WINDOW_PARAMS>" + box(L"All", -20, -20, 64, 64, kAnySize) + L"</WINDOW>"));
    paint(child(root, L"Turned"), GUIDrawOptions::TEX_SHAPE, kWhite);
    paint(child(root, L"All"), GUIDrawOptions::TEX_NORMAL, kGreen);
    drawRoot(root);
    const std::vector<DWORD> values = pixels();
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{32, 32}, {32, 17}, {47, 32}, {25, 25}, {38, 40}})
        EXPECT_EQ(hexColour(at(values, x, y)), hexColour(kGreen)) << "inside the diamond at " << x << "," << y;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{21, 21}, {42, 21}, {21, 42}, {42, 42}, {32, 12}})
        EXPECT_EQ(hexColour(at(values, x, y)), hexColour(kBlack)) << "outside the diamond at " << x << "," << y;
}

// `levels` nested clipping windows of 40 x 40, the first at (4, 4), each further one 2 pixels
// right of and below its parent; the last holds a child that covers the whole target.
std::wstring clippingChain(int levels)
{
    std::wstring text = box(L"Leaf", -30, -30, 100, 100, kAnySize);
    for (int level = levels; level >= 1; --level) {
        const float offset = level == 1 ? 4.0f : 2.0f;
        text = box(L"Level" + std::to_wstring(level), offset, offset, 40, 40, kClips, text);
    }
    return text;
}

TEST_F(GUIWindowDrawingTest, ClippingSevenDeepCutsToWhatAllLevelsShare)
{
    // Level k spans (2 + 2k) to (42 + 2k): all seven share 16..44 on both axes.
    GUIWindow& root = build(rootText(L"Root", clippingChain(7)));
    for (int level = 1; level <= 7; ++level)
        paint(child(root, L"Level" + std::to_wstring(level)), GUIDrawOptions::TEX_SHAPE, kWhite);
    paint(child(root, L"Leaf"), GUIDrawOptions::TEX_NORMAL, kGreen);
    drawRoot(root);
    std::vector<int> bits;
    for (int level = 1; level <= 7; ++level)
        bits.push_back(child(root, L"Level" + std::to_wstring(level)).getStencilId());
    EXPECT_EQ(bits, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    expectBox(Box{16, 16, 44, 44}, kGreen, "the leaf inside all seven");

    // Nine deep: the eighth and ninth levels find no bit left; the leaf keeps the cut of the
    // seven above them (from 16, although levels 8 and 9 start at 18 and 20).
    useTarget();
    GUIWindow& deep = build(rootText(L"Deep", clippingChain(9)));
    for (int level = 1; level <= 9; ++level)
        paint(child(deep, L"Level" + std::to_wstring(level)), GUIDrawOptions::TEX_SHAPE, kWhite);
    paint(child(deep, L"Leaf"), GUIDrawOptions::TEX_NORMAL, kGreen);
    drawRoot(deep);
    EXPECT_EQ(child(deep, L"Level8").getStencilId(), -1);
    EXPECT_EQ(child(deep, L"Level9").getStencilId(), -1);
    expectBox(Box{16, 16, 44, 44}, kGreen, "nine deep");
}

TEST_F(GUIWindowDrawingTest, EightClippingSiblingsEachCutTheirOwnChild)
{
    // Eight clipping windows 6 pixels wide with 2-pixel gaps, more than the stencil has bits;
    // each child reaches one pixel past its parent on every side, into the gaps. With the
    // quality switch each sibling takes the next bit and the eighth shares the first one's;
    // without it they all share one.
    std::wstring row;
    for (int i = 0; i < 8; ++i) {
        const std::wstring n = std::to_wstring(i + 1);
        row += box(L"Clip" + n, float(2 + 8 * i), 10, 6, 6, kClips, box(L"Child" + n, -1, -1, 8, 8, kAnySize));
    }
    GUIWindow& root = build(rootText(L"Root", row));
    for (int i = 1; i <= 8; ++i) {
        paint(child(root, L"Clip" + std::to_wstring(i)), GUIDrawOptions::TEX_SHAPE, kWhite);
        paint(child(root, L"Child" + std::to_wstring(i)), GUIDrawOptions::TEX_NORMAL, kGreen);
    }
    for (const bool quality : {true, false}) {
        SCOPED_TRACE(quality ? "quality stencil" : "shared stencil bits");
        GUISystem::getInstance()->setUseQualityStencil(quality);
        useTarget();
        drawRoot(root);
        EXPECT_EQ(child(root, L"Clip2").getStencilId(), quality ? 2 : 1);
        EXPECT_EQ(child(root, L"Clip8").getStencilId(), 1);
        expectPicture(
            [](int x, int y) { return y >= 10 && y < 16 && x >= 2 && (x - 2) % 8 < 6 ? kGreen : kBlack; },
            "every child inside its own parent");
    }
}

// [SECTION] Debug groups

TEST_F(GUIWindowDrawingTest, EachWindowDrawsInsideBalancedDebugGroups)
{
    if (epoxy_gl_version() < 43 && !epoxy_has_gl_extension("GL_KHR_debug"))
        GTEST_SKIP() << "the context has no debug groups";
    GUIWindow& root = build(rootText(L"Root", box(L"Clip", 4, 4, 8, 8, kClips, box(L"Inner", 0, 0, 4, 4))));
    paint(child(root, L"Inner"), GUIDrawOptions::TEX_NORMAL, kGreen);
    GLint inside = 0;
    child(root, L"Inner").beforeDraw.connect(this, [&inside](GUIWindow&, bool&, bool&, bool&) {
        glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &inside);
    });
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint before = 0;
    glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &before);
    drawRoot(root);
    GLint after = 0;
    glGetIntegerv(GL_DEBUG_GROUP_STACK_DEPTH, &after);
    // Root, its children, Clip, its children, Inner, its own drawing.
    EXPECT_EQ(inside, before + 6);
    EXPECT_EQ(after, before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// [SECTION] Picture

TEST_F(GUIWindowDrawingTest, ARepresentativeSceneIsSavedForPeopleToLookAt)
{
    // A panel with a background, a marked button half faded in, a disabled one, and a clipping
    // window (turned a little) whose child reaches past it.
    GUIWindow& root = build(rootText(
        L"Root",
        box(L"Panel", 2, 2, 60, 60, L"<DRAWOPTIONS><BACK_DRAW_TYPE X=\"SCALE\" Y=\"SCALE\"/></DRAWOPTIONS>",
            box(L"Marked", 4, 4, 24, 10, L"<DRAWOPTIONS CROSSBLEND=\"1\"/>") +
                box(L"Disabled", 32, 4, 24, 10, L"<OPTIONS ENABLED=\"0\"/>") +
                L"<WINDOW NAME=\"Clip\"><DRAWER ROTATION=\"10\"/><WINDOW_PARAMS>" + placed(12, 24, 36, 28) + kClips +
                L"</WINDOW_PARAMS>" + box(L"Reach", -8, 8, 52, 10, kAnySize) + L"</WINDOW>")));
    GUIWindow& panel = child(root, L"Panel");
    paint(panel, GUIDrawOptions::TEX_BACKGROUND, 0xFF303848);
    paint(child(root, L"Marked"), GUIDrawOptions::TEX_NORMAL, 0xFF2060C0);
    paint(child(root, L"Marked"), GUIDrawOptions::TEX_MARK, 0xFFE0A020);
    child(root, L"Marked").getInteractionState().activeFactor = 0.5;
    paint(child(root, L"Disabled"), GUIDrawOptions::TEX_NORMAL, 0xFF2060C0);
    paint(child(root, L"Disabled"), GUIDrawOptions::TEX_DISABLE, 0xFF707070);
    paint(child(root, L"Clip"), GUIDrawOptions::TEX_NORMAL, 0xFF20A060);
    paint(child(root, L"Reach"), GUIDrawOptions::TEX_NORMAL, 0xC0F0F0F0);
    drawRoot(root);
    const std::vector<DWORD> values = pixels();
    EXPECT_TRUE(writePng(values, "gui-drawing.png"));
    EXPECT_EQ(hexColour(at(values, 4, 4)), hexColour(0xFF303848)) << "the background";
    EXPECT_EQ(hexColour(at(values, 8, 38)), hexColour(0xFF303848)) << "the reaching child is cut";
}

// [SECTION] Picture record

// The look of a window's record, and the area it paints.
PictureRecord::Item recordedItem(GUIWindow& root, GUIWindow& window)
{
    PictureRecord record;
    root.recordPicture(record);
    for (const PictureRecord::Item& item : record.items())
        if (item.key == pictureKey(&window))
            return item;
    return PictureRecord::Item{0, RectF(), 0};
}

TEST_F(GUIWindowDrawingTest, ThePictureRecordSeesEveryChangeThatShows)
{
    GUIWindow& root = build(rootText(L"Root", box(L"W", 10, 10, 20, 8, L"", box(L"Inner", 2, 2, 4, 4))));
    GUIWindow& w = child(root, L"W");
    paint(w, GUIDrawOptions::TEX_NORMAL, kRed);
    struct Case {
        const char* change;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    Texture2D* green = createTexelTexture(1, 1, [](unsigned, unsigned) { return kGreen; });
    Texture2D* red = w.getDrawOptions().getTexNormal();
    red->addRef();
    const Case cases[] = {
        {"alpha", [&] { w.getDrawOptions().alpha = 0.5; }, [&] { w.getDrawOptions().alpha = 1.0; }},
        {"colour", [&] { w.getDrawOptions().modulateColor.g = 0.5f; },
         [&] { w.getDrawOptions().modulateColor.g = 1.0f; }},
        {"picture", [&] { w.getDrawOptions().setTexNormal(green); }, [&] { w.getDrawOptions().setTexNormal(red); }},
        {"disabled", [&] { w.getOptions().enabled = false; }, [&] { w.getOptions().enabled = true; }},
        {"marked half way", [&] { w.getInteractionState().activeFactor = 0.5; },
         [&] { w.getInteractionState().activeFactor = 0.0; }},
        {"moved", [&] { w.getGuiRect().position.X_OFF = 12.0f; w.updateRect(); },
         [&] { w.getGuiRect().position.X_OFF = 10.0f; w.updateRect(); }},
        {"parent faded", [&] { root.getDrawOptions().alpha = 0.5; }, [&] { root.getDrawOptions().alpha = 1.0; }},
    };
    const PictureRecord::Item before = recordedItem(root, w);
    ASSERT_NE(before.key, 0u);
    EXPECT_LE(before.area.left, 10.0f);
    EXPECT_GE(before.area.right, 30.0f);
    for (const Case& c : cases) {
        c.apply();
        EXPECT_NE(recordedItem(root, w).look, before.look) << c.change;
        c.undo();
        EXPECT_EQ(recordedItem(root, w).look, before.look) << c.change << " undone";
    }
    green->release();
    red->release();

    w.getOptions().visible = false;
    PictureRecord hidden;
    root.recordPicture(hidden);
    EXPECT_EQ(hidden.items().size(), 1u) << "a hidden window and its child draw nothing";
    w.getOptions().visible = true;
}

TEST_F(GUIWindowDrawingTest, DrawListenersAndTurnsWidenTheAreaAWindowPaints)
{
    GUIWindow& root = build(rootText(L"Root", box(L"Plain", 10, 10, 20, 8) + box(L"Hooked", 40, 10, 8, 8) +
                                                  L"<WINDOW NAME=\"Turned\"><DRAWER ROTATION=\"90\"/><WINDOW_PARAMS>" +
                                                  placed(10, 40, 20, 4) + L"</WINDOW_PARAMS></WINDOW>"));
    const RectF plain = child(root, L"Plain").getPaintArea();
    EXPECT_EQ(plain.left, 8.0f) << "a pixel to spare, and one more";
    EXPECT_EQ(plain.right, 32.0f);
    child(root, L"Hooked").afterDrawSelf.connect(this, [](GUIWindow&, const bool&) {});
    RectF screen;
    GUISystem::getInstance()->getScreenRect(screen);
    const RectF hooked = child(root, L"Hooked").getPaintArea();
    EXPECT_EQ(hooked.left, screen.left);
    EXPECT_EQ(hooked.right, screen.right) << "a listener may draw anywhere";
    const RectF turned = child(root, L"Turned").getPaintArea();
    EXPECT_LE(turned.top, 32.0f) << "upright about its middle (20, 42) it reaches 10 up";
    EXPECT_GE(turned.bottom, 52.0f);
}

TEST_F(GUIWindowDrawingTest, WhilePartOfTheScreenIsDrawnWindowsPaintingElsewhereAreLeftOut)
{
    GUIWindow& root = build(rootText(L"Root", box(L"Left", 4, 4, 8, 8) + box(L"Right", 40, 4, 8, 8) +
                                                  box(L"Hooked", 40, 40, 8, 8)));
    for (const wchar_t* name : {L"Left", L"Right", L"Hooked"})
        paint(child(root, name), GUIDrawOptions::TEX_NORMAL, kRed);
    int heard = 0;
    child(root, L"Hooked").beforeDraw.connect(this, [&heard](GUIWindow&, bool&, bool&, bool&) { ++heard; });
    const RectF left(0, 0, 20, 20);
    GUISystem::getInstance()->setRedrawArea(&left);
    drawRoot(root);
    GUISystem::getInstance()->setRedrawArea(nullptr);
    EXPECT_EQ(heard, 1) << "a window with draw listeners is drawn wherever the part lies";
    expectPicture(
        [](int x, int y) {
            return Box{4, 4, 12, 12}.contains(x, y) || Box{40, 40, 48, 48}.contains(x, y) ? kRed : kBlack;
        },
        "the window right of the part is left out");
}

// A tree whose windows (as the last record found them) all paint outside the part being drawn
// is passed over whole, signals and all; a tree with a child reaching into the part is walked. A banner whose
// listener says how far it paints counts only that far.
TEST_F(GUIWindowDrawingTest, WhilePartOfTheScreenIsDrawnTreesPaintingElsewhereArePassedOver)
{
    GUIWindow& root = build(rootText(
        L"Root", box(L"Far", 40, 40, 8, 8, L"", box(L"FarLeaf", 2, 2, 4, 4)) +
                     box(L"Reaching", 40, 4, 8, 8, L"", box(L"Leaf", -36, 0, 8, 8)) + box(L"Banner", 30, 30, 4, 4)));
    paint(child(root, L"Leaf"), GUIDrawOptions::TEX_NORMAL, kRed);
    std::vector<std::wstring> heard;
    for (const wchar_t* name : {L"FarLeaf", L"Banner"}) {
        GUIWindow& listened = child(root, name);
        listened.setDrawSignalReach(name == std::wstring(L"Banner") ? 20.0f : 0.0f);
        listened.afterDrawSelf.connect(this, [&heard](GUIWindow& w, const bool&) { heard.push_back(w.getName()); });
    }
    PictureRecord record;
    GUISystem::getInstance()->recordPicture(record);
    root.recordPicture(record);
    const RectF left(0, 0, 20, 20);
    GUISystem::getInstance()->setRedrawArea(&left);
    drawRoot(root);
    GUISystem::getInstance()->setRedrawArea(nullptr);
    EXPECT_EQ(heard, std::vector<std::wstring>{L"Banner"}) << "the far tree is passed over, the banner's reach meets the part";
    expectBox(Box{4, 4, 12, 12}, kRed, "the child reaching into the part is drawn");
}

} // namespace
