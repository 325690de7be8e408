// Backdrops drawn over the whole picture band: night clouds, the golden flare, deep space.
// They are laid out in band coordinates (see kBandAspect) so that round things stay round
// once the band stretches them to 16:9.
#include <cmath>

#include "art.h"
#include "noise.h"

namespace {

struct BandPoint {
  float x, y;  // x in [0, 16/9], y in [0, 1] from the top of the band
};

BandPoint Band(int x, int y, int w, int h, bool rowZeroAtBottom) {
  const float by = (y + 0.5f) / h;
  return {(x + 0.5f) / w * kBandAspect, rowZeroAtBottom ? 1 - by : by};
}

}  // namespace

// Shown through the tree's cloud pass with texture (0, 0) at the top-left of the band. It may
// be scrolled by its shader, so it repeats: 7 x 4 noise cells keep the 16:9 proportions.
Canvas MakeClouds(int w, int h, const Fonts&) {
  Canvas canvas(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float s = (x + 0.5f) / w, t = (y + 0.5f) / h;
      const float px = s * 7, py = t * 4;
      const float warpX = 0.6f * Fbm(px + 2.1f, py, 7, 4, 3, 0.5f, 41);
      const float warpY = 0.6f * Fbm(px, py + 4.7f, 7, 4, 3, 0.5f, 42);
      const float f = Fbm(px + warpX, py + warpY, 7, 4, 6, 0.52f, 43);
      const float density = SmoothStep(-0.35f, 0.75f, f);
      const float rim = SmoothStep(0.2f, 0.6f, f) * (1 - SmoothStep(0.6f, 0.9f, f));
      canvas.at(x, y) = {0.018f + 0.085f * density + 0.02f * rim, 0.024f + 0.11f * density + 0.03f * rim,
                         0.045f + 0.17f * density + 0.05f * rim, 1};
    }
  }
  return canvas;
}

// The tetras scene shows this unflipped over the band (texture (0, 0) at the top-left), scrolled
// by up to 0.4 with clamping to a black border; its light shafts start at the centre. So: a bright
// core in the middle, rays, and black well inside every edge.
Canvas MakeGoldenFlare(int w, int h, const Fonts&) {
  Canvas canvas(w, h);
  const float cx = kBandAspect / 2, cy = 0.5f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const BandPoint p = Band(x, y, w, h, false);
      const float dx = p.x - cx, dy = p.y - cy;
      const float r = std::hypot(dx, dy);
      const float angle = std::atan2(dy, dx);
      const float core = std::exp(-std::pow(r / 0.03f, 2.0f));
      const float glow = 0.85f / (1 + std::pow(r / 0.075f, 2.0f));
      const float wide = 0.8f * std::exp(-std::pow(r / 0.3f, 2.0f));
      float rays = 0;
      for (int k = 0; k < 6; ++k) {  // six long rays, alternating in length
        const float a = angle - (0.35f + k * 3.14159265f / 3);
        const float across = std::fabs(std::sin(a)) * r;
        const float along = std::cos(a) * r;
        if (along > 0) rays += std::exp(-std::pow(across / 0.0035f, 2.0f)) * std::exp(-along / (k % 2 ? 0.12f : 0.24f));
      }
      const float ring = 0.08f * std::exp(-std::pow((r - 0.27f) / 0.015f, 2.0f));
      const float fade = 1 - SmoothStep(0.32f, 0.49f, r);
      const float white = core + 0.6f * rays;
      const float gold = glow + ring;
      canvas.at(x, y) = {Clamp01((white + gold * 1.0f + wide * 0.75f) * fade),
                         Clamp01((white + gold * 0.72f + wide * 0.38f) * fade),
                         Clamp01((white * 0.9f + gold * 0.3f + wide * 0.08f) * fade), 1};
    }
  }
  return canvas;
}

// The jellyfish scene draws this with the render-target orientation (texture t = 0 at the
// bottom of the band), so it is composed upright and stored with row 0 at the band's bottom.
Canvas MakeSpace(int w, int h, const Fonts&) {
  Canvas canvas(w, h);
  const float starCell = 0.018f;  // band heights
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const BandPoint p = Band(x, y, w, h, true);
      const float wx = p.x * 2.2f + 0.8f * Fbm(p.x * 1.5f, p.y * 1.5f, 0, 0, 4, 0.5f, 51);
      const float wy = p.y * 2.2f + 0.8f * Fbm(p.x * 1.5f + 9, p.y * 1.5f, 0, 0, 4, 0.5f, 52);
      const float cloud = SmoothStep(-0.35f, 0.5f, Fbm(wx, wy, 0, 0, 6, 0.55f, 53));
      const float hue = SmoothStep(-0.4f, 0.4f, Fbm(p.x * 1.2f + 20, p.y * 1.2f, 0, 0, 3, 0.5f, 54));
      const float dust = SmoothStep(0.1f, 0.7f, Fbm(wx * 3, wy * 3, 0, 0, 4, 0.5f, 55));
      // night gradient, a little lighter towards the bottom of the band
      Rgba c{0.008f, 0.014f + 0.012f * p.y, 0.045f + 0.04f * p.y, 1};
      // a broad diagonal band where the nebula gathers, lower left to upper right
      const float band = std::exp(-std::pow((p.y - 0.78f + 0.26f * p.x) / 0.32f, 2.0f));
      const float n = cloud * cloud * (0.3f + 0.7f * band) * (0.5f + 0.5f * dust);
      c.r += n * Mix(0.06f, 0.4f, hue);
      c.g += n * Mix(0.15f, 0.14f, hue);
      c.b += n * Mix(0.48f, 0.52f, hue);
      // stars: at most one per cell, brightness strongly skewed to faint
      const int cx = int(p.x / starCell), cy = int(p.y / starCell);
      float star = 0;
      for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
          const uint32_t ix = uint32_t(cx + ox), iy = uint32_t(cy + oy);
          if (HashFloat(ix, iy, 56) > 0.4f) continue;
          const float sx = (float(cx + ox) + HashFloat(ix, iy, 57)) * starCell;
          const float sy = (float(cy + oy) + HashFloat(ix, iy, 58)) * starCell;
          const float bright = std::pow(HashFloat(ix, iy, 59), 5.0f) * 1.1f + 0.06f;
          const float size = 0.0011f + 0.0016f * bright;
          const float d = std::hypot(p.x - sx, p.y - sy);
          star += bright * std::exp(-std::pow(d / size, 2.0f));
        }
      }
      const float tint = HashFloat(uint32_t(cx), uint32_t(cy), 60);
      c.r += star * Mix(0.8f, 1.0f, tint);
      c.g += star * 0.9f;
      c.b += star * Mix(1.0f, 0.85f, tint);
      canvas.at(x, y) = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1};
    }
  }
  return canvas;
}
