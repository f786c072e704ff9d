/*
 * Checks the game clock: how tick counts become real and game time, how pause slots stop game
 * time, and how console commands reach the same controls. The fixture puts a hand-driven tick
 * source under the timer and turns each signal into a line of text, so a test can compare both the
 * order and the values. Time moves only when a test advances or sets the source, and the timer
 * notices it only at its next update(). Commands are sent as console lines, and their effect is
 * read from the timer itself.
 */
#include "engine/core/PerfTimer.h"

#include "platform/Clock.h"

#include "tests/engine/core/ConsoleLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// A game clock on a fake tick count that records every signal it emits as a line of text.
class PerfTimerTest : public ::testing::Test, public has_slots {
protected:
    PerfTimerTest()
    {
        // std::to_string writes six decimals, so a delta of 10 ms is recorded as "game 0.010000".
        timer.onGameDelta.connect(this, [this](const double& d) { events.push_back("game " + std::to_string(d)); });
        timer.onRealDelta.connect(this, [this](const double& d) { events.push_back("real " + std::to_string(d)); });
        timer.onPauseChanged.connect(this, [this](const bool& p) { events.push_back("paused " + std::to_string(p)); });
        // The second value tells whether the clock as a whole runs after the change, not whether
        // this slot is clear.
        timer.onPauseSlotChanged.connect(this, [this](const unsigned char& slot, const bool& running) {
            events.push_back("slot " + std::to_string(slot) + " running " + std::to_string(running));
        });
    }

    // Lets the milliseconds pass and updates the clock.
    void step(std::uint64_t ms)
    {
        // The ticks must move before update(), which measures the time since the previous update.
        clock.advance(ms);
        timer.update();
    }

    // Declared before the timer, so the fake ticks exist when the timer is built and outlast it.
    Platform::ManualTickSource clock{(std::uint64_t(1) << 32) - 5}; // just below a 32-bit wrap
    PerfTimer timer;
    std::vector<std::string> events;
};

TEST_F(PerfTimerTest, RealAndGameTimeAdvanceTogetherAcrossThe32BitMark)
{
    // The start is 4294967291, so 10 ms lead to 4294967301, past 2^32. A tick count cut to 32 bits
    // would drop to 5 here and spoil the delta.
    step(10);
    EXPECT_DOUBLE_EQ(timer.getRealDelta(), 0.010);
    EXPECT_DOUBLE_EQ(timer.getGameDelta(), 0.010);
    step(1000);
    EXPECT_DOUBLE_EQ(timer.getRealTime(), 1.010);
    EXPECT_DOUBLE_EQ(timer.getGameTime(), 1.010);
    EXPECT_EQ(events, (std::vector<std::string>{"game 0.010000", "real 0.010000", "game 1.000000", "real 1.000000"}))
        << "game delta first, then real delta";
}

TEST_F(PerfTimerTest, ImmediateSecondUpdateHasNoDelta)
{
    step(16);
    timer.update();
    // No tick has passed since step(), so the delta must be exactly 0 and must not repeat the
    // 0.016 of the update before.
    EXPECT_EQ(timer.getRealDelta(), 0.0);
    EXPECT_EQ(timer.getGameDelta(), 0.0);
}

TEST_F(PerfTimerTest, ClockThatGoesBackGivesNoTime)
{
    step(100);
    // Sets the source 50 ms back. An unsigned subtraction without a check would turn this into a
    // huge step forward.
    clock.set(clock.now() - 50);
    timer.update();
    EXPECT_EQ(timer.getRealDelta(), 0.0);
    EXPECT_DOUBLE_EQ(timer.getGameTime(), 0.100);
}

TEST_F(PerfTimerTest, PauseStopsGameTimeOnly)
{
    step(10);
    // Drops the two delta lines of step(10), so that only the signals of setPause are compared.
    events.clear();
    timer.setPause(3, true);
    EXPECT_EQ(events, (std::vector<std::string>{"slot 3 running 0", "paused 1"}));
    step(20);
    EXPECT_EQ(timer.getGameDelta(), 0.0);
    EXPECT_DOUBLE_EQ(timer.getRealDelta(), 0.020);
    EXPECT_DOUBLE_EQ(timer.getGameTime(), 0.010);
    // Real time adds both steps, 10 + 20 ms, while game time stays at the 10 ms from before the
    // pause.
    EXPECT_DOUBLE_EQ(timer.getRealTime(), 0.030);
}

TEST_F(PerfTimerTest, PauseSlotSignals)
{
    // The rows build on each other: the slots set by one row are still set in the next, so their
    // order matters. Clearing slot 1 reports "running 0" because slot 2 is still set; "paused" is
    // emitted only when the first slot is set or the last one cleared, after the slot signal.
    struct Case {
        unsigned char slot;
        bool paused;
        std::vector<std::string> events;
        const char* why;
    } cases[] = {
        {1, true, {"slot 1 running 0", "paused 1"}, "the first slot pauses the clock"},
        {1, true, {}, "setting a set slot again emits nothing"},
        {2, true, {"slot 2 running 0"}, "a second slot only changes the slot"},
        {5, false, {}, "clearing a clear slot emits nothing"},
        {1, false, {"slot 1 running 0"}, "slot 2 still holds the clock"},
        {2, false, {"slot 2 running 1", "paused 0"}, "the last slot resumes the clock"},
    };
    for (const Case& c : cases) {
        // Only the events are reset between rows; the pause slots carry over on purpose.
        events.clear();
        timer.setPause(c.slot, c.paused);
        EXPECT_EQ(events, c.events) << c.why;
    }
    EXPECT_FALSE(timer.isPaused());
}

