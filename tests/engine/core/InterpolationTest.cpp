// Tests of Lanthorn::Interpolation and Lanthorn::MultiInterpolation: values, signals and their
// order, copies, and inputs that must neither hang nor spread NaN.

#include "engine/core/Interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;

using FloatInterpolation = Interpolation<float, float>;
using FloatMulti = MultiInterpolation<float, float>;

namespace {

// Moves single interpolations and keyed ones, and compares the returned code, the position or
// time, the blended value and the signals sent. Recorder turns signals into strings, so one list
// comparison checks which came, how often and in what order. Its take() empties the list, so a
// check covers only what happened since the previous take(), and the steps within a test depend on
// their order. The codes are 0 for nothing evaluated, 1 for a move between the ends and 3 for
// arriving at or being evaluated on an end. A MultiInterpolation keeps its current value in its
// member segment, itself an Interpolation with signals of its own.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// Writes down every signal it hears, in order: "start", "end", "changed", "endOvershoot -4".
struct Recorder : has_slots {
    std::vector<std::string> events;

    void watch(FloatInterpolation& i)
    {
        i.reachedStart.connect(this, [this](FloatInterpolation&) { events.push_back("start"); });
        i.reachedEnd.connect(this, [this](FloatInterpolation&) { events.push_back("end"); });
        i.changed.connect(this, [this](FloatInterpolation&) { events.push_back("changed"); });
    }
    void watch(FloatMulti& m)
    {
        // The amount goes into the event text, so a wrong overshoot fails the same comparison as a
        // wrong order.
        m.reachedStartOvershoot.connect(this, [this](FloatMulti&, const float& over) {
            events.push_back("startOvershoot " + number(over));
        });
        m.reachedEndOvershoot.connect(this, [this](FloatMulti&, const float& over) {
            events.push_back("endOvershoot " + number(over));
        });
        m.reachedStart.connect(this, [this](FloatMulti&) { events.push_back("start"); });
        m.reachedEnd.connect(this, [this](FloatMulti&) { events.push_back("end"); });
        m.changed.connect(this, [this](FloatMulti&) { events.push_back("changed"); });
    }
    // The events so far, and forgets them.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        // Swapping with an empty vector hands the events over and clears the record in one step.
        taken.swap(events);
        return taken;
    }
    static std::string number(float value)
    {
        char text[32];
        // %g drops trailing zeros, so -4.0f becomes "-4" and 0.5f "0.5". A negative zero would
        // read "-0" and not match "0".
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }
};

using Events = std::vector<std::string>;

// An interpolation from 10 to 20 at the given position (set directly, as owners do).
FloatInterpolation tenToTwenty(float position, float exponent = 1.0f)
{
    FloatInterpolation i;
    i.start = 10.0f;
    i.end = 20.0f;
    i.exponent = exponent;
    // This comes last because it computes current from the three fields above. With position 0.9
    // and exponent 2 the value is 10 + 0.81 * 10 = 18.1.
    i.setPosition(position);
    return i;
}

} // namespace

// [SECTION] Interpolation

TEST(InterpolationTest, AdvanceReportsMovesAndEndsInOrder)
{
    // The recorder is declared before the interpolation it watches and so outlives it; its slots
    // hold a pointer to it.
    Recorder r;
    FloatInterpolation i = tenToTwenty(0.9f, 2.0f);
    r.watch(i);

    EXPECT_EQ(i.advance(0.0f), 0);
    EXPECT_EQ(r.take(), Events{});

    // 0.9 + 0.2 passes the end and is clamped to 1. The end signal comes before the changed
    // signal.
    EXPECT_EQ(i.advance(0.2f), 3);
    EXPECT_EQ(i.position, 1.0f);
    EXPECT_EQ(i.current, 20.0f);
    EXPECT_EQ(r.take(), (Events{"end", "changed"}));

    EXPECT_EQ(i.advance(0.5f), 0) << "already at the end";
    EXPECT_EQ(r.take(), Events{});

    // Leaving an end is an ordinary move: code 1, and no signal for the end left behind.
    EXPECT_EQ(i.advance(-0.5f), 1);
    EXPECT_FLOAT_EQ(i.current, 12.5f) << "0.5 squared is a quarter of the way";
    EXPECT_EQ(r.take(), Events{"changed"});

    EXPECT_EQ(i.advance(-2.0f), 3);
    EXPECT_EQ(i.position, 0.0f);
    EXPECT_EQ(i.current, 10.0f);
    EXPECT_EQ(r.take(), (Events{"start", "changed"}));
}

