// The table camera: conversions with targets and current values, gliding and jumping, the
// clamp to the limits and the screen area, fitting a table area, dragging and wheel zoom, edge
// scrolling while cards are dragged, and requests that would break the conversions.

#include "game/progress/SolitaireCamera.h"

#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

using namespace Solitaire;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float EPS = 1e-3f;

// [SECTION] Fixture

// A camera as the game sets it up: speed 2, exponent 0.5, screen area 1024 x 768, free zoom
// and no clamping unless a test turns them on.
class SolitaireCameraTest : public ::testing::Test {
protected:
    SolitaireCamera camera{2.0f, 0.5f};

    void SetUp() override { camera.setClampToLimits(false); }

    // Puts the camera at a position and zoom at once.
    void jumpTo(float x, float y, float zoom)
    {
        camera.setZoom(zoom, 0.0f);
        camera.setX(x, 0.0f);
        camera.setY(y, 0.0f);
    }

    // The game's fixed zoom with clamping on and the given limits.
    void clampWithFixedZoom(const D3DXVECTOR4& limits)
    {
        camera.setMinZoom(1.0f);
        camera.setMaxZoom(1.0f);
        camera.setClampToLimits(true);
        camera.setLimits(limits);
    }
};

void expectVector(const D3DXVECTOR2& actual, float x, float y, const char* what)
{
    EXPECT_NEAR(actual.x, x, EPS) << what;
    EXPECT_NEAR(actual.y, y, EPS) << what;
}

// [SECTION] Conversions

TEST_F(SolitaireCameraTest, ConversionsUseTargetsOrCurrentValues)
{
    jumpTo(100.0f, 50.0f, 2.0f);
    // Start gliding to x 300, zoom 4: the targets move, the current values stay.
    camera.setX(300.0f, 1.0f);
    camera.setZoom(4.0f, 1.0f);
    expectVector(camera.getPosition(), 100.0f, 50.0f, "current position before update");
    EXPECT_FLOAT_EQ(camera.getZoom(), 2.0f);
    expectVector(camera.getTargetPosition(), 300.0f, 50.0f, "target position");
    EXPECT_FLOAT_EQ(camera.getTargetZoom(), 4.0f);

    D3DXVECTOR2 out;
    camera.tableToScreen(out, D3DXVECTOR2(10.0f, 20.0f), false);
    expectVector(out, 120.0f, 90.0f, "table to screen, current");
    camera.tableToScreen(out, D3DXVECTOR2(10.0f, 20.0f), true);
    expectVector(out, 340.0f, 130.0f, "table to screen, target");
    camera.screenToTable(out, D3DXVECTOR2(120.0f, 90.0f), false);
    expectVector(out, 10.0f, 20.0f, "screen to table, current");
    camera.screenToTable(out, D3DXVECTOR2(340.0f, 130.0f), true);
    expectVector(out, 10.0f, 20.0f, "screen to table, target");
}

TEST_F(SolitaireCameraTest, RelativeToTableMeasuresInTheViewport)
{
    RECT viewport{100, 50, 1124, 818}; // 1024 x 768 at (100, 50)
    camera.setViewport(viewport);
    jumpTo(20.0f, 40.0f, 2.0f);
    camera.setX(60.0f, 1.0f); // target only

    D3DXVECTOR2 out;
    camera.relativeToTable(out, D3DXVECTOR2(0.5f, 0.25f), false);
    expectVector(out, (512.0f - 20.0f) / 2.0f + 100.0f, (192.0f - 40.0f) / 2.0f + 50.0f, "current");
    camera.relativeToTable(out, D3DXVECTOR2(0.5f, 0.25f), true);
    expectVector(out, (512.0f - 60.0f) / 2.0f + 100.0f, (192.0f - 40.0f) / 2.0f + 50.0f, "target");
}

// [SECTION] Gliding and jumping

