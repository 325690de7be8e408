/*
 * Holds float image buffers and the operations on them: Canvas stores Rgba pixels and Field stores
 * single floats. Around them sit small helpers for clamping, smoothstep and mixing, bilinear
 * sampling, row flipping, wrapped reads and a separable box blur repeated in passes. SaveCanvas
 * quantises to 8 bits with seeded dither and writes through DevIL; LoadCanvas reads any file back
 * as RGBA. Each of the two creates, binds, uses and deletes its own DevIL image, so they rely on
 * DevIL's single bound image, and DevIL must already be initialised.
 */
#include "canvas.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "noise.h"

float Clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

// This is Hermite easing of the clamped fraction. For example, with edges 0 and 40 and x = 10, t =
// 0.25 and the result is 0.0625 × 2.5 = 0.15625.
float SmoothStep(float edge0, float edge1, float x) {
  const float t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }

Rgba Mix(const Rgba& a, const Rgba& b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

// u and v are 0..1 coordinates with pixel i's centre at (i + 0.5) / size, and anything outside is
// clamped to the edge pixels. For example, with width 4 and u = 0.5, x = 1.5, which mixes pixels 1
// and 2 half each.
Rgba Canvas::Sample(float u, float v) const {
  const float x = std::clamp(u * width - 0.5f, 0.0f, float(width - 1));
  const float y = std::clamp(v * height - 0.5f, 0.0f, float(height - 1));
  const int x0 = int(x), y0 = int(y);
  const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
  const float fx = x - x0, fy = y - y0;
  return Mix(Mix(at(x0, y0), at(x1, y0), fx), Mix(at(x0, y1), at(x1, y1), fx), fy);
}

Canvas Canvas::FlippedRows() const {
  Canvas out(width, height);
  for (int y = 0; y < height; ++y) {
    std::copy_n(&at(0, y), width, &out.at(0, height - 1 - y));
  }
  return out;
}

// C++ % keeps the sign of the dividend, so negative results are shifted up. For example, with
// width 8, x = -3 stays -3 and becomes 5.
float Field::AtWrapped(int x, int y) const {
  x %= width;
  y %= height;
  if (x < 0) x += width;
  if (y < 0) y += height;
  return at(x, y);
}

namespace {

// A running window sum makes the cost independent of the radius. The sum is kept in double to
// limit drift from the repeated adds and subtracts. With radius 1 and clamping, the first output
// is (in0 + in0 + in1) / 3.
void BoxBlurLine(const float* in, float* out, int count, int stride, int radius, bool wrap) {
  auto get = [&](int i) {
    if (wrap) {
      i %= count;
      if (i < 0) i += count;
    } else {
      i = std::clamp(i, 0, count - 1);
    }
    return in[size_t(i) * stride];
  };
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += get(i);
  const double scale = 1.0 / (2 * radius + 1);
  for (int i = 0; i < count; ++i) {
    out[size_t(i) * stride] = float(sum * scale);
    // Written after the output, this moves the window one step: it adds the sample entering for i
    // + 1 and drops the one leaving.
    sum += get(i + radius + 1) - get(i - radius);
  }
}

// Vertical pass with one running sum per column, walking rows in order (cache-friendly).
void BoxBlurColumns(const std::vector<float>& in, std::vector<float>* out, int width, int height, int radius, bool wrap) {
  auto row = [&](int y) {
    if (wrap) {
      y %= height;
      if (y < 0) y += height;
    } else {
      y = std::clamp(y, 0, height - 1);
    }
    return &in[size_t(y) * width];
  };
  std::vector<double> sums(size_t(width), 0.0);
  for (int y = -radius; y <= radius; ++y) {
    const float* r = row(y);
    for (int x = 0; x < width; ++x) sums[size_t(x)] += r[x];
  }
  const double scale = 1.0 / (2 * radius + 1);
  for (int y = 0; y < height; ++y) {
    float* o = &(*out)[size_t(y) * width];
    const float* add = row(y + radius + 1);
    const float* drop = row(y - radius);
    for (int x = 0; x < width; ++x) {
      o[x] = float(sums[size_t(x)] * scale);
      sums[size_t(x)] += add[x] - drop[x];
    }
  }
}

}  // namespace

// Each pass blurs rows into temp and then columns back into the field, so the result lands in
// place. Three passes approach a Gaussian. A radius or pass count of zero or less leaves the field
// unchanged.
void BoxBlur(Field* field, int radius, int passes, bool wrap) {
  if (radius <= 0) return;
  std::vector<float> temp(field->values.size());
  for (int p = 0; p < passes; ++p) {
    for (int y = 0; y < field->height; ++y) {
      BoxBlurLine(&field->values[size_t(y) * field->width], &temp[size_t(y) * field->width],
                  field->width, 1, radius, wrap);
    }
    BoxBlurColumns(temp, &field->values, field->width, field->height, radius, wrap);
  }
}

namespace {

// Exact 0 and 1 skip dither, so fully clear and fully solid pixels stay exact. For example, v =
// 0.5 with no dither gives 127.5 + 0.5, which is 128.
uint8_t ToByte(float v, float dither) {
  if (v <= 0) return 0;
  if (v >= 1) return 255;
  const float scaled = v * 255.0f + dither + 0.5f;
  return uint8_t(std::clamp(scaled, 0.0f, 255.0f));
}

// The comparison is case-sensitive, so only lower-case png and jpg get reversed rows below.
std::string Extension(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos ? "" : path.substr(dot + 1);
}

// DevIL 1.7.8 leaves the high bytes of the Targa x and y origin fields uninitialised; they mean
// nothing for a bottom-up image, so they are set to zero to keep every build byte-identical.
bool ClearTargaOrigin(const std::string& path) {
  // Opening for reading and writing keeps the file from being truncated. Bytes 8 to 11 of a Targa
  // header are the x and y origins.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!file) return false;
  const char zeros[4] = {0, 0, 0, 0};
  file.seekp(8);
  file.write(zeros, 4);
  return bool(file);
}

}  // namespace

bool SaveCanvas(const Canvas& canvas, const std::string& path, const SaveOptions& options) {
  const std::string ext = Extension(path);
  // DevIL treats the first row it is given as the bottom of the picture. Its PNG and JPEG
  // writers store the top row first (so they flip), its Targa writer stores bottom-up without
  // flipping; its loaders then return rows in file order. Handing PNG and JPEG the rows in
  // reverse makes the loaded row 0 equal canvas row 0 for all three.
  const bool reverseRows = ext == "png" || ext == "jpg";
  const int channels = options.channels;
  std::vector<uint8_t> bytes(size_t(canvas.width) * canvas.height * channels);
  for (int y = 0; y < canvas.height; ++y) {
    const int sourceRow = reverseRows ? canvas.height - 1 - y : y;
    for (int x = 0; x < canvas.width; ++x) {
      const Rgba& p = canvas.at(x, sourceRow);
      // The dither comes from a hash of the pixel and a fixed seed, so every run gives the same
      // bytes. It is centred on zero, spanning plus or minus half of ditherAmount, and alpha is
      // never dithered.
      const float d = options.ditherAmount * (HashFloat(uint32_t(x), uint32_t(sourceRow), 911u) - 0.5f);
      uint8_t* out = &bytes[(size_t(y) * canvas.width + x) * channels];
      out[0] = ToByte(p.r, d);
      out[1] = ToByte(p.g, d);
      out[2] = ToByte(p.b, d);
      if (channels == 4) out[3] = ToByte(p.a, 0);
    }
  }

  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  bool ok = ilTexImage(ILuint(canvas.width), ILuint(canvas.height), 1, ILubyte(channels),
                       channels == 4 ? IL_RGBA : IL_RGB, IL_UNSIGNED_BYTE, bytes.data());
  // Without this flag, DevIL will not replace an existing file.
  ilEnable(IL_FILE_OVERWRITE);
  ilSetInteger(IL_JPG_QUALITY, options.jpegQuality);
  ok = ok && ilSaveImage(path.c_str());
  ilDeleteImages(1, &image);
  if (ok && ext == "tga") ok = ClearTargaOrigin(path);
  return ok;
}

bool LoadCanvas(const std::string& path, Canvas* canvas) {
  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  if (!ilLoadImage(path.c_str())) {
    ilDeleteImages(1, &image);
    return false;
  }
  const int w = ilGetInteger(IL_IMAGE_WIDTH), h = ilGetInteger(IL_IMAGE_HEIGHT);
  std::vector<uint8_t> bytes(size_t(w) * h * 4);
  // DevIL is asked for RGBA whatever the file stores, so the indexing below always steps by four.
  ilCopyPixels(0, 0, 0, ILuint(w), ILuint(h), 1, IL_RGBA, IL_UNSIGNED_BYTE, bytes.data());
  ilDeleteImages(1, &image);
  *canvas = Canvas(w, h);
  for (size_t i = 0; i < canvas->pixels.size(); ++i) {
    canvas->pixels[i] = {bytes[i * 4] / 255.0f, bytes[i * 4 + 1] / 255.0f, bytes[i * 4 + 2] / 255.0f,
                         bytes[i * 4 + 3] / 255.0f};
  }
  return true;
}
