#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Clock, RealSourceIsMonotonicAndAdvances)
{
    Platform::resetTickSource();
    const std::uint64_t first = Platform::tickCountMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::uint64_t second = Platform::tickCountMs();
    // Whole milliseconds of at least 5 ms of steady time differ by at least 4.
    EXPECT_GE(second - first, 4u);
    EXPECT_LE(first, second);
}

TEST(Clock, InjectedSourceIsAnsweredUntilReset)
{
    const std::uint64_t beyond32Bits = (std::uint64_t(1) << 32) + 7;
    Platform::setTickSource([&] { return beyond32Bits; });
    EXPECT_EQ(Platform::tickCountMs(), beyond32Bits) << "64 bits pass through unchanged";

    Platform::resetTickSource();
    const std::uint64_t real = Platform::tickCountMs();
    EXPECT_NE(real, beyond32Bits);

    Platform::setTickSource(nullptr);
    EXPECT_GE(Platform::tickCountMs(), real) << "an empty source is the real clock";
}

TEST(Clock, ManualTickSourceLivesWithItsScope)
{
    {
        Platform::ManualTickSource clock(1000);
        EXPECT_EQ(Platform::tickCountMs(), 1000u);
        clock.advance(16);
        EXPECT_EQ(Platform::tickCountMs(), 1016u);
        clock.set(5);
        EXPECT_EQ(Platform::tickCountMs(), 5u);
    }
    const std::uint64_t a = Platform::tickCountMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(Platform::tickCountMs(), a) << "the real clock is back";
}

// The 32-bit tick count wraps after 2^32 ms; the unsigned difference of two counts still gives
// the time between them across the wrap.
TEST(Clock, The32BitTickCountWrapsAndDifferencesSurviveIt)
{
    Platform::ManualTickSource clock(0xFFFFFFF0ull);
    const std::uint32_t before = Platform::tickCount32();
    EXPECT_EQ(before, 0xFFFFFFF0u);
    clock.advance(0x30);
    EXPECT_EQ(Platform::tickCount32(), 0x20u);
    EXPECT_EQ(std::uint32_t(Platform::tickCount32() - before), 0x30u);
    clock.set((5ull << 32) + 7);
    EXPECT_EQ(Platform::tickCount32(), 7u);
}

// The main loop waits for less than a millisecond at a time: the microsecond clock is the
// millisecond clock's finer reading, and a fake one moves by fractions of a millisecond.
TEST(Clock, MicrosecondsAreTheFinerReadingOfTheSameClock)
{
    {
        Platform::ManualTickSource clock(1000);
        EXPECT_EQ(Platform::tickCountUs(), 1000000u);
        clock.advanceMicroseconds(1500);
        EXPECT_EQ(Platform::tickCountUs(), 1001500u);
        EXPECT_EQ(Platform::tickCountMs(), 1001u) << "whole milliseconds";
        clock.advanceSeconds(0.0000004);
        EXPECT_EQ(Platform::tickCountUs(), 1001501u) << "a wait shorter than a microsecond still takes one";
        clock.advanceSeconds(-1.0);
        EXPECT_EQ(Platform::tickCountUs(), 1001501u);
        Platform::setTickSource([] { return std::uint64_t(7); });
        EXPECT_EQ(Platform::tickCountUs(), 7000u) << "a millisecond source counts in whole milliseconds";
    }
    const std::uint64_t us = Platform::tickCountUs();
    const std::uint64_t ms = Platform::tickCountMs();
    EXPECT_LE(us / 1000, ms);
    EXPECT_LE(ms, us / 1000 + 1);
}

} // namespace
