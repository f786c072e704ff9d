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

} // namespace
