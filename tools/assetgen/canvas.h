// Float RGBA pictures for the asset generator, and their trip through DevIL to and from files.
// Row 0 of a Canvas is the row the demo receives first when it loads the file (DevIL's copy
// with default settings), which is texture coordinate t = 0. It does NOT encode anything itself.
#pragma once

#include <string>
#include <vector>

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // row-major, row 0 = texture t = 0

  Canvas() = default;
  Canvas(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
  Rgba& at(int x, int y) { return pixels[size_t(y) * width + x]; }
  const Rgba& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  Rgba Sample(float u, float v) const;  // bilinear, clamped to the edge, u and v in [0, 1]
  Canvas FlippedRows() const;
};

// A single-channel float image (coverage, height, density).
struct Field {
  int width = 0;
  int height = 0;
  std::vector<float> values;

  Field() = default;
  Field(int w, int h, float fill = 0) : width(w), height(h), values(size_t(w) * h, fill) {}
  float& at(int x, int y) { return values[size_t(y) * width + x]; }
  float at(int x, int y) const { return values[size_t(y) * width + x]; }
  float AtWrapped(int x, int y) const;
};

// Separable box blur repeated `passes` times (close to a Gaussian); edges clamp or wrap.
void BoxBlur(Field* field, int radius, int passes, bool wrap);

struct SaveOptions {
  int channels = 4;          // 3 drops alpha
  float ditherAmount = 0;    // +-LSB noise against banding in dark gradients (colour only)
  int jpegQuality = 95;
};

// Writes the canvas with DevIL; the format follows the extension (.png, .jpg, .tga). Rows are
// arranged so that the demo's loader hands canvas row 0 to the GL first, whatever the format.
bool SaveCanvas(const Canvas& canvas, const std::string& path, const SaveOptions& options);

// Loads a file the way the demo does (DevIL, converted to RGBA bytes, no origin setting).
bool LoadCanvas(const std::string& path, Canvas* canvas);

// Maths helpers used by every recipe.
float Clamp01(float x);
float SmoothStep(float edge0, float edge1, float x);
float Mix(float a, float b, float t);
Rgba Mix(const Rgba& a, const Rgba& b, float t);
