/*
 * Turns rendered frames into pictures and files: ReadBackBuffer copies the GL back buffer into a
 * top-down RgbImage, PasteScaled box-filters one image into a region of another, DrawLabel stamps
 * text from a small built-in font, and WritePng encodes through DevIL in memory before touching
 * the disk. ReadBackBuffer and EncodePng both flip rows, because the GL and DevIL hold the bottom
 * row first while RgbImage holds the top row first. WritePng writes a ".part" file and renames it
 * over `path` only once every step succeeded.
 */
#include "core/frame_image.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

RgbImage ReadBackBuffer(int width, int height) {
  RgbImage image(width, height);
  std::vector<uint8_t> rows(image.pixels.size());
  glReadBuffer(GL_BACK);
  // Alignment 1 keeps rows packed at width * 3 bytes, matching the buffer's size; the default of 4
  // would pad rows whose byte count is not a multiple of 4.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
  // the GL's first row is the bottom one
  for (int y = 0; y < height; ++y) {
    // Image row y takes GL row height - 1 - y: at height 480 the top row 0 reads GL row 479.
    std::memcpy(image.At(0, y), &rows[size_t(height - 1 - y) * width * 3], size_t(width) * 3);
  }
  return image;
}

namespace {

// The PNG file's bytes, through DevIL's encoder into memory: what it writes to a file it does not check.
bool EncodePng(const RgbImage& image, std::vector<uint8_t>* png) {
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  // DevIL keeps rows bottom to top unless told otherwise
  std::vector<uint8_t> flipped(image.pixels.size());
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&flipped[size_t(image.height - 1 - y) * image.width * 3], image.At(0, y),
                size_t(image.width) * 3);
  }
  bool ok = ilTexImage(image.width, image.height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, flipped.data());
  // The second ilSaveL fills the buffer, which is then cut to the bytes actually written.
  const ILuint size = ok ? ilSaveL(IL_PNG, nullptr, 0) : 0;  // the size it needs
  if (size > 0) {
    png->assign(size, 0);
    const ILuint written = ilSaveL(IL_PNG, png->data(), size);
    ok = written > 0 && written <= size;
    png->resize(written);
  } else {
    ok = false;
  }
  // Runs on success and failure alike, so no DevIL image is left bound.
  ilDeleteImages(1, &id);
  return ok;
}

// Sets `error` only when one was passed, and returns false so callers can return its result
// directly.
bool Failed(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool WritePng(const RgbImage& image, const std::string& path, std::string* error) {
  std::vector<uint8_t> png;
  if (!EncodePng(image, &png)) return Failed(error, "the PNG encoder failed");
  const std::string part = path + ".part";
  FILE* file = std::fopen(part.c_str(), "wb");
  if (!file) return Failed(error, std::strerror(errno));
  int cause = 0;  // the first errno on the way
  auto check = [&cause](bool ok) {
    // Only the first failure is kept; when the failing call left errno at 0, EIO is reported
    // instead.
    if (!ok && cause == 0) cause = errno ? errno : EIO;
  };
  // Cleared so a stale errno from earlier calls is not charged to these writes.
  errno = 0;
  check(std::fwrite(png.data(), 1, png.size(), file) == png.size());
  check(std::fflush(file) == 0);
  check(fsync(fileno(file)) == 0);  // a full disk may only show here
  check(std::fclose(file) == 0);
  if (cause == 0) check(std::rename(part.c_str(), path.c_str()) == 0);
  if (cause != 0) {
    // The partial copy goes, so whatever file was at `path` before stays untouched.
    std::remove(part.c_str());
    return Failed(error, std::strerror(cause));
  }
  return true;
}

void PasteScaled(const RgbImage& source, RgbImage* target, int x0, int y0, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const int sy0 = y * source.height / height;
    // Each target row averages source rows [sy0, sy1); the max gives at least one when enlarging.
    // Example: 480 rows into 120, row 5 covers 20 to 23; 100 into 300, row 0 covers 0 only.
    const int sy1 = std::max(sy0 + 1, (y + 1) * source.height / height);
    for (int x = 0; x < width; ++x) {
      const int sx0 = x * source.width / width;
      const int sx1 = std::max(sx0 + 1, (x + 1) * source.width / width);
      int sum[3] = {0, 0, 0};
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          const uint8_t* p = source.At(sx, sy);
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      // Never zero, since both spans hold at least one pixel; the average is truncated.
      const int count = (sy1 - sy0) * (sx1 - sx0);
      uint8_t* out = target->At(x0 + x, y0 + y);
      for (int c = 0; c < 3; ++c) out[c] = uint8_t(sum[c] / count);
    }
  }
}

namespace {

// 5 x 7 glyphs, one byte per row, the high five bits of each row from left to right.
struct Glyph {
  char symbol;
  uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'0', {0x70, 0x88, 0x98, 0xA8, 0xC8, 0x88, 0x70}}, {'1', {0x20, 0x60, 0x20, 0x20, 0x20, 0x20, 0x70}},
    {'2', {0x70, 0x88, 0x08, 0x10, 0x20, 0x40, 0xF8}}, {'3', {0xF8, 0x10, 0x20, 0x10, 0x08, 0x88, 0x70}},
    {'4', {0x10, 0x30, 0x50, 0x90, 0xF8, 0x10, 0x10}}, {'5', {0xF8, 0x80, 0xF0, 0x08, 0x08, 0x88, 0x70}},
    {'6', {0x30, 0x40, 0x80, 0xF0, 0x88, 0x88, 0x70}}, {'7', {0xF8, 0x08, 0x10, 0x20, 0x40, 0x40, 0x40}},
    {'8', {0x70, 0x88, 0x88, 0x70, 0x88, 0x88, 0x70}}, {'9', {0x70, 0x88, 0x88, 0x78, 0x08, 0x10, 0x60}},
    {':', {0x00, 0x60, 0x60, 0x00, 0x60, 0x60, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x60}},
    {'s', {0x00, 0x00, 0x70, 0x80, 0x70, 0x08, 0xF0}}, {'m', {0x00, 0x00, 0xD0, 0xA8, 0xA8, 0x88, 0x88}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

// Null for characters without a glyph; DrawLabel leaves their cell blank.
const Glyph* Find(char symbol) {
  for (const Glyph& g : kGlyphs) {
    if (g.symbol == symbol) return &g;
  }
  return nullptr;
}

}  // namespace

// Six pixels per character (five glyph columns and one gap) times scale, counting characters
// without a glyph too, as DrawLabel's advance does.
int LabelWidth(const std::string& text, int scale) { return int(text.size()) * 6 * scale; }

void DrawLabel(RgbImage* target, int x, int y, const std::string& text, int scale, uint8_t grey) {
  for (char symbol : text) {
    if (const Glyph* g = Find(symbol)) {
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          // Bit 0x80 is the leftmost column, 0x08 the fifth.
          if (!(g->rows[row] & (0x80 >> col))) continue;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              const int px = x + col * scale + dx, py = y + row * scale + dy;
              // Pixels outside the target are dropped, so a label may run past an edge.
              if (px < 0 || py < 0 || px >= target->width || py >= target->height) continue;
              uint8_t* p = target->At(px, py);
              p[0] = p[1] = p[2] = grey;
            }
          }
        }
      }
    }
    // Advances for every character, drawn or not.
    x += 6 * scale;
  }
}
