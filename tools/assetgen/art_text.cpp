// Pictures made of type: the glyph atlas, the two logos, the credits, and the launch dialog's
// picture and icon. Type is Jura (fonts-jura), a light technical sans.
#include <algorithm>
#include <cmath>

#include "art.h"
#include "credits_roll.h"
#include "noise.h"

namespace {

void DrawCentred(const Font& font, const Font::Style& style, const std::string& text, float centreX,
                 float baseline, Field* field) {
  font.Draw(text, style, centreX - font.Measure(text, style) / 2, baseline, field);
}

void DrawRightAligned(const Font& font, const Font::Style& style, const std::string& text, float right,
                      float baseline, Field* field) {
  font.Draw(text, style, right - font.Measure(text, style), baseline, field);
}

// A style whose capital letters are `capHeight` pixels tall.
Font::Style StyleForCapHeight(const Font& font, float capHeight, float xScale, float trackingEm) {
  Font::Style probe;
  probe.pixelHeight = 100;
  const float capPer100 = font.CapHeight(probe);
  Font::Style style;
  style.pixelHeight = capHeight * 100 / capPer100;
  style.xScale = xScale;
  style.tracking = trackingEm * style.pixelHeight * xScale;
  return style;
}

void AddLine(Field* field, float x0, float x1, float y, float halfWidth) {
  const int yTop = std::max(0, int(std::floor(y - halfWidth - 2)));
  const int yBottom = std::min(field->height - 1, int(std::ceil(y + halfWidth + 2)));
  for (int py = yTop; py <= yBottom; ++py) {
    const float cover = Clamp01(halfWidth + 0.5f - std::fabs(py + 0.5f - y));
    for (int px = std::max(0, int(x0)); px < std::min(field->width, int(x1)); ++px) {
      const float fadeEnds = SmoothStep(x0, x0 + 40, px) * (1 - SmoothStep(x1 - 40, x1, px));
      field->at(px, py) = std::min(1.0f, field->at(px, py) + cover * fadeEnds);
    }
  }
}

// Text over a transparent background with a soft glow. Colour and alpha are kept separate
// (straight alpha): the colour fades from the glow's hue to the text's, and stays at the glow's
// hue where nothing is drawn, so filtering never pulls in black at the rims.
Canvas GlowingText(const Field& text, int glowRadius, float glowStrength, Rgba textColour, Rgba glowColour) {
  Field glow = text;
  BoxBlur(&glow, glowRadius, 3, false);
  Canvas canvas(text.width, text.height);
  for (size_t i = 0; i < canvas.pixels.size(); ++i) {
    const float t = text.values[i];
    const float g = Clamp01(glow.values[i] * glowStrength);
    const float alpha = Clamp01(t + g * (1 - t));
    Rgba c = Mix(glowColour, textColour, t);
    c.a = alpha;
    canvas.pixels[i] = c;
  }
  return canvas;
}

}  // namespace

const std::vector<std::string>& GlyphAtlasCharacters() {
  static const std::vector<std::string> characters = [] {
    std::vector<std::string> list;
    const std::string ascii = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-*/=<>#%&@$?!:;[]{}";
    for (char c : ascii) list.push_back(std::string(1, c));
    for (const char* greek : {"Δ", "Σ", "Ω", "Ψ", "Φ", "Λ", "Ξ", "Π"}) list.push_back(greek);
    return list;
  }();
  return characters;
}

// 8 x 8 cells, row 0 of the picture at t = 0. The stream draws a cell over 0.3 x 0.2 of its
// 16 x 9 text space and advances 0.15 per glyph, so each glyph is drawn at two thirds of its
// width (the quad stretches it back by 1.5) and kept to the middle half of its cell. A clear
// margin around every cell keeps neighbours from bleeding in under linear filtering.
Canvas MakeGlyphAtlas(int w, int h, const Fonts& fonts) {
  const int cell = w / 8;
  Field coverage(w, h);
  const Font& font = *fonts.semibold;
  const Font::Style style = StyleForCapHeight(font, cell * 0.56f, 2.0f / 3.0f, 0);
  const float capHeight = font.CapHeight(style);
  const std::vector<std::string>& characters = GlyphAtlasCharacters();
  for (int i = 0; i < 64; ++i) {
    const int column = i % 8, row = i / 8;
    Field glyph(cell, cell);
    DrawCentred(font, style, characters[size_t(i)], cell / 2.0f, cell / 2.0f + capHeight / 2, &glyph);
    for (int y = 2; y < cell - 2; ++y) {
      for (int x = 2; x < cell - 2; ++x) coverage.at(column * cell + x, row * cell + y) = glyph.at(x, y);
    }
  }
  Canvas canvas(w, h);
  for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] = {1, 1, 1, coverage.values[i]};
  return canvas;
}

