// Sprites: small square pictures with their shape in alpha, transparent at every edge.
#include <cmath>

#include "art.h"
#include "noise.h"

namespace {

// Calls shape(x, y) with x, y in [-1, 1] at every pixel centre.
template <typename Shape>
Canvas Paint(int w, int h, Shape shape) {
  Canvas canvas(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      canvas.at(x, y) = shape((x + 0.5f) / w * 2 - 1, (y + 0.5f) / h * 2 - 1);
    }
  }
  return canvas;
}

// Additive sprites (blend one, one): the colour must reach black where the sprite ends.
Rgba Additive(float intensity, float r, float g, float b) {
  const float i = Clamp01(intensity);
  return {r * i, g * i, b * i, i};
}

// Alpha-blended sprites: constant white colour, shape in alpha only, so filtering at the rim
// mixes in white rather than black (no dark fringe).
Rgba Straight(float alpha) { return {1, 1, 1, Clamp01(alpha)}; }

float Gauss(float x, float width) { return std::exp(-(x * x) / (width * width)); }

// Distance measure of a hexagon with flat top and bottom: 1 on the outline of the hexagon whose
// corners lie on the unit circle.
float HexMeasure(float x, float y) {
  x = std::fabs(x);
  y = std::fabs(y);
  return std::fmax(y, 0.8660254f * x + 0.5f * y) / 0.8660254f;
}

float EdgeWindow(float x, float y) {  // 1 inside, 0 at the sprite's border
  return 1 - SmoothStep(0.9f, 0.985f, std::fmax(std::fabs(x), std::fabs(y)));
}

}  // namespace

// The octopus balls are composited front to back with (1 - destination alpha,
// 1 - source alpha), which takes the source colour unweighted: the colour is premultiplied
// (colour = alpha x shade) so the corners add nothing. Each ball is a small lit sphere (light
// from the upper left and the viewer; row 0 is the quad's bottom edge) with a broad soft
// highlight and its limb falling off to a dark rim, inside a faint halo: the sphere's alpha
// falls from 1 to about a quarter at its outline, the halo's from there to 0 at the quad's
// inscribed circle. The shade stays grey: the scene gives the hue.
Canvas MakeBallSprite(int w, int h, const Fonts&) {
  const float lx = -0.42f, ly = 0.5f, lz = 0.757f;  // unit vector towards the light
  return Paint(w, h, [=](float x, float y) {
    const float r = std::hypot(x, y);
    const float sphere = 1 - SmoothStep(0.22f, 0.7f, r);
    const float halo = 0.25f * (1 - SmoothStep(0.5f, 0.96f, r));
    const float alpha = std::fmax(sphere, halo);
    // the sphere of radius 0.7 under the sprite
    const float sx = x / 0.7f, sy = y / 0.7f;
    const float nz = std::sqrt(std::fmax(0.0f, 1 - sx * sx - sy * sy));
    const float diffuse = std::fmax(0.0f, sx * lx + sy * ly + nz * lz);
    const float limb = SmoothStep(0.0f, 0.5f, nz);  // dark towards the outline
    // a broad soft highlight up and left of the middle: the chain's balls overlap so closely
    // that only a wide one survives as a bright line along the tube
    const float highlight = Gauss(std::hypot(x + 0.16f, y - 0.19f), 0.32f);
    const float shade = Clamp01(0.05f + 0.55f * diffuse * limb + 0.5f * highlight);
    const float c = Mix(0.5f, shade, sphere / alpha) * alpha;  // the halo is a mid grey
    return Rgba{c, c, c, alpha};
  });
}

Canvas MakeSquareSprite(int w, int h, const Fonts&) {
  return Paint(w, h, [](float x, float y) {
    const float box = std::fmax(std::fabs(x), std::fabs(y));
    const float d = box - 0.74f;
    const float line = Gauss(d, 0.035f) + 0.35f * Gauss(d, 0.13f);
    const float fill = 0.1f * (1 - SmoothStep(0.6f, 0.74f, box));
    return Additive((line + fill) * EdgeWindow(x, y), 1, 1, 1);
  });
}

