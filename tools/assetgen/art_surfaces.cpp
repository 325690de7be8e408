// Surfaces: the honeycomb floor and its normal map, the tetrahedron and ring textures, the
// streak gradient. The honeycomb and the veins repeat seamlessly (the floor repeats 8 times).
#include <cmath>

#include "art.h"
#include "noise.h"

namespace {

// --- Honeycomb ---

// Pointy-top hexagons of circumradius 1. One tile holds 5 columns and 6 rows of cells, which
// is 5 x sqrt(3) = 8.66 by 9 lattice units: the cells are squeezed by 4% vertically to fit a
// square tile, too little to notice on a floor seen at a grazing angle.
constexpr int kHexColumns = 5;
constexpr int kHexRowPairs = 3;
constexpr float kSqrt3 = 1.7320508f;

struct HexCell {
  float edge;     // distance to the cell's outline, lattice units (0 on the wall's centre line)
  uint32_t id;    // the same for every pixel of a cell, wrapped across the tile's edges
};

HexCell NearestHex(float s, float t) {
  const float x = s * kHexColumns * kSqrt3;
  const float y = t * kHexRowPairs * 3;
  // two interleaved rectangular grids of centres: (i sqrt3, 3j) and (i sqrt3 + sqrt3/2, 3j + 1.5)
  const float ax = std::round(x / kSqrt3) * kSqrt3, ay = std::round(y / 3) * 3;
  const float bx = std::round((x - kSqrt3 / 2) / kSqrt3) * kSqrt3 + kSqrt3 / 2;
  const float by = std::round((y - 1.5f) / 3) * 3 + 1.5f;
  const bool useA = std::hypot(x - ax, y - ay) <= std::hypot(x - bx, y - by);
  const float cx = useA ? ax : bx, cy = useA ? ay : by;
  const float qx = std::fabs(x - cx), qy = std::fabs(y - cy);
  const float apothem = kSqrt3 / 2;
  const float measure = std::fmax(qx, 0.5f * qx + apothem * qy);  // = apothem on the outline
  int col = int(std::lround(cx / (kSqrt3 / 2)));                   // half-column index
  int row = int(std::lround(cy / 1.5f));
  col = ((col % (2 * kHexColumns)) + 2 * kHexColumns) % (2 * kHexColumns);
  row = ((row % (2 * kHexRowPairs)) + 2 * kHexRowPairs) % (2 * kHexRowPairs);
  return {apothem - measure, Hash(uint32_t(col), uint32_t(row), 77)};
}

constexpr float kWallHalfWidth = 0.1f;

// Height of the floor: walls at 1, a shallow dish inside each cell.
float HoneycombHeight(float s, float t) {
  const HexCell cell = NearestHex(s, t);
  const float wall = 1 - SmoothStep(kWallHalfWidth * 0.6f, kWallHalfWidth * 2.2f, cell.edge);
  const float dish = 0.12f * SmoothStep(0.0f, 0.85f, cell.edge);
  return wall * 1.0f + (1 - wall) * (0.25f - dish);
}

Field HoneycombHeightField(int w, int h) {
  Field field(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) field.at(x, y) = HoneycombHeight((x + 0.5f) / w, (y + 0.5f) / h);
  }
  return field;
}

}  // namespace

Canvas MakeHoneycomb(int w, int h, const Fonts&) {
  Canvas canvas(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float s = (x + 0.5f) / w, t = (y + 0.5f) / h;
      const HexCell cell = NearestHex(s, t);
      const float wall = 1 - SmoothStep(kWallHalfWidth * 0.6f, kWallHalfWidth * 2.2f, cell.edge);
      const float crest = std::exp(-std::pow(cell.edge / (kWallHalfWidth * 0.5f), 2.0f));
      const float shade = 0.75f + 0.5f * (float(cell.id >> 8) / 16777216.0f);
      const float grain = 0.06f * Fbm(s * 16, t * 16, 16, 16, 3, 0.5f, 5);
      // contact shadow where the dish meets the wall
      const float occlusion = 1 - 0.5f * std::exp(-std::pow((cell.edge - kWallHalfWidth * 2) / 0.15f, 2.0f));
      const Rgba cellColour{0.05f * shade, 0.085f * shade, 0.15f * shade, 1};
      const Rgba wallColour{0.32f, 0.44f, 0.62f, 1};
      Rgba c = Mix(cellColour, wallColour, wall);
      const float lift = 0.35f * crest + grain;
      c.r = (c.r + lift * 0.7f) * (wall > 0.5f ? 1 : occlusion);
      c.g = (c.g + lift * 0.85f) * (wall > 0.5f ? 1 : occlusion);
      c.b = (c.b + lift) * (wall > 0.5f ? 1 : occlusion);
      c.a = 1;
      canvas.at(x, y) = c;
    }
  }
  return canvas;
}