TEST(InterpolationTest, SetPositionRecomputesAlwaysButSignalsOnlyMoves)
{
    Recorder r;
    FloatInterpolation i = tenToTwenty(0.0f);
    r.watch(i);

    // The common restart: write a new end and call setPosition(0).
    i.end = 50.0f;
    // A wrong value is planted so that the next check proves current was computed anew, even
    // though the position stays at 0 and nothing is signalled.
    i.current = -1.0f;
    i.setPosition(0.0f);
    EXPECT_EQ(i.current, 10.0f);
    EXPECT_EQ(r.take(), Events{});

    i.setPosition(1.0f);
    EXPECT_EQ(i.current, 50.0f);
    EXPECT_EQ(r.take(), (Events{"end", "changed"}));

    i.setPosition(0.5f);
    EXPECT_EQ(i.current, 30.0f);
    EXPECT_EQ(r.take(), Events{"changed"});

    i.setPosition(-3.0f);
    EXPECT_EQ(i.position, 0.0f);
    EXPECT_EQ(r.take(), (Events{"start", "changed"}));
}

TEST(InterpolationTest, SetRangeSignalsItsEndsOnEveryCall)
{
    Recorder r;
    FloatInterpolation i;
    r.watch(i);
    // The second call changes neither range nor position, yet must signal again. Here setRange
    // differs from setPosition, which is silent when the position stays.
    for (int call = 0; call < 2; ++call) {
        i.setRange(1.0f, 3.0f, 1.0f);
        EXPECT_EQ(i.current, 3.0f);
        EXPECT_EQ(r.take(), (Events{"end", "changed"})) << "call " << call;
    }
    i.setRange(1.0f, 3.0f, 0.0f);
    EXPECT_EQ(i.current, 1.0f);
    EXPECT_EQ(r.take(), (Events{"start", "changed"}));
    i.setRange(1.0f, 3.0f, 0.25f);
    EXPECT_EQ(i.current, 1.5f);
    EXPECT_EQ(r.take(), Events{"changed"});
}

TEST(InterpolationTest, UpdateMovesOnlyWhileRunningAndScalesBySpeed)
{
    FloatInterpolation i = tenToTwenty(0.0f);
    // A new interpolation is not running, so update() leaves it alone; advance() has no such
    // condition.
    EXPECT_EQ(i.update(0.25f), 0);
    EXPECT_EQ(i.position, 0.0f);

    i.running = true;
    i.speed = 2.0f;
    // The step is 0.25 * 2 = 0.5, which gives 10 + 0.5 * 10 = 15.
    EXPECT_EQ(i.update(0.25f), 1);
    EXPECT_EQ(i.position, 0.5f);
    EXPECT_EQ(i.current, 15.0f);
}

