/*
 * Lays tiles out in a fixed six-column grid, shrinks each picture into a centred tile that keeps
 * its display aspect, puts it over its backdrop, and draws every label into a separate coverage
 * field that is blended over the whole sheet in one pass at the end. The two sketches draw
 * additively onto dark canvases: the glyph stream copies atlas cells chosen by Hash, and the
 * jellyfish projects mesh edges and Bézier tentacles through a fixed camera as chains of Gaussian
 * dots from Splat. Because every choice comes from Hash or HashFloat, repeated runs give identical
 * pictures.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace {

// Each grid cell is kTile square with a kLabelHeight strip below it, and kGap separates cells and
// frames the sheet; with six columns the sheet is 12 + 6 * (280 + 12) = 1764 pixels wide.
constexpr int kTile = 280;
constexpr int kLabelHeight = 30;
constexpr int kGap = 12;
constexpr int kColumns = 6;

// Straight-alpha "over" blending whose result is always opaque, so the alpha of `under` is never
// read.
Rgba Over(const Rgba& top, const Rgba& under) {
  return {top.r * top.a + under.r * (1 - top.a), top.g * top.a + under.g * (1 - top.a),
          top.b * top.a + under.b * (1 - top.a), 1};
}

}  // namespace

Canvas ComposeContactSheet(const std::vector<SheetTile>& tiles, const Font& labelFont) {
  // Ceiling division, so a partial last row still gets space: 23 tiles give (23 + 5) / 6 = 4 rows
  // and a height of 12 + 4 * 322 = 1300.
  const int rows = int((tiles.size() + kColumns - 1) / kColumns);
  const int width = kGap + kColumns * (kTile + kGap);
  const int height = kGap + rows * (kTile + kLabelHeight + kGap);
  Canvas sheet(width, height, Rgba{0.13f, 0.13f, 0.15f, 1});
  // The label field has the sheet's exact size, so values[i] lines up with pixels[i] in the final
  // blend.
  Field labels(width, height);
  Font::Style style;
  style.pixelHeight = 17;

  for (size_t i = 0; i < tiles.size(); ++i) {
    const SheetTile& tile = tiles[i];
    const int left = kGap + int(i % kColumns) * (kTile + kGap);
    const int top = kGap + int(i / kColumns) * (kTile + kLabelHeight + kGap);
    const float aspect = tile.displayAspect > 0 ? tile.displayAspect
                                                : float(tile.picture.width) / float(tile.picture.height);
    // Fits the picture inside the square along its longer side: a 1024 x 512 picture with no
    // displayAspect has aspect 2, becomes 280 x 140, and is centred 70 pixels below the tile's
    // top.
    const int w = aspect >= 1 ? kTile : int(std::lround(kTile * aspect));
    const int h = aspect >= 1 ? int(std::lround(kTile / aspect)) : kTile;
    const int x0 = left + (kTile - w) / 2, y0 = top + (kTile - h) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // box-filter the picture down to the tile
        const float u0 = float(x) / w, u1 = float(x + 1) / w, v0 = float(y) / h, v1 = float(y + 1) / h;
        Rgba sum;
        const int samples = 3;
        for (int sy = 0; sy < samples; ++sy) {
          for (int sx = 0; sx < samples; ++sx) {
            const Rgba p = tile.picture.Sample(Mix(u0, u1, (sx + 0.5f) / samples), Mix(v0, v1, (sy + 0.5f) / samples));
            sum.r += p.r;
            sum.g += p.g;
            sum.b += p.b;
            sum.a += p.a;
          }
        }
        const float n = samples * samples;
        Rgba p{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        // kNone and kBlack both keep the averaged colour and force it opaque. kChecker blends it
        // over 10-pixel squares counted from the tile's corner.
        switch (tile.backdrop) {
          case Backdrop::kNone: p.a = 1; break;
          case Backdrop::kBlack: p = {p.r, p.g, p.b, 1}; break;
          case Backdrop::kChecker: {
            const bool light = ((x / 10) + (y / 10)) % 2 == 0;
            const float g = light ? 0.42f : 0.28f;
            p = Over(p, Rgba{g, g, g, 1});
            break;
          }
        }
        sheet.at(x0 + x, y0 + y) = p;
      }
    }
    // The label's baseline is 21 pixels into the 30-pixel strip under the tile. Draw adds its
    // coverage into `labels` and not into the sheet.
    labelFont.Draw(tile.label, style, float(left + 2), float(top + kTile + 21), &labels);
  }
  // Runs after every tile is drawn, so labels stay on top: coverage 0 leaves a pixel unchanged and
  // coverage 1 replaces it with the label colour.
  for (size_t i = 0; i < sheet.pixels.size(); ++i) {
    sheet.pixels[i] = Mix(sheet.pixels[i], Rgba{0.92f, 0.93f, 0.96f, 1}, labels.values[i]);
  }
  return sheet;
}

namespace {

struct Vec3 {
  float x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero-length vector comes back unchanged, which avoids a division by zero for degenerate
// triangles and for normals that sum to nothing.
Vec3 Normalised(Vec3 a) {
  const float len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return len > 0 ? a * (1 / len) : a;
}

// Adds a Gaussian dot with weight exp(-d² / r²), measured from pixel centres. The loop box reaches
// 2 radii, where the weight is already e^-4, about 0.018, and is clipped to the canvas. Each
// colour channel saturates at 1, and alpha is left as it is.
void Splat(Canvas* canvas, float x, float y, Rgba colour, float radius) {
  const int x0 = int(std::floor(x - radius * 2)), x1 = int(std::ceil(x + radius * 2));
  const int y0 = int(std::floor(y - radius * 2)), y1 = int(std::ceil(y + radius * 2));
  for (int py = std::max(0, y0); py <= std::min(canvas->height - 1, y1); ++py) {
    for (int px = std::max(0, x0); px <= std::min(canvas->width - 1, x1); ++px) {
      const float d = std::hypot(px + 0.5f - x, py + 0.5f - y);
      const float w = std::exp(-(d * d) / (radius * radius));
      Rgba& p = canvas->at(px, py);
      p.r = std::min(1.0f, p.r + colour.r * w);
      p.g = std::min(1.0f, p.g + colour.g * w);
      p.b = std::min(1.0f, p.b + colour.b * w);
    }
  }
}

}  // namespace

Canvas SketchGlyphStream(const Canvas& atlas, int width, int height) {
  Canvas canvas(width, height, Rgba{0.02f, 0.03f, 0.06f, 1});
  // a window 6 units wide onto the text space (a third of the band), around the text's start
  const float unit = width / 6.0f;  // pixels per text-space unit
  const float left = 0.7f, top = 1.8f;
  float x = 1, y = 2;
  for (uint32_t i = 0; i < 150; ++i) {
    if (Hash(i, 0, 91) % 12 == 1) {
      y += 0.2f;
      x = 1;
    }
    const int column = int(Hash(i, 1, 92) % 8), row = int(Hash(i, 2, 93) % 8);
    for (int py = int((y - top) * unit); py < int((y - top + 0.2f) * unit); ++py) {
      for (int px = int((x - left) * unit); px < int((x - left + 0.3f) * unit); ++px) {
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        // Maps the pixel centre's offset inside the 0.3 x 0.2 cell to [0, 1), adds the cell's
        // column or row, and divides by 8 to reach the atlas's 8 x 8 grid. Only the atlas alpha is
        // used, as the amount of orange to add.
        const float s = (column + ((px + 0.5f) / unit + left - x) / 0.3f) / 8;
        const float t = (row + ((py + 0.5f) / unit + top - y) / 0.2f) / 8;
        const float a = atlas.Sample(s, t).a;
        Rgba& p = canvas.at(px, py);
        p.r = std::min(1.0f, p.r + 0.86f * a);
        p.g = std::min(1.0f, p.g + 0.36f * a);
        p.b = std::min(1.0f, p.b + 0.1f * a);
      }
    }
    // The pen advances by half the 0.3-unit cell width, so neighbouring glyph cells overlap.
    x += 0.15f;
  }
  return canvas;
}

Canvas SketchJellyfish(const BodyMesh& mesh, int width, int height) {
  Canvas canvas(width, height, Rgba{0.01f, 0.02f, 0.06f, 1});
  std::vector<Vec3> positions, normals(mesh.vertices.size(), Vec3{0, 0, 0});
  for (const BodyVertex& v : mesh.vertices) positions.push_back(Vec3{v.x, v.y, v.z} * 0.6f);
  for (const auto& t : mesh.triangles) {
    // (c - b) × (a - b) points the same way as (b - a) × (c - a), so for the counter-clockwise
    // bell it points outward. Each triangle contributes a unit normal, which gives every adjacent
    // face equal weight in the vertex average.
    const Vec3 n = Normalised(Cross(positions[t[2]] - positions[t[1]], positions[t[0]] - positions[t[1]]));
    for (uint16_t i : t) normals[i] = normals[i] + n;
  }
  for (Vec3& n : normals) n = Normalised(n);

  // the scene's camera: 7 units away, 65 degrees vertical field of view; turned a little
  const float focal = height / 2 / std::tan(32.5f * 3.14159265f / 180);
  const float turn = 0.5f;
  auto project = [&](Vec3 p, float* sx, float* sy) {
    const float x = p.x * std::cos(turn) + p.z * std::sin(turn);
    const float z = -p.x * std::sin(turn) + p.z * std::cos(turn);
    const float depth = 7 - z;
    *sx = width / 2.0f + x / depth * focal * 1.6f;
    *sy = height * 0.42f - p.y / depth * focal * 1.6f;
  };
  auto line = [&](Vec3 a, Vec3 b, Rgba colour, float radius) {
    float ax, ay, bx, by;
    project(a, &ax, &ay);
    project(b, &bx, &by);
    // Takes two steps per projected pixel, with at least one. Because k runs up to `steps`
    // inclusive, both endpoints get a dot and the dots overlap into a continuous stroke.
    const int steps = std::max(1, int(std::hypot(bx - ax, by - ay) * 2));
    for (int k = 0; k <= steps; ++k) {
      const float f = float(k) / steps;
      Splat(&canvas, Mix(ax, bx, f), Mix(ay, by, f), colour, radius);
    }
  };
  for (const auto& t : mesh.triangles) {
    for (int e = 0; e < 3; ++e) line(positions[t[e]], positions[t[(e + 1) % 3]], Rgba{0.05f, 0.06f, 0.07f, 1}, 0.6f);
  }
  for (size_t i = 0; i < positions.size(); ++i) {
    // Each tentacle runs from the vertex to twice the point one unit along its normal. The jitter
    // in each axis lies in [-w, w], with w = 1 - normal component, so it is smallest along the
    // direction the normal already points.
    const Vec3 base = positions[i], tip = (positions[i] + normals[i]) * 2;
    const Vec3 w{1 - normals[i].x, 1 - normals[i].y, 1 - normals[i].z};
    auto jitter = [&](uint32_t k) {
      return Vec3{w.x * (HashFloat(uint32_t(i), k, 1) * 2 - 1), w.y * (HashFloat(uint32_t(i), k, 2) * 2 - 1),
                  w.z * (HashFloat(uint32_t(i), k, 3) * 2 - 1)};
    };
    const Vec3 c0 = tip * HashFloat(uint32_t(i), 0, 4) + jitter(5);
    const Vec3 c1 = tip * HashFloat(uint32_t(i), 0, 6) + jitter(7);
    Vec3 previous = base;
    for (int k = 1; k <= 20; ++k) {
      const float u = k / 20.0f, m = 1 - u;
      // Cubic Bézier in Bernstein form, evaluated at 20 steps from u = 1/20 to 1. Each segment is
      // joined to the previous point, so the curve starts at the base and ends exactly at the tip.
      const Vec3 p = base * (m * m * m) + c0 * (3 * u * m * m) + c1 * (3 * u * u * m) + tip * (u * u * u);
      line(previous, p, Rgba{0.04f, 0.08f, 0.12f, 1}, 0.7f);
      previous = p;
    }
    float sx, sy;
    project(tip, &sx, &sy);
    Splat(&canvas, sx, sy, Rgba{0.7f, 0.5f, 1, 1}, 2.5f);
  }
  return canvas;
}
