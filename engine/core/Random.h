#pragma once
// The engine's own random numbers and two small numeric helpers.
//
// One process-wide KISS generator (Marsaglia's published example seeds) feeds everything that
// should look random but need not be reproducible by a game number: card rotations, random
// turn-ups, wildcard and joker marks, particles, effects and background choice. It is never
// reseeded, so the sequence is the same on every start. Deals do not use it; they draw from
// the C library generator of CRandom.h, seeded per game.
//
// The range functions keep their long-standing rounding, which callers rely on:
// `randomInt(min, max)` gives [min, max - 1] with the two end values at half weight (so
// `randomInt(0, 1)` is always 0), and `randomUnsigned(min, max)` gives [min, max - 2] and
// max - 1 only for the generator's largest output (so `randomUnsigned(0, 2)` is practically
// always 0). The generator belongs to the main thread.
//
// [SECTION] Generator state
// [SECTION] Ranges
// [SECTION] Numeric helpers

#include <cstdint>

namespace Lanthorn {

// [SECTION] Generator state

// The four words of the KISS generator.
struct RandomState {
    std::uint32_t x = 123456789u;
    std::uint32_t y = 362436000u;
    std::uint32_t z = 521288629u;
    std::uint32_t c = 7654321u;
};

// Advances the generator one step and returns its 32-bit output.
std::uint32_t randomNext();

// The current state, for a test (or a debugging session) to keep and restore.
RandomState getRandomState();

// Restores a state kept by getRandomState; the draws then go on from there. A default
// RandomState is the state at program start. The game itself never calls this.
void setRandomState(const RandomState& state);

// [SECTION] Ranges

// A double from min to max, both ends possible (max < min works and mirrors the range).
double randomDouble(const double& min, const double& max);

// A float from min to max in single precision, both ends possible. Always advances the
// generator, even when min equals max.
float randomFloat(const float& min, const float& max);

// An int from min to max - 1; the end values come half as often as the others. Equal bounds
// give min without advancing the generator. Meant for non-negative bounds; results that
// would leave the int range are clamped to it.
int randomInt(const int& min, const int& max);

// An unsigned from min to max - 2, plus max - 1 for the generator's largest output. Equal
// bounds give min without advancing the generator. `randomUnsigned(0, 4294967295)` gives a
// random bit pattern. Results that would leave the unsigned range are clamped to it.
unsigned randomUnsigned(const unsigned& min, const unsigned& max);

// [SECTION] Numeric helpers

// x to the power n by repeated squaring; negative n gives 1 / x^|n|, n = 0 gives 1.
double powInt(double x, int n);

// The value rounded to `decimals` places (0 to 9; others are clamped into that range),
// halves away from zero: roundTo(2.5, 0) is 3, roundTo(-2.5, 0) is -3. Values too large to
// carry a fraction, infinities and NaN come back unchanged.
double roundTo(const double& value, const int& decimals);

} // namespace Lanthorn
