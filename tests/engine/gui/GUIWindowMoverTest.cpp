// Tests of the window movers: the random path of the straight-leg mover and the curve of the
// Catmull-Rom mover, advanced with fixed time steps.

#include "engine/gui/GUIWindowMover.h"

#include "engine/core/Random.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowMoverCatmull.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>

using namespace Lanthorn;

namespace {

// Parses one GUI_MOVER element and returns the mover that create() picks for it, owned by the
// caller. The read scope names data/GUI/test.gui while create() runs; the log checks below expect
// that name in front of each message. A text that does not parse fails the test here but does not
// stop it.
std::unique_ptr<GUIWindowMover> moverFrom(const std::wstring& text)
{
    XMLNode node;
    EXPECT_TRUE(readXML(node, text, 1));
    GUIReadScope scope(L"data/GUI/test.gui");
    return std::unique_ptr<GUIWindowMover>(GUIWindowMover::create(node));
}

// The direction of a pixel offset in degrees, 0 pointing down the screen, in [0, 360).
float directionOf(const D3DXVECTOR4& offset)
{
    // Negating x makes the angle grow from down towards the left, as WINKEL_START counts it: (-10,
    // 0) gives atan2(10, 0), which is 90. Straight up, (0, -10), gives -180 and is lifted to 180
    // by the line below.
    const double degrees = std::atan2(-double(offset.x), double(offset.y)) * 180.0 / 3.14159265358979323846;
    return float(degrees < 0.0 ? degrees + 360.0 : degrees);
}

float lengthOf(const D3DXVECTOR4& offset)
{
    return std::hypot(offset.x, offset.y);
}

class GUIWindowMoverTest : public testing::Test {
protected:
    // Starts each test from the same default random state, so the drawn angles do not depend on
    // which tests ran before.
    void SetUp() override { setRandomState(RandomState{}); }
};

} // namespace

TEST_F(GUIWindowMoverTest, TypeCatmullPicksTheCurveMover)
{
    EXPECT_EQ(typeid(*moverFrom(L"<GUI_MOVER/>")), typeid(GUIWindowMover));
    EXPECT_EQ(typeid(*moverFrom(L"<GUI_MOVER TYPE=\"LINEAR\"/>")), typeid(GUIWindowMover));
    EXPECT_EQ(typeid(*moverFrom(L"<GUI_MOVER TYPE=\"CATMULL\"/>")), typeid(GUIWindowMoverCatmull));
    const std::unique_ptr<GUIWindowMover> curve = moverFrom(L"<GUI_MOVER TYPE=\"CATMULL\"/>");
    // Cloning through the base pointer has to give the derived type again; a copy made as the base
    // class would turn the curve into a straight-leg mover.
    EXPECT_EQ(typeid(*std::unique_ptr<GUIWindowMover>(curve->clone())), typeid(GUIWindowMoverCatmull));
}