TEST(InterpolationTest, EveryValueTypeBlendsComponentByComponent)
{
    Interpolation<D3DXVECTOR2, float> v2;
    v2.exponent = 2.0f;
    // The exponent turns 0.5 into a weight of 0.25 for both components: 0 + 0.25 * 8 = 2 and 10 -
    // 0.25 * 8 = 8.
    v2.setRange(D3DXVECTOR2(0, 10), D3DXVECTOR2(8, 2), 0.5f);
    EXPECT_EQ(v2.current, D3DXVECTOR2(2, 8));

    Interpolation<D3DXVECTOR4, float> v4(D3DXVECTOR4(1, 2, 3, 4));
    EXPECT_EQ(v4.current, D3DXVECTOR4(1, 2, 3, 4));
    // Only the end is replaced. The start still holds the constructor's value, so halfway each
    // component meets at 2, for instance (4 + 0) / 2.
    v4.end = D3DXVECTOR4(3, 2, 1, 0);
    EXPECT_EQ(v4.advance(0.5f), 1);
    EXPECT_EQ(v4.current, D3DXVECTOR4(2, 2, 2, 2));

    Interpolation<D3DXCOLOR, float> colour;
    colour.setRange(D3DXCOLOR(1, 0, 0, 0), D3DXCOLOR(0, 0, 1, 1), 0.25f);
    EXPECT_EQ(colour.current, D3DXCOLOR(0.75f, 0, 0.25f, 0.25f));
}

TEST(InterpolationTest, CopyKeepsConnectionsAssignmentDoesNot)
{
    Recorder r;
    FloatInterpolation source = tenToTwenty(0.5f);
    r.watch(source);

    FloatInterpolation copy(source);
    EXPECT_EQ(copy.current, 15.0f);
    // Only the copy moves, yet the recorder hears it. Whoever copies a connected interpolation
    // must expect its receivers to be called for both objects.
    copy.advance(0.1f);
    EXPECT_EQ(r.take(), Events{"changed"}) << "the copy reaches the source's receivers";

    FloatInterpolation target;
    target = source;
    EXPECT_EQ(target.position, 0.5f);
    EXPECT_EQ(target.end, 20.0f);
    target.advance(0.1f);
    EXPECT_EQ(r.take(), Events{}) << "assignment copies values, not connections";
}

TEST(InterpolationTest, BadNumbersNeitherSpreadNorMoveThePosition)
{
    struct Case {
        const char* why;
        float exponent;
        float delta;
        float position;
        float value;
        int result;
    };
    // The value is 10 + 10 * weight, where the weight is position to the power of exponent,
    // clamped to 0..1. For 0.75 to the power of -2 that is about 1.78, clamped to 1, hence 20. In
    // the last row the position reaches the start and the code is 3, but the weight is infinite
    // and the value is the end's.
    const Case cases[] = {
        {"NaN delta moves nothing", 1.0f, NaN, 0.5f, 15.0f, 0},
        {"+inf delta runs to the end", 1.0f, INF, 1.0f, 20.0f, 3},
        {"-inf delta runs to the start", 1.0f, -INF, 0.0f, 10.0f, 3},
        {"tiny delta still moves", 1.0f, 1e-7f, 0.5f + 1e-7f, 15.000001f, 1},
        {"NaN exponent eases linearly", NaN, 0.25f, 0.75f, 17.5f, 1},
        {"exponent 0 jumps to the end", 0.0f, 0.25f, 0.75f, 20.0f, 1},
        {"huge exponent stays at the start", 1e30f, 0.25f, 0.75f, 10.0f, 1},
        {"negative exponent is clamped to the end", -2.0f, 0.25f, 0.75f, 20.0f, 1},
        {"negative exponent at 0: infinite weight clamped", -2.0f, -0.5f, 0.0f, 20.0f, 3},
    };
    for (const Case& c : cases) {
        FloatInterpolation i = tenToTwenty(0.5f, c.exponent);
        EXPECT_EQ(i.advance(c.delta), c.result) << c.why;
        EXPECT_FLOAT_EQ(i.position, c.position) << c.why;
        EXPECT_FLOAT_EQ(i.current, c.value) << c.why;
    }

    FloatInterpolation i = tenToTwenty(0.5f);
    i.setPosition(NaN);
    EXPECT_EQ(i.position, 0.5f);
    // The new range is taken although the position is refused: the old 0.5 between 0 and 4 gives
    // 2.
    i.setRange(0.0f, 4.0f, NaN);
    EXPECT_EQ(i.position, 0.5f);
    EXPECT_EQ(i.current, 2.0f);

    // Infinite speed times a zero frame is NaN: nothing moves.
    i.running = true;
    i.speed = INF;
    EXPECT_EQ(i.update(0.0f), 0);
    EXPECT_EQ(i.position, 0.5f);

    // A position an owner wrote as NaN heals on the next move.
    i.position = NaN;
    // The result is position 0, not 0.25: a NaN start gives a NaN sum, which ends up at the start.
    i.advance(0.25f);
    EXPECT_EQ(i.position, 0.0f);
    EXPECT_FALSE(std::isnan(i.current));
}

