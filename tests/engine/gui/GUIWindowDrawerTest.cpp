// Tests of the window drawers: the base drawer's keys and the four animated kinds, advanced
// with fixed time steps.

#include "engine/gui/GUIWindowDrawer.h"

#include "engine/core/Random.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowDrawerColor.h"
#include "engine/gui/GUIWindowDrawerColorCatmull.h"
#include "engine/gui/GUIWindowDrawerRotation.h"
#include "engine/gui/GUIWindowDrawerRotationCatmull.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

using namespace Lanthorn;

namespace {

// A drawer of the kind a DRAWER element given as text asks for, read as from a GUI file.
std::unique_ptr<GUIWindowDrawer> drawerFrom(const std::wstring& text)
{
    XMLNode node;
    EXPECT_TRUE(readXML(node, text, 1));
    // The scope has to be alive while create() reads the node, because expected log messages begin
    // with this file name.
    GUIReadScope scope(L"data/GUI/test.gui");
    // create() hands over a raw pointer that the caller owns, so it goes straight into a
    // unique_ptr.
    return std::unique_ptr<GUIWindowDrawer>(GUIWindowDrawer::create(node));
}

// Advances the drawer by `seconds` in steps of a quarter second.
void advance(GUIWindowDrawer& drawer, float seconds)
{
    // A quarter is exact in binary, so t gathers no rounding error. A duration that is no multiple
    // of it is rounded up: 0.3 would give two steps, 0.5 s in all. Zero gives no update.
    for (float t = 0.0f; t < seconds; t += 0.25f)
        drawer.update(0.25f);
}

// Turns getColor()'s output parameter into a return value, so that a colour can stand inside an
// expectation.
D3DXCOLOR colorOf(const GUIWindowDrawer& drawer)
{
    D3DXCOLOR color;
    drawer.getColor(color);
    return color;
}

// The tolerance absorbs float rounding but is far below one step of an 8-bit channel (1/255, about
// 0.004), so a channel that is off by one step still fails.
void expectColorNear(const D3DXCOLOR& expected, const D3DXCOLOR& actual)
{
    EXPECT_NEAR(expected.r, actual.r, 1e-5f);
    EXPECT_NEAR(expected.g, actual.g, 1e-5f);
    EXPECT_NEAR(expected.b, actual.b, 1e-5f);
    EXPECT_NEAR(expected.a, actual.a, 1e-5f);
}

class GUIWindowDrawerTest : public testing::Test {
protected:
    // Range targets and speeds are drawn at random. Starting from the same state makes a test's
    // values independent of which tests ran before it.
    void SetUp() override { setRandomState(RandomState{}); }
};

} // namespace

TEST_F(GUIWindowDrawerTest, TypePicksTheKindAndAnyOtherTypeGivesThePlainDrawer)
{
    // Type names are matched with their case: "rotation" in small letters falls back to the plain
    // drawer just as an unknown name does.
    struct Case {
        const wchar_t* element;
        // A reference, since type_info cannot be copied; the objects typeid refers to live until
        // the program ends.
        const std::type_info& kind;
    } cases[] = {
        {L"<DRAWER/>", typeid(GUIWindowDrawer)},
        {L"<DRAWER TYPE=\"SPARKLE\"/>", typeid(GUIWindowDrawer)},
        {L"<DRAWER TYPE=\"rotation\"/>", typeid(GUIWindowDrawer)},
        {L"<DRAWER TYPE=\"ROTATION\"/>", typeid(GUIWindowDrawerRotation)},
        {L"<DRAWER TYPE=\"ROTATION_CATMULL\"/>", typeid(GUIWindowDrawerRotationCatmull)},
        {L"<DRAWER TYPE=\"COLOR\"/>", typeid(GUIWindowDrawerColor)},
        {L"<DRAWER TYPE=\"COLOR_CATMULL\"/>", typeid(GUIWindowDrawerColorCatmull)},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<GUIWindowDrawer> drawer = drawerFrom(c.element);
        // Dereferencing makes typeid report the dynamic type, and the comparison is exact, so a
        // class derived from the expected kind would fail too.
        EXPECT_EQ(typeid(*drawer), c.kind) << std::string(c.element, c.element + wcslen(c.element));
        // A clone made by a base class's clone() would lose the derived kind, which the comparison
        // below catches.
        const std::unique_ptr<GUIWindowDrawer> copy(drawer->clone());
        EXPECT_EQ(typeid(*copy), c.kind);
    }
}

