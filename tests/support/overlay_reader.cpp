/*
 * Reads text back from a window picture by matching each character cell of an overlay layout
 * against glyph templates rendered from the font atlas. Read first builds one template per
 * character code 33 to 126 with Template, which samples the atlas through SampleAlpha the way
 * GL_LINEAR filtering with clamped edges does. It then takes each cell's brightness, treats a dim
 * cell as a space, and picks the character whose template scores highest by Cosine. Cosine ignores
 * overall scale, so the line's colour does not change which glyph wins. FromTop turns a top-down
 * picture into the bottom-up row order Read expects.
 */
#include "support/overlay_reader.h"

#include <algorithm>
#include <cmath>

namespace overlayreader {

namespace {

// The atlas's alpha at texture coordinates (s, t), filtered as GL_LINEAR does with clamped edges.
float SampleAlpha(const Image& atlas, float s, float t) {
  // Texel centres sit at (i + 0.5) / size, hence the half-texel shift: s = 0.5 on a width of 4
  // gives x = 1.5, x0 = 1, fx = 0.5, an even mix of texels 1 and 2.
  const float x = s * float(atlas.width) - 0.5f, y = t * float(atlas.height) - 0.5f;
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const float fx = x - float(x0), fy = y - float(y0);
  auto texel = [&](int tx, int ty) {
    tx = std::clamp(tx, 0, atlas.width - 1);
    ty = std::clamp(ty, 0, atlas.height - 1);
    return float(atlas.At(tx, ty).a) / 255.0f;  // row ty of the loaded file is t = (ty + 0.5) / height
  };
  return (texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx) * (1 - fy) +
         (texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx) * fy;
}

// Character c's coverage at a cell of `width` x `height` pixels, row 0 at the bottom.
std::vector<float> Template(const Image& atlas, int c, int width, int height) {
  const float cellS = float(kOverlayAtlasCellWidth) / float(atlas.width);
  const float cellT = float(kOverlayAtlasCellHeight) / float(atlas.height);
  const float s0 = float(c % kOverlayAtlasColumns) * cellS;
  const float tTop = float(c / kOverlayAtlasColumns) * cellT;
  std::vector<float> values(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float s = s0 + (float(x) + 0.5f) / float(width) * cellS;
      // Cell row y = 0 is the bottom of the cell, which in the top-down atlas is its largest t,
      // tTop + cellT; higher rows step back towards tTop.
      const float t = tTop + cellT - (float(y) + 0.5f) / float(height) * cellT;
      values[size_t(y) * size_t(width) + size_t(x)] = SampleAlpha(atlas, s, t);
    }
  }
  return values;
}

double Cosine(const std::vector<float>& a, const std::vector<float>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  // A vector of all zeros scores 0 instead of dividing by zero.
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

}  // namespace

Image FromTop(const Image& picture) {
  Image flipped(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) flipped.Set(x, picture.height - 1 - y, picture.At(x, y));
  }
  return flipped;
}

std::vector<std::string> Read(const Image& window, const OverlayLayout& layout, const Image& atlas) {
  std::vector<std::string> lines;
  if (layout.lines <= 0 || atlas.width == 0) return lines;
  const int w = layout.cellWidth, h = layout.cellHeight;
  // Indexed by character code; entries below 33 stay empty, and a space is never matched here
  // because blank cells are caught by the brightness test.
  std::vector<std::vector<float>> templates(127);
  for (int c = 33; c < 127; ++c) templates[size_t(c)] = Template(atlas, c, w, h);

  for (int i = 0; i < layout.lines; ++i) {
    std::string text;
    for (int column = 0; column < layout.columns; ++column) {
      const int x0 = layout.left + column * w, y0 = layout.LineBottom(i);
      std::vector<float> seen(size_t(w) * size_t(h));
      float brightest = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const int px = x0 + x, py = y0 + y;
          const float v = px < window.width && py >= 0 && py < window.height
                              ? float(window.At(px, py).Brightest()) / 255.0f
                              : 0.0f;
          seen[size_t(y) * size_t(w) + size_t(x)] = v;
          brightest = std::max(brightest, v);
        }
      }
      // A cell whose brightest pixel stays under 0.15 counts as empty and becomes a space.
      if (brightest < 0.15f) {  // nothing drawn in the cell
        text += ' ';
        continue;
      }
      // All values are non-negative, so every score is at least 0 and the first candidate always
      // replaces the '?'.
      int best = '?';
      double bestScore = -1;
      for (int c = 33; c < 127; ++c) {
        const double score = Cosine(seen, templates[size_t(c)]);
        // Strictly greater keeps the lowest character code when two templates score the same.
        if (score > bestScore) {
          bestScore = score;
          best = c;
        }
      }
      text += char(best);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    lines.push_back(text);
  }
  return lines;
}

}  // namespace overlayreader