TEST(InterpolationTest, HugeValuesKeepExactEnds)
{
    const float big = std::numeric_limits<float>::max();
    FloatInterpolation i;
    // Blending as start + (end - start) * weight would give infinity times 0, which is NaN, so the
    // ends need their exact values.
    i.setRange(-big, big, 0.0f); // end - start overflows to infinity
    EXPECT_EQ(i.current, -big);
    i.setPosition(1.0f);
    EXPECT_EQ(i.current, big);
}

TEST(InterpolationTest, SlotMayDestroyTheInterpolation)
{
    auto owned = std::make_unique<FloatInterpolation>(tenToTwenty(0.9f));
    has_slots owner;
    int changedCalls = 0;
    // The object dies in the middle of its own advance(). After this signal advance() may touch no
    // member, and its return value must not come from the object.
    owned->reachedEnd.connect(&owner, [&owned](FloatInterpolation&) { owned.reset(); });
    owned->changed.connect(&owner, [&changedCalls](FloatInterpolation&) { ++changedCalls; });
    EXPECT_EQ(owned->advance(0.5f), 3);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(changedCalls, 0) << "nothing is emitted on a destroyed object";
}

// [SECTION] MultiInterpolation

TEST(MultiInterpolationTest, TwoKeysRunFromStartToEndWithOvershoot)
{
    Recorder r;
    // The constructor makes two keys: value 4 lasting 2, then value 8.
    FloatMulti m(4.0f, 8.0f, 2.0f);
    EXPECT_EQ(m.time, 0.0f);
    EXPECT_EQ(m.totalDuration, 2.0f);
    EXPECT_EQ(m.segment.current, 4.0f);
    r.watch(m);

    EXPECT_EQ(m.advance(1.0f), 1);
    EXPECT_EQ(m.segment.current, 6.0f);
    EXPECT_EQ(r.take(), Events{"changed"});

    // The overshoot is the end's time minus the unclamped time: 2 - (1 + 5) = -4. It is sent
    // first, then the end, then the change.
    EXPECT_EQ(m.advance(5.0f), 3);
    EXPECT_EQ(m.time, 2.0f);
    EXPECT_EQ(m.segment.current, 8.0f);
    EXPECT_EQ(r.take(), (Events{"endOvershoot -4", "end", "changed"}));

    EXPECT_EQ(m.advance(1.0f), 0) << "clamped at the end, not dirty";
    EXPECT_EQ(r.take(), Events{});

    // 2 - 2.5 = -0.5 is clamped to 0, and the overshoot is 0 - (-0.5) = 0.5, so it is positive at
    // the start and negative at the end.
    EXPECT_EQ(m.advance(-2.5f), 3);
    EXPECT_EQ(m.segment.current, 4.0f);
    EXPECT_EQ(r.take(), (Events{"startOvershoot 0.5", "start", "changed"}));
}