TEST_F(SolitaireCameraTest, SetXAnimatesAndReportsOnlyRealMoves)
{
    EXPECT_TRUE(camera.setX(300.0f, 1.0f));
    EXPECT_FLOAT_EQ(camera.getPosition().x, 0.0f);
    EXPECT_FALSE(camera.setX(300.05f, 1.0f)) << "a move under 0.1 is no change";

    // Speed 2 x factor 1: half way after 0.25 s, eased with exponent 0.5 (sqrt(0.5) of the way).
    camera.update(0.25, nullptr, false);
    EXPECT_NEAR(camera.getPosition().x, 300.05f * std::sqrt(0.5f), 0.01f);
    camera.update(0.3, nullptr, false);
    EXPECT_FLOAT_EQ(camera.getPosition().x, 300.05f);

    EXPECT_TRUE(camera.setZoom(1.5f, 1.0f));
    EXPECT_FALSE(camera.setZoom(1.5005f, 1.0f)) << "a zoom change under 0.001 is no change";
}

TEST_F(SolitaireCameraTest, SpeedFactorZeroJumps)
{
    EXPECT_TRUE(camera.setX(-40.0f, 0.0f));
    EXPECT_TRUE(camera.setY(70.0f, 0.0f));
    EXPECT_TRUE(camera.setZoom(0.5f, 0.0f));
    expectVector(camera.getPosition(), -40.0f, 70.0f, "position");
    EXPECT_FLOAT_EQ(camera.getZoom(), 0.5f);

    // A jump in the middle of a glide lands at once too.
    camera.setX(500.0f, 1.0f);
    camera.update(0.1, nullptr, false);
    camera.setX(200.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().x, 200.0f);
    camera.update(1.0, nullptr, false);
    EXPECT_FLOAT_EQ(camera.getPosition().x, 200.0f);
}

TEST_F(SolitaireCameraTest, ZoomIsBoundedByMinAndMax)
{
    camera.setMinZoom(0.5f);
    camera.setMaxZoom(2.0f);
    camera.setZoom(8.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.getZoom(), 2.0f);
    camera.setZoom(0.1f, 0.0f);
    EXPECT_FLOAT_EQ(camera.getZoom(), 0.5f);
}

// [SECTION] The clamp

// Screen area 1024 x 768, zoom fixed at 1: a target is moved so the view stays inside the
// limits, or centred on limits narrower than the view.
TEST_F(SolitaireCameraTest, ClampHoldsTheViewInsideTheLimits)
{
    struct Case {
        D3DXVECTOR4 limits;
        bool vertical;
        float asked;
        float expected;
        const char* why;
    } cases[] = {
        {{0, 0, 2000, 800}, false, 100.0f, 0.0f, "no table left of x 0 may show"},
        {{0, 0, 2000, 800}, false, -1500.0f, -976.0f, "the view's right edge lands on x 2000"},
        {{0, 0, 2000, 800}, false, -500.0f, -500.0f, "inside the limits nothing moves"},
        {{0, 0, 1000, 800}, false, 100.0f, 12.0f, "limits narrower than the view are centred"},
        {{0, 0, 1000, 800}, false, -300.0f, 12.0f, "centred from either side"},
        {{0, 0, 2000, 800}, true, 100.0f, 0.0f, "no table above y 0 may show"},
        {{0, 0, 2000, 800}, true, -100.0f, -32.0f, "the view's bottom lands on y 800"},
        {{0, 0, 2000, 700}, true, 0.0f, 34.0f, "limits lower than the view are centred"},
    };
    for (const Case& c : cases) {
        SolitaireCamera fresh(2.0f, 0.5f);
        fresh.setMinZoom(1.0f);
        fresh.setMaxZoom(1.0f);
        fresh.setLimits(c.limits);
        if (c.vertical)
            fresh.setY(c.asked, 0.0f);
        else
            fresh.setX(c.asked, 0.0f);
        const float got = c.vertical ? fresh.getTargetPosition().y : fresh.getTargetPosition().x;
        EXPECT_NEAR(got, c.expected, EPS) << c.why;
    }
}

TEST_F(SolitaireCameraTest, ClampOffLeavesTargetsAlone)
{
    camera.setMinZoom(1.0f);
    camera.setMaxZoom(1.0f);
    camera.setLimits(D3DXVECTOR4(0, 0, 2000, 800));
    camera.setX(100.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.getTargetPosition().x, 100.0f);
}