TEST_F(GUIWindowDrawerTest, PlainDrawerReadsItsKeysAndStaysStill)
{
    const std::unique_ptr<GUIWindowDrawer> defaults = drawerFrom(L"<DRAWER/>");
    EXPECT_EQ(defaults->getRotation(), 0.0f);
    EXPECT_EQ(defaults->getRotationCenter(), D3DXVECTOR2(0.5f, 0.5f));
    EXPECT_EQ(colorOf(*defaults), D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f));

    // An unknown type must not cost the other keys their effect. The colour is read as alpha, red,
    // green, blue: 80FF0000 is full red with alpha 128/255.
    const std::unique_ptr<GUIWindowDrawer> drawer =
        drawerFrom(L"<DRAWER TYPE=\"UNKNOWN\" ROTATION=\"30\" COLOR=\"80FF0000\" ROT_CENTER_REL=\"0 1\"/>");
    drawer->update(5.0f);
    EXPECT_EQ(drawer->getRotation(), 30.0f);
    EXPECT_EQ(drawer->getRotationCenter(), D3DXVECTOR2(0.0f, 1.0f));
    expectColorNear(D3DXCOLOR(1.0f, 0.0f, 0.0f, 128.0f / 255.0f), colorOf(*drawer));
    const std::unique_ptr<GUIWindowDrawer> copy(drawer->clone());
    EXPECT_EQ(copy->getRotation(), 30.0f);
    EXPECT_EQ(copy->getRotationCenter(), D3DXVECTOR2(0.0f, 1.0f));
}

TEST_F(GUIWindowDrawerTest, RotationCentreDividesAndRefusesBadNumbers)
{
    // One number serves both axes and two are x and y. A third divides both: "1 3 4" gives 1/4 and
    // 3/4. With a fourth, the third divides x and the fourth y: "1 3 2 4" gives 1/2 and 3/4.
    // Further numbers are ignored, and a zero divisor leaves its number undivided. A number that
    // is not finite as a float rejects the whole value in favour of the default 0.5. If just a
    // quotient overflows, that axis keeps its undivided number: in "1e30 1 1e-30" x stays 1e30,
    // while y becomes 1 / 1e-30 = 1e30.
    struct Case {
        const wchar_t* value;
        D3DXVECTOR2 center;
        const char* log; // expected in the log, or empty for no log line
    } cases[] = {
        {L"0.25", {0.25f, 0.25f}, ""},
        {L"0.2 0.8", {0.2f, 0.8f}, ""},
        {L"1 3 4", {0.25f, 0.75f}, ""},
        {L"1 3 2 4", {0.5f, 0.75f}, ""},
        {L"1 3 2 4 9", {0.5f, 0.75f}, ""},
        {L"1 3 0", {1.0f, 3.0f}, ""},
        {L"1 3 0 4", {1.0f, 0.75f}, ""},
        {L"nan 1", {0.5f, 0.5f}, "data/GUI/test.gui:1: DRAWER: ROT_CENTER_REL is not a finite number"},
        {L"1e999", {0.5f, 0.5f}, "ROT_CENTER_REL is not a finite number"},
        {L"1 1 -inf", {0.5f, 0.5f}, "ROT_CENTER_REL is not a finite number"},
        {L"1e39", {0.5f, 0.5f}, "ROT_CENTER_REL is not a finite number"},
        {L"1e30 1 1e-30", {1e30f, 1e30f}, "ROT_CENTER_REL is not a finite number"},
        {L"", {0.5f, 0.5f}, ""},
    };
    for (const Case& c : cases) {
        // Made anew for each case and before the drawer, so that it holds the messages of this one
        // read.
        LogCapture log;
        const std::unique_ptr<GUIWindowDrawer> drawer =
            drawerFrom(std::wstring(L"<DRAWER ROT_CENTER_REL=\"") + c.value + L"\"/>");
        const std::string label(c.value, c.value + wcslen(c.value));
        EXPECT_FLOAT_EQ(drawer->getRotationCenter().x, c.center.x) << label;
        EXPECT_FLOAT_EQ(drawer->getRotationCenter().y, c.center.y) << label;
        // An empty expectation demands a completely empty log; otherwise it is enough that the
        // text occurs somewhere in it.
        if (*c.log)
            EXPECT_NE(log.text.find(c.log), std::string::npos) << label << ": " << log.text;
        else
            EXPECT_EQ(log.text, "") << label;
    }
}

