/*
 * Builds every noise from one integer hash of (x, y, seed). Gradient and Worley noise hash their
 * lattice cells after wrapping them by the period, so the result tiles, and Fbm stacks gradient
 * noise at doubling frequency and period. No function keeps state between calls.
 */
#include "noise.h"

#include <cmath>

// The three inputs are multiplied by separate constants and combined with XOR, then mixed with
// alternating shifts and multiplies, so that nearby inputs give unrelated outputs.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ x * 0x85EBCA6Bu ^ y * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float HashFloat(uint32_t x, uint32_t y, uint32_t seed) {
  // Keeps the top 24 bits, which a float holds exactly, so the largest result is (2^24 - 1) /
  // 2^24, just below 1.
  return float(Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

namespace {

int Wrap(int i, int period) {
  // A period of 0 or less leaves the index alone. Otherwise negative indices fold back into range:
  // Wrap(-1, 4) = 3.
  if (period <= 0) return i;
  i %= period;
  return i < 0 ? i + period : i;
}

// The quintic 6t^5 - 15t^4 + 10t^3 has zero first and second derivatives at 0 and 1, so no creases
// show at lattice lines.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// 256 unit gradients evenly around the circle, picked by the corner's hash.
struct GradientTable {
  float x[256], y[256];
  GradientTable() {
    for (int i = 0; i < 256; ++i) {
      x[i] = float(std::cos(i * 6.283185307179586 / 256));
      y[i] = float(std::sin(i * 6.283185307179586 / 256));
    }
  }
};
const GradientTable kGradients;

float Corner(int ix, int iy, float dx, float dy, int px, int py, uint32_t seed) {
  // The hash's top 8 bits choose one of the 256 gradients.
  const uint32_t h = Hash(uint32_t(Wrap(ix, px)), uint32_t(Wrap(iy, py)), seed) >> 24;
  return kGradients.x[h] * dx + kGradients.y[h] * dy;
}

}  // namespace

float GradientNoise(float x, float y, int periodX, int periodY, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const float dx = x - fx, dy = y - fy;
  const float n00 = Corner(ix, iy, dx, dy, periodX, periodY, seed);
  const float n10 = Corner(ix + 1, iy, dx - 1, dy, periodX, periodY, seed);
  const float n01 = Corner(ix, iy + 1, dx, dy - 1, periodX, periodY, seed);
  const float n11 = Corner(ix + 1, iy + 1, dx - 1, dy - 1, periodX, periodY, seed);
  const float u = Fade(dx), v = Fade(dy);
  const float a = n00 + (n10 - n00) * u;
  const float b = n01 + (n11 - n01) * u;
  return (a + (b - a) * v) * 1.4142135f;  // unit gradients reach about +-0.707
}

float Fbm(float x, float y, int periodX, int periodY, int octaves, float gain, uint32_t seed) {
  float sum = 0, amplitude = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Each octave gets its own seed, offset by 101 per octave. Dividing by the summed amplitudes
    // (1.75 for three octaves at gain 0.5) keeps the result about [-1, 1].
    sum += amplitude * GradientNoise(x, y, periodX, periodY, seed + uint32_t(o) * 101u);
    norm += amplitude;
    amplitude *= gain;
    x *= 2;
    y *= 2;
    periodX *= 2;
    periodY *= 2;
  }
  return sum / norm;
}

WorleyResult Worley(float x, float y, int periodX, int periodY, uint32_t seed) {
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  WorleyResult result{1e9f, 1e9f, 0};
  for (int oy = -1; oy <= 1; ++oy) {
    for (int ox = -1; ox <= 1; ++ox) {
      const int cx = ix + ox, cy = iy + oy;
      const uint32_t wx = uint32_t(Wrap(cx, periodX)), wy = uint32_t(Wrap(cy, periodY));
      // The feature point is hashed from the wrapped cell but placed in the unwrapped one, so
      // distances stay continuous across the period.
      const float px = float(cx) + HashFloat(wx, wy, seed);
      const float py = float(cy) + HashFloat(wx, wy, seed + 7u);
      const float d = std::hypot(px - x, py - y);
      // When a point is nearer than the current nearest, the old nearest moves to second place.
      // The 1e9 starting values are replaced by the first points tested.
      if (d < result.f1) {
        result.f2 = result.f1;
        result.f1 = d;
        result.cell = Hash(wx, wy, seed + 13u);
      } else if (d < result.f2) {
        result.f2 = d;
      }
    }
  }
  return result;
}
