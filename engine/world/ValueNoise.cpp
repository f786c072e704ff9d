#include "engine/world/ValueNoise.h"

#include <cmath>
#include <cstdint>

namespace Lanthorn {

namespace {

// The lattice value of m: 0 or 1, from bit 30 of an integer hash (arithmetic modulo 2^32).
double latticeValue(int32_t value)
{
    uint32_t m = static_cast<uint32_t>(value);
    m ^= m << 13;
    const uint32_t hash = m * (m * m * 15731u + 789221u) - 771171059u;
    return 1.0 - static_cast<double>((hash >> 30) & 1u);
}

// The whole part of x toward zero, held inside the int range so that far coordinates wrap
// the lattice instead of overflowing the conversion.
int truncated(double x)
{
    double whole = std::trunc(x);
    if (!std::isfinite(whole))
        return 0;
    if (!(std::fabs(whole) < 2147483520.0))
        whole = std::fmod(whole, 2147483520.0);
    return static_cast<int>(whole);
}

} // namespace

double smoothedNoise(int ix, int iy, int seed)
{
    // Lattice indices wrap like the 32-bit integers they are.
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(ix) + static_cast<uint32_t>(iy) * 57u +
                                           static_cast<uint32_t>(seed));
    auto at = [n](int32_t offset) {
        return latticeValue(static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(offset)));
    };
    const double corners = at(-58) + at(-56) + at(56) + at(58);
    const double sides = at(-1) + at(1) + at(-57) + at(57);
    const double centre = at(0);
    return corners * 0.0625 + sides * 0.125 + centre * 0.25;
}

double interpolatedNoise(double x, double y, int seed)
{
    const int ix = truncated(x);
    const int iy = truncated(y);
    const double fx = std::isfinite(x) ? x - std::trunc(x) : 0.0;
    const double fy = std::isfinite(y) ? y - std::trunc(y) : 0.0;
    const double pi = 3.141592653589793;
    const double wx = (1.0 - std::cos(fx * pi)) * 0.5;
    const double wy = (1.0 - std::cos(fy * pi)) * 0.5;
    // The four smoothed corners of the cell read the 4 x 4 lattice values around it; each is
    // hashed once. Sums of lattice values are exact, so this equals four smoothedNoise calls.
    const uint32_t base = static_cast<uint32_t>(ix) + static_cast<uint32_t>(iy) * 57u + static_cast<uint32_t>(seed);
    double lattice[4][4];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            lattice[row][column] = latticeValue(
                static_cast<int32_t>(base + static_cast<uint32_t>(column - 1) + static_cast<uint32_t>(row - 1) * 57u));
    auto smoothed = [&lattice](int column, int row) {
        const double corners = lattice[row - 1][column - 1] + lattice[row - 1][column + 1] +
                               lattice[row + 1][column - 1] + lattice[row + 1][column + 1];
        const double sides = lattice[row][column - 1] + lattice[row][column + 1] + lattice[row - 1][column] +
                             lattice[row + 1][column];
        return corners * 0.0625 + sides * 0.125 + lattice[row][column] * 0.25;
    };
    const double s00 = smoothed(1, 1);
    const double s10 = smoothed(2, 1);
    const double s01 = smoothed(1, 2);
    const double s11 = smoothed(2, 2);
    return (s00 * (1.0 - wx) + s10 * wx) * (1.0 - wy) + (s01 * (1.0 - wx) + s11 * wx) * wy;
}

double valueNoise2D(double x, double y, double persistence, int octaves, int seed)
{
    if (octaves <= 0)
        return 0.0;
    if (octaves > MAX_NOISE_OCTAVES)
        octaves = MAX_NOISE_OCTAVES;
    double total = 0.0;
    double weights = 0.0;
    double frequency = 1.0;
    double amplitude = 1.0;
    for (int i = 0; i < octaves; ++i) {
        total += amplitude * interpolatedNoise(x * frequency, y * frequency, seed);
        weights += amplitude;
        frequency *= 2.0;
        amplitude *= persistence;
    }
    if (weights == 0.0)
        return 0.0;
    const double mean = total / weights;
    if (std::isfinite(mean) || !std::isfinite(persistence) || persistence == 0.0)
        return std::isfinite(mean) ? mean : 0.0;
    // The weights of a large persistence overflow; the mean is the same with every weight
    // divided by the last one, which keeps them at most 1.
    total = 0.0;
    weights = 0.0;
    frequency = 1.0;
    for (int i = 0; i < octaves; ++i) {
        const double weight = std::pow(1.0 / persistence, octaves - 1 - i);
        total += weight * interpolatedNoise(x * frequency, y * frequency, seed);
        weights += weight;
        frequency *= 2.0;
    }
    return weights != 0.0 && std::isfinite(total / weights) ? total / weights : 0.0;
}

} // namespace Lanthorn
