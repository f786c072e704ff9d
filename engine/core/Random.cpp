#include "engine/core/Random.h"

#include <climits>
#include <cmath>

namespace Lanthorn {

namespace {

RandomState g_state;

// The largest generator output; dividing by it maps the output onto [0, 1].
constexpr double OUTPUT_MAX = 4294967295.0;

// The next output as a fraction u in [0, 1], both ends possible.
double nextUnit()
{
    return double(randomNext()) / OUTPUT_MAX;
}

// The span max - 1 - min of the integer ranges, formed in single precision.
float integerSpan(float min, float max)
{
    return max - 1.0f - min;
}

} // namespace

// [SECTION] Generator state

std::uint32_t randomNext()
{
    g_state.x = 69069u * g_state.x + 12345u;

    g_state.y ^= g_state.y << 13;
    g_state.y ^= g_state.y >> 17;
    g_state.y ^= g_state.y << 5;

    const std::uint64_t t = 698769069ull * g_state.z + g_state.c;
    g_state.z = std::uint32_t(t);
    g_state.c = std::uint32_t(t >> 32);

    return g_state.x + g_state.y + g_state.z;
}

RandomState getRandomState()
{
    return g_state;
}

void setRandomState(const RandomState& state)
{
    g_state = state;
}

// [SECTION] Ranges

double randomDouble(const double& min, const double& max)
{
    return nextUnit() * (max - min) + min;
}

float randomFloat(const float& min, const float& max)
{
    const float u = float(randomNext()) / float(OUTPUT_MAX);
    return u * (max - min) + min;
}

int randomInt(const int& min, const int& max)
{
    if (min == max)
        return min;
    const float span = integerSpan(float(min), float(max));
    const double value = double(min) + nextUnit() * double(span) + 0.5;
    // Bounds near the ends of the int range can round past them in single precision.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value); // truncates toward zero
}

unsigned randomUnsigned(const unsigned& min, const unsigned& max)
{
    if (min == max)
        return min;
    const float span = integerSpan(float(min), float(max));
    const double value = double(min) + nextUnit() * double(span);
    // randomUnsigned(0, 4294967295) reaches 2^32 for the largest output (the span rounds up
    // in single precision); a reversed range can go below 0.
    if (value >= double(UINT_MAX))
        return UINT_MAX;
    if (value <= 0.0)
        return 0u;
    return unsigned(value);
}

// [SECTION] Numeric helpers

double powInt(double x, int n)
{
    // The magnitude of n as unsigned, so that INT_MIN needs no special case.
    unsigned bits = n < 0 ? 0u - unsigned(n) : unsigned(n);
    double result = 1.0;
    double square = x;
    while (bits != 0) {
        if (bits & 1u)
            result *= square;
        bits >>= 1;
        if (bits != 0)
            square *= square;
    }
    return n < 0 ? 1.0 / result : result;
}

double roundTo(const double& value, const int& decimals)
{
    // From 2^52 on a double has no fraction left to round; this also passes infinities and
    // NaN through and keeps value * factor from overflowing.
    if (!(std::fabs(value) < 4503599627370496.0))
        return value;
    const int places = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
    long long factor = 1;
    for (int i = 0; i < places; ++i)
        factor *= 10;
    const double f = double(factor);
    if (value >= 0.0)
        return std::floor(value * f + 0.5) / f;
    return std::ceil(value * f - 0.5) / f;
}

} // namespace Lanthorn