TEST_F(PerfTimerTest, PauseSlotsWrapAt32)
{
    // Slots are taken modulo 32: 35 - 32 = 3, so 35 and 3 are the same bit, and clearing 3 undoes
    // setting 35.
    timer.setPause(35, true);
    EXPECT_EQ(timer.getPauseMask(), 1u << 3);
    timer.setPause(3, false);
    EXPECT_EQ(timer.getPauseMask(), 0u);
    timer.setPause(31, true);
    // Bit 31 needs the unsigned 1u, as it is the sign bit of an int.
    EXPECT_EQ(timer.getPauseMask(), 1u << 31);
}

// [SECTION] The "TIME_" commands

TEST_F(PerfTimerTest, TimeCommandsPauseScaleAndResume)
{
    // An empty answer means that the command was accepted; a refused one answers with its help
    // text.
    EXPECT_EQ(runConsoleLine(L"TIME_UserTimeFaktor 2"), L"");
    step(10);
    EXPECT_DOUBLE_EQ(timer.getGameDelta(), 2 * timer.getRealDelta());

    // Command names are matched without regard to case, and the pause flag comes before the slot.
    EXPECT_EQ(runConsoleLine(L"time_pause 1 3"), L"");
    EXPECT_EQ(timer.getPauseMask(), 1u << 3);
    step(10);
    EXPECT_EQ(timer.getGameDelta(), 0.0);

    EXPECT_EQ(runConsoleLine(L"TIME_Pause 0 3"), L"");
    EXPECT_FALSE(timer.isPaused());
    step(10);
    EXPECT_DOUBLE_EQ(timer.getGameDelta(), 0.020);
    // The three steps of 10 ms give 0.020, 0 while paused and 0.020 at factor 2. The paused time
    // is not made up for afterwards.
    EXPECT_DOUBLE_EQ(timer.getGameTime(), 0.040);
}

TEST_F(PerfTimerTest, TimePauseArguments)
{
    struct Case {
        const wchar_t* line;
        std::uint32_t mask;
        const char* why;
    } cases[] = {
        {L"TIME_Pause 1 259", 1u << 3, "only the low 8 bits of the slot count: 259 is 3"},
        {L"TIME_Pause 1 -1", 1u << 31, "-1 is 255, slot 31"},
        {L"TIME_Pause an 4", 0, "a word is 0: clears slot 4"},
        {L"TIME_Pause 7 x", 1u << 0, "any number but 0 pauses; a word is slot 0"},
    };
    // Slots 3, 31 and 0 are the ones the rows set, so clearing them first lets each row start from
    // an empty mask. The second row shows both reductions: -1 keeps its low 8 bits as 255, and 255
    // modulo 32 is 31.
    for (const Case& c : cases) {
        timer.setPause(3, false);
        timer.setPause(31, false);
        timer.setPause(0, false);
        EXPECT_EQ(runConsoleLine(c.line), L"") << c.why;
        EXPECT_EQ(timer.getPauseMask(), c.mask) << c.why;
    }
}

TEST_F(PerfTimerTest, TimeCommandsWithTooFewArgumentsAnswerTheirHelp)
{
    EXPECT_EQ(runConsoleLine(L"TIME_Pause 1"), L"TIME_Pause 0/1 Pauseslot; pausiert oder aktiviert den Pauseslot");
    EXPECT_EQ(runConsoleLine(L"TIME_UserTimeFaktor"),
              L"TIME_UserTimeFaktor faktor; multipliziert die echtzeit mit dem faktor um die spielzeit zu berechnen");
    // A line with a missing argument changes nothing: the one argument given does not pause slot 0
    // by default.
    EXPECT_FALSE(timer.isPaused());
    EXPECT_EQ(timer.getTimeFactor(), 1.0);
}

TEST_F(PerfTimerTest, TimeFactorMustBeAFiniteNumberNotBelowZero)
{
    // Moves the factor away from its default 1.0, so the checks below can tell a refused value
    // from a reset to the default.
    EXPECT_EQ(runConsoleLine(L"TIME_UserTimeFaktor 0.5"), L"");
    // 1e999 is too large for a double and is read as infinity, so it is refused like inf.
    for (const wchar_t* line : {L"TIME_UserTimeFaktor -0.5", L"TIME_UserTimeFaktor -1e-9", L"TIME_UserTimeFaktor nan",
                                L"TIME_UserTimeFaktor inf", L"TIME_UserTimeFaktor 1e999"}) {
        EXPECT_NE(runConsoleLine(line), L"") << "refused with the help text";
        EXPECT_EQ(timer.getTimeFactor(), 0.5);
    }
    // The direct call applies the same rule as the command and reports the refusal by returning
    // false.
    EXPECT_FALSE(timer.setTimeFactor(-2.0));
    step(100);
    // 100 ms at the kept factor 0.5 give 0.050 s of game time.
    EXPECT_DOUBLE_EQ(timer.getGameTime(), 0.050) << "game time never runs backwards";
    EXPECT_EQ(runConsoleLine(L"TIME_UserTimeFaktor wort"), L"") << "a word is 0, which stops game time";
    EXPECT_EQ(timer.getTimeFactor(), 0.0);
}

TEST_F(PerfTimerTest, CommandsLeaveWithTheClock)
{
    // Two clocks live at once here, both answering to the same command names. Destroying the
    // second must take away only its own commands, or the first would no longer react.
    auto other = std::make_unique<PerfTimer>();
    other.reset();
    EXPECT_EQ(runConsoleLine(L"TIME_Pause 1 2"), L"");
    EXPECT_EQ(timer.getPauseMask(), 1u << 2) << "the remaining clock still hears its commands";
}

} // namespace
