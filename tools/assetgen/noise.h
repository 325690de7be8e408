// Deterministic procedural noise for the asset generator: integer hashes, periodic gradient
// noise and fBm, periodic Worley (cell) distances. Pure functions of their arguments: no
// global state, no C library rand(), so every build draws the same pictures.
#pragma once

#include <cstdint>

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed);
float HashFloat(uint32_t x, uint32_t y, uint32_t seed);  // in [0, 1)

// Gradient noise in about [-1, 1], repeating every periodX along x and periodY along y
// (lattice units); a period of 0 means no repetition on that axis.
float GradientNoise(float x, float y, int periodX, int periodY, uint32_t seed);

// Sum of `octaves` gradient noises, each twice the frequency and `gain` times the amplitude of
// the one before; the periods double with the frequency, so the sum repeats like octave 0.
// Normalised to about [-1, 1].
float Fbm(float x, float y, int periodX, int periodY, int octaves, float gain, uint32_t seed);

struct WorleyResult {
  float f1;  // distance to the nearest feature point (lattice units)
  float f2;  // distance to the second nearest
  uint32_t cell;  // hash of the nearest point's cell, for per-cell variation
};

// One jittered feature point per lattice cell; the lattice repeats every period cells.
WorleyResult Worley(float x, float y, int periodX, int periodY, uint32_t seed);
