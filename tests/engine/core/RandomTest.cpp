// Tests of the engine's KISS generator, its range functions and the numeric helpers.

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>

using namespace Lanthorn;

namespace {

// Starts every test from the program-start state and restores the process state afterwards.
class RandomTest : public testing::Test {
protected:
    // The generator's state is shared by the whole process, so without this the results would
    // depend on which draws came earlier.
    void SetUp() override
    {
        m_saved = getRandomState();
        // A default-constructed state holds the fixed seeds of the program start.
        setRandomState(RandomState());
    }
    // Runs even when an ASSERT ends the test early, so a failure leaves no altered state behind.
    void TearDown() override { setRandomState(m_saved); }

    // A state with y, z and c at 0, so that the next output is 69069 * xBefore + 12345.
    static RandomState stateGiving(std::uint32_t xBefore)
    {
        // The output is the sum of three parts. The xorshift part stays 0 when y is 0, and the
        // multiply-with-carry part stays 0 when z and c are 0, so only the x step is left.
        RandomState state;
        state.x = xBefore;
        state.y = 0;
        state.z = 0;
        state.c = 0;
        return state;
    }
    // 69069 * x + 12345 is 0xFFFFFFFF and 0 for these x.
    static constexpr std::uint32_t X_FOR_LARGEST = 3948230878u;
    // 69069 * 2436358115 + 12345 is 39180 * 2^32, whose low 32 bits are 0.
    static constexpr std::uint32_t X_FOR_ZERO = 2436358115u;

    // Compares the whole state, because equal outputs alone would not show that no step was taken.
    static bool sameState(const RandomState& a, const RandomState& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.c == b.c;
    }

private:
    // Filled by SetUp and put back by TearDown; tests do not touch it.
    RandomState m_saved;
};

} // namespace

TEST_F(RandomTest, SequenceFromTheFixedSeedsIsTheSameOnEveryStart)
{
    // Marsaglia's example seeds; the values were computed apart from the engine.
    EXPECT_EQ(randomNext(), 2079675107u);
    // Each value depends on the number of draws before it, so another draw in between would break
    // the sequence.
    EXPECT_EQ(randomNext(), 4185567647u);
    EXPECT_EQ(randomNext(), 2837635843u);
}

TEST_F(RandomTest, ExtremeOutputsReachBothEndsOfEveryRange)
{
    // Proves the constant before the table relies on it: an output with all bits set is the u = 1
    // of the rows below.
    setRandomState(stateGiving(X_FOR_LARGEST));
    EXPECT_EQ(randomNext(), 0xFFFFFFFFu) << "fixture check";

    // The results are compared as double, which holds every 32-bit int and unsigned exactly. The
    // draws are lambdas without captures, so they convert to plain function pointers.
    struct Case {
        const char* what;
        std::uint32_t x;
        double expected;
        double (*draw)();
    };
    // The upper bound of the integer forms is normally not reached: randomInt(0, 3) ends at 2.
    // With randomInt(0, INT_MAX), however, the largest output gives the bound itself. A reversed
    // unsigned range gives 0 instead of wrapping to a huge number.
    const Case cases[] = {
        {"double at u = 1 is max", X_FOR_LARGEST, 7.0, [] { return randomDouble(-3.0, 7.0); }},
        {"double at u = 0 is min", X_FOR_ZERO, -3.0, [] { return randomDouble(-3.0, 7.0); }},
        {"float at u = 1 is max", X_FOR_LARGEST, 7.0, [] { return double(randomFloat(-3.0f, 7.0f)); }},
        {"int(0, 3) at u = 1 is 2", X_FOR_LARGEST, 2.0, [] { return double(randomInt(0, 3)); }},
        {"int(0, 3) at u = 0 is 0", X_FOR_ZERO, 0.0, [] { return double(randomInt(0, 3)); }},
        {"unsigned(0, 2) gives 1 only at u = 1", X_FOR_LARGEST, 1.0, [] { return double(randomUnsigned(0, 2)); }},
        // The span rounds up to 2^32 in single precision; the result must not wrap to 0.
        {"unsigned bit pattern tops out", X_FOR_LARGEST, 4294967295.0,
         [] { return double(randomUnsigned(0u, 4294967295u)); }},
        {"int near INT_MAX stays in range", X_FOR_LARGEST, double(INT_MAX),
         [] { return double(randomInt(0, INT_MAX)); }},
        {"reversed unsigned range stays at 0", X_FOR_LARGEST, 0.0, [] { return double(randomUnsigned(5u, 0u)); }},
    };
    for (const Case& c : cases) {
        // Each draw steps the generator, so the state has to be set again for each row.
        setRandomState(stateGiving(c.x));
        EXPECT_EQ(c.draw(), c.expected) << c.what;
    }
}

TEST_F(RandomTest, EqualBoundsOfTheIntegerFormsDoNotAdvance)
{
    const RandomState before = getRandomState();
    EXPECT_EQ(randomInt(3, 3), 3);
    EXPECT_EQ(randomUnsigned(7u, 7u), 7u);
    EXPECT_TRUE(sameState(getRandomState(), before));

    // The float form has no such case: it still takes a step.
    EXPECT_EQ(randomFloat(2.0f, 2.0f), 2.0f);
    // `before` is still the right reference, as the integer calls above left the state unchanged.
    EXPECT_FALSE(sameState(getRandomState(), before));
}

