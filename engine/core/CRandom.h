#pragma once
// The C library's random generator, exactly as the deals use it.
//
// Every deal of the game is drawn from this generator after seeding it, so the same seed
// gives the same deal on every machine and build: a linear congruential generator with one
// process-wide state (state = state * 214013 + 2531011 modulo 2^32, result bits 16-30).
// It belongs to the main thread; other threads must not draw from it. The quick save keeps
// and restores its state.

namespace Lanthorn {

// Sets the state to the seed, as srand does.
void crtSrand(unsigned seed);

// Advances the state and returns the next number, from 0 to 32767, as rand does.
// Until the first crtSrand the state is 1, as after srand(1).
int crtRand();

// The current state, for a quick save or a test to keep.
unsigned crtGetState();

// Restores a state kept by crtGetState; the draws then go on from there.
void crtSetState(unsigned state);

} // namespace Lanthorn
