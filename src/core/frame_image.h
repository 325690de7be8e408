// RGB pictures for the frame renderer: read back from the window, scaled into a contact sheet,
// labelled with small digits, written as PNG through DevIL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows top to bottom, 3 bytes per pixel

  RgbImage() = default;
  RgbImage(int w, int h, uint8_t grey = 0) : width(w), height(h), pixels(size_t(w) * h * 3, grey) {}
  uint8_t* At(int x, int y) { return &pixels[(size_t(y) * width + x) * 3]; }
  const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

RgbImage ReadBackBuffer(int width, int height);  // the window's back buffer, upright
// Encodes in memory, writes beside `path` and renames the copy into place once every write, the
// flush to disk and the close went through: a file at `path` is always a whole picture. False with
// the reason ("No space left on device") in `error`, and nothing left behind.
bool WritePng(const RgbImage& image, const std::string& path, std::string* error = nullptr);

// Box-filtered copy of `source` scaled to `width` x `height`, pasted at (x, y) of `target`.
void PasteScaled(const RgbImage& source, RgbImage* target, int x, int y, int width, int height);
// Draws digits, ':', '.', 's' and ' ' in a 5 x 7 pixel font, each pixel `scale` wide.
void DrawLabel(RgbImage* target, int x, int y, const std::string& text, int scale, uint8_t grey);
int LabelWidth(const std::string& text, int scale);