// The maker's overlay font: printable ASCII in a 16 x 8 grid of 16 x 32 cells, character c in
// cell (c % 16, c / 16), white with the coverage in alpha, row 0 at the top (t = 0). Every glyph
// sits centred in its cell on one baseline, narrowed where it would be wider than the cell (a
// fixed-width layout keeps the overlay's numbers from jittering), with a clear pixel around it so
// that linear filtering never pulls in a neighbour. Semibold: the overlay draws it at half size.
Canvas MakeOverlayFont(int w, int h, const Fonts& fonts) {
  const int cellW = w / 16, cellH = h / 8;
  Field coverage(w, h);
  const Font& font = *fonts.semibold;
  const Font::Style base = StyleForCapHeight(font, cellH * 0.47f, 1.0f, 0);
  const float baseline = cellH * 0.72f;
  for (int c = 33; c < 127; ++c) {
    const std::string text(1, char(c));
    Font::Style style = base;
    const float width = font.Measure(text, style);
    if (width > cellW - 2) style.xScale = (cellW - 2) / width;
    Field glyph(cellW, cellH);
    DrawCentred(font, style, text, cellW / 2.0f, baseline, &glyph);
    const int column = c % 16, row = c / 16;
    for (int y = 1; y < cellH - 1; ++y) {
      for (int x = 1; x < cellW - 1; ++x) coverage.at(column * cellW + x, row * cellH + y) = glyph.at(x, y);
    }
  }
  Canvas canvas(w, h);
  for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] = {1, 1, 1, coverage.values[i]};
  return canvas;
}

// Both logos cover the whole band, drawn unflipped (row 0 at the top). The band stretches the
// picture's pixels to 16:9, so type is widened by the inverse of that stretch.
namespace {
float BandXScale(int w, int h) { return (w / kBandAspect) / h; }
}  // namespace

// "MORVANE", large and centred: it closes the tree scene over the glowing tree.
Canvas MakeProductionLogo(int w, int h, const Fonts& fonts) {
  Field text(w, h);
  const float xs = BandXScale(w, h);
  const Font::Style title = StyleForCapHeight(*fonts.light, h * 0.15f, xs, 0.32f);
  const float centreX = w / 2.0f;  // tracking trails the last letter
  const float baseline = h * 0.5f + h * 0.075f;
  DrawCentred(*fonts.light, title, "MORVANE", centreX, baseline, &text);
  const float width = fonts.light->Measure("MORVANE", title);
  AddLine(&text, w / 2.0f - width * 0.42f, w / 2.0f + width * 0.42f, baseline + h * 0.06f, 1.2f);
  return GlowingText(text, int(h * 0.02f), 0.9f, {0.96f, 0.99f, 1, 1}, {0.3f, 0.72f, 1, 1});
}

// "VESPERINE", small at the bottom right: it stays on screen through the whole credits roll,
// so it keeps clear of the band's middle where the roll reads.
Canvas MakeGroupLogo(int w, int h, const Fonts& fonts) {
  Field text(w, h);
  const float xs = BandXScale(w, h);
  const Font::Style name = StyleForCapHeight(*fonts.medium, h * 0.048f, xs, 0.38f);
  const float right = w * 0.955f;
  const float baseline = h * 0.905f;
  DrawRightAligned(*fonts.medium, name, "VESPERINE", right, baseline, &text);
  const float width = fonts.medium->Measure("VESPERINE", name);
  AddLine(&text, right - width - w * 0.12f, right - width - w * 0.015f, baseline - h * 0.024f, 1.0f);
  return GlowingText(text, int(h * 0.012f), 0.8f, {1, 0.97f, 1, 1}, {0.62f, 0.45f, 1, 1});
}

