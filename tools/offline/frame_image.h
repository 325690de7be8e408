// 8-bit RGBA pictures for the tools and the tests: read back from a framebuffer or a texture,
// loaded as the demo's image loader loads a file, scaled into contact sheets with small labels,
// written as PNG through DevIL. Row 0 is the GL's row 0 (the bottom row of a framebuffer, t = 0 of
// a texture), so At(x, y) counts y from the bottom; WritePng writes the picture upright, as
// viewers show it. It does NOT draw scenes or encode video.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Pixel {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  uint8_t operator[](int channel) const { return channel == 0 ? r : channel == 1 ? g : channel == 2 ? b : a; }
  int Brightest() const { return r > g ? (r > b ? r : b) : (g > b ? g : b); }  // of red, green and blue
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, row 0 first

  Image() = default;
  Image(int w, int h, Pixel fill = {0, 0, 0, 255});
  Pixel At(int x, int y) const;  // y counted from the bottom
  void Set(int x, int y, Pixel p);
  // Mean of one channel (0 = red .. 3 = alpha) over [x0, x1) x [y0, y1), in 0..255.
  double Mean(int channel, int x0, int y0, int x1, int y1) const;
  double Mean(int channel) const { return Mean(channel, 0, 0, width, height); }
};

// --- Read back (a GL context must be current) ---
Image ReadFramebuffer(int x, int y, int width, int height);  // the bound framebuffer
Image ReadBackBuffer(int width, int height);                 // the window's back buffer
Image ReadTexture(unsigned int id);                          // level 0 of a 2D texture; binds nothing

// --- Files ---
// A file decoded as the demo's texture loader decodes it (DevIL's default settings, copied out as
// RGBA bytes), so its rows come in the order the GL receives them: row 0 is t = 0, which for a PNG
// is its top row. Width 0 when DevIL cannot read it; `bytesPerPixel`, when given, gets what the
// file stores (3 without alpha, 4 with).
Image LoadImageFile(const std::string& path, int* bytesPerPixel = nullptr);
// Upright and opaque, or with the alpha channel as it is when `keepAlpha`. Encoded in memory,
// written beside `path` and renamed into place once every write, the flush to disk and the close
// went through: a file at `path` is always a whole picture. False with the reason ("No space
// left on device") in `error`, and nothing left behind.
bool WritePng(const Image& image, const std::string& path, bool keepAlpha = false, std::string* error = nullptr);

// --- Contact sheets: these count y from the top, as a sheet is laid out ---
// Box-filtered copy of `source` scaled to `width` x `height`, pasted with its top-left at (x, y).
void PasteScaled(const Image& source, Image* target, int x, int y, int width, int height);
// Draws digits, ':', '.', 's', 'm' and ' ' in a 5 x 7 pixel font, each pixel `scale` wide.
void DrawLabel(Image* target, int x, int y, const std::string& text, int scale, uint8_t grey);
int LabelWidth(const std::string& text, int scale);