TEST_F(GUIWindowDrawerTest, RotationSwingsBetweenTheRangesInLegsStartingWithTheLowerRange)
{
    // A leg lasts 1 / ROTATION_SPEED seconds, here 2, and the angle moves linearly: after 1 s of
    // the leg from 5 to 0 it is 2.5.
    const std::unique_ptr<GUIWindowDrawer> drawer = drawerFrom(
        L"<DRAWER TYPE=\"ROTATION\" ROTATION=\"5\" ROTATION_MIN=\"0\" ROTATION_MAX=\"10\" ROTATION_SPEED=\"0.5\"/>");
    EXPECT_EQ(drawer->getRotation(), 5.0f);
    // Two-second legs: 5 -> 0, 0 -> 10, 10 -> 0.
    const struct {
        // Time since the start, not since the previous sample; the loop advances by the
        // difference.
        float at;
        float rotation;
    } samples[] = {{1.0f, 2.5f}, {2.0f, 0.0f}, {3.0f, 5.0f}, {4.0f, 10.0f}, {5.0f, 5.0f}, {6.0f, 0.0f}, {8.0f, 10.0f}};
    float now = 0.0f;
    for (const auto& sample : samples) {
        advance(*drawer, sample.at - now);
        now = sample.at;
        EXPECT_FLOAT_EQ(drawer->getRotation(), sample.rotation) << "at " << now;
    }
}

TEST_F(GUIWindowDrawerTest, RotationTargetsAlternateBetweenTheRangesAndCloneStartsANewLeg)
{
    // Two numbers form a range from which a leg's target is drawn. Speed 2 makes a leg 0.5 s, so
    // each pass of the loop ends exactly on a target.
    const std::unique_ptr<GUIWindowDrawer> drawer = drawerFrom(
        L"<DRAWER TYPE=\"ROTATION\" ROTATION_MIN=\"-20 -10\" ROTATION_MAX=\"10 20\" ROTATION_SPEED=\"2\"/>");
    for (int leg = 0; leg < 20; ++leg) {
        advance(*drawer, 0.5f);
        const float rotation = drawer->getRotation();
        if (leg % 2 == 0) {
            EXPECT_GE(rotation, -20.0f);
            EXPECT_LE(rotation, -10.0f);
        } else {
            EXPECT_GE(rotation, 10.0f);
            EXPECT_LE(rotation, 20.0f);
        }
    }

    // Half-way through a leg towards the lower range, the clone turns to the upper range at once.
    advance(*drawer, 0.25f);
    // Taken in mid-leg, so the clone has to start from the present angle and not from a target or
    // the ROTATION key.
    const float from = drawer->getRotation();
    const std::unique_ptr<GUIWindowDrawer> copy(drawer->clone());
    EXPECT_EQ(copy->getRotation(), from);
    advance(*copy, 0.5f);
    EXPECT_GE(copy->getRotation(), 10.0f);
    EXPECT_LE(copy->getRotation(), 20.0f);
    // The original needs just its remaining quarter second to reach the lower range, which shows
    // that advancing the clone left it alone.
    advance(*drawer, 0.25f);
    EXPECT_LE(drawer->getRotation(), -10.0f);
}