// Laid out as the viewer reads it during the roll, then mirrored into texture order. The roll
// shows the band between reading y 0.18 and 0.54; the first screen (before the scroll) spans
// reading x 0 to 0.57, the scroll brings in the rest up to x 1. The text keeps to the top 72%
// of the band, above the group logo.
Canvas MakeCredits(int w, int, const Fonts& fonts) {
  const int n = w;  // square
  Field text(n, n);
  const ReadingWindow first = VisibleReadingWindow(0);
  const float bandTop = first.top * n, bandHeight = (first.bottom - first.top) * n;
  auto bandY = [&](float fraction) { return bandTop + bandHeight * fraction; };

  // first screen: the title
  const float firstCentre = (std::max(first.left, 0.0f) + first.right) / 2 * n;
  const Font::Style title = StyleForCapHeight(*fonts.light, bandHeight * 0.14f, 1, 0.3f);
  const Font::Style byline = StyleForCapHeight(*fonts.regular, bandHeight * 0.045f, 1, 0.08f);
  DrawCentred(*fonts.light, title, "MORVANE", firstCentre, bandY(0.36f), &text);
  const float titleWidth = fonts.light->Measure("MORVANE", title);
  AddLine(&text, firstCentre - titleWidth * 0.45f, firstCentre + titleWidth * 0.45f, bandY(0.43f), 1.5f);
  DrawCentred(*fonts.regular, byline, "a real-time demo by Vesperine", firstCentre, bandY(0.53f), &text);

  // after the scroll: who made what, and what it stands on; each block is fitted to its slot
  struct Line {
    const Font* font;
    float capFraction;  // of the band's height
    float trackingEm;
    const char* text;
    float y;  // baseline, fraction of the band's height
  };
  auto drawBlock = [&](const std::vector<Line>& lines, float left, float right) {
    float widest = 0;
    for (const Line& line : lines) {
      const Font::Style style = StyleForCapHeight(*line.font, bandHeight * line.capFraction, 1, line.trackingEm);
      widest = std::max(widest, line.font->Measure(line.text, style));
    }
    const float fit = std::min(1.0f, (right - left) * n / widest);
    for (const Line& line : lines) {
      const Font::Style style = StyleForCapHeight(*line.font, bandHeight * line.capFraction * fit, 1, line.trackingEm);
      DrawCentred(*line.font, style, line.text, (left + right) / 2 * n, bandY(line.y), &text);
    }
  };
  const float scrolledLeft = first.right + 0.015f, scrolledSplit = scrolledLeft + (0.985f - scrolledLeft) * 0.5f;
  const Font* label = fonts.medium.get();
  const Font* entry = fonts.regular.get();
  drawBlock({{label, 0.03f, 0.25f, "CODE", 0.14f},
             {entry, 0.045f, 0.04f, "Vesperine", 0.22f},
             {label, 0.03f, 0.25f, "PROCEDURAL ART", 0.36f},
             {entry, 0.045f, 0.04f, "Vesperine", 0.44f},
             {label, 0.03f, 0.25f, "SYNTHESIZED MUSIC", 0.58f},
             {entry, 0.045f, 0.04f, "Vesperine", 0.66f}},
            scrolledLeft, scrolledSplit - 0.01f);
  drawBlock({{label, 0.03f, 0.25f, "BUILT ON", 0.14f},
             {entry, 0.04f, 0.04f, "GLFW  \u00b7  GLEW", 0.24f},
             {entry, 0.04f, 0.04f, "DevIL  \u00b7  GTK", 0.34f},
             {entry, 0.04f, 0.04f, "SDL2  \u00b7  libmpg123", 0.44f},
             {entry, 0.04f, 0.04f, "LAME  \u00b7  KISS FFT", 0.54f},
             {entry, 0.04f, 0.04f, "FreeType  \u00b7  Mesa", 0.64f}},
            scrolledSplit + 0.01f, 0.985f);

  Field glow = text;
  BoxBlur(&glow, 6, 3, false);
  Canvas reading(n, n, Rgba{0, 0, 0, 1});
  for (size_t i = 0; i < reading.pixels.size(); ++i) {
    const float t = text.values[i], g = glow.values[i] * 0.5f;
    reading.pixels[i] = {Clamp01(t * 0.95f + g * 0.35f), Clamp01(t * 0.97f + g * 0.5f), Clamp01(t + g), 1};
  }
  return ReadingToTexture(reading);
}

// --- Launch dialog ---

namespace {

// Signed-distance jellyfish used by the dialog picture and the icon: a bell (half ellipse with
// a scalloped rim) over wavy tentacles. Coordinates in bell radii, y down, origin at the rim's
// centre.
float BellDistance(float x, float y) {
  const float ex = x / 1.0f, ey = y / 0.85f;
  const float dome = (std::hypot(ex, ey) - 1) * 0.85f;
  const float cut = y - 0.08f * std::cos(x * 9);  // the rim, gently scalloped
  return std::fmax(dome, cut);
}

float TentacleDistance(float x, float y, float phase) {
  float best = 1e9f;
  for (int k = 0; k < 5; ++k) {
    const float baseX = -0.7f + k * 0.35f;
    if (y < 0 || y > 2.2f) continue;
    const float cx = baseX + 0.12f * std::sin(y * 3.2f + phase + k * 1.3f) * y;
    best = std::fmin(best, std::fabs(x - cx));
  }
  return best;
}

}  // namespace