TEST_F(RandomTest, IntegerRangesKeepTheirRounding)
{
    // A value gets a key only when it is drawn, so the size checks below also show that no other
    // value turned up.
    std::map<int, int> intCounts;
    std::map<unsigned, int> unsignedCounts;
    int alwaysZero = 0;
    int unsignedTwoZero = 0;
    // Enough for the tolerance of 0.02: the standard deviation of a 1/4 share over 40000 draws is
    // about 0.002. The start state is fixed as well, so the counts are the same on each run.
    const int draws = 40000;
    for (int i = 0; i < draws; ++i) {
        ++intCounts[randomInt(0, 3)];
        ++unsignedCounts[randomUnsigned(0u, 4u)];
        alwaysZero += randomInt(0, 1) == 0 ? 1 : 0;
        unsignedTwoZero += randomUnsigned(0u, 2u) == 0u ? 1 : 0;
    }
    EXPECT_EQ(alwaysZero, draws) << "randomInt(0, 1) is always 0";
    EXPECT_EQ(unsignedTwoZero, draws) << "randomUnsigned(0, 2) is practically always 0";

    // randomInt(0, 3): 0, 1 and 2, the ends at half weight (1/4, 1/2, 1/4).
    ASSERT_EQ(intCounts.size(), 3u);
    EXPECT_NEAR(intCounts[0] / double(draws), 0.25, 0.02);
    EXPECT_NEAR(intCounts[1] / double(draws), 0.50, 0.02);
    EXPECT_NEAR(intCounts[2] / double(draws), 0.25, 0.02);

    // randomUnsigned(0, 4): 0, 1 and 2 evenly; 3 practically never.
    ASSERT_EQ(unsignedCounts.size(), 3u);
    for (unsigned v = 0; v < 3; ++v)
        EXPECT_NEAR(unsignedCounts[v] / double(draws), 1.0 / 3.0, 0.02) << v;
}

TEST_F(RandomTest, ContinuousRangesStayInsideTheirBounds)
{
    // Both start outside the range on the far side, so the first draw replaces them.
    double smallest = 1e9, largest = -1e9;
    for (int i = 0; i < 10000; ++i) {
        const double d = randomDouble(-2.0, 5.0);
        const float f = randomFloat(10.0f, 11.0f);
        // ASSERT ends the test at the first value out of bounds instead of repeating the failure
        // up to 10000 times.
        ASSERT_GE(d, -2.0);
        ASSERT_LE(d, 5.0);
        ASSERT_GE(f, 10.0f);
        ASSERT_LE(f, 11.0f);
        smallest = std::min(smallest, d);
        largest = std::max(largest, d);
    }
    // Shows that the draws fill the range and do not cluster in the middle. The lowest 0.1 of a
    // span of 7 is hit about once in 70 draws, so some 140 hits can be expected.
    EXPECT_LT(smallest, -1.9);
    EXPECT_GT(largest, 4.9);
}

TEST(PowIntTest, Table)
{
    struct Case {
        double x;
        int n;
        double expected;
    };
    // The expected values are compared exactly: 1e22 is the largest power of ten that a double
    // holds without rounding, and the other finite results are exact too. A negative exponent
    // gives the reciprocal, so 2^-3 is 1/8 and 0^-1 is infinity. 2^INT_MIN is far below the
    // smallest double and becomes 0.
    const Case cases[] = {
        {2.0, -3, 0.125},
        {5.5, 0, 1.0},
        {0.0, 0, 1.0},
        {3.0, 5, 243.0},
        {-2.0, 3, -8.0},
        {-2.0, 4, 16.0},
        {0.5, 10, 1.0 / 1024.0},
        {10.0, 22, 1e22},
        {2.0, INT_MAX, std::numeric_limits<double>::infinity()},
        {2.0, INT_MIN, 0.0}, // |INT_MIN| does not fit an int; must not loop or overflow
        {1.0, INT_MIN, 1.0},
        {0.0, -1, std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(powInt(c.x, c.n), c.expected) << c.x << "^" << c.n;
}

TEST(RoundToTest, Table)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int decimals;
        double expected;
        const char* why;
    };
    // The number of places is limited to 0 to 9: -3 acts like 0, so 2.5 gives 3, and 12 acts like
    // 9. With two places, 1.2345 becomes 123.45 when scaled, then 123 and 1.23. The row with 1e300
    // matters because scaling by 1e9 would give 1e309, which is beyond the range of a double.
    const Case cases[] = {
        {2.5, 0, 3.0, "halves away from zero"},
        {-2.5, 0, -3.0, "halves away from zero, negative"},
        {2.4, 0, 2.0, "below the half"},
        {-0.4, 0, 0.0, "small negatives round to zero"},
        {1.2345, 2, 1.23, "two places"},
        {-1.2345, 2, -1.23, "two places, negative"},
        {0.125, 9, 0.125, "nine places"},
        {2.5, -3, 3.0, "negative places count as 0"},
        {1.2345678901, 12, 1.234567890, "more than nine places count as 9"},
        {4503599627370497.0, 0, 4503599627370497.0, "beyond 2^52 the value is whole already"},
        {1e300, 9, 1e300, "huge values do not overflow to infinity"},
        {inf, 2, inf, "infinity unchanged"},
        {-inf, 2, -inf, "negative infinity unchanged"},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(roundTo(c.value, c.decimals), c.expected) << c.why;
    // NaN stays NaN; it needs its own check because it compares unequal even to itself.
    EXPECT_TRUE(std::isnan(roundTo(std::nan(""), 2)));
}
