#include <gtest/gtest.h>

#include <cstdlib>

#include "core/launch_settings.h"
#include "core/letterbox.h"

namespace {

LaunchSettings AtRow(int row) {
  LaunchChoices choices;
  choices.displayModeRow = row;
  return ApplyLaunchChoices(choices, LaunchSettings());
}

TEST(LetterboxTest, AtTheModesOwnSizeTheBandIsTheTablesBand) {
  LaunchChoices typed;
  typed.displayModeRow = -1;  // 1280 x 800, the band the whole window
  LaunchSettings modes[kDisplayModeCount + 1];
  for (int row = 0; row < kDisplayModeCount; ++row) modes[row] = AtRow(row);
  modes[kDisplayModeCount] = ApplyLaunchChoices(typed, LaunchSettings());
  for (const LaunchSettings& s : modes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const PixelRect band = FitBand(s, s.width, s.height);
    EXPECT_EQ(band.x, 0);
    EXPECT_EQ(band.y, s.letterboxOffset);
    EXPECT_EQ(band.width, s.width);
    EXPECT_EQ(band.height, s.letterboxHeight);
  }
}

TEST(LetterboxTest, AnotherWindowSizeGetsTheBandScaledAndCentred) {
  struct Case {
    const char* what;
    int row, framebufferWidth, framebufferHeight;
    PixelRect band;
  };
  const Case cases[] = {
      {"full screen at row 0 on a 16:10 screen", 0, 1920, 1200, {0, 60, 1920, 1080}},
      {"full screen at row 0 on a 16:9 screen", 0, 1920, 1080, {0, 0, 1920, 1080}},
      {"the default row in a window that fits a 1366 x 768 screen", 7, 1229, 768, {0, 38, 1229, 691}},
      {"the default row full screen on a 1366 x 768 screen, a hair wider than 16:9", 7, 1366, 768, {0, 0, 1365, 768}},
      {"a wide window: bars left and right, the odd one right", 0, 1000, 400, {144, 0, 711, 400}},
      {"a tall window: the odd row of the bars above", 0, 900, 701, {0, 97, 900, 506}},
      {"a 16:9 row in a 4:3 window", 8, 800, 600, {0, 75, 800, 450}},
      {"smaller than the mode", 9, 320, 240, {0, 30, 320, 180}},
      {"a sliver", 0, 1000, 1, {499, 0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelRect band = FitBand(AtRow(c.row), c.framebufferWidth, c.framebufferHeight);
    EXPECT_EQ(band.x, c.band.x);
    EXPECT_EQ(band.y, c.band.y);
    EXPECT_EQ(band.width, c.band.width);
    EXPECT_EQ(band.height, c.band.height);
  }
}

// Every window from 1 x 1 to 700 x 700 in steps, at every row: the band lies inside the window,
// meets two opposite edges, is centred to the pixel and keeps the picture's proportions to within
// the rounding of one side.
TEST(LetterboxTest, EveryWindowSizeHoldsTheWholeBandInProportion) {
  for (int row = 0; row < kDisplayModeCount; ++row) {
    const LaunchSettings s = AtRow(row);
    for (int w = 1; w <= 700; w += 7) {
      for (int h = 1; h <= 700; h += 11) {
        const PixelRect b = FitBand(s, w, h);
        SCOPED_TRACE(std::to_string(row) + ": " + std::to_string(w) + "x" + std::to_string(h));
        ASSERT_GE(b.x, 0);
        ASSERT_GE(b.y, 0);
        ASSERT_LE(b.x + b.width, w);
        ASSERT_LE(b.y + b.height, h);
        ASSERT_TRUE(b.width == w || b.height == h);
        const int left = b.x, right = w - b.x - b.width, below = b.y, above = h - b.y - b.height;
        ASSERT_TRUE(right == left || right == left + 1);
        ASSERT_TRUE(above == below || above == below + 1);
        // the free side against what the proportions ask for: off by half a pixel of rounding at
        // most, or held at one pixel where it would be thinner
        if (b.width == w) {
          const double wanted = double(w) * s.letterboxHeight / s.width;
          ASSERT_TRUE(std::abs(b.height - wanted) <= 0.5 + 1e-9 || (b.height == 1 && wanted < 1));
        } else {
          const double wanted = double(h) * s.width / s.letterboxHeight;
          ASSERT_TRUE(std::abs(b.width - wanted) <= 0.5 + 1e-9 || (b.width == 1 && wanted < 1));
        }
      }
    }
  }
}

TEST(LetterboxTest, AnEmptyFramebufferGivesAnEmptyBand) {
  for (const auto& size : {std::pair<int, int>{0, 0}, {640, 0}, {0, 480}, {-1, 480}}) {
    const PixelRect band = FitBand(AtRow(0), size.first, size.second);
    EXPECT_EQ(band.width, 0);
    EXPECT_EQ(band.height, 0);
  }
}

// Render targets only have their full-size level drawn, so a band smaller than the mode's must read
// that level: a bias of minus log2 of the shrink, none when the band is the mode's size or larger.
TEST(LetterboxTest, ABandSmallerThanTheModesReadsTheFullSizeLevel) {
  struct Case {
    const char* what;
    int row;
    PixelRect band;
    float bias;
  };
  const Case cases[] = {
      {"the mode's own band", 0, {0, 60, 640, 360}, 0.0f},
      {"larger", 0, {0, 60, 1920, 1080}, 0.0f},
      {"half", 0, {0, 30, 320, 180}, -1.0f},
      {"a quarter", 9, {0, 0, 480, 270}, -2.0f},
      {"the default row fitted to 1229 x 768", 7, {0, 38, 1229, 691}, -0.6443f},  // log2(1080 / 691), the larger shrink
      {"wider than the mode but lower: the lower side counts", 0, {0, 0, 700, 300}, -0.263f},
      {"empty", 0, {0, 0, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(BandLodBias(AtRow(c.row), c.band), c.bias, 0.001f);
  }
}

TEST(LetterboxTest, AModeLargerThanTheScreenOpensTheLargestWindowOfItsProportionsThatFits) {
  struct Case {
    const char* what;
    int width, height, maxWidth, maxHeight;
    PixelSize size;
  };
  const Case cases[] = {
      {"fits: unchanged", 1920, 1200, 1920, 1200, {1920, 1200}},
      {"fits with room: unchanged", 640, 480, 1366, 768, {640, 480}},
      {"too tall: the screen's height", 1920, 1200, 1366, 768, {1229, 768}},
      {"too wide: the screen's width", 1920, 1080, 1280, 1024, {1280, 720}},
      {"too wide only", 1680, 1050, 1600, 1200, {1600, 1000}},
      {"too tall only", 1280, 960, 1920, 900, {1200, 900}},
      {"unknown area: unchanged", 1920, 1200, 0, 0, {1920, 1200}},
      {"a free side of exactly half a pixel rounds up", 1920, 1080, 1000, 800, {1000, 563}},
      {"a free side under half a pixel is held at one", 1920, 200, 1, 100, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelSize size = FitWindow(c.width, c.height, c.maxWidth, c.maxHeight);
    EXPECT_EQ(size.width, c.size.width);
    EXPECT_EQ(size.height, c.size.height);
  }
}

}  // namespace
