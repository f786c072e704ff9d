#pragma once
// Deterministic two-dimensional value noise: a hashed lattice of values 0 and 1, smoothed over
// each lattice point's neighbours, blended with a cosine curve and averaged over octaves of
// doubling frequency. The same arguments always give the same value, in 0 .. 1.

namespace Lanthorn {

// The most octaves `valueNoise2D` sums; larger counts are held to it.
constexpr int MAX_NOISE_OCTAVES = 24;

// The weighted mean of `octaves` octaves of noise at (x, y): octave i has frequency 2^i and
// weight persistence^i. 0 for an octave count of 0 or less and where the weights sum to 0
// or give no number (a persistence that is no number).
double valueNoise2D(double x, double y, double persistence, int octaves, int seed);
// One octave: the smoothed lattice values around (x, y) blended with a cosine curve. The
// lattice cell is found by truncation toward zero.
double interpolatedNoise(double x, double y, int seed);
// The lattice value at (ix, iy) averaged with its neighbours (weights 1/4, 1/8, 1/16).
double smoothedNoise(int ix, int iy, int seed);

} // namespace Lanthorn
