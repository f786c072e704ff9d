#include "engine/core/CRandom.h"

#include <cstdint>

namespace Lanthorn {

namespace {

// The shared state; unsigned 32-bit arithmetic wraps modulo 2^32 as the generator needs.
uint32_t g_crandomState = 1;

} // namespace

void crtSrand(unsigned seed)
{
    g_crandomState = seed;
}

int crtRand()
{
    g_crandomState = g_crandomState * 214013u + 2531011u;
    return static_cast<int>((g_crandomState >> 16) & 0x7FFF);
}

unsigned crtGetState()
{
    return g_crandomState;
}

void crtSetState(unsigned state)
{
    g_crandomState = state;
}

} // namespace Lanthorn