// Tangent-space normals of the honeycomb's height field: x along s, y along t (the direction
// in which rows advance, as loaded), z out of the floor; stored as 0.5 n + 0.5. Central
// differences wrap around the tile so the normals repeat like the picture.
Canvas MakeHoneycombNormals(int w, int h, const Fonts&) {
  Field height = HoneycombHeightField(w, h);
  BoxBlur(&height, 1, 1, true);  // soften the wall's edge over about a pixel
  const float strength = w / 64.0f;  // height units per texel → slope
  Canvas canvas(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float dx = (height.AtWrapped(x + 1, y) - height.AtWrapped(x - 1, y)) * 0.5f * strength;
      const float dy = (height.AtWrapped(x, y + 1) - height.AtWrapped(x, y - 1)) * 0.5f * strength;
      const float len = std::sqrt(dx * dx + dy * dy + 1);
      const float nx = -dx / len, ny = -dy / len, nz = 1 / len;
      canvas.at(x, y) = {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, nz * 0.5f + 0.5f, 1};
    }
  }
  return canvas;
}

// Each face of a tetrahedron maps the half of the texture below the diagonal: corners (0, 1),
// (0, 0), (1, 0) in (s, t). Fine engraved triangles in brushed steel, bright along the three
// edges of that half so every face shows its outline.
Canvas MakeTetraSurface(int w, int h, const Fonts&) {
  Canvas canvas(w, h);
  const float spacing = 1.0f / 12;
  const float pixel = 1.0f / w;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float s = (x + 0.5f) / w, t = (y + 0.5f) / h;
      const float brushed = 0.5f + 0.08f * Fbm(s * 4, t * 64, 4, 64, 3, 0.5f, 21);
      auto groove = [&](float v) {
        const float d = std::fabs(v / spacing - std::round(v / spacing)) * spacing;
        return std::exp(-std::pow(d / (pixel * 0.9f), 2.0f));
      };
      const float grooves = std::fmax(groove(s), std::fmax(groove(t), groove((s + t) * 0.5f)));
      // the face's edges at s = 0 and t = 0 lie on the texture's border, where repeat wrapping
      // filters in the opposite border: the rim runs along both borders so it stays bright
      const float border = std::fmin(std::fmin(s, 1 - s), std::fmin(t, 1 - t));
      const float edge = std::fmin(border, std::fabs(1 - s - t) * 0.70710678f);
      const float rim = std::exp(-std::pow(edge / 0.014f, 2.0f));
      const float v = Clamp01(brushed * (1 - 0.45f * grooves) * (1 - rim) + 0.95f * rim);
      canvas.at(x, y) = {v * 0.78f, v * 0.86f, v, 1};
    }
  }
  return canvas;
}

// Organic veins for the kernel's rings: cell borders of warped Worley noise, two scales.
Canvas MakeVeins(int w, int h, const Fonts&) {
  Canvas canvas(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float s = (x + 0.5f) / w, t = (y + 0.5f) / h;
      const float px = s * 4, py = t * 4;
      const float wx = px + 0.45f * Fbm(px, py, 4, 4, 4, 0.5f, 31);
      const float wy = py + 0.45f * Fbm(px + 5.2f, py + 1.3f, 4, 4, 4, 0.5f, 32);
      const WorleyResult big = Worley(wx, wy, 4, 4, 33);
      const WorleyResult fine = Worley(wx * 2, wy * 2, 8, 8, 34);
      const float vein = 1 - SmoothStep(0.0f, 0.09f, big.f2 - big.f1);
      const float thin = 1 - SmoothStep(0.0f, 0.06f, fine.f2 - fine.f1);
      const float glow = 1 - SmoothStep(0.0f, 0.35f, big.f2 - big.f1);
      const float mottle = 0.5f + 0.5f * Fbm(s * 8, t * 8, 8, 8, 4, 0.5f, 35);
      const float v = Clamp01(vein + 0.45f * thin * (1 - vein));
      Rgba c{0.05f + 0.06f * mottle, 0.02f + 0.03f * mottle, 0.12f + 0.1f * mottle, 1};
      c.r += 0.18f * glow + 0.35f * v;
      c.g += 0.08f * glow + 0.45f * v;
      c.b += 0.35f * glow + 0.85f * v;
      canvas.at(x, y) = {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), 1};
    }
  }
  return canvas;
}

// The tunnel's streaks take their colour from the first row, dark at s = 0 (far end) to white
// at s = 1 (the end nearest the camera). Every row is the same, so the row sampled doesn't matter.
Canvas MakeStreak(int w, int h, const Fonts&) {
  Canvas canvas(w, h);
  for (int x = 0; x < w; ++x) {
    const float s = (x + 0.5f) / w;
    const float ramp = std::pow(s, 1.6f);
    const float white = std::pow(s, 6.0f);
    const Rgba c{ramp * Mix(0.25f, 1, white), ramp * Mix(0.5f, 1, white), ramp, 1};
    for (int y = 0; y < h; ++y) canvas.at(x, y) = c;
  }
  return canvas;
}
