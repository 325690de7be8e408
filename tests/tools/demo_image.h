// Loads a picture the way the demo's texture loader does (DevIL, default settings, copied out as
// RGBA bytes), so tests see the rows in the order the GL receives them: row 0 is t = 0.
#pragma once

#include <IL/il.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

struct DemoImage {
  bool loaded = false;
  int width = 0;
  int height = 0;
  int bytesPerPixel = 0;  // as stored in the file: 3 without alpha, 4 with
  std::vector<uint8_t> rgba;

  const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
  int alpha(int x, int y) const { return at(x, y)[3]; }
  int brightest(int x, int y) const {
    const uint8_t* p = at(x, y);
    return std::max(p[0], std::max(p[1], p[2]));
  }
};

inline DemoImage LoadLikeTheDemo(const std::string& path) {
  static const bool ready = [] {
    ilInit();
    return true;
  }();
  (void)ready;
  DemoImage image;
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  if (ilLoadImage(path.c_str())) {
    image.loaded = true;
    image.width = ilGetInteger(IL_IMAGE_WIDTH);
    image.height = ilGetInteger(IL_IMAGE_HEIGHT);
    image.bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
    image.rgba.resize(size_t(image.width) * image.height * 4);
    ilCopyPixels(0, 0, 0, ILuint(image.width), ILuint(image.height), 1, IL_RGBA, IL_UNSIGNED_BYTE, image.rgba.data());
  }
  ilDeleteImages(1, &id);
  return image;
}

}  // namespace testutil
