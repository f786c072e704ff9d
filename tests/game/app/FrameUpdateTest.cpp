// The game's frame update: the clocks it advances (the table's fixed steps, reminders, the
// result count-down, banners, pulses, the options preview).

#include "game/app/FrameTiming.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Solitaire;

namespace {

// [SECTION] Clocks

TEST(FrameTiming, TableAdvancesInWholeStepsAndKeepsTheRest)
{
    // The accumulator is passed by reference and carries the remainder from one call to the next,
    // so the second call's full step depends on the 0.01 s left by the first.
    double accumulator = 0.0;
    EXPECT_EQ(takeFixedSteps(accumulator, 0.01), 0.0) << "below one step the table waits";
    EXPECT_DOUBLE_EQ(accumulator, 0.01);
    EXPECT_DOUBLE_EQ(takeFixedSteps(accumulator, 0.01), 1.0 / 60.0) << "0.02 s hold exactly one step";
    EXPECT_NEAR(accumulator, 0.02 - 1.0 / 60.0, 1e-12) << "0.00333 s wait for the next update";
}

TEST(FrameTiming, LongStallAdvancesOneSecondAtMost)
{
    struct Case {
        double delta;
        double expected;
        const char* why;
    };
    const Case cases[] = {
        {3.0, 1.0, "a stall of 3 s moves the table by 1 s"},
        {0.5, 0.5, "30 whole steps"},
        {0.05, 3.0 / 60.0, "three steps, the rest waits"},
        {1.0 / 60.0, 0.0, "exactly one step is not above one step: it waits"},
        {0.0, 0.0, "paused clock"},
        {-1.0, 0.0, "a negative delta adds nothing"},
        {std::nan(""), 0.0, "nor does NaN"},
    };
    for (const Case& c : cases) {
        // A fresh accumulator for each case keeps one case's remainder out of the next.
        double accumulator = 0.0;
        EXPECT_NEAR(takeFixedSteps(accumulator, c.delta), c.expected, 1e-9) << c.why;
        // Comparisons with NaN are false, so these two bounds also prove that a NaN delta never
        // reached the accumulator.
        EXPECT_GE(accumulator, 0.0) << c.why;
        // The bound has to admit a whole step, because the 1/60 case leaves exactly that much
        // waiting; 1e-12 allows for rounding.
        EXPECT_LE(accumulator, 1.0 / 60.0 + 1e-12) << c.why << ": less than a step is kept";
    }
}

TEST(FrameTiming, FullBarRemindsFirstAtOnceThenEveryFiveToTenSeconds)
{
    // Starting from a default random state makes the run repeatable.
    Lanthorn::setRandomState(Lanthorn::RandomState());
    float timer = -1.0f; // never started: the bar was full before the game counted it
    ASSERT_TRUE(countDownReminder(timer, 0.016f)) << "a full bar at its start value reminds in the first step";
    for (int reminder = 0; reminder < 20; ++reminder) {
        // The call that reminds also refills the timer with the next wait, so the range can be
        // read here before any time passes.
        EXPECT_GE(timer, 5.0f);
        EXPECT_LE(timer, 10.0f);
        float waited = 0.0f;
        // Only calls that return false are added, so the time to the reminder is waited + 0.25. A
        // wait of 5.1 s ends in the 21st call, with waited at 5.0.
        while (!countDownReminder(timer, 0.25f))
            waited += 0.25f;
        EXPECT_GE(waited + 0.25f, 5.0f);
        EXPECT_LE(waited, 10.0f);
    }
}

TEST(FrameTiming, OptionsPreviewChangesOnceASecond)
{
    double timer = 0.0;
    int changes = 0;
    for (int frame = 0; frame < 210; ++frame) // 3.5 s at 60 updates a second
        changes += advancePreviewTimer(timer, 1.0 / 60.0) ? 1 : 0;
    // Changes fall near 1, 2 and 3 s; a change in the very first update would make it 4. Ending at
    // 3.5 s keeps rounding in the summed 1/60 steps from shifting the count.
    EXPECT_EQ(changes, 3);
}

TEST(FrameTiming, ResultCountdownPassesItsMarks)
{
    struct Case {
        float before, delta;
        bool skip;
        float after;
        bool medal, hide, ended;
        const char* why;
    };
    const float base = 5.0f;
    // The medal mark lies at base, the hide mark at 1 and the end at 0. Each is reported only in
    // the update that reaches it: 1.2 to 0.7 sets hide but not medal, although the countdown is
    // already below 5.
    const Case cases[] = {
        {6.0f, 0.5f, false, 5.5f, false, false, false, "still in the card flight"},
        {5.2f, 0.5f, false, 4.7f, true, false, false, "passes the medal mark"},
        {5.0f, 0.0f, false, 5.0f, true, false, false, "standing on the mark counts as passing it"},
        {1.2f, 0.5f, false, 0.7f, false, true, false, "medals fade out 1 s before the end"},
        {0.3f, 0.5f, false, -0.2f, false, false, true, "the end"},
        {7.0f, 0.01f, true, -1.0f, true, true, true, "a click skips every mark in the same update"},
    };
    for (const Case& c : cases) {
        float countdown = c.before;
        const ResultCountdownMarks marks = countDownResult(countdown, c.delta, c.skip, base);
        EXPECT_FLOAT_EQ(countdown, c.after) << c.why;
        EXPECT_EQ(marks.medalMark, c.medal) << c.why;
        EXPECT_EQ(marks.hideMark, c.hide) << c.why;
        EXPECT_EQ(marks.ended, c.ended) << c.why;
    }
}

TEST(FrameTiming, OneBannerMovesAtATimeAndStaysWithinZeroAndOne)
{
    float name = 1.0f, help = 1.0f;
    moveBanners(name, 0.0f, help, 0.0f, 0.4f);
    EXPECT_FLOAT_EQ(name, 0.6f);
    EXPECT_FLOAT_EQ(help, 1.0f) << "the help banner waits for the game-name banner";
    moveBanners(name, 0.0f, help, 0.0f, 0.4f);
    moveBanners(name, 0.0f, help, 0.0f, 0.4f);
    EXPECT_FLOAT_EQ(name, 0.0f) << "clamped at 0";
    // Help drops from 1.0 to 0.3, so the 0.2 left over when the name banner reached 0 was not
    // passed on to it.
    moveBanners(name, 0.0f, help, 0.0f, 0.7f);
    EXPECT_FLOAT_EQ(help, 0.3f);
    moveBanners(name, 0.0f, help, 1.0f, 0.9f);
    EXPECT_FLOAT_EQ(help, 1.0f) << "clamped at 1";
}

TEST(FrameTiming, PulseSquashesAndStretchesAgainstEachOther)
{
    // The pulse the campaign map starts: timer 6, period 6, amplitude 0.25.
    const PulseScale start = pulseScale(6.0f, 6.0f, 0.25f);
    // The swing is timer / period * amplitude, at its full 0.25 here, yet both factors are 1, so
    // the pulse starts without a jump.
    EXPECT_FLOAT_EQ(start.width, 1.0f) << "phase 0.5: both factors meet at 1";
    EXPECT_FLOAT_EQ(start.height, 1.0f);
    const PulseScale wide = pulseScale(5.5f, 6.0f, 0.25f); // phase 0: widest
    // The swing is 5.5 / 6 * 0.25, about 0.229: width 1.229 against height 0.771.
    EXPECT_NEAR(wide.width, 1.0f + 5.5f / 6.0f * 0.25f, 1e-6);
    EXPECT_NEAR(wide.height, 1.0f - 5.5f / 6.0f * 0.25f, 1e-6);
    const PulseScale tall = pulseScale(0.5f, 6.0f, 0.25f); // phase 1: tallest, swing nearly gone
    EXPECT_NEAR(tall.width, 1.0f - 0.5f / 6.0f * 0.25f, 1e-6);
    EXPECT_NEAR(tall.height, 1.0f + 0.5f / 6.0f * 0.25f, 1e-6);
    // The swing divides by the period, so a period of 0 needs its own result.
    const PulseScale still = pulseScale(3.0f, 0.0f, 0.25f);
    EXPECT_FLOAT_EQ(still.width, 1.0f) << "a record without a period does not swing";
    EXPECT_FLOAT_EQ(still.height, 1.0f);
}

} // namespace
