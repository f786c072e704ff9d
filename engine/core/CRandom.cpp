#include "engine/core/CRandom.h"

#include <cstdint>

namespace Lanthorn {

namespace {

// The shared state; unsigned 32-bit arithmetic wraps modulo 2^32 as the generator needs.
uint32_t g_crtState = 1;

} // namespace

void crtSrand(unsigned seed)
{
    g_crtState = seed;
}

int crtRand()
{
    g_crtState = g_crtState * 214013u + 2531011u;
    return static_cast<int>((g_crtState >> 16) & 0x7FFF);
}

unsigned crtGetState()
{
    return g_crtState;
}

void crtSetState(unsigned state)
{
    g_crtState = state;
}

} // namespace Lanthorn
