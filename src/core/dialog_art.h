// The launch dialog's picture (182 x 175) and the program icon (32 x 32), as PNG bytes built
// into the program. Empty when the build made none; the dialog then shows a stock picture.
#pragma once

#include <cstddef>

struct EmbeddedImage {
  const unsigned char* data;
  size_t size;
};

EmbeddedImage DialogPictureImage();
EmbeddedImage DialogIconImage();