TEST_F(GUIWindowDrawerTest, ColorWithEqualPairsFadesToThatColourInOneLegAndStays)
{
    // Speed 2 gives a leg of 0.5 s, so the first quarter second is the halfway point: blue 0.5 and
    // alpha (1 + 128/255) / 2, about 0.75.
    const std::unique_ptr<GUIWindowDrawer> drawer = drawerFrom(
        L"<DRAWER TYPE=\"COLOR\" COLOR=\"FF000000\" COLOR_MIN=\"800000FF\" COLOR_MAX=\"800000FF\" SPEED=\"2\"/>");
    const D3DXCOLOR target(0.0f, 0.0f, 1.0f, 128.0f / 255.0f);
    expectColorNear(D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f), colorOf(*drawer));
    advance(*drawer, 0.25f);
    expectColorNear(D3DXCOLOR(0.0f, 0.0f, 0.5f, (1.0f + 128.0f / 255.0f) / 2.0f), colorOf(*drawer));
    advance(*drawer, 0.25f);
    expectColorNear(target, colorOf(*drawer));
    // Twenty more legs pass here, but both pairs hold nothing except this colour, so they lead
    // from it to itself.
    advance(*drawer, 10.0f);
    expectColorNear(target, colorOf(*drawer));
}

TEST_F(GUIWindowDrawerTest, ColorTargetsLieOnTheUpperThenTheLowerPair)
{
    // Upper pair: red to yellow (green varies); lower pair: black to blue (blue varies).
    const std::unique_ptr<GUIWindowDrawer> drawer = drawerFrom(
        L"<DRAWER TYPE=\"COLOR\" COLOR_MIN=\"FF000000 FF0000FF\" COLOR_MAX=\"FFFF0000 FFFFFF00\" SPEED=\"4\"/>");
    // At speed 4 a leg is a single quarter-second step, so the colour is sampled exactly at its
    // targets, where the fixed channels must match.
    for (int leg = 0; leg < 20; ++leg) {
        advance(*drawer, 0.25f);
        const D3DXCOLOR color = colorOf(*drawer);
        const std::string label = "leg " + std::to_string(leg);
        EXPECT_FLOAT_EQ(color.a, 1.0f) << label;
        // Colours begin with the upper pair, whereas rotations begin with the lower range.
        if (leg % 2 == 0) {
            EXPECT_FLOAT_EQ(color.r, 1.0f) << label;
            EXPECT_FLOAT_EQ(color.b, 0.0f) << label;
            EXPECT_GE(color.g, 0.0f) << label;
            EXPECT_LE(color.g, 1.0f) << label;
        } else {
            EXPECT_FLOAT_EQ(color.r, 0.0f) << label;
            EXPECT_FLOAT_EQ(color.g, 0.0f) << label;
            EXPECT_GE(color.b, 0.0f) << label;
            EXPECT_LE(color.b, 1.0f) << label;
        }
    }
}

