#include "engine/core/CRandom.h"

#include <cstdint>

namespace Lanthorn {

namespace {

// The shared state; unsigned 32-bit arithmetic wraps modulo 2^32 as the generator needs.
uint32_t g_state = 1;

} // namespace

void crtSrand(unsigned seed)
{
    g_state = seed;
}

int crtRand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFF);
}

unsigned crtGetState()
{
    return g_state;
}

void crtSetState(unsigned state)
{
    g_state = state;
}

} // namespace Lanthorn
