// The picture in a window whose size is not the display mode's: the whole timeline at row 0
// (640 x 480, a 640 x 360 band), the hidden window resized under it, frames read back from the
// window's real framebuffer and compared with the frame at the mode's own size.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "core/launch_settings.h"
#include "core/window.h"
#include "support/gl_harness.h"

namespace {

constexpr uint32_t kTree = 20000;  // the tree lights the middle of the band, clouds around it
constexpr int kGrid = 4;           // the band compared as 4 x 4 blocks

// Mean of the colour channels over each block of a kGrid x kGrid split of `rect`, and the
// brightest channel outside it.
struct Reading {
  double blocks[kGrid][kGrid] = {};
  double mean = 0;
  int brightestOutside = 0;
};

Reading Read(const gltest::Image& image, const PixelRect& rect) {
  Reading r;
  long sums[kGrid][kGrid] = {}, counts[kGrid][kGrid] = {};
  long total = 0, all = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const gltest::Pixel p = image.At(x, y);
      const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
      if (!inside) {
        r.brightestOutside = std::max({r.brightestOutside, int(p.r), int(p.g), int(p.b)});
        continue;
      }
      const int bx = (x - rect.x) * kGrid / rect.width, by = (y - rect.y) * kGrid / rect.height;
      sums[by][bx] += p.r + p.g + p.b;
      counts[by][bx] += 3;
      total += p.r + p.g + p.b;
      all += 3;
    }
  }
  for (int by = 0; by < kGrid; ++by) {
    for (int bx = 0; bx < kGrid; ++bx) r.blocks[by][bx] = counts[by][bx] ? double(sums[by][bx]) / counts[by][bx] : 0.0;
  }
  r.mean = all ? double(total) / all : 0.0;
  return r;
}

class WindowBandTest : public gltest::ScenesTest {
 protected:
  bool ShareStart() const override { return false; }  // it resizes the window
  // Resizes the hidden window as a desktop without a window manager would let anyone do, and
  // waits until the window module has heard of it. Then one buffer swap, as the frame loop makes
  // after every frame: the driver takes the window's new size for the frame after a swap.
  void Resize(int width, int height) {
    GLFWwindow* window = glfwGetCurrentContext();
    ASSERT_NE(window, nullptr);
    glfwSetWindowSize(window, width, height);
    for (int i = 0; i < 200; ++i) {
      PollWindowEvents();
      const PixelSize size = WindowFramebufferSize();
      if (size.width == width && size.height == height) {
        PresentFrame();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the window never reported " << width << "x" << height;
  }

  // The frame at `ms` as the window shows it, whatever its size now.
  gltest::Image FrameAt(uint32_t ms, const std::string& picture) {
    DrawFrameAt(ms);
    const PixelSize size = WindowFramebufferSize();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    const gltest::Image image = gltest::ReadFramebuffer(0, 0, size.width, size.height);
    gltest::SavePng(image, picture);
    return image;
  }
};

TEST_F(WindowBandTest, AnyWindowSizeShowsTheWholePictureCentredBetweenBlackBars) {
  const PixelRect modeBand{0, 60, 640, 360};
  const Reading reference = Read(FrameAt(kTree, "window_band_640x480.png"), modeBand);
  ASSERT_EQ(reference.brightestOutside, 0);
  ASSERT_GT(reference.mean, 10.0) << "the reference frame is too dark to compare with";

  struct Case {
    int width, height;
    PixelRect band;  // from the bottom-left corner, as GL counts
  };
  const Case cases[] = {
      {320, 240, {0, 30, 320, 180}},      // half the mode: the targets are read shrunk by 2
      {400, 600, {0, 187, 400, 225}},     // tall: shrunk by 1.6, the odd row in the bar above
      {1000, 400, {144, 0, 711, 400}},    // wide: bars left and right
      {1280, 960, {0, 120, 1280, 720}},   // twice the mode
      {640, 480, {0, 60, 640, 360}},      // back at the mode's size: its band again
  };
  for (const Case& c : cases) {
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    SCOPED_TRACE(size);
    Resize(c.width, c.height);
    const Reading seen = Read(FrameAt(kTree, "window_band_" + size + ".png"), c.band);
    EXPECT_EQ(seen.brightestOutside, 0) << "the bars are not black, or the band is not where it belongs";
    // the same picture, scaled: the blocks keep their light (a band that reads the targets'
    // unbuilt smaller levels comes out dark)
    EXPECT_NEAR(seen.mean, reference.mean, 0.15 * reference.mean);
    for (int by = 0; by < kGrid; ++by) {
      for (int bx = 0; bx < kGrid; ++bx) {
        EXPECT_NEAR(seen.blocks[by][bx], reference.blocks[by][bx], 6.0 + 0.25 * reference.blocks[by][bx])
            << "block " << bx << ", " << by << " from the bottom-left";
      }
    }
  }
}

}  // namespace