TEST(MultiInterpolationTest, AddKeyAtEitherEnd)
{
    FloatMulti m(1.0f, 2.0f, 2.0f);
    // A key's duration is the way to the next key. An appended key therefore passes its duration
    // to the key before it and keeps 0 itself, and the total becomes 2 + 3.
    m.addKey(3.0f, 3.0f, true);
    ASSERT_EQ(m.keys.size(), 3u);
    EXPECT_EQ(m.keys[1].value, 2.0f);
    EXPECT_EQ(m.keys[1].duration, 3.0f);
    EXPECT_EQ(m.keys[2].duration, 0.0f);
    EXPECT_EQ(m.totalDuration, 5.0f);

    // A key put in front keeps its own duration, since the way it measures leads to the old first
    // key.
    m.addKey(-1.0f, 1.0f, false);
    ASSERT_EQ(m.keys.size(), 4u);
    EXPECT_EQ(m.keys[0].value, -1.0f);
    EXPECT_EQ(m.keys[0].duration, 1.0f);
    EXPECT_EQ(m.totalDuration, 6.0f);

    FloatMulti empty;
    // The 4 given here has no segment to apply to and never enters the total; the next key's 2
    // becomes the first duration.
    empty.addKey(7.0f, 4.0f, true);
    EXPECT_EQ(empty.totalDuration, 0.0f) << "one key has no duration";
    empty.addKey(9.0f, 2.0f, true);
    EXPECT_EQ(empty.keys[0].duration, 2.0f);
    EXPECT_EQ(empty.totalDuration, 2.0f);
}

TEST(MultiInterpolationTest, SegmentLookupAtBoundaries)
{
    FloatMulti m(0.0f, 10.0f, 2.0f);
    m.addKey(20.0f, 0.0f, true);  // a zero-length segment never holds a time
    m.addKey(30.0f, 4.0f, true);
    // Keys: {0, 2} {10, 0} {20, 4} {30, 0}; total 6.
    struct Case {
        float time;
        int segment;
        float fraction;
    };
    // Time 2 ends segment 0 and skips the empty segment 1, landing at the start of segment 2. Time
    // 5 gives (5 - 2) / 4 = 0.75. Times outside the total, negative and NaN ones included, fall
    // through to the last segment at fraction 1.
    const Case cases[] = {
        {0.0f, 0, 0.0f}, {1.0f, 0, 0.5f}, {2.0f, 2, 0.0f}, {5.0f, 2, 0.75f},
        {6.0f, 2, 1.0f}, {99.0f, 2, 1.0f}, {-1.0f, 2, 1.0f}, {NaN, 2, 1.0f},
    };
    for (const Case& c : cases) {
        // A value no lookup gives, so a fraction left unwritten is noticed.
        float fraction = -7.0f;
        EXPECT_EQ(m.getSegmentAt(fraction, c.time), c.segment) << c.time;
        EXPECT_EQ(fraction, c.fraction) << c.time;
    }
}

TEST(MultiInterpolationTest, SetTimeEvaluatesAndMarksDirty)
{
    Recorder r;
    FloatMulti m(0.0f, 10.0f, 2.0f);
    m.addKey(30.0f, 2.0f, true);
    r.watch(m);

    // The second segment runs from 2 to 4, so 3 is halfway: 10 + 0.5 * 20 = 20.
    m.setTime(3.0f);
    EXPECT_EQ(m.segment.current, 20.0f);
    EXPECT_EQ(r.take(), Events{"changed"});
    m.setTime(3.0f);
    EXPECT_EQ(r.take(), Events{}) << "the time did not move";

    // Dirty: the next advance evaluates although dt is 0, and an end it stands on is
    // reported again.
    m.setTime(100.0f);
    EXPECT_EQ(m.time, 4.0f);
    r.take();
    EXPECT_EQ(m.advance(0.0f), 3);
    EXPECT_EQ(r.take(), (Events{"endOvershoot 0", "end", "changed"}));
    // The previous advance used up the dirty mark, so standing on the end is no longer reported.
    EXPECT_EQ(m.advance(0.0f), 0);
}

