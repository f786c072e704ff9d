// Tests of the value noise: the lattice against a reference written out in 64-bit arithmetic,
// the smoothing weights, the cosine blend at lattice points and its truncation toward zero,
// the octave mean, and the results for octave counts, persistences and coordinates that have
// no sensible mean (no octave, too many, far away, no number).

#include "engine/world/ValueNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace Lanthorn;

namespace {

// The lattice value of m worked out in 64-bit arithmetic, cut to 32 bits where the hash wraps.
double referenceLattice(std::int64_t m)
{
    const std::uint64_t mask = 0xFFFFFFFFu;
    std::uint64_t v = std::uint64_t(m) & mask;
    v = (v ^ (v << 13)) & mask;
    const std::uint64_t hash = (v * ((v * v * 15731u + 789221u) & mask) + (mask + 1) - 771171059u) & mask;
    return 1.0 - double((hash >> 30) & 1u);
}

// smoothedNoise worked out from the reference lattice.
double referenceSmoothed(int ix, int iy, int seed)
{
    const std::int64_t n = std::int64_t(ix) + std::int64_t(iy) * 57 + seed;
    auto at = [n](int offset) { return referenceLattice(n + offset); };
    const double corners = at(-58) + at(-56) + at(56) + at(58);
    const double sides = at(-1) + at(1) + at(-57) + at(57);
    return corners / 16.0 + sides / 8.0 + at(0) / 4.0;
}

// interpolatedNoise worked out from four reference smoothed values.
double referenceInterpolated(double x, double y, int seed)
{
    const int ix = int(std::trunc(x)), iy = int(std::trunc(y));
    const double fx = x - std::trunc(x), fy = y - std::trunc(y);
    const double wx = (1.0 - std::cos(fx * 3.141592653589793)) * 0.5;
    const double wy = (1.0 - std::cos(fy * 3.141592653589793)) * 0.5;
    const double s00 = referenceSmoothed(ix, iy, seed), s10 = referenceSmoothed(ix + 1, iy, seed);
    const double s01 = referenceSmoothed(ix, iy + 1, seed), s11 = referenceSmoothed(ix + 1, iy + 1, seed);
    return (s00 * (1.0 - wx) + s10 * wx) * (1.0 - wy) + (s01 * (1.0 - wx) + s11 * wx) * wy;
}

TEST(ValueNoiseTest, SmoothedNoiseFollowsTheLatticeHashInSixteenths)
{
    // Points near 0, far out (where the hash wraps) and at the ends of the int range.
    const int points[][3] = {{0, 0, 0},         {1, 0, 0},          {-1, -1, 0},       {12, 34, 7},
                             {1000, -20, 4711}, {-5000, 3000, -99}, {40000, 40000, 0}, {2147483600, 3, 1},
                             {-2147483600, -3, -1}};
    for (const auto& p : points) {
        const double value = smoothedNoise(p[0], p[1], p[2]);
        EXPECT_EQ(value, referenceSmoothed(p[0], p[1], p[2])) << p[0] << " " << p[1] << " seed " << p[2];
    }
    // Every value is a multiple of 1/16 between 0 and 1, and both ends of the range occur.
    bool sawLow = false, sawHigh = false;
    for (int y = -20; y < 20; ++y)
        for (int x = -20; x < 20; ++x) {
            const double value = smoothedNoise(x, y, 3);
            ASSERT_GE(value, 0.0);
            ASSERT_LE(value, 1.0);
            ASSERT_EQ(value * 16.0, std::floor(value * 16.0)) << x << " " << y;
            sawLow = sawLow || value < 0.5;
            sawHigh = sawHigh || value > 0.5;
        }
    EXPECT_TRUE(sawLow && sawHigh);
}

TEST(ValueNoiseTest, TheSeedShiftsTheLattice)
{
    for (int seed : {1, 57, -300, 123456})
        for (int x = -3; x <= 3; ++x)
            EXPECT_EQ(smoothedNoise(x, 2, seed), smoothedNoise(x + seed, 2, 0)) << x << " seed " << seed;
    // Another seed gives another field.
    int differing = 0;
    for (int i = 0; i < 8; ++i)
        if (valueNoise2D(0.37 + i, 0.61 * i, 0.5, 3, 1) != valueNoise2D(0.37 + i, 0.61 * i, 0.5, 3, 2))
            ++differing;
    EXPECT_GT(differing, 0);
}

TEST(ValueNoiseTest, InterpolatedNoiseBlendsTheLatticeByTruncatedCells)
{
    // At lattice points the blend is the smoothed value itself.
    for (int y = -3; y <= 3; ++y)
        for (int x = -3; x <= 3; ++x)
            EXPECT_EQ(interpolatedNoise(x, y, 11), smoothedNoise(x, y, 11)) << x << " " << y;
    // Cells are found by truncation toward zero, so -0.3 lies in the cell of 0.3.
    const double ys[] = {0.0, 0.4, 2.75, -1.5};
    for (double y : ys) {
        EXPECT_EQ(interpolatedNoise(-0.3, y, 5), interpolatedNoise(0.3, y, 5)) << y;
        EXPECT_EQ(interpolatedNoise(y, -0.3, 5), interpolatedNoise(y, 0.3, 5)) << y;
    }
    // Anywhere else it blends the four smoothed corners of its cell.
    const double points[][2] = {{0.25, 0.75}, {-3.9, 12.01}, {1234.5678, -87.125}, {-2e9, 2e9 + 0.5}, {7.5, -0.001}};
    for (const auto& p : points)
        for (int seed : {0, 99, -2147483647})
            EXPECT_EQ(interpolatedNoise(p[0], p[1], seed), referenceInterpolated(p[0], p[1], seed))
                << p[0] << " " << p[1] << " seed " << seed;
    // Halfway along a cell edge the cosine weight is one half.
    const double half = (smoothedNoise(2, 1, 0) + smoothedNoise(3, 1, 0)) * 0.5;
    EXPECT_NEAR(interpolatedNoise(2.5, 1.0, 0), half, 1e-12);
}

TEST(ValueNoiseTest, OctavesAreAWeightedMean)
{
    const double points[][2] = {{0.1, 0.2}, {3.7, -1.25}, {-12.5, 40.125}, {100.3, 0.9}};
    for (const auto& p : points) {
        const double one = interpolatedNoise(p[0], p[1], 9);
        const double two = interpolatedNoise(p[0] * 2, p[1] * 2, 9);
        const double four = interpolatedNoise(p[0] * 4, p[1] * 4, 9);
        EXPECT_EQ(valueNoise2D(p[0], p[1], 0.5, 1, 9), one);
        EXPECT_EQ(valueNoise2D(p[0], p[1], 0.0, 3, 9), one) << "persistence 0 keeps the first octave";
        EXPECT_NEAR(valueNoise2D(p[0], p[1], 0.5, 3, 9), (one + 0.5 * two + 0.25 * four) / 1.75, 1e-12);
        EXPECT_EQ(valueNoise2D(p[0], p[1], 0.5, 3, 9), valueNoise2D(p[0], p[1], 0.5, 3, 9));
    }
}

TEST(ValueNoiseTest, CountsAndValuesWithoutASensibleMeanGiveNumbersInRange)
{
    EXPECT_EQ(valueNoise2D(0.3, 0.3, 0.5, 0, 1), 0.0);
    EXPECT_EQ(valueNoise2D(0.3, 0.3, 0.5, -5, 1), 0.0);
    EXPECT_EQ(valueNoise2D(0.3, 0.7, 0.5, 1000000000, 1), valueNoise2D(0.3, 0.7, 0.5, MAX_NOISE_OCTAVES, 1));

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y, persistence;
        int octaves;
    };
    const Case cases[] = {
        {1e300, -1e300, 0.5, 24}, {inf, 0.5, 0.5, 3}, {nan, nan, 0.5, 3},  {3e9, 3e9, 0.5, 3},
        {0.3, 0.7, 1e300, 24},    {0.3, 0.7, 2.0, 24}, {0.3, 0.7, -1.0, 2}, {0.3, 0.7, 1e30, 24},
    };
    for (const Case& c : cases) {
        const double value = valueNoise2D(c.x, c.y, c.persistence, c.octaves, 4);
        EXPECT_TRUE(std::isfinite(value)) << c.x << " " << c.y << " p " << c.persistence;
        if (c.persistence >= 0.0) {
            EXPECT_GE(value, 0.0) << c.x << " " << c.y << " p " << c.persistence;
            EXPECT_LE(value, 1.0) << c.x << " " << c.y << " p " << c.persistence;
        }
    }
}

} // namespace