// 182 x 175: the jellyfish over deep water, the production's name below it.
Canvas MakeDialogPicture(int w, int h, const Fonts& fonts) {
  Canvas canvas(w, h);
  const float scale = h * 0.22f;  // pixels per bell radius
  const float cx = w * 0.5f, cy = h * 0.36f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float fy = (y + 0.5f) / h;
      Rgba c{0.01f, 0.025f + 0.04f * fy, 0.07f + 0.12f * fy, 1};
      const float star = HashFloat(uint32_t(x), uint32_t(y), 71);
      if (star > 0.995f) c = Mix(c, Rgba{0.8f, 0.85f, 1, 1}, (star - 0.995f) * 120);
      // 3 x 3 samples per pixel for smooth edges
      float bellFill = 0, bellEdge = 0, tentacle = 0;
      for (int sy = 0; sy < 3; ++sy) {
        for (int sx = 0; sx < 3; ++sx) {
          const float px = (x + (sx + 0.5f) / 3 - cx) / scale, py = (y + (sy + 0.5f) / 3 - cy) / scale;
          const float d = BellDistance(px, py);
          bellFill += d < 0 ? 1 : 0;
          bellEdge += std::exp(-std::pow(d * scale / 1.2f, 2.0f));
          tentacle += std::exp(-std::pow(TentacleDistance(px, py - 0.05f, 0.4f) * scale / 0.9f, 2.0f)) *
                      (1 - SmoothStep(1.0f, 2.2f, py));
        }
      }
      bellFill /= 9;
      bellEdge /= 9;
      tentacle /= 9;
      const float px = (x + 0.5f - cx) / scale, py = (y + 0.5f - cy) / scale;
      const float inner = Clamp01(0.55f - 0.35f * std::hypot(px, py + 0.3f));
      c = Mix(c, Rgba{0.12f + 0.3f * inner, 0.3f + 0.4f * inner, 0.65f + 0.3f * inner, 1}, bellFill * 0.75f);
      c = Mix(c, Rgba{0.7f, 0.95f, 1, 1}, Clamp01(bellEdge));
      c = Mix(c, Rgba{0.65f, 0.55f, 1, 1}, Clamp01(tentacle * 0.85f));
      canvas.at(x, y) = c;
    }
  }
  Field text(w, h);
  const Font::Style title = StyleForCapHeight(*fonts.light, h * 0.085f, 1, 0.28f);
  DrawCentred(*fonts.light, title, "MORVANE", w / 2.0f, h * 0.86f, &text);
  const Font::Style group = StyleForCapHeight(*fonts.medium, h * 0.038f, 1, 0.35f);
  DrawCentred(*fonts.medium, group, "VESPERINE", w / 2.0f, h * 0.945f, &text);
  for (size_t i = 0; i < canvas.pixels.size(); ++i) {
    canvas.pixels[i] = Mix(canvas.pixels[i], Rgba{0.95f, 0.97f, 1, 1}, text.values[i]);
  }
  return canvas;
}

// 32 x 32: the bell and its tentacles on a dark rounded square.
Canvas MakeDialogIcon(int w, int h, const Fonts&) {
  Canvas canvas(w, h);
  const float scale = w * 0.36f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float square = 0, bell = 0, tentacle = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const float fx = x + (sx + 0.5f) / 4, fy = y + (sy + 0.5f) / 4;
          // rounded square, corner radius 6 px
          const float qx = std::fmax(std::fabs(fx - w / 2.0f) - (w / 2.0f - 6.5f), 0.0f);
          const float qy = std::fmax(std::fabs(fy - h / 2.0f) - (h / 2.0f - 6.5f), 0.0f);
          square += std::hypot(qx, qy) < 6 ? 1 : 0;
          const float px = (fx - w * 0.5f) / scale, py = (fy - h * 0.47f) / scale;
          bell += BellDistance(px, py) < 0 ? 1 : 0;
          tentacle += (TentacleDistance(px * 0.9f, py - 0.05f, 0.4f) * scale < 0.8f && py < 1.15f) ? 1 : 0;
        }
      }
      square /= 16;
      bell /= 16;
      tentacle /= 16;
      const float fy = (y + 0.5f) / h;
      Rgba c{0.02f, 0.05f + 0.05f * fy, 0.14f + 0.12f * fy, square};
      c = Mix(c, Rgba{0.45f, 0.9f, 1, square}, bell);
      c = Mix(c, Rgba{0.75f, 0.62f, 1, square}, tentacle * (1 - bell));
      canvas.at(x, y) = c;
    }
  }
  return canvas;
}
