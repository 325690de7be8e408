/*
 * Maps the credits picture between texture, reading layout and screen, using the scene's own
 * camera and square constants, so the generator lays out and previews the roll with the demo's
 * geometry. RenderRollFrame runs that mapping backwards for each screen pixel: it takes the point
 * off the view plane, undoes the pose, and looks the result up in the texture window.
 */
#include "credits_roll.h"

#include <algorithm>
#include <cmath>

#include "core/launch_settings.h"
#include "scenes/octopus/credits_geometry.h"

namespace {

constexpr float kAspect = aspectRatio;
using CreditsGeometry::kCameraDistance;
using CreditsGeometry::kFovDegrees;
using CreditsGeometry::kWindowS;
using CreditsGeometry::kWindowT;
constexpr float kHalfSide = CreditsGeometry::kHalfSide * CreditsGeometry::kScale;  // as drawn

// Half the height of the view plane at the camera's focus: tan(fov / 2) * distance.
float HalfHeight() { return std::tan(kFovDegrees * 0.5f * 3.14159265f / 180) * kCameraDistance; }

}  // namespace

// Only the width is read, so the input is taken to be square. Texel (col, row) takes reading pixel
// (n-1-row, n-1-col); for n = 2048, texel (0, 0) comes from reading pixel (2047, 2047).
Canvas ReadingToTexture(const Canvas& reading) {
  const int n = reading.width;  // square
  Canvas texture(n, n);
  constexpr int kBlock = 32;  // transposing in blocks keeps both pictures in cache
  for (int row0 = 0; row0 < n; row0 += kBlock) {
    for (int col0 = 0; col0 < n; col0 += kBlock) {
      for (int row = row0; row < std::min(n, row0 + kBlock); ++row) {
        for (int col = col0; col < std::min(n, col0 + kBlock); ++col) {
          texture.at(col, row) = reading.at(n - 1 - row, n - 1 - col);
        }
      }
    }
  }
  return texture;
}

ReadingWindow VisibleReadingWindow(float scrollV) {
  // at 90 degrees a point (X, Y) of the view plane shows local (Y, -(X + 0.5)) of the square
  const float halfH = HalfHeight(), halfW = halfH * kAspect;
  // Local square coordinates run from -kHalfSide to +kHalfSide and map to one texture width past
  // the window's corner. Reading y is 1 - s and reading x is 1 - t.
  auto sOf = [](float localX) { return kWindowS + (localX + kHalfSide) / (2 * kHalfSide); };
  auto tOf = [scrollV](float localY) { return kWindowT + scrollV + (localY + kHalfSide) / (2 * kHalfSide); };
  ReadingWindow w;
  w.top = 1 - sOf(halfH);
  w.bottom = 1 - sOf(-halfH);
  w.left = 1 - tOf(-(-halfW + 0.5f));
  w.right = 1 - tOf(-(halfW + 0.5f));
  return w;
}

Canvas RenderRollFrame(const Canvas& texture, const RollPose& pose, int width, int height) {
  Canvas frame(width, height, Rgba{0, 0, 0, 1});
  const float halfH = HalfHeight(), halfW = halfH * kAspect;
  const float a = pose.angle * 3.14159265f / 180;
  const float c = std::cos(a), s = std::sin(a);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      // The square is offset by (slideX - 0.5, slideY), so subtracting moves the pixel into the
      // square's frame. The next line rotates by -angle.
      const float X = ((i + 0.5f) / width * 2 - 1) * halfW - (pose.slideX - 0.5f);
      const float Y = (1 - (j + 0.5f) / height * 2) * halfH - pose.slideY;
      // undo the rotation and the scale of 3
      const float lx = c * X + s * Y, ly = -s * X + c * Y;
      // Pixels off the square keep the black fill.
      if (std::fabs(lx) > kHalfSide || std::fabs(ly) > kHalfSide) continue;
      const float u = kWindowS + (lx + kHalfSide) / (2 * kHalfSide);
      const float v = kWindowT + pose.scrollV + (ly + kHalfSide) / (2 * kHalfSide);
      if (u < 0 || u > 1 || v < 0 || v > 1) continue;  // the clamp shows the black border
      Rgba p = texture.Sample(u, v);
      p.a = 1;
      frame.at(i, j) = p;
    }
  }
  return frame;
}