Canvas MakeRoundSprite(int w, int h, const Fonts&) {
  return Paint(w, h, [](float x, float y) {
    const float r = std::hypot(x, y);
    return Straight(Gauss(r, 0.55f) * (1 - SmoothStep(0.75f, 0.97f, r)));
  });
}

// A lens-blur disc: flat body, slightly brighter rim.
Canvas MakeRoundBokehSprite(int w, int h, const Fonts&) {
  return Paint(w, h, [](float x, float y) {
    const float r = std::hypot(x, y);
    const float body = 0.5f * (1 - SmoothStep(0.74f, 0.86f, r));
    const float rim = 0.4f * Gauss(r - 0.8f, 0.06f);
    return Straight((body + rim) * (1 - SmoothStep(0.9f, 0.98f, r)));
  });
}

Canvas MakeHexSprite(int w, int h, const Fonts&) {
  return Paint(w, h, [](float x, float y) {
    const float d = HexMeasure(x, y) - 0.8f;
    return Straight((Gauss(d, 0.03f) + 0.3f * Gauss(d, 0.1f)) * EdgeWindow(x, y));
  });
}

Canvas MakeHexBokehSprite(int w, int h, const Fonts&) {
  return Paint(w, h, [](float x, float y) {
    const float m = HexMeasure(x, y);
    const float outline = 0.7f * Gauss(m - 0.8f, 0.035f);
    const float fill = 0.22f * (1 - SmoothStep(0.76f, 0.82f, m));
    return Straight((outline + fill) * EdgeWindow(x, y));
  });
}

// Added with (one, one) on the jellyfish tips and the kernel sparks.
Canvas MakeLilacFlare(int w, int h, const Fonts&) {
  return Paint(w, h, [](float x, float y) {
    const float r = std::hypot(x, y);
    const float core = Gauss(r, 0.09f);
    const float glow = 0.55f * Gauss(r, 0.32f) + 0.25f / (1 + (r / 0.12f) * (r / 0.12f));
    const float star = 0.35f * (Gauss(x, 0.025f) * Gauss(y, 0.6f) + Gauss(y, 0.025f) * Gauss(x, 0.6f));
    const float intensity = (core + glow + star) * (1 - SmoothStep(0.55f, 0.97f, r));
    const float white = Clamp01(core * 1.2f);
    return Additive(intensity, Mix(0.72f, 1, white), Mix(0.5f, 1, white), 1);
  });
}

namespace {

Canvas MakeSmoke(int w, int h, uint32_t seed) {
  return Paint(w, h, [seed](float x, float y) {
    // a lumpy outline: the radius is warped by low noise, the body by finer noise
    const float wx = x + 0.25f * Fbm(x * 1.5f + 3, y * 1.5f, 0, 0, 3, 0.5f, seed);
    const float wy = y + 0.25f * Fbm(x * 1.5f, y * 1.5f + 7, 0, 0, 3, 0.5f, seed + 1);
    const float r = std::hypot(wx, wy);
    const float body = 0.55f + 0.45f * Fbm(x * 3 + 11, y * 3, 0, 0, 5, 0.55f, seed + 2);
    const float density = Clamp01(body) * (1 - SmoothStep(0.15f, 0.8f, r)) *
                          (1 - SmoothStep(0.86f, 0.98f, std::hypot(x, y)));
    return Additive(density * 0.8f, 1, 1, 1);
  });
}

}  // namespace

Canvas MakeSmoke1(int w, int h, const Fonts&) { return MakeSmoke(w, h, 101); }
Canvas MakeSmoke2(int w, int h, const Fonts&) { return MakeSmoke(w, h, 202); }
Canvas MakeSmoke3(int w, int h, const Fonts&) { return MakeSmoke(w, h, 303); }
Canvas MakeSmoke4(int w, int h, const Fonts&) { return MakeSmoke(w, h, 404); }