TEST(MultiInterpolationTest, SetTimeAtSegmentMovesOnlyTheTime)
{
    Recorder r;
    FloatMulti m(0.0f, 10.0f, 2.0f);
    m.addKey(30.0f, 4.0f, true); // total 6
    // A new object is dirty. This evaluates it once before the recorder listens and leaves
    // segment.current at 0 for the check after the loop.
    m.advance(0.0f);
    r.watch(m);

    struct Case {
        int segment;
        float fraction;
        float time;
    };
    // The time is the segment's start plus fraction times duration: 2 + 0.5 * 4 = 4. Segment -1
    // gives 0 and segment 2, the last key, gives the total. The fraction is not clamped, so 2.0
    // gives 2 + 2 * 4 = 10, past the total of 6; NaN counts as 0.
    const Case cases[] = {
        {1, 0.5f, 4.0f}, {0, 0.25f, 0.5f}, {-1, 0.5f, 0.0f}, {2, 0.5f, 6.0f}, {1, 2.0f, 10.0f}, {1, NaN, 2.0f},
    };
    for (const Case& c : cases) {
        m.setTimeAtSegment(c.segment, c.fraction);
        EXPECT_EQ(m.time, c.time) << c.segment << " " << c.fraction;
    }
    EXPECT_EQ(r.take(), Events{});
    EXPECT_EQ(m.segment.current, 0.0f) << "the segment waits for the next advance";

    m.setTimeAtSegment(1, 0.5f);
    // Evaluates the time set above, so that the following advance finds nothing left to do.
    m.advance(0.0f);
    EXPECT_EQ(m.advance(0.0f), 0) << "nothing moved and not dirty";
    m.setTimeAtSegment(1, 0.5f);
    m.time = 3.0f;
    EXPECT_EQ(m.advance(1.0f), 1);
    EXPECT_EQ(m.segment.current, 20.0f);
}

TEST(MultiInterpolationTest, FewerThanTwoKeysKeepTheTimeButStayQuiet)
{
    Recorder r;
    FloatMulti none;
    FloatMulti one;
    one.addKey(5.0f, 3.0f, true);
    r.watch(none);
    r.watch(one);
    for (FloatMulti* m : {&none, &one}) {
        // Without a hand-set total, the times 4 and 5 would have no range to lie in; with one,
        // advance() must still not look for a segment between keys that do not exist.
        m->totalDuration = 10.0f; // even when an owner set a total by hand
        m->setTime(4.0f);
        EXPECT_EQ(m->time, 4.0f);
        EXPECT_EQ(m->advance(1.0f), 0);
        EXPECT_EQ(m->time, 5.0f);
    }
    EXPECT_EQ(r.take(), Events{});
}

TEST(MultiInterpolationTest, ZeroTotalReportsTheStart)
{
    Recorder r;
    FloatMulti m(1.0f, 2.0f, 0.0f);
    EXPECT_EQ(m.segment.current, 2.0f) << "a zero duration starts at the second key";
    r.watch(m);
    // With a total of 0 the time is on both ends at once, and the start wins even for a forward
    // step. The overshoot is 0 - 1 = -1.
    EXPECT_EQ(m.advance(1.0f), 3);
    EXPECT_EQ(r.take(), (Events{"startOvershoot -1", "start", "changed"}));
}

TEST(MultiInterpolationTest, UpdateRunsOnlyWhileRunningAtItsSpeed)
{
    FloatMulti m(0.0f, 10.0f, 2.0f);
    m.update(1.0f);
    EXPECT_EQ(m.time, 0.0f);
    m.running = true;
    m.speed = 0.5f;
    m.update(1.0f);
    // One second at speed 0.5 moves the time by 0.5, a quarter of the 2 second segment.
    EXPECT_EQ(m.time, 0.5f);
    EXPECT_EQ(m.segment.current, 2.5f);
}

