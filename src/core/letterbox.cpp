#include "core/letterbox.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// a * b / c rounded to the nearest integer, for positive sizes
int ScaledRound(int a, int b, int c) {
  return int((int64_t(a) * b * 2 + c) / (int64_t(c) * 2));
}

// The largest size of the proportions width : height that fits a boxWidth x boxHeight box (all
// positive): it meets two opposite sides of the box, its other side rounded to the nearest pixel and
// never thinner than one.
PixelSize FitAspect(int width, int height, int boxWidth, int boxHeight) {
  PixelSize size;
  // the side the picture meets first decides the scale: bars above and below, or left and right
  if (int64_t(boxWidth) * height <= int64_t(boxHeight) * width) {
    size.width = boxWidth;
    size.height = ScaledRound(boxWidth, height, width);
  } else {
    size.height = boxHeight;
    size.width = ScaledRound(boxHeight, width, height);
  }
  if (size.width < 1) size.width = 1;
  if (size.height < 1) size.height = 1;
  return size;
}

}  // namespace

PixelRect FitBand(const LaunchSettings& settings, int framebufferWidth, int framebufferHeight) {
  PixelRect band;
  if (framebufferWidth <= 0 || framebufferHeight <= 0) return band;
  const int pictureWidth = settings.width, pictureHeight = settings.letterboxHeight;
  if (pictureWidth <= 0 || pictureHeight <= 0) {
    band.width = framebufferWidth;
    band.height = framebufferHeight;
    return band;
  }
  const PixelSize fitted = FitAspect(pictureWidth, pictureHeight, framebufferWidth, framebufferHeight);
  band.width = fitted.width;
  band.height = fitted.height;
  band.x = (framebufferWidth - band.width) / 2;
  band.y = (framebufferHeight - band.height) / 2;
  return band;
}

float BandLodBias(const LaunchSettings& settings, const PixelRect& band) {
  if (band.width <= 0 || band.height <= 0) return 0.0f;
  const float shrink = std::max(float(settings.width) / float(band.width),
                                float(settings.letterboxHeight) / float(band.height));
  return shrink > 1.0f ? -std::log2(shrink) : 0.0f;
}

PixelSize FitWindow(int width, int height, int maxWidth, int maxHeight) {
  PixelSize size{width, height};
  if (maxWidth <= 0 || maxHeight <= 0 || width <= 0 || height <= 0) return size;
  if (width <= maxWidth && height <= maxHeight) return size;
  return FitAspect(width, height, maxWidth, maxHeight);
}
