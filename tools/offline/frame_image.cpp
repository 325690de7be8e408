/*
 * Holds 8-bit RGBA pictures with their rows stored bottom first, as the GL reads them back, and
 * moves them between GL objects, DevIL-decoded files and PNG files. ReadFramebuffer and
 * ReadTexture copy GL pixels straight into the byte vector, and LoadImageFile copies a decoded
 * file into it the same way. The contact-sheet functions count y from the top and reach the stored
 * row through the local At helper, which flips the row index. DevIL is initialised lazily through
 * StartDevil, on the first load or encode.
 */
#include "offline/frame_image.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Set by StartDevil so that ilInit runs at most once however many loads and encodes follow.
bool devilReady = false;

void StartDevil() {
  if (!devilReady) ilInit();
  devilReady = true;
}

// Flips a top-down row into the stored bottom-first order: with height 480, yFromTop 0 is stored
// row 479 and yFromTop 479 is row 0.
uint8_t* At(Image* image, int x, int yFromTop) {
  return &image->rgba[(size_t(image->height - 1 - yFromTop) * size_t(image->width) + size_t(x)) * 4];
}

}  // namespace

// Writes the fill into every pixel; the vector is sized w * h * 4 up front, so a 0 x 0 image holds
// no bytes.
Image::Image(int w, int h, Pixel fill) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4) {
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = fill.r;
    rgba[i + 1] = fill.g;
    rgba[i + 2] = fill.b;
    rgba[i + 3] = fill.a;
  }
}

// No range check: x must lie in [0, width) and y in [0, height), with y counted in stored order,
// from the bottom.
Pixel Image::At(int x, int y) const {
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void Image::Set(int x, int y, Pixel p) {
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
  rgba[i] = p.r;
  rgba[i + 1] = p.g;
  rgba[i + 2] = p.b;
  rgba[i + 3] = p.a;
}

// Sums the channel byte over the half-open rectangle; an empty rectangle makes the loops run zero
// times and returns 0 instead of dividing by zero.
double Image::Mean(int channel, int x0, int y0, int x1, int y1) const {
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) sum += rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel)];
  }
  const double count = double(x1 - x0) * double(y1 - y0);
  return count > 0 ? sum / count : 0.0;
}

// --- Read back ---

Image ReadFramebuffer(int x, int y, int width, int height) {
  Image image(width, height);
  // Packs rows without padding so the returned bytes match the vector's width * height * 4 layout
  // exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  return image;
}

Image ReadBackBuffer(int width, int height) {
  // Leaves GL_BACK selected as the read buffer after the call.
  glReadBuffer(GL_BACK);
  return ReadFramebuffer(0, 0, width, height);
}

Image ReadTexture(unsigned int id) {
  GLint previous = 0, width = 0, height = 0;
  // Remembers the caller's 2D binding and restores it after reading, so the texture state the
  // caller had is unchanged.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, id);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  Image image(width, height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  return image;
}

// --- Files ---

Image LoadImageFile(const std::string& path, int* bytesPerPixel) {
  // When DevIL cannot load the file the default Image is returned with width 0, and bytesPerPixel
  // is left untouched.
  StartDevil();
  Image image;
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  if (ilLoadImage(path.c_str())) {
    image = Image(ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT));
    if (bytesPerPixel) *bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
    // DevIL converts the whole image, depth 1, to RGBA unsigned bytes while copying it into the
    // vector.
    ilCopyPixels(0, 0, 0, ILuint(image.width), ILuint(image.height), 1, IL_RGBA, IL_UNSIGNED_BYTE,
                 image.rgba.data());
  }
  // Unbinding and deleting on both paths keeps one DevIL image from being left behind per call.
  ilBindImage(0);
  ilDeleteImages(1, &id);
  return image;
}

namespace {

// The PNG file's bytes, through DevIL's encoder into memory: what it writes to a file it does not
// check.
bool EncodePng(const Image& image, bool keepAlpha, std::vector<uint8_t>* png) {
  StartDevil();
  // DevIL keeps rows bottom first, as the GL does: the picture goes in as it is
  std::vector<uint8_t> bytes;
  const int channels = keepAlpha ? 4 : 3;
  bytes.reserve(size_t(image.width) * size_t(image.height) * size_t(channels));
  // Takes the first 3 or 4 bytes of each stored pixel, so without keepAlpha the alpha byte is
  // dropped and the buffer shrinks to 3 bytes a pixel.
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    bytes.insert(bytes.end(), &image.rgba[i], &image.rgba[i] + channels);
  }
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  bool ok = ilTexImage(ILuint(image.width), ILuint(image.height), 1, ILubyte(channels), keepAlpha ? IL_RGBA : IL_RGB,
                       IL_UNSIGNED_BYTE, bytes.data());
  const ILuint size = ok ? ilSaveL(IL_PNG, nullptr, 0) : 0;  // the size it needs
  ok = size > 0;
  if (ok) {
    png->assign(size, 0);
    const ILuint written = ilSaveL(IL_PNG, png->data(), size);
    // The second save must report a length that fits the buffer sized by the first; the vector is
    // then trimmed to what was written.
    ok = written > 0 && written <= size;
    png->resize(written);
  }
  ilBindImage(0);
  ilDeleteImages(1, &id);
  return ok;
}