TEST(MultiInterpolationTest, CopyHasOwnSignalsButKeepsTheSegmentsConnections)
{
    Recorder r;
    FloatMulti source(0.0f, 10.0f, 2.0f);
    r.watch(source);
    int segmentChanges = 0;
    has_slots owner;
    // Connects to the inner interpolation, whose signals are separate from those the recorder
    // watches on the outer object.
    source.segment.changed.connect(&owner, [&segmentChanges](FloatInterpolation&) { ++segmentChanges; });

    FloatMulti copy(source);
    // The step reaches the source's slot through the copied segment, because copy construction of
    // an Interpolation keeps connections.
    copy.advance(1.0f);
    EXPECT_EQ(copy.segment.current, 5.0f);
    EXPECT_EQ(r.take(), Events{}) << "the copy's own signals start empty";
    EXPECT_EQ(segmentChanges, 1);

    FloatMulti target(3.0f, 4.0f, 1.0f);
    target = copy;
    EXPECT_EQ(target.time, 1.0f);
    EXPECT_EQ(target.keys.size(), 2u);
    EXPECT_EQ(target.segment.current, 5.0f);
    target.advance(0.5f);
    EXPECT_EQ(segmentChanges, 1) << "assignment copies no connections";
}

TEST(MultiInterpolationTest, BadTimesAndDurationsEndWithoutNaN)
{
    FloatMulti m(0.0f, 10.0f, 2.0f);
    // Code 3 because the time still stands on the start. The same NaN step returns 0 below, once
    // the object is evaluated and clean.
    EXPECT_EQ(m.advance(NaN), 3) << "a NaN step evaluates the dirty object where it stands";
    EXPECT_EQ(m.time, 0.0f);
    m.advance(1.0f);
    EXPECT_EQ(m.advance(NaN), 0);
    EXPECT_EQ(m.time, 1.0f);
    m.setTime(NaN);
    EXPECT_EQ(m.time, 1.0f);
    EXPECT_EQ(m.advance(INF), 3);
    EXPECT_EQ(m.time, 2.0f);
    EXPECT_EQ(m.advance(-INF), 3);
    EXPECT_EQ(m.time, 0.0f);

    // Negative and NaN durations count as 0; an infinite one holds its key for ever.
    FloatMulti odd(0.0f, 10.0f, -3.0f);
    odd.addKey(20.0f, NaN, true);
    odd.addKey(30.0f, INF, true);
    odd.addKey(40.0f, 1.0f, true);
    // The durations end up as 0, 0, infinity and 1, because each appended key hands its duration
    // to the key before it.
    EXPECT_EQ(odd.totalDuration, INF);
    odd.setTime(1e30f);
    // 1e30 divided by an infinite duration is fraction 0, so the segment stays at its first key.
    EXPECT_EQ(odd.segment.current, 20.0f) << "held at 20 on its endless way to 30";
    EXPECT_EQ(odd.advance(INF), 3);
    EXPECT_EQ(odd.segment.current, 40.0f);
    EXPECT_FALSE(std::isnan(odd.time));

    // Huge totals with tiny steps: the time may stop moving, but nothing hangs.
    FloatMulti huge(0.0f, 1.0f, 1e30f);
    huge.setTime(5e29f);
    huge.advance(0.0f);
    // Adding 1e-6 to 5e29 is lost in float rounding, so the time is unchanged and there is nothing
    // to evaluate.
    EXPECT_EQ(huge.advance(1e-6f), 0);
    EXPECT_FLOAT_EQ(huge.segment.current, 0.5f);
}

TEST(MultiInterpolationTest, SlotsMayChangeTheKeysOrDestroyTheObject)
{
    FloatMulti m(0.0f, 10.0f, 1.0f);
    has_slots owner;
    // The keys vanish between the end signal and the changed signal, so advance() must not read
    // them after emitting.
    m.reachedEnd.connect(&owner, [](FloatMulti& self) { self.keys.clear(); });
    EXPECT_EQ(m.advance(2.0f), 3);
    EXPECT_TRUE(m.keys.empty());

    auto owned = std::make_unique<FloatMulti>(0.0f, 10.0f, 1.0f);
    int changedCalls = 0;
    // The object goes in the first of the three signals, so both the end and the changed signal
    // have to be left out.
    owned->reachedEndOvershoot.connect(&owner, [&owned](FloatMulti&, const float&) { owned.reset(); });
    owned->changed.connect(&owner, [&changedCalls](FloatMulti&) { ++changedCalls; });
    EXPECT_EQ(owned->advance(2.0f), 3);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(changedCalls, 0);
}