TEST_F(GUIWindowMoverTest, FirstTargetLiesAtTheStartAngleWithZeroPointingDown)
{
    struct Case {
        const wchar_t* angle;
        float x, y;
    } cases[] = {{L"0", 0.0f, 10.0f}, {L"90", -10.0f, 0.0f}, {L"180", 0.0f, -10.0f}, {L"270", 10.0f, 0.0f}};
    for (const Case& c : cases) {
        // The pixel distance fills x and y of the target, the relative distance z and w, both
        // along the same angle. At 90 degrees the target is (-10, 0, -0.5, 0), hence the division
        // by 20 below.
        const std::unique_ptr<GUIWindowMover> mover =
            moverFrom(std::wstring(L"<GUI_MOVER DISTANCE=\"10\" DISTANCE_REL=\"0.5\" WINKEL_START=\"") + c.angle +
                      L"\"/>");
        const D3DXVECTOR4 end = mover->getLeg().end;
        EXPECT_NEAR(end.x, c.x, 1e-4f);
        EXPECT_NEAR(end.y, c.y, 1e-4f);
        EXPECT_NEAR(end.z, c.x / 20.0f, 1e-5f);
        EXPECT_NEAR(end.w, c.y / 20.0f, 1e-5f);
        // Only the target is drawn at creation. The offset stays at the origin, where the first
        // leg starts, until update() is called.
        EXPECT_EQ(mover->getOffset(), D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

TEST_F(GUIWindowMoverTest, WandersBetweenPointsAtTheDistanceTurningByTheDrawnAngle)
{
    // A TIME_FAKTOR of 2 runs a leg in half a second, so two updates of 0.25 make exactly one leg.
    // WINKEL_DELTA is left out, which leaves the turn between legs to its default range, checked
    // below as 135 to 225 degrees.
    const std::unique_ptr<GUIWindowMover> mover =
        moverFrom(L"<GUI_MOVER DISTANCE=\"10\" WINKEL_START=\"0 360\" TIME_FAKTOR=\"2\"/>");
    D3DXVECTOR4 target = mover->getLeg().end;
    for (int leg = 0; leg < 40; ++leg) {
        const std::string label = "leg " + std::to_string(leg);
        EXPECT_NEAR(lengthOf(target), 10.0f, 1e-4f) << label;
        // Half a leg (a quarter second): half-way from the leg's start to its target.
        const D3DXVECTOR4 start = mover->getLeg().start;
        mover->update(0.25f);
        EXPECT_NEAR(mover->getOffset().x, (start.x + target.x) / 2.0f, 1e-4f) << label;
        EXPECT_NEAR(mover->getOffset().y, (start.y + target.y) / 2.0f, 1e-4f) << label;
        mover->update(0.25f);
        // Compared exactly and not within a tolerance: the end of a leg must land on the target
        // itself, and that same point must already be the start of the next leg.
        EXPECT_EQ(mover->getOffset(), target) << label;
        EXPECT_EQ(mover->getLeg().start, target) << label;
        const D3DXVECTOR4 next = mover->getLeg().end;
        // Directions wrap at 360, so a turn past zero comes out negative first: from 350 to 130
        // gives -220, which becomes 140.
        float turn = directionOf(next) - directionOf(target);
        if (turn < 0.0f)
            turn += 360.0f;
        EXPECT_GE(turn, 135.0f - 1e-2f) << label;
        EXPECT_LE(turn, 225.0f + 1e-2f) << label;
        target = next;
    }
}

TEST_F(GUIWindowMoverTest, RangeWithANumberThatIsNotFiniteKeepsItsDefault)
{
    LogCapture log;
    // One bad number discards the whole range: the 10 in DISTANCE is finite, yet the distance
    // falls back to its default and the target is the origin. The angle of 1 expected below is
    // likewise what remains when WINKEL_START is refused.
    const std::unique_ptr<GUIWindowMover> mover =
        moverFrom(L"<GUI_MOVER DISTANCE=\"10 1e999\" WINKEL_START=\"nan\" TIME_FAKTOR=\"1\"/>");
    EXPECT_EQ(mover->getLeg().end, D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(mover->getAngle(), 1.0f);
    EXPECT_NE(log.text.find("data/GUI/test.gui: GUI_MOVER: DISTANCE is not a finite number"), std::string::npos)
        << log.text;
    EXPECT_NE(log.text.find("data/GUI/test.gui: GUI_MOVER: WINKEL_START is not a finite number"), std::string::npos)
        << log.text;
    mover->update(0.5f);
    EXPECT_TRUE(std::isfinite(mover->getOffset().x) && std::isfinite(mover->getOffset().y));
}

TEST_F(GUIWindowMoverTest, HugeRangesAreRefusedAndMovedRectanglesStayFinite)
{
    LogCapture log;
    // 3e38 still fits a float, so it passes as finite and has to be caught by the limit of 1000000
    // instead. DISTANCE_REL lies exactly on that limit.
    const std::unique_ptr<GUIWindowMover> mover = moverFrom(
        L"<GUI_MOVER DISTANCE=\"3e38\" DISTANCE_REL=\"-1000000 1000000\" WINKEL_DELTA=\"3e38\" TIME_FAKTOR=\"100\"/>");
    EXPECT_NE(log.text.find("GUI_MOVER: DISTANCE lies beyond 1000000"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("GUI_MOVER: WINKEL_DELTA lies beyond 1000000"), std::string::npos) << log.text;
    // With a reference 2e7 wide, a fraction of up to 1000000 could ask for a shift of 2e13 pixels.
    // The check of the left edge against 1e7 therefore needs apply() to bound the result as well
    // as keep it finite.
    const RectF reference(-1.0e7f, -1.0e7f, 1.0e7f, 1.0e7f);
    for (int step = 0; step < 50; ++step) {
        mover->update(0.5f);
        RectF rectangle(10.0f, 20.0f, 60.0f, 40.0f);
        mover->apply(rectangle, reference);
        ASSERT_TRUE(std::isfinite(rectangle.left) && std::isfinite(rectangle.right) && std::isfinite(rectangle.top) &&
                    std::isfinite(rectangle.bottom));
        ASSERT_LE(std::fabs(rectangle.left), 1.0e7f);
    }
}

TEST_F(GUIWindowMoverTest, RelativeDistanceMovesByAFractionOfTheReferenceAndKeepsTheSize)
{
    struct Case {
        const wchar_t* angle;
        RectF moved; // the rectangle (10, 20, 60, 40) after one leg, with a 200 x 100 reference
    } cases[] = {
        {L"0", RectF(10.0f, 30.0f, 60.0f, 50.0f)},
        {L"90", RectF(-10.0f, 20.0f, 40.0f, 40.0f)},
    };
    // Only the size of the reference counts, not its place: at angle 0 the shift is 0.1 of the
    // height 100, so top goes from 20 to 30; at 90 it is 0.1 of the width 200 to the left, so left
    // goes from 10 to -10.
    const RectF reference(100.0f, 100.0f, 300.0f, 200.0f);
    for (const Case& c : cases) {
        const std::unique_ptr<GUIWindowMover> mover =
            moverFrom(std::wstring(L"<GUI_MOVER DISTANCE_REL=\"0.1\" WINKEL_START=\"") + c.angle + L"\"/>");
        mover->update(1.0f);
        RectF rectangle(10.0f, 20.0f, 60.0f, 40.0f);
        mover->apply(rectangle, reference);
        EXPECT_NEAR(rectangle.left, c.moved.left, 1e-4f);
        EXPECT_NEAR(rectangle.top, c.moved.top, 1e-4f);
        EXPECT_NEAR(rectangle.right - rectangle.left, 50.0f, 1e-4f);
        EXPECT_NEAR(rectangle.bottom - rectangle.top, 20.0f, 1e-4f);
    }
}

TEST_F(GUIWindowMoverTest, CloneStartsANewPathWhereTheSourceLegStarted)
{
    const std::unique_ptr<GUIWindowMover> mover =
        moverFrom(L"<GUI_MOVER DISTANCE=\"10\" WINKEL_START=\"0 360\" TIME_FAKTOR=\"1\"/>");
    // The first second completes a leg and the next half second stops midway through the second
    // one. The leg's start and the current offset then differ, which the assertion below secures;
    // otherwise the copy's position would not show which of the two it took.
    mover->update(1.0f);
    mover->update(0.5f);
    const D3DXVECTOR4 legStart = mover->getLeg().start;
    ASSERT_NE(legStart, mover->getOffset());

    const std::unique_ptr<GUIWindowMover> copy(mover->clone());
    EXPECT_EQ(copy->getOffset(), legStart);
    EXPECT_EQ(copy->getLeg().start, legStart);
    EXPECT_EQ(copy->getLeg().position, 0.0f);
    // The new target lies 10 pixels from the origin, not from the point where the copy starts.
    EXPECT_NEAR(lengthOf(copy->getLeg().end), 10.0f, 1e-4f);
    // The source goes on undisturbed.
    const D3DXVECTOR4 sourceTarget = mover->getLeg().end;
    mover->update(0.5f);
    EXPECT_EQ(mover->getOffset(), sourceTarget);
}

TEST_F(GUIWindowMoverTest, CatmullMoverGlidesThroughItsControlOffsets)
{
    // Angles 0, 180, 360, 540: control offsets down, up, down, up by 10 pixels.
    const std::unique_ptr<GUIWindowMover> mover =
        moverFrom(L"<GUI_MOVER TYPE=\"CATMULL\" DISTANCE=\"10\" WINKEL_START=\"0\" WINKEL_DELTA=\"180\" "
                  L"TIME_FAKTOR=\"1\"/>");
    // The curve runs from the second control offset to the third, the outer two only shaping it,
    // so it begins at -10. Half-way the Catmull-Rom weights give (-10 - 90 + 90 + 10) / 16 = 0.
    EXPECT_NEAR(mover->getOffset().y, -10.0f, 1e-4f);
    mover->update(0.5f);
    EXPECT_NEAR(mover->getOffset().y, 0.0f, 1e-4f);
    // Taken in the middle of the curve on purpose: unlike a straight-leg clone, this one keeps the
    // place reached.
    const std::unique_ptr<GUIWindowMover> copy(mover->clone());
    EXPECT_NEAR(copy->getOffset().y, 0.0f, 1e-4f);

    RectF rectangle(0.0f, 0.0f, 40.0f, 20.0f);
    mover->update(0.5f);
    // An empty reference is enough because no DISTANCE_REL is given; the pixel offset of 10 alone
    // moves top and bottom.
    mover->apply(rectangle, RectF());
    EXPECT_NEAR(rectangle.top, 10.0f, 1e-4f);
    EXPECT_NEAR(rectangle.bottom, 30.0f, 1e-4f);
    EXPECT_NEAR(rectangle.left, 0.0f, 1e-4f);

    // The clone kept the curve position and the speed.
    copy->update(0.5f);
    EXPECT_NEAR(copy->getOffset().y, 10.0f, 1e-4f);
}
