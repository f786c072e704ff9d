// Splines: rebuild, evaluation by parameter, chord distances, nearest-point search, the
// definition node (control points, defaults, parameter groups, the mean of two splines) and
// the ASE import, with the inputs that must end without a hang.

#include "engine/core/Spline.h"

#include "engine/core/File.h"
#include "engine/core/XMLFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Lanthorn;

namespace {

// Infinity stays infinite however often a length is subtracted, and comparisons of order with NaN
// are false. Both therefore expose loops that wrap or step until a condition holds.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A tree read from property-file text; fails the test when the text holds no element.
std::unique_ptr<XMLNode> parseNode(const std::wstring& text)
{
    // The check is an EXPECT because the fatal ASSERT form can't be used in a function that
    // returns a value. After a failure the node is still returned, so callers never get null.
    auto node = std::make_unique<XMLNode>();
    EXPECT_TRUE(readXML(*node, text, 1)) << "bad test text";
    return node;
}

std::unique_ptr<Spline> splineFromText(const std::wstring& text)
{
    // The parsed tree dies at the end of this statement, so the spline must keep its own copy of
    // the definition for a later reload().
    return std::make_unique<Spline>(*parseNode(text));
}

// A spline through the given positions, built the way card flights build theirs.
std::unique_ptr<Spline> splineThrough(std::initializer_list<D3DXVECTOR3> positions, bool looped = false)
{
    auto spline = std::make_unique<Spline>();
    for (const D3DXVECTOR3& position : positions) {
        SplinePoint point;
        point.position = position;
        spline->getControlPoints().push_back(point);
    }
    // The loop flag has to be set before rebuild(), which derives the length and the extra points
    // from it.
    spline->setLoop(looped);
    spline->rebuild();
    return spline;
}

void expectVector(const D3DXVECTOR3& actual, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(actual.x, x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, z, 1e-4f) << what;
}

// A temporary folder of its own for each test that writes files.
class TempFolder {
public:
    // The process id and test name keep tests that run at the same time apart. Whatever an earlier
    // run left under the same name is removed first.
    TempFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("quindle-spline-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }

    // Writes a file and returns its engine path.
    std::wstring write(const std::string& name, const std::string& content) const
    {
        // Binary mode keeps carriage returns and zero bytes as given. The temporary stream closes
        // at the end of the statement, so the content is on disk before the path is returned.
        std::ofstream(path / name, std::ios::binary) << content;
        return fromOsPath((path / name).string());
    }

    std::filesystem::path path;
};

} // namespace

// [SECTION] Rebuild and evaluation

TEST(SplineRebuild, OpenTwoPointSplineGetsExtensionsLengthAndFrames)
{
    // The extra points continue the path by its end chords: with a chord of 10 they lie at -20 and
    // -10 before the start and at 20 and 30 after the end.
    auto spline = splineThrough({{0, 0, 0}, {10, 0, 0}});
    EXPECT_FLOAT_EQ(spline->getLength(), 10.0f);
    ASSERT_EQ(spline->getPointsBefore().size(), 2u);
    ASSERT_EQ(spline->getPointsAfter().size(), 2u);
    EXPECT_FLOAT_EQ(spline->getPointsBefore()[0].position.x, -20.0f); // farthest first
    EXPECT_FLOAT_EQ(spline->getPointsBefore()[1].position.x, -10.0f);
    EXPECT_FLOAT_EQ(spline->getPointsAfter()[0].position.x, 20.0f); // nearest first
    EXPECT_FLOAT_EQ(spline->getPointsAfter()[1].position.x, 30.0f);
    // The index covers two points before, the two control points and two after. Negative indices
    // address the points before the start.
    for (int index = -2; index < 4; ++index)
        expectVector(spline->getPointAt(index)->direction, 10, 0, 0, "direction");

    const SplinePoint middle = spline->getPoint(0.5f);
    expectVector(middle.position, 5, 0, 0, "position");
    // Directions keep the length of the chord, here 10, whereas binormal and normal have length 1.
    expectVector(middle.direction, 10, 0, 0, "direction");
    expectVector(middle.binormal, 0, 0, 1, "binormal");
    expectVector(middle.normal, 0, 1, 0, "normal");
}

TEST(SplineRebuild, AveragedDirectionsTakeTheMeanOfTheNeighbours)
{
    // A corner at (10, 0, 0): the chords turn from +x to +z.
    auto spline = splineThrough({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    // Averaging takes the mean of the raw directions of the previous and next point and leaves out
    // the point's own. For point 0 that is (10, 0, 0) from the extension and (0, 0, 10) from the
    // corner, giving (5, 0, 5). For the last point both neighbours point along z, so it stays (0,
    // 0, 10).
    expectVector(spline->getPointAt(0)->direction, 5, 0, 5, "first point, averaged");
    expectVector(spline->getPointAt(1)->direction, 5, 0, 5, "corner, averaged");
    expectVector(spline->getPointAt(2)->direction, 0, 0, 10, "last point, averaged");

    spline->setAverageDirections(false);
    spline->rebuild();
    // Without averaging, a point's direction is simply the chord to the next point.
    expectVector(spline->getPointAt(0)->direction, 10, 0, 0, "first point, raw");
    expectVector(spline->getPointAt(1)->direction, 0, 0, 10, "corner, raw");
    expectVector(spline->getPointAt(1)->binormal, -1, 0, 0, "binormal of +z");
    expectVector(spline->getPointAt(1)->normal, 0, 1, 0, "normal of +z");
}

TEST(SplineRebuild, LoopedExtraPointsWrapAround)
{
    auto spline = splineThrough({{0, 0, 0}, {10, 0, 0}}, true);
    // The length includes the way back: 10 out and 10 for the closing chord.
    EXPECT_FLOAT_EQ(spline->getLength(), 20.0f);
    ASSERT_EQ(spline->getPointsBefore().size(), 3u);
    // With two points the copies before are P1, P0, P1 and after P0, P1, P0.
    const float before[] = {10, 0, 10}, after[] = {0, 10, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(spline->getPointsBefore()[size_t(i)].position.x, before[i]);
        EXPECT_FLOAT_EQ(spline->getPointsAfter()[size_t(i)].position.x, after[i]);
    }
    // The closing segment runs from the last point back to the first.
    expectVector(spline->getPoint(1.5f).position, 5, 0, 0, "closing segment");
}

TEST(SplineRebuild, ChangedIsEmittedOnlyForARealPath)
{
    Spline spline;
    int emitted = 0;
    // There is no receiver object here, so the connection isn't tied to one and lasts with the
    // signal.
    spline.changed.connect(nullptr, [&emitted](Spline&) { ++emitted; });
    spline.rebuild();
    spline.getControlPoints().push_back(SplinePoint());
    spline.rebuild();
    EXPECT_EQ(emitted, 0) << "fewer than two points";
    // Both points lie at the origin, so it is the number of points that decides whether the signal
    // is sent, not the length.
    spline.getControlPoints().push_back(SplinePoint());
    spline.rebuild();
    EXPECT_EQ(emitted, 1);
}

TEST(SplineEvaluation, PointsWithoutAndWithASingleControlPoint)
{
    Spline empty;
    EXPECT_EQ(empty.getPointAt(0), nullptr);
    // With no control points, getPointAt() gives null but getPoint() returns a default point, so
    // callers of getPoint() need no check. Default user data is 1, not 0.
    const SplinePoint fallback = empty.getPoint(0.5f);
    expectVector(fallback.position, 0, 0, 0, "default position");
    expectVector(fallback.userData, 1, 1, 1, "default user data");

    auto single = splineThrough({{3, 4, 5}});
    // Compares addresses: whatever the index, the result is the stored control point itself and
    // not a copy.
    for (int index : {-100, 0, 7})
        EXPECT_EQ(single->getPointAt(index), &single->getControlPoints()[0]);
    expectVector(single->getPoint(2.5f).position, 3, 4, 5, "one point everywhere");
}

TEST(SplineEvaluation, IndicesPastTheExtraPointsClampToTheOutermost)
{
    auto spline = splineThrough({{0, 0, 0}, {10, 0, 0}});
    EXPECT_FLOAT_EQ(spline->getPointAt(-50)->position.x, -20.0f);
    EXPECT_FLOAT_EQ(spline->getPointAt(50)->position.x, 30.0f);
}

TEST(SplineEvaluation, PointsEditedWithoutRebuildAreStillReachable)
{
    Spline spline;
    for (float x : {0.0f, 10.0f}) {
        SplinePoint point;
        point.position.x = x;
        spline.getControlPoints().push_back(point);
    }
    // No rebuild yet, so no extra points: the ends stand in for them.
    EXPECT_FLOAT_EQ(spline.getPointAt(-1)->position.x, 0.0f);
    EXPECT_FLOAT_EQ(spline.getPointAt(5)->position.x, 10.0f);
    EXPECT_NEAR(spline.getPoint(0.5f).position.x, 5.0f, 1e-5f);
}

TEST(SplineEvaluation, ExtremeParametersEndWithoutAHang)
{
    auto open = splineThrough({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    auto looped = splineThrough({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, true);
    // Only the return matters here, so the results are dropped. 3e9 is beyond the range of a
    // 32-bit int, so turning the parameter straight into an index would be undefined behaviour, as
    // it would for infinity and NaN.
    for (Spline* spline : {open.get(), looped.get()})
        for (float t : {1e30f, -1e30f, kInf, -kInf, kNaN, 3e9f, -3e9f, 1e-30f})
            (void)spline->getPoint(t);
    EXPECT_NEAR(open->getPoint(1e-30f).position.x, 0.0f, 1e-5f);
}

// [SECTION] Interpolation slots

TEST(SplineInterpolation, SlotsChooseWhichComponentsAreInterpolated)
{
    // The end points have position x 0 and 10 and user data x 1 and 3, so linear gives 5 and 2.
    // Once a point has slots of its own, a component that no slot names keeps the first point's
    // value, 0 or 1. This is why naming just the position leaves user data at 1.
    struct Case {
        const wchar_t* slots; // INTERPOL_TYPE children of every control point
        float positionX;      // at t = 0.5
        float userDataX;
        const char* why;
    } cases[] = {
        {L"", 5, 2, "without slots every component is linear"},
        {L"<INTERPOL_TYPE TYPE=\"LINEAR\"> \"|POS|\" </INTERPOL_TYPE>", 5, 1, "only the position"},
        {L"<INTERPOL_TYPE TYPE=\"NONE\"> \"|POS|\"\"|USERDATA|\" </INTERPOL_TYPE>", 0, 1, "NONE keeps the first point"},
        {L"<INTERPOL_TYPE TYPE=\"linear\"> \"|USERDATA_X|\" </INTERPOL_TYPE>", 0, 2, "unknown type: linear"},
        {L"<INTERPOL_TYPE> \"|POS_Y|\"\"|NOTHING|\" </INTERPOL_TYPE>", 0, 1, "unknown names add nothing"},
        {L"<INTERPOL_TYPE TYPE=\"LINEAR\"/>", 0, 1, "a slot without names does nothing"},
        {L"<INTERPOL_TYPE TYPE=\"NONE\"/><INTERPOL_TYPE TYPE=\"LINEAR\"> \"|POS_X|\" </INTERPOL_TYPE>", 5, 1,
         "an empty slot does not stop the later ones"},
    };
    for (const Case& c : cases) {
        const std::wstring point = L"<CONTROLPOINT><POSITION X=\"%X\"/><USERDATA X=\"%U\"/>" + std::wstring(c.slots) +
                                   L"</CONTROLPOINT>";
        std::wstring first = point, second = point;
        // The calls in the chain run from left to right, so the second find() already sees the
        // text that the first replacement made one character shorter.
        first.replace(first.find(L"%X"), 2, L"0").replace(first.find(L"%U"), 2, L"1");
        second.replace(second.find(L"%X"), 2, L"10").replace(second.find(L"%U"), 2, L"3");
        auto spline = splineFromText(L"<SPLINE>" + first + second + L"</SPLINE>");
        const SplinePoint middle = spline->getPoint(0.5f);
        EXPECT_NEAR(middle.position.x, c.positionX, 1e-5f) << c.why;
        EXPECT_NEAR(middle.userData.x, c.userDataX, 1e-5f) << c.why;
    }
}

TEST(SplineInterpolation, ComponentNamesAndInterpolatorNames)
{
    // Each vector takes three bits in the order x, y, z: position from bit 0, direction from 3,
    // normal from 6, binormal from 9 and user data from 12. DIR_Y is thus bit 4, or 0x10, and the
    // whole normal is 0x1C0. Unknown names, including lower-case ones, give an empty mask.
    struct {
        const wchar_t* name;
        unsigned mask;
    } names[] = {{L"POS_X", 0x1}, {L"POS", 0x7}, {L"DIR_Y", 0x10}, {L"NORM", 0x1C0}, {L"BINORM_Z", 0x800},
                 {L"USERDATA", 0x7000}, {L"USERDATA_Z", 0x4000}, {L"pos", 0}, {L"", 0}};
    for (const auto& entry : names)
        EXPECT_EQ(splineComponentByName(entry.name), entry.mask) << std::string(entry.name, entry.name + wcslen(entry.name));
    EXPECT_EQ(splineInterpolatorByName(L"NONE"), &splineNone);
    EXPECT_EQ(splineInterpolatorByName(L"LINEAR+"), &splineLinearPlus);
    EXPECT_EQ(splineInterpolatorByName(L"CATMULL"), &splineCatmull);
    EXPECT_EQ(splineInterpolatorByName(L"CATMULL+"), &splineCatmullPlus);
    // Names are case-sensitive, and one that isn't known falls back to linear instead of null.
    EXPECT_EQ(splineInterpolatorByName(L"catmull"), &splineLinear);
}

TEST(SplineInterpolation, CatmullRomUsesTheNeighboursOfTheSegment)
{
    auto spline = splineThrough({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    // Only the function of the first slot is changed; its default mask already covers the
    // position. At the middle of a segment the curve is (-a + 9b + 9c - d) / 16, so x is (10 + 0 +
    // 90 - 10) / 16 = 5.625 and z is -10 / 16 = -0.625.
    for (SplinePoint& point : spline->getControlPoints())
        point.interpolators[0].function = splineCatmull;
    spline->rebuild();
    // Neighbours of segment 0: the extension point (-10, 0, 0) and (10, 0, 10).
    expectVector(spline->getPoint(0.5f).position, 5.625f, 0, -0.625f, "curve bends away from the corner");
    expectVector(spline->getPoint(1.0f).position, 10, 0, 0, "passes through the control points");
}

TEST(SplineInterpolation, PlusFormsPointTheDirectionAlongThePath)
{
    // The direction is the position at t plus the look-ahead, minus the position at t. From x = 5
    // at t = 0.5, a look-ahead of 0.1 reaches 6 and gives 1, and one clamped to 1 reaches 15 and
    // gives 10. The control points are evenly spaced on a line, so the linear and Catmull-Rom
    // forms agree.
    struct Case {
        const wchar_t* param;
        float directionX;
        const char* why;
    } cases[] = {
        {L"0.1", 1, "looks 0.1 ahead"},
        {L"5", 10, "look-ahead clamped to 1"},
        {L"-0.2", -2, "a negative look-ahead points back"},
        {L"0", 0, "no look-ahead: no direction"},
        {L"nan", 0, "not a number: no look-ahead"},
    };
    for (const wchar_t* type : {L"LINEAR+", L"CATMULL+"}) {
        for (const Case& c : cases) {
            const std::wstring slot = L"<INTERPOL_TYPE TYPE=\"" + std::wstring(type) + L"\" PARAM=\"" + c.param +
                                      L"\"> \"|POS|\"\"|DIR|\"\"|NORM|\"\"|BINORM|\" </INTERPOL_TYPE>";
            auto spline = splineFromText(L"<SPLINE><DEFAULT>" + slot +
                                         L"</DEFAULT><CONTROLPOINT/><CONTROLPOINT><POSITION X=\"10\"/></CONTROLPOINT>"
                                         L"<CONTROLPOINT><POSITION X=\"20\"/></CONTROLPOINT></SPLINE>");
            const SplinePoint point = spline->getPoint(0.5f);
            EXPECT_NEAR(point.direction.x, c.directionX, 1e-4f) << c.why;
            // The frame is compared for forward directions only, since a zero direction defines no
            // binormal.
            if (c.directionX > 0)
                expectVector(point.binormal, 0, 0, 1, c.why);
        }
    }
}

// [SECTION] Distances

TEST(SplineDistance, ParameterAtDistance)
{
    auto open = splineThrough({{0, 0, 0}, {10, 0, 0}});
    auto looped = splineThrough({{0, 0, 0}, {10, 0, 0}}, true);
    // An open spline clamps, while a looped one wraps by its length of 20: -5 becomes 15, which is
    // t = 1.5, and 45 becomes 5, which is t = 0.5. Whole rounds forward land on the end (t = 2)
    // but whole rounds back on the start (t = 0). Infinity has no remainder, so a loop treats it
    // as 0.
    struct Case {
        Spline* spline;
        float distance;
        float parameter;
        const char* why;
    } cases[] = {
        {open.get(), 5, 0.5f, "inside"},
        {open.get(), -3, 0, "open: clamped at the start"},
        {open.get(), 12, 1, "open: clamped at the end"},
        {open.get(), kInf, 1, "open: +inf is the end"},
        {open.get(), -kInf, 0, "open: -inf is the start"},
        {open.get(), kNaN, 0, "not a number counts as 0"},
        {looped.get(), 15, 1.5f, "the closing chord is segment 1"},
        {looped.get(), -5, 1.5f, "below 0 wraps round"},
        {looped.get(), 20, 2, "exactly the length stays at the end"},
        {looped.get(), 40, 2, "a whole number of rounds stays at the end"},
        {looped.get(), 45, 0.5f, "more than a round wraps"},
        {looped.get(), -40, 0, "whole rounds back land at the start"},
        {looped.get(), kInf, 0, "loop: infinity counts as 0"},
        {looped.get(), kNaN, 0, "loop: not a number counts as 0"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.spline->getParameterAtDistance(c.distance), c.parameter, 1e-5f) << c.why;
}

TEST(SplineDistance, HugeDistancesAndTinyLengthsWrapInOneStep)
{
    auto looped = splineThrough({{0, 0, 0}, {10, 0, 0}}, true);
    // At 1e30 a float doesn't change when 20 is subtracted, so wrapping by repeated subtraction
    // would never finish. The exact parameter means nothing at this size; it just has to stay
    // within the two segments.
    for (float distance : {1e30f, -1e30f, 3.4e38f}) {
        const float t = looped->getParameterAtDistance(distance);
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 2.0f);
    }
    auto tiny = splineThrough({{0, 0, 0}, {1e-30f, 0, 0}}, true);
    // Squaring 1e-30 gives 1e-60, which is below the smallest float. The length stays above zero
    // only if it is worked out without that underflow. Dividing 1e30 by such a length would also
    // overflow a float.
    ASSERT_GT(tiny->getLength(), 0.0f);
    const float t = tiny->getParameterAtDistance(1e30f);
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 2.0f);

    auto zero = splineThrough({{5, 0, 0}, {5, 0, 0}}, true);
    EXPECT_FLOAT_EQ(zero->getLength(), 0.0f);
    // Wrapping by a length of zero would give NaN, so this case needs its own answer.
    EXPECT_FLOAT_EQ(zero->getParameterAtDistance(7), 0.0f) << "no length: every distance is 0";
}

TEST(SplineDistance, DistanceAtParameter)
{
    auto open = splineThrough({{0, 0, 0}, {10, 0, 0}, {10, 0, 20}});
    auto looped = splineThrough({{0, 0, 0}, {10, 0, 0}}, true);
    // At t = 1.5 the result is the first chord, 10, plus half of the second, 20 / 2, so 20. The
    // two ends differ: past the end the distance stops at 30, but before the start it goes
    // negative along the first chord. getParameterAtDistance() clamps there, so the two methods
    // aren't inverse outside an open spline.
    struct Case {
        Spline* spline;
        float t;
        float distance;
        const char* why;
    } cases[] = {
        {open.get(), 0.25f, 2.5f, "inside the first chord"},
        {open.get(), 1.5f, 20, "whole chord plus half of the next"},
        {open.get(), 2, 30, "at the end"},
        {open.get(), 1e30f, 30, "past the end"},
        {open.get(), kInf, 30, "infinitely past the end"},
        {open.get(), -0.5f, -5, "before the start, along the first chord"},
        {open.get(), kNaN, 0, "not a number"},
        {looped.get(), 1.5f, 15, "on the closing chord"},
        {looped.get(), 2, 20, "round once"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.spline->getDistanceAtParameter(c.t), c.distance, 1e-4f) << c.why;

    auto single = splineThrough({{1, 2, 3}});
    // Compares with getLength() and not with a number, so the test fixes only that the two agree
    // for a single point.
    EXPECT_FLOAT_EQ(single->getDistanceAtParameter(0.5f), single->getLength());
}

TEST(SplineDistance, ParameterAndDistanceAreInverseAlongTheChords)
{
    // The chords are 5, 6 and 5 long and the closing one is about 10.2. Steps of 1.7 visit each of
    // them and miss the control points, apart from the start.
    auto spline = splineThrough({{0, 0, 0}, {3, 0, 4}, {3, 0, 10}, {-2, 0, 10}}, true);
    for (float distance = 0.0f; distance < spline->getLength(); distance += 1.7f)
        EXPECT_NEAR(spline->getDistanceAtParameter(spline->getParameterAtDistance(distance)), distance, 1e-3f);
}

// [SECTION] Nearest parameter

TEST(SplineNearest, FindsTheNearestSampleChordInTheXZPlane)
{
    auto spline = splineThrough({{0, 0, 0}, {10, 0, 0}});
    float t = -1, distance = -1;
    // The second component of the search point is z, not y. Samples lie at t = 0, 0.5 and 1, so
    // the answer of 0.4 shows that the point is projected onto the chord between two samples
    // instead of snapping to one.
    ASSERT_TRUE(spline->getNearestParameter(D3DXVECTOR2(4, 3), t, distance, 0.5f));
    EXPECT_NEAR(t, 0.4f, 1e-5f);
    EXPECT_NEAR(distance, 3.0f, 1e-5f);

    // The search runs one segment into the extension: a point far beyond the end is nearest
    // to the extension's end at t = 2, and its true distance is reported.
    ASSERT_TRUE(spline->getNearestParameter(D3DXVECTOR2(1e6f, 0), t, distance, 0.5f));
    EXPECT_NEAR(t, 2.0f, 1e-5f);
    EXPECT_NEAR(distance, 1e6f - 20.0f, 1.0f);

    // A step longer than the spline takes no sample: the start is the answer.
    ASSERT_TRUE(spline->getNearestParameter(D3DXVECTOR2(0, 2), t, distance, 5.0f));
    EXPECT_FLOAT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(distance, 2.0f);
}

TEST(SplineNearest, RefusesStepsAndPointsThatWouldNeverEnd)
{
    auto spline = splineThrough({{0, 0, 0}, {10, 0, 0}});
    // 42 is a value the search wouldn't produce here, so it reveals any write to the outputs.
    float t = 42, distance = 42;
    // A step of zero or below never reaches the end, and NaN makes the comparison with the end
    // useless. These steps are refused, not corrected.
    for (float step : {0.0f, -0.5f, kNaN, kInf, -kInf})
        EXPECT_FALSE(spline->getNearestParameter(D3DXVECTOR2(4, 3), t, distance, step)) << step;
    EXPECT_FALSE(spline->getNearestParameter(D3DXVECTOR2(kNaN, 3), t, distance, 0.5f));
    EXPECT_FALSE(spline->getNearestParameter(D3DXVECTOR2(4, kInf), t, distance, 0.5f));
    EXPECT_FLOAT_EQ(t, 42.0f) << "outputs untouched on refusal";

    Spline empty;
    EXPECT_FALSE(empty.getNearestParameter(D3DXVECTOR2(4, 3), t, distance, 0.5f));
}

TEST(SplineNearest, ATinyStepIsCoarsenedAndStillFindsThePoint)
{
    auto spline = splineThrough({{0, 0, 0}, {10, 0, 0}});
    float t = -1, distance = -1;
    // Adding 1e-30 to a float near 1 changes nothing, so a search that used this step as given
    // would stand still. The step is positive and finite, so it must be made larger and not
    // refused.
    ASSERT_TRUE(spline->getNearestParameter(D3DXVECTOR2(4, 3), t, distance, 1e-30f));
    EXPECT_NEAR(t, 0.4f, 1e-4f);
    EXPECT_NEAR(distance, 3.0f, 1e-4f);
}

// [SECTION] Copying

TEST(SplineCopy, CopiesKeepThePathButNotTheConnections)
{
    auto original = splineFromText(L"<SPLINE NAME=\"Kurve\" LOOP=\"1\"><CONTROLPOINT/>"
                                   L"<CONTROLPOINT><POSITION X=\"10\"/></CONTROLPOINT></SPLINE>");
    int originalHeard = 0;
    original->changed.connect(nullptr, [&originalHeard](Spline&) { ++originalHeard; });

    Spline copy(*original);
    EXPECT_EQ(copy.getName(), L"Kurve");
    // The id belongs to the single object, so a copy gets a new one although it keeps the name.
    EXPECT_NE(copy.getId(), original->getId());
    EXPECT_TRUE(copy.isLooped());
    EXPECT_TRUE(copy.isFromNode());
    // 20 and not 10, because the loop flag is copied along with the points.
    EXPECT_FLOAT_EQ(copy.getLength(), 20.0f);
    copy.rebuild();
    EXPECT_EQ(originalHeard, 0) << "the copy's signal starts unconnected";

    Spline target;
    target.setName(L"Ziel");
    int targetHeard = 0;
    target.changed.connect(nullptr, [&targetHeard](Spline&) { ++targetHeard; });
    // Assignment replaces the path but leaves name and listeners alone, so code already listening
    // to target hears its next rebuild.
    target = *original;
    EXPECT_EQ(target.getName(), L"Ziel") << "assignment keeps the name";
    EXPECT_EQ(target.getControlPoints().size(), 2u);
    target.rebuild();
    EXPECT_EQ(targetHeard, 1) << "assignment keeps the connections";

    // The caller owns the object that clone() returns; the unique_ptr deletes it. Evaluating at
    // 1.5 falls halfway along the closing segment and so shows that the clone is looped too.
    std::unique_ptr<Spline> clone(original->clone());
    EXPECT_EQ(clone->getName(), L"Kurve");
    EXPECT_FLOAT_EQ(clone->getPoint(1.5f).position.x, 5.0f);
}

// [SECTION] Definition node

TEST(SplineNode, ControlPointsDefaultsFlagsAndParamGroups)
{
    // Values are laid down in order: built-in defaults, the DEFAULT node, the point's own node,
    // then the parameter group. For point 0, user data goes from (1, 1, 1) to (7, 1, 9) and the
    // group makes it (7, 8, 9). Group indices 17 and -1 match no point and are skipped.
    auto spline = splineFromText(
        L"<SPLINE NAME=\"Kurve\" LOOP=\"1\" AVERAGE=\"0\">"
        L"  <DEFAULT><USERDATA X=\"7\" Z=\"9\"/><FLAG><SET> \"|1|\" </SET></FLAG></DEFAULT>"
        L"  <CONTROLPOINT><POSITION X=\"1\" Y=\"2\" Z=\"3\"/><FLAG><SET> \"|3|\"\"|35|\" </SET></FLAG></CONTROLPOINT>"
        L"  <CONTROLPOINT><POSITION X=\"4\"/><USERDATA Z=\"5\"/></CONTROLPOINT>"
        L"  <CONTROLPOINT><POSITION Z=\"6\"/></CONTROLPOINT>"
        L"  <PARAM_GROUP CONTROL_POINTS=\"0 2 17 -1\"><USERDATA Y=\"8\"/></PARAM_GROUP>"
        L"</SPLINE>");
    EXPECT_EQ(spline->getName(), L"Kurve");
    EXPECT_TRUE(spline->isLooped());
    EXPECT_FALSE(spline->getAverageDirections());
    EXPECT_TRUE(spline->isFromNode());
    EXPECT_EQ(spline->getDefinition().getName(), L"SPLINE");
    ASSERT_EQ(spline->getControlPoints().size(), 3u);

    const auto& points = spline->getControlPoints();
    expectVector(points[0].position, 1, 2, 3, "point 0");
    expectVector(points[0].userData, 7, 8, 9, "defaults, then the group");
    // Point 0 loses the default flag 1 because its own FLAG node starts afresh and does not add to
    // it. The number 35 in the same list leaves no further bit set.
    EXPECT_EQ(points[0].flags.bits, 1u << 3) << "a FLAG node replaces the default flags";
    expectVector(points[1].position, 4, 0, 0, "point 1");
    expectVector(points[1].userData, 7, 1, 5, "not in the group");
    EXPECT_EQ(points[1].flags.bits, 1u << 1) << "default flags";
    expectVector(points[2].userData, 7, 8, 9, "point 2 in the group");
}

TEST(SplineNode, SlotsFromTheDefaultAndThePointCombine)
{
    // Slots combine by position in the list. The point's first slot overwrites function and mask
    // of the default's first slot but, having no PARAM, keeps 0.25. The second default slot stays
    // as it was, and a null function marks the first unused slot.
    auto spline = splineFromText(
        L"<SPLINE><DEFAULT>"
        L"<INTERPOL_TYPE TYPE=\"CATMULL\" PARAM=\"0.25\"> \"|POS|\" </INTERPOL_TYPE>"
        L"<INTERPOL_TYPE TYPE=\"NONE\"> \"|USERDATA|\" </INTERPOL_TYPE></DEFAULT>"
        L"<CONTROLPOINT><INTERPOL_TYPE TYPE=\"LINEAR\"> \"|POS_X|\" </INTERPOL_TYPE></CONTROLPOINT>"
        L"</SPLINE>");
    const SplinePoint& point = spline->getControlPoints()[0];
    EXPECT_EQ(point.interpolators[0].function, &splineLinear);
    EXPECT_EQ(point.interpolators[0].mask, 0x1u);
    EXPECT_FLOAT_EQ(point.interpolators[0].param, 0.25f) << "no PARAM keeps the earlier one";
    EXPECT_EQ(point.interpolators[1].function, &splineNone);
    EXPECT_EQ(point.interpolators[1].mask, 0x7000u);
    EXPECT_EQ(point.interpolators[2].function, nullptr);
}

TEST(SplineNode, MoreThanFifteenSlotsAreIgnored)
{
    std::wstring slots;
    for (int i = 0; i < 20; ++i)
        slots += L"<INTERPOL_TYPE TYPE=\"NONE\"> \"|POS|\" </INTERPOL_TYPE>";
    // Twenty slots are more than the point's array holds, so the surplus has to be dropped and not
    // written past its end. The loop below also checks that each entry in the array was filled.
    auto spline = splineFromText(L"<SPLINE><CONTROLPOINT>" + slots + L"</CONTROLPOINT></SPLINE>");
    for (const SplineInterpolatorSlot& slot : spline->getControlPoints()[0].interpolators)
        EXPECT_EQ(slot.function, &splineNone);
}

TEST(SplineNode, AverageCountsFromNumPts)
{
    const std::wstring first = L"<SPLINE1><CONTROLPOINT/><CONTROLPOINT/><CONTROLPOINT/><CONTROLPOINT/></SPLINE1>";
    const std::wstring second =
        L"<SPLINE2><CONTROLPOINT/><CONTROLPOINT/><CONTROLPOINT/><CONTROLPOINT/><CONTROLPOINT/><CONTROLPOINT/></SPLINE2>";
    // The two paths have 4 and 6 points and the spline itself has 3. No expected count is 3, so
    // any use of its own points would show up. A count that is missing or makes no sense gives an
    // empty spline.
    struct Case {
        const wchar_t* attributes;
        size_t count;
        const char* why;
    } cases[] = {
        {L"NUMPTS=\"1\"", 6, "as many as the larger"},
        {L"NUMPTS=\"-1\"", 4, "as many as the smaller"},
        {L"NUMPTS=\"0 10\"", 10, "the second value"},
        {L"NUMPTS=\"7\"", 0, "a single other value"},
        {L"", 0, "no NUMPTS"},
        {L"NUMPTS=\"0 -5\"", 0, "a negative count"},
    };
    for (const Case& c : cases) {
        auto spline = splineFromText(L"<SPLINE><AVERAGE " + std::wstring(c.attributes) + L">" + first + second +
                                     L"</AVERAGE><CONTROLPOINT/><CONTROLPOINT/><CONTROLPOINT/></SPLINE>");
        EXPECT_EQ(spline->getControlPoints().size(), c.count) << c.why << " (own points are not used)";
    }
}

TEST(SplineNode, AverageIsTheMeanOfTwoPaths)
{
    // The paths run side by side, 4 apart in z, so the mean lies at z = 2. SAVE_DIST puts half the
    // gap, 2, times DIST_SCALE 3 into user data, which makes 6. The two splines differ in loop,
    // averaging and flags, so the checks below can tell which one supplied these settings.
    auto spline = splineFromText(
        L"<SPLINE><AVERAGE NUMPTS=\"0 2\" SAVE_DIST=\"1\" DIST_SCALE=\"3\" TAKE_FIRST_AS_DEFAULT=\"0\">"
        L"<SPLINE1 LOOP=\"1\"><CONTROLPOINT><FLAG><SET> \"|1|\" </SET></FLAG></CONTROLPOINT>"
        L"  <CONTROLPOINT><POSITION X=\"10\"/></CONTROLPOINT></SPLINE1>"
        L"<SPLINE2 AVERAGE=\"0\"><CONTROLPOINT><POSITION Z=\"4\"/><FLAG><SET> \"|2|\" </SET></FLAG></CONTROLPOINT>"
        L"  <CONTROLPOINT><POSITION X=\"10\" Z=\"4\"/></CONTROLPOINT></SPLINE2>"
        L"</AVERAGE></SPLINE>");
    ASSERT_EQ(spline->getControlPoints().size(), 2u);
    const SplinePoint& first = spline->getControlPoints()[0];
    expectVector(first.position, 0, 0, 2, "mean position");
    EXPECT_FLOAT_EQ(first.userData.x, 4.0f * 0.5f * 3.0f) << "half the distance, scaled";
    EXPECT_EQ(first.flags.bits, 1u << 2) << "taken from the second spline";
    EXPECT_FALSE(spline->isLooped()) << "loop taken from the second spline";
    EXPECT_FALSE(spline->getAverageDirections());
    EXPECT_FLOAT_EQ(spline->getControlPoints()[1].position.x, 10.0f);
}

TEST(SplineNode, AverageWithAMissingSplineUsesTheOwnPoints)
{
    // SPLINE2 is left out, so there is nothing to average and the spline falls back to its own
    // control points, even though NUMPTS is valid.
    auto spline = splineFromText(L"<SPLINE><AVERAGE NUMPTS=\"1\"><SPLINE1><CONTROLPOINT/><CONTROLPOINT/></SPLINE1>"
                                 L"</AVERAGE><CONTROLPOINT><POSITION X=\"5\"/></CONTROLPOINT></SPLINE>");
    ASSERT_EQ(spline->getControlPoints().size(), 1u);
    EXPECT_FLOAT_EQ(spline->getControlPoints()[0].position.x, 5.0f);
}

TEST(SplineNode, AverageCountIsBounded)
{
    // The count comes straight from the text, so without a limit this line would ask for two
    // billion points.
    auto spline = splineFromText(L"<SPLINE><AVERAGE NUMPTS=\"0 2000000000\">"
                                 L"<SPLINE1><CONTROLPOINT/><CONTROLPOINT/></SPLINE1>"
                                 L"<SPLINE2><CONTROLPOINT/><CONTROLPOINT/></SPLINE2></AVERAGE></SPLINE>");
    EXPECT_EQ(spline->getControlPoints().size(), size_t(Spline::MAX_AVERAGE_POINTS));
}

TEST(SplineNode, ReloadReadsTheDefinitionAgain)
{
    auto spline = splineFromText(L"<SPLINE><CONTROLPOINT/><CONTROLPOINT><POSITION X=\"10\"/></CONTROLPOINT></SPLINE>");
    int heard = 0;
    spline->changed.connect(nullptr, [&heard](Spline&) { ++heard; });
    // Removing the point and setting the flag only change data and notify nobody. The single
    // notification counted below comes from the rebuild inside reload().
    spline->getControlPoints().pop_back();
    spline->setLoop(true);
    spline->reload();
    ASSERT_EQ(spline->getControlPoints().size(), 2u);
    EXPECT_FALSE(spline->isLooped());
    EXPECT_FLOAT_EQ(spline->getLength(), 10.0f);
    EXPECT_EQ(heard, 1);

    auto handMade = splineThrough({{0, 0, 0}, {10, 0, 0}});
    handMade->getControlPoints().pop_back();
    // A spline built in code has no definition node, so reload() must leave its points as they are
    // instead of clearing them.
    handMade->reload();
    EXPECT_EQ(handMade->getControlPoints().size(), 1u) << "nothing to reload from";
}

// [SECTION] ASE import

namespace {

// The layout varies on purpose for the cases below: tabs and spaces as separators, an
// interpolation vertex between knots, carriage returns, a line with too few numbers, and a last
// line without a line feed.
const char* const kAseText =
    "*3DSMAX_ASCIIEXPORT\t200\n"
    "*SHAPEOBJECT {\n"
    "\t*NODE_NAME \"Line01\"\n"
    "\t*SHAPE_LINE 0 {\n"
    "\t\t*SHAPE_VERTEXCOUNT\t3\n"
    "\t\t*SHAPE_VERTEX_KNOT\t0\t1.5000\t2.5000\t3.5000\n"
    "\t\t*SHAPE_VERTEX_INTERP\t1\t5.0000\t0.0000\t0.0000\n"
    "\t\t*SHAPE_VERTEX_KNOT\t2\t10.0000\t0.0000\t0.0000\n"
    "\t}\n"
    "}\n"
    "*SHAPEOBJECT {\n"
    "\t*NODE_NAME \"Line02\"\n"
    "\t\t*SHAPE_VERTEX_KNOT 0 100 200 300\r\n"
    "\t\t*SHAPE_VERTEX_KNOT 1 -4\n"
    "\t\t*SHAPE_VERTEX_KNOT 2 400 500 600";

} // namespace

TEST(SplineAse, ImportsShapeVerticesWithSwappedAxes)
{
    TempFolder folder;
    const std::wstring file = folder.write("paths.ase", kAseText);
    // Displacement is added in the file's axis order, before y and z are swapped: (1.5, 2.5, 3.5)
    // plus (1, 2, 3) is (2.5, 4.5, 6.5), which becomes (2.5, 6.5, 4.5). Naming a shape limits the
    // import to its part of the text, while an unknown name brings in the knots of both shapes.
    struct Case {
        const wchar_t* attributes;
        std::vector<D3DXVECTOR3> positions;
        const char* why;
    } cases[] = {
        {L"USE_SHAPE=\"Line01\" ASE_FAKTOR=\"2 2 2\"", {{3, 7, 5}, {20, 0, 0}}, "factors, y and z swapped"},
        {L"USE_SHAPE=\"Line01\" ASE_DISPLACE=\"1 2 3\" ASE_FAKTOR=\"1\"", {{2.5f, 6.5f, 4.5f}, {11, 3, 2}},
         "displacement per engine axis"},
        {L"USE_SHAPE=\"Line01\" LOAD_INTERP_TOO=\"1\"", {{1.5f, 3.5f, 2.5f}, {5, 0, 0}, {10, 0, 0}},
         "interpolation vertices too"},
        {L"USE_SHAPE=\"Line02\"", {{100, 300, 200}, {400, 600, 500}}, "the second shape; its short line skipped"},
        {L"USE_SHAPE=\"Nope\"", {{1.5f, 3.5f, 2.5f}, {10, 0, 0}, {100, 300, 200}, {400, 600, 500}},
         "an unknown shape keeps the whole text"},
    };
    for (const Case& c : cases) {
        auto spline = splineFromText(L"<SPLINE CREATE_FROM_ASE=\"" + file + L"\" " + c.attributes + L"/>");
        const auto& points = spline->getControlPoints();
        // Has to stop the test on failure, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(points.size(), c.positions.size()) << c.why;
        for (size_t i = 0; i < points.size(); ++i)
            expectVector(points[i].position, c.positions[i].x, c.positions[i].y, c.positions[i].z, c.why);
    }
}

TEST(SplineAse, NewPointsTakeTheDefaultsAndExistingPointsAreEdited)
{
    TempFolder folder;
    // The indices 1, 5 and -1 matter only when the definition has control points of its own.
    // Without them each line appends a point; with three points, only index 1 is valid and the
    // other two lines are ignored.
    const std::wstring file = folder.write("edit.ase", "*SHAPE_VERTEX_KNOT 1 7 8 9\n"
                                                       "*SHAPE_VERTEX_KNOT 5 1 1 1\n"
                                                       "*SHAPE_VERTEX_KNOT -1 1 1 1\n");
    auto created = splineFromText(L"<SPLINE CREATE_FROM_ASE=\"" + file +
                                  L"\"><DEFAULT><USERDATA X=\"4\"/></DEFAULT></SPLINE>");
    ASSERT_EQ(created->getControlPoints().size(), 3u) << "new points ignore the index";
    EXPECT_FLOAT_EQ(created->getControlPoints()[0].userData.x, 4.0f);

    auto edited = splineFromText(L"<SPLINE CREATE_FROM_ASE=\"" + file +
                                 L"\"><CONTROLPOINT/><CONTROLPOINT/><CONTROLPOINT/></SPLINE>");
    ASSERT_EQ(edited->getControlPoints().size(), 3u) << "indices outside the list change nothing";
    expectVector(edited->getControlPoints()[1].position, 7, 9, 8, "point 1 edited");
    expectVector(edited->getControlPoints()[0].position, 0, 0, 0, "point 0 untouched");
}

TEST(SplineAse, BrokenAndMissingFilesImportWhatTheyCan)
{
    TempFolder folder;
    // A line needs all four numbers, and they must stand before the line feed. The explicit length
    // of 34 in the last case covers the zero byte and the text after it; without it the string
    // would end at the zero.
    struct Case {
        std::string content;
        size_t points;
        const char* why;
    } cases[] = {
        {"", 0, "empty file"},
        {"*SHAPE_VERTEX_KNOT", 0, "only the tag, at the end of the file"},
        {"*SHAPE_VERTEX_KNOT 0 1 2\n*SHAPE_VERTEX_KNOT 1 1 2 3", 1, "a short line is skipped"},
        {"*SHAPE_VERTEX_KNOT\t\t \n0 1 2 3", 0, "the line ends at the line feed"},
        {"*SHAPE_VERTEX_KNOT x y z w\n", 1, "non-numbers read as 0"},
        {std::string("*SHAPE_VERTEX_KNOT 0 1 2 3\0garbage", 34), 1, "a zero byte"},
    };
    for (const Case& c : cases) {
        // The same file is overwritten on each pass. This works because the import happens while
        // the spline is being constructed.
        const std::wstring file = folder.write("broken.ase", c.content);
        auto spline = splineFromText(L"<SPLINE CREATE_FROM_ASE=\"" + file + L"\"/>");
        EXPECT_EQ(spline->getControlPoints().size(), c.points) << c.why;
    }
    auto missing = splineFromText(L"<SPLINE CREATE_FROM_ASE=\"" + fromOsPath((folder.path / "none.ase").string()) +
                                  L"\"><CONTROLPOINT/></SPLINE>");
    // A file that can't be opened doesn't spoil the rest of the definition: the control point
    // given in the text remains.
    EXPECT_EQ(missing->getControlPoints().size(), 1u);

    // An oversized export is refused before it is read (a sparse file: nothing is written).
    const std::wstring huge = folder.write("huge.ase", "*SHAPE_VERTEX_KNOT 0 1 2 3\n");
    // One byte over the limit, with a valid knot line still at the start. Had the file been read,
    // one point would have been imported, so zero points show that it was refused.
    std::filesystem::resize_file(folder.path / "huge.ase", std::uintmax_t(Spline::MAX_ASE_BYTES) + 1);
    auto refused = splineFromText(L"<SPLINE CREATE_FROM_ASE=\"" + huge + L"\"/>");
    EXPECT_EQ(refused->getControlPoints().size(), 0u);
}

TEST(SplineAse, ReloadReadsTheChangedFile)
{
    TempFolder folder;
    const std::wstring file = folder.write("reload.ase", "*SHAPE_VERTEX_KNOT 0 0 0 0\n*SHAPE_VERTEX_KNOT 1 10 0 0\n");
    auto spline = splineFromText(L"<SPLINE CREATE_FROM_ASE=\"" + file + L"\"/>");
    EXPECT_FLOAT_EQ(spline->getLength(), 10.0f);
    // Overwrites the file under the same path. The definition stores only that path, so reload()
    // has to open the file again to see the new points.
    folder.write("reload.ase", "*SHAPE_VERTEX_KNOT 0 0 0 0\n*SHAPE_VERTEX_KNOT 1 0 30 0\n");
    spline->reload();
    EXPECT_FLOAT_EQ(spline->getLength(), 30.0f);
    expectVector(spline->getControlPoints()[1].position, 0, 0, 30, "the file's y is the engine's z");
}