bool Failed(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

}  // namespace

bool WritePng(const Image& image, const std::string& path, bool keepAlpha, std::string* error) {
  std::vector<uint8_t> png;
  if (!EncodePng(image, keepAlpha, &png)) return Failed(error, "the PNG encoder failed");
  // The encoded bytes go to a sibling path with a ".part" suffix, and `path` itself is only
  // touched by the final rename.
  const std::string part = path + ".part";
  FILE* file = std::fopen(part.c_str(), "wb");
  if (!file) return Failed(error, std::strerror(errno));
  // Holds only the first failure's errno; EIO stands in when a call failed without setting errno.
  int cause = 0;  // the first errno on the way
  auto check = [&cause](bool ok) {
    if (!ok && cause == 0) cause = errno ? errno : EIO;
  };
  // Cleared so an errno left over from earlier calls is not taken for a failure here.
  errno = 0;
  check(std::fwrite(png.data(), 1, png.size(), file) == png.size());
  check(std::fflush(file) == 0);
  check(fsync(fileno(file)) == 0);  // a full disk may only show here
  // The close is attempted even after a failed write or sync, so the handle is released either
  // way.
  check(std::fclose(file) == 0);
  // The rename runs only when every earlier step succeeded; on any failure the partial file is
  // removed and the first reason is reported.
  if (cause == 0) check(std::rename(part.c_str(), path.c_str()) == 0);
  if (cause != 0) {
    std::remove(part.c_str());
    return Failed(error, std::strerror(cause));
  }
  return true;
}

// --- Contact sheets ---

void PasteScaled(const Image& source, Image* target, int x0, int y0, int width, int height) {
  for (int y = 0; y < height; ++y) {
    // source rows counted from the top as well
    const int sy0 = y * source.height / height;
    const int sy1 = std::max(sy0 + 1, (y + 1) * source.height / height);
    for (int x = 0; x < width; ++x) {
      const int sx0 = x * source.width / width;
      const int sx1 = std::max(sx0 + 1, (x + 1) * source.width / width);
      int sum[3] = {0, 0, 0};
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          const Pixel p = source.At(sx, source.height - 1 - sy);
          sum[0] += p.r;
          sum[1] += p.g;
          sum[2] += p.b;
        }
      }
      const int count = (sy1 - sy0) * (sx1 - sx0);
      uint8_t* out = At(target, x0 + x, y0 + y);
      // Integer division truncates the average; alpha is set fully opaque whatever the source
      // held.
      for (int c = 0; c < 3; ++c) out[c] = uint8_t(sum[c] / count);
      out[3] = 255;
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

// A linear search; a symbol missing from the table yields null, so DrawLabel skips it but still
// advances.
const Glyph* Find(char symbol) {
  for (const Glyph& g : kGlyphs) {
    if (g.symbol == symbol) return &g;
  }
  return nullptr;
}

}  // namespace

// Six columns a character, five for the glyph and one for the gap, times scale: "12.5s" at scale 2
// is 5 * 6 * 2 = 60 pixels, unknown characters included, as in DrawLabel's advance.
int LabelWidth(const std::string& text, int scale) { return int(text.size()) * 6 * scale; }

void DrawLabel(Image* target, int x, int y, const std::string& text, int scale, uint8_t grey) {
  for (char symbol : text) {
    if (const Glyph* g = Find(symbol)) {
      for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 5; ++col) {
          if (!(g->rows[row] & (0x80 >> col))) continue;
          for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
              const int px = x + col * scale + dx, py = y + row * scale + dy;
              // Clips pixel by pixel, so a label running past any edge of the sheet is cut rather
              // than written outside the vector.
              if (px < 0 || py < 0 || px >= target->width || py >= target->height) continue;
              uint8_t* p = At(target, px, py);
              // Only red, green and blue are set to grey; alpha keeps what the sheet had.
              p[0] = p[1] = p[2] = grey;
            }
          }
        }
      }
    }
    x += 6 * scale;
  }
}