TEST_F(SolitaireCameraTest, SettingLimitsMovesTheTargetsAtOnceButGlides)
{
    camera.setMinZoom(1.0f);
    camera.setMaxZoom(1.0f);
    jumpTo(100.0f, 100.0f, 1.0f);
    camera.setClampToLimits(true);
    camera.setLimits(D3DXVECTOR4(0, 0, 2000, 800));
    expectVector(camera.getTargetPosition(), 0.0f, 0.0f, "targets clamped");
    expectVector(camera.getPosition(), 100.0f, 100.0f, "current values glide there");
    camera.update(1.0, nullptr, false);
    expectVector(camera.getPosition(), 0.0f, 0.0f, "arrived");
}

TEST_F(SolitaireCameraTest, ClampZoomsInUntilTheViewFitsTheLimits)
{
    camera.setClampToLimits(true);
    camera.setLimits(D3DXVECTOR4(0, 0, 512, 384));
    EXPECT_FLOAT_EQ(camera.getTargetZoom(), 2.0f) << "half the screen's extent needs zoom 2";

    // When maxZoom stops the fit, the limits are centred in the larger view.
    SolitaireCamera bounded(2.0f, 0.5f);
    bounded.setMaxZoom(1.5f);
    bounded.setLimits(D3DXVECTOR4(0, 0, 512, 384));
    bounded.setX(0.0f, 0.0f);
    bounded.setY(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(bounded.getTargetZoom(), 1.5f);
    expectVector(bounded.getTargetPosition(), (1024.0f - 512.0f * 1.5f) / 2.0f, (768.0f - 384.0f * 1.5f) / 2.0f,
                 "centred");
}

TEST_F(SolitaireCameraTest, ScreenRectReappliesTheClampAtOnce)
{
    clampWithFixedZoom(D3DXVECTOR4(0, 0, 2000, 800));
    camera.setX(-976.0f, 0.0f); // the right edge of the view on x 2000
    RECT wider{0, 0, 1280, 768};
    camera.setScreenRect(wider);
    EXPECT_FLOAT_EQ(camera.getTargetPosition().x, -720.0f);
    EXPECT_FLOAT_EQ(camera.getPosition().x, -720.0f) << "no glide after a resize";
}

TEST_F(SolitaireCameraTest, InvertedLimitsLeaveThatAxisFree)
{
    LogCapture log;
    camera.setClampToLimits(true);
    camera.setLimits(D3DXVECTOR4(500, 0, 100, 800)); // x range inverted
    camera.setMinZoom(1.0f);
    camera.setMaxZoom(1.0f);
    camera.setX(-50.0f, 0.0f);
    camera.setY(100.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera.getTargetPosition().x, -50.0f);
    EXPECT_FLOAT_EQ(camera.getTargetPosition().y, 0.0f) << "the usable axis is still clamped";
    EXPECT_GT(camera.getTargetZoom(), 0.0f);
    EXPECT_NE(log.text.find("SolitaireCamera"), std::string::npos);
}

// [SECTION] Fitting a table area

// Screen area 1024 x 768. Either the rectangle fits inside (one axis touches the screen's
// edges, the other is centred) or it covers the screen (one axis touches, the other overhangs
// equally on both sides).
TEST_F(SolitaireCameraTest, FitToRectFitsOrCovers)
{
    struct Case {
        D3DXVECTOR2 min, max;
        bool cover;
        float zoom;
        D3DXVECTOR2 position;
        const char* why;
    } cases[] = {
        {{100, 50}, {612, 818}, false, 1.0f, {156, -50}, "tall area fits by height, centred in x"},
        {{100, 50}, {612, 818}, true, 2.0f, {-200, -484}, "tall area covers by width, overhangs in y"},
        {{0, 0}, {2048, 768}, false, 0.5f, {0, 192}, "wide area fits by width, centred in y"},
        {{0, 0}, {2048, 768}, true, 1.0f, {-512, 0}, "wide area covers by height, overhangs in x"},
        {{-512, -384}, {512, 384}, false, 1.0f, {512, 384}, "exactly the screen's shape"},
    };
    for (const Case& c : cases) {
        SolitaireCamera fresh(2.0f, 0.5f);
        fresh.setClampToLimits(false);
        fresh.fitToRect(c.min, c.max, c.cover, 0.0f);
        EXPECT_NEAR(fresh.getZoom(), c.zoom, EPS) << c.why;
        expectVector(fresh.getPosition(), c.position.x, c.position.y, c.why);
    }
}

TEST_F(SolitaireCameraTest, FitToRectGlidesWithASpeedFactor)
{
    camera.fitToRect(D3DXVECTOR2(0, 0), D3DXVECTOR2(2048, 768), false, 1.0f);
    EXPECT_FLOAT_EQ(camera.getZoom(), 1.0f);
    expectVector(camera.getPosition(), 0.0f, 0.0f, "not moved yet");
    EXPECT_FLOAT_EQ(camera.getTargetZoom(), 0.5f);
    expectVector(camera.getTargetPosition(), 0.0f, 192.0f, "targets");
    camera.update(1.0, nullptr, false);
    EXPECT_FLOAT_EQ(camera.getZoom(), 0.5f);
    expectVector(camera.getPosition(), 0.0f, 192.0f, "arrived");
}

TEST_F(SolitaireCameraTest, FitWithTheGamesFixedZoomCentresTheArea)
{
    // The game fixes the zoom at 1: a fit then only centres; an empty area asks for an
    // endless zoom, which the bound turns into 1.
    camera.setMinZoom(1.0f);
    camera.setMaxZoom(1.0f);
    camera.fitToRect(D3DXVECTOR2(0, 0), D3DXVECTOR2(2048, 768), true, 0.0f);
    EXPECT_FLOAT_EQ(camera.getZoom(), 1.0f);
    expectVector(camera.getPosition(), -512.0f, 0.0f, "wide area");
    camera.fitToRect(D3DXVECTOR2(300, 200), D3DXVECTOR2(300, 200), true, 0.0f);
    EXPECT_FLOAT_EQ(camera.getZoom(), 1.0f);
    EXPECT_TRUE(std::isfinite(camera.getPosition().x) && std::isfinite(camera.getPosition().y));
}

TEST_F(SolitaireCameraTest, FitToRectRefusesImpossibleAreas)
{
    LogCapture log;
    jumpTo(10.0f, 20.0f, 1.0f);
    camera.fitToRect(D3DXVECTOR2(500, 0), D3DXVECTOR2(100, 100), false, 0.0f); // inverted
    RECT empty{0, 0, 0, 768};
    camera.setScreenRect(empty);
    camera.fitToRect(D3DXVECTOR2(0, 0), D3DXVECTOR2(100, 100), false, 0.0f); // no screen width
    expectVector(camera.getPosition(), 10.0f, 20.0f, "unchanged");
    EXPECT_FLOAT_EQ(camera.getZoom(), 1.0f);
    EXPECT_NE(log.text.find("fitToRect"), std::string::npos);
}

// [SECTION] Numbers that would break the conversions

TEST_F(SolitaireCameraTest, TargetsThatAreNoUsableNumberAreRefused)
{
    jumpTo(10.0f, 20.0f, 2.0f);
    for (float bad : {NaN, INF, -INF}) {
        EXPECT_FALSE(camera.setX(bad, 0.0f));
        EXPECT_FALSE(camera.setY(bad, 1.0f));
    }
    for (float bad : {NaN, 0.0f, -1.0f, -INF})
        EXPECT_FALSE(camera.setZoom(bad, 0.0f));
    expectVector(camera.getTargetPosition(), 10.0f, 20.0f, "position kept");
    EXPECT_FLOAT_EQ(camera.getTargetZoom(), 2.0f);

    // Bounds that leave no positive zoom cannot bring the zoom to 0 either.
    camera.setMaxZoom(0.0f);
    EXPECT_FALSE(camera.setZoom(1.0f, 0.0f));
    EXPECT_FLOAT_EQ(camera.getZoom(), 2.0f);
}

// [SECTION] Mouse

// A mouse record with the pointer at (x, y), the last event's deltas and the buttons held.
Lanthorn::MouseState mouseAt(float x, float y, float dx, float dy, float wheel, int heldButton = -1)
{
    Lanthorn::MouseState mouse;
    mouse.absoluteX = x;
    mouse.absoluteY = y;
    mouse.deltaX = dx;
    mouse.deltaY = dy;
    mouse.deltaWheel = wheel;
    if (heldButton >= 0)
        mouse.rawState.rgbButtons[heldButton] = 0x80;
    return mouse;
}

TEST_F(SolitaireCameraTest, DraggingFollowsTheDragButton)
{
    struct Case {
        int dragButton;
        int held;
        bool drags;
        const char* why;
    } cases[] = {
        {-1, -1, true, "-1 drags with every motion"},
        {0, 0, true, "the left button held"},
        {0, -1, false, "the left button not held"},
        {1, 0, false, "another button held"},
        {-2, 0, false, "-2 never drags"},
        {9, -1, false, "a button number past 7 is never held"},
    };
    for (const Case& c : cases) {
        SolitaireCamera fresh(2.0f, 0.5f);
        fresh.setClampToLimits(false);
        fresh.setScrollButtons(c.dragButton, -1);
        Lanthorn::MouseState mouse = mouseAt(200, 200, 15, -7, 0, c.held);
        EXPECT_EQ(fresh.onMouseAxis(mouse, Lanthorn::ACHSE_X), c.drags) << c.why;
        EXPECT_EQ(fresh.onMouseAxis(mouse, Lanthorn::ACHSE_Y), c.drags) << c.why;
        // The direction values come with every motion too; only the axis itself moves.
        fresh.onMouseAxis(mouse, Lanthorn::ACHSE_X_PLUS);
        fresh.onMouseAxis(mouse, Lanthorn::ACHSE_Y_MINUS);
        expectVector(fresh.getTargetPosition(), c.drags ? 15.0f : 0.0f, c.drags ? -7.0f : 0.0f, c.why);
        EXPECT_FALSE(fresh.onMouseButton(mouse, Lanthorn::MOUSE_LEFT)) << "buttons are never taken";
    }
}

TEST_F(SolitaireCameraTest, WheelZoomKeepsTheTablePointUnderThePointer)
{
    camera.setScrollButtons(-2, -1);
    jumpTo(40.0f, -30.0f, 1.0f);
    const D3DXVECTOR2 pointer(300.0f, 200.0f);
    D3DXVECTOR2 before;
    camera.screenToTable(before, pointer, true);

    Lanthorn::MouseState up = mouseAt(pointer.x, pointer.y, 0, 0, 120);
    EXPECT_TRUE(camera.onMouseAxis(up, Lanthorn::ACHSE_W));
    EXPECT_NEAR(camera.getTargetZoom(), 4.0f / 3.0f, EPS);
    D3DXVECTOR2 after;
    camera.screenToTable(after, pointer, true);
    expectVector(after, before.x, before.y, "after zooming in");

    Lanthorn::MouseState down = mouseAt(pointer.x, pointer.y, 0, 0, -120);
    camera.onMouseAxis(down, Lanthorn::ACHSE_W);
    camera.onMouseAxis(down, Lanthorn::ACHSE_W);
    EXPECT_NEAR(camera.getTargetZoom(), 4.0f / 3.0f * 0.75f * 0.75f, EPS);
    camera.screenToTable(after, pointer, true);
    expectVector(after, before.x, before.y, "after zooming out twice");

    // A zoom the bound stops half way keeps the point in place as well.
    camera.setMaxZoom(1.2f);
    camera.setZoom(1.0f, 0.0f);
    camera.screenToTable(before, pointer, true);
    camera.onMouseAxis(up, Lanthorn::ACHSE_W);
    EXPECT_NEAR(camera.getTargetZoom(), 1.2f, EPS);
    camera.screenToTable(after, pointer, true);
    expectVector(after, before.x, before.y, "with the zoom bounded");
}

TEST_F(SolitaireCameraTest, WheelZoomNeedsItsButtonAndRespectsTheBounds)
{
    camera.setScrollButtons(-2, 1);
    Lanthorn::MouseState notHeld = mouseAt(300, 200, 0, 0, 120);
    EXPECT_FALSE(camera.onMouseAxis(notHeld, Lanthorn::ACHSE_W));
    EXPECT_FLOAT_EQ(camera.getTargetZoom(), 1.0f);

    // The game's bounds (1 and 1): the wheel is taken but changes nothing.
    camera.setMinZoom(1.0f);
    camera.setMaxZoom(1.0f);
    Lanthorn::MouseState held = mouseAt(300, 200, 0, 0, 120, 1);
    EXPECT_TRUE(camera.onMouseAxis(held, Lanthorn::ACHSE_W));
    EXPECT_FLOAT_EQ(camera.getTargetZoom(), 1.0f);
    expectVector(camera.getTargetPosition(), 0.0f, 0.0f, "position unchanged");
}

// [SECTION] Edge scrolling

// The game's setup: edge zones 0.1 of the screen area (none at the bottom), 500 units per
// second, scrolling only while cards are dragged. One update of 0.1 s.
TEST_F(SolitaireCameraTest, EdgeScrollingWhileDraggingCards)
{
    const float full = 500.0f * 0.1f;
    const float zone = 102.4f; // 0.1 x 1024
    struct Case {
        D3DXVECTOR2 mouse;
        int edges;
        D3DXVECTOR2 shift;
        const char* why;
    } cases[] = {
        {{10, 384}, SolitaireCamera::EDGE_LEFT, {(1.0f - 10.0f / zone) * full, 0}, "10 units inside the left zone"},
        {{-5, 384}, SolitaireCamera::EDGE_LEFT, {full, 0}, "beyond the left edge: full speed"},
        {{0, 384}, SolitaireCamera::EDGE_LEFT, {full, 0}, "on the left edge: full speed"},
        {{1020, 384}, SolitaireCamera::EDGE_RIGHT, {-(1.0f - 4.0f / zone) * full, 0}, "inside the right zone"},
        {{1024, 384}, SolitaireCamera::EDGE_RIGHT, {-full, 0}, "on the right edge: full speed"},
        {{512, 0}, SolitaireCamera::EDGE_TOP, {0, full}, "on the top edge"},
        {{512, 768}, 0, {0, 0}, "a bottom zone of width 0 does not scroll on the edge"},
        {{512, 800}, SolitaireCamera::EDGE_BOTTOM, {0, -full}, "but beyond it"},
        {{-1, -1}, SolitaireCamera::EDGE_LEFT | SolitaireCamera::EDGE_TOP, {full, full}, "a corner scrolls both ways"},
        {{512, 384}, 0, {0, 0}, "the middle does not scroll"},
    };
    for (const Case& c : cases) {
        SolitaireCamera fresh(2.0f, 0.5f);
        fresh.setClampToLimits(false);
        fresh.setScrollButtons(-2, 1);
        fresh.setEdgeZones(D3DXVECTOR4(0.1f, 0.1f, 0.1f, 0.0f));
        fresh.setEdgeScrollSpeed(D3DXVECTOR2(500.0f, 500.0f));
        EXPECT_EQ(fresh.update(0.1, &c.mouse, true), c.edges) << c.why;
        expectVector(fresh.getTargetPosition(), c.shift.x, c.shift.y, c.why);
    }
}

TEST_F(SolitaireCameraTest, EdgeScrollingNeedsDraggedCardsAPointerAndDragButtonMinusTwo)
{
    const D3DXVECTOR2 atLeftEdge(0.0f, 384.0f);
    camera.setScrollButtons(-2, 1);
    EXPECT_EQ(camera.update(0.1, &atLeftEdge, false), 0) << "no cards dragged";
    EXPECT_EQ(camera.update(0.1, nullptr, true), 0) << "no pointer";
    camera.setScrollButtons(0, 1);
    EXPECT_EQ(camera.update(0.1, &atLeftEdge, true), 0) << "drag button other than -2";
    expectVector(camera.getTargetPosition(), 0.0f, 0.0f, "nothing scrolled");
}

TEST_F(SolitaireCameraTest, EdgeScrollingStopsAtTheLimits)
{
    clampWithFixedZoom(D3DXVECTOR4(0, 0, 2000, 800));
    camera.setScrollButtons(-2, 1);
    camera.setX(-5.0f, 0.0f);
    const D3DXVECTOR2 atLeftEdge(0.0f, 384.0f);
    // 5 units are left to scroll; then the limit holds the view and no edge counts.
    EXPECT_EQ(camera.update(0.1, &atLeftEdge, true), SolitaireCamera::EDGE_LEFT);
    EXPECT_FLOAT_EQ(camera.getTargetPosition().x, 0.0f);
    EXPECT_EQ(camera.update(0.1, &atLeftEdge, true), 0);
}

} // namespace