TEST_F(GUIWindowDrawerTest, RotationCatmullFollowsTheCurveThroughAlternatingRanges)
{
    // Control values 5 (ROTATION), 0 (lower), 10 (upper), 0 (lower).
    const std::unique_ptr<GUIWindowDrawer> drawer = drawerFrom(L"<DRAWER TYPE=\"ROTATION_CATMULL\" ROTATION=\"5\" "
                                                               L"ROTATION_MIN=\"0\" ROTATION_MAX=\"10\" "
                                                               L"ROTATION_SPEED=\"1\"/>");
    EXPECT_EQ(drawer->getRotation(), 5.0f);
    // A step of zero still evaluates the curve, which begins at the second control value. The
    // angle therefore jumps from 5 to 0; the first value merely shapes the slope.
    drawer->update(0.0f);
    EXPECT_FLOAT_EQ(drawer->getRotation(), 0.0f);
    drawer->update(0.5f);
    // The Catmull-Rom polynomial at t = 0.5 for 5, 0, 10, 0: the linear term is (10 - 5) / 2 =
    // 2.5, the square term 50 / 4 = 12.5 and the cubic term -35 / 8 = -4.375. Half their sum is
    // 5.3125.
    EXPECT_FLOAT_EQ(drawer->getRotation(), 0.5f * (2.5f + 12.5f - 4.375f));
    const std::unique_ptr<GUIWindowDrawer> copy(drawer->clone());
    EXPECT_FLOAT_EQ(copy->getRotation(), drawer->getRotation());
    // At the end of the piece the values shift to 0, 10, 0, 10 and the curve starts at 10.
    drawer->update(0.5f);
    EXPECT_FLOAT_EQ(drawer->getRotation(), 10.0f);
    drawer->update(1.0f);
    EXPECT_FLOAT_EQ(drawer->getRotation(), 0.0f);
    // The clone kept the curve position: it is half-way as well.
    copy->update(0.5f);
    // Unlike a ROTATION clone, which starts a new leg, this one finishes the piece it was copied
    // in.
    EXPECT_FLOAT_EQ(copy->getRotation(), 10.0f);
}

TEST_F(GUIWindowDrawerTest, RotationCatmullDrawsItsSpeedOnceFromTheRange)
{
    const std::unique_ptr<GUIWindowDrawer> drawer = drawerFrom(L"<DRAWER TYPE=\"ROTATION_CATMULL\" "
                                                               L"ROTATION_MIN=\"0\" ROTATION_MAX=\"10\" "
                                                               L"ROTATION_SPEED=\"2 4\"/>");
    // Each piece takes 1/4 to 1/2 s: after 0.25 s the first piece is not done, after 0.5 s it is.
    drawer->update(0.0f);
    EXPECT_FLOAT_EQ(drawer->getRotation(), 0.0f);
    drawer->update(0.2f);
    // At most 0.2 x 4 = 0.8 of the piece is done, and this curve (0, 0, 10, 0) rises to 10 only at
    // its end.
    EXPECT_LT(drawer->getRotation(), 10.0f);
    drawer->update(0.3f);
    // The exact 10 needs time beyond the end of a piece to be dropped: at speed 3 the progress
    // would go from 0.6 to 1.5, yet the next piece has to start at its beginning.
    EXPECT_FLOAT_EQ(drawer->getRotation(), 10.0f);
}

TEST_F(GUIWindowDrawerTest, ColorCatmullRunsThroughUpperAndLowerColours)
{
    const std::unique_ptr<GUIWindowDrawer> drawer = drawerFrom(L"<DRAWER TYPE=\"COLOR_CATMULL\" COLOR=\"FF000000\" "
                                                               L"COLOR_MIN=\"FF0000FF\" COLOR_MAX=\"FFFF0000\" "
                                                               L"SPEED=\"1\"/>");
    const D3DXCOLOR black(0.0f, 0.0f, 0.0f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f);
    expectColorNear(black, colorOf(*drawer));
    // Control colours black, red, blue, red: the curve starts at red.
    drawer->update(0.0f);
    expectColorNear(red, colorOf(*drawer));
    drawer->update(0.5f);
    // Red, green, blue and alpha lie in x, y, z and w. p1 is passed again as the fourth point
    // because the colour after blue is red once more. The result is red 0.5, blue 0.5625 and alpha
    // 1.
    const D3DXVECTOR4 p0(0, 0, 0, 1), p1(1, 0, 0, 1), p2(0, 0, 1, 1);
    D3DXVECTOR4 middle;
    D3DXVec4CatmullRom(&middle, &p0, &p1, &p2, &p1, 0.5f);
    expectColorNear(D3DXCOLOR(middle.x, middle.y, middle.z, middle.w), colorOf(*drawer));
    drawer->update(0.5f);
    expectColorNear(blue, colorOf(*drawer));
    // The next piece leads from blue back to red, so a whole second at speed 1 ends on red.
    drawer->update(1.0f);
    expectColorNear(red, colorOf(*drawer));
}
