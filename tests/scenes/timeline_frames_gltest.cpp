// The whole timeline through the real system: one frame in the middle of every registered
// scene's window shows a picture, and playing them logs nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/scene_table.h"
#include "app/system.h"
#include "core/launch_settings.h"
#include "support/gl_harness.h"

namespace {

// The frame is 640 x 480 with 60-row bars above and below, so the band checked is rows 60 to 419.
constexpr int kWidth = 640, kHeight = 480, kBar = 60;

using TimelineFramesTest = gltest::ScenesTest;

TEST_F(TimelineFramesTest, EveryScenesWindowShowsAPictureAndThePlayLogsNothing) {
  ASSERT_FALSE(System::Scenes().empty());
  const std::vector<SceneEntry> entries = System::Scenes();
  for (const SceneEntry& entry : entries) {
    // The window's midpoint, rounded down: a window from 1000 to 3001 ms gives 1000 + 2001 / 2 =
    // 2000.
    const uint32_t middle = entry.start + (entry.end - entry.start) / 2;
    DrawFrameAt(middle);
    gltest::SaveBackBufferPng("timeline_" + entry.name + ".png");
    const gltest::Image image = gltest::ReadBackBuffer();
    int brightest = 0;
    long lit = 0;
    for (int y = kBar; y < kHeight - kBar; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const gltest::Pixel p = image.At(x, y);
        // A pixel is judged by its strongest channel, so a saturated colour counts as fully as
        // grey.
        const int m = std::max({p.r, p.g, p.b});
        brightest = std::max(brightest, m);
        lit += m > 24;
      }
    }
    EXPECT_GT(brightest, 60) << entry.name << " at " << middle << " ms";
    // The band holds 640 x 360 = 230400 pixels; 2304 is 1 % of them, each needing a channel above
    // 24.
    EXPECT_GT(lit, kWidth * 360 / 100) << entry.name << " at " << middle << " ms: under 1 % of the band lit";
  }
  // Read once after all scenes are drawn, so a line logged by any scene fails the test.
  const std::vector<std::string> lines = testutil::LogLines();
  EXPECT_TRUE(lines.empty()) << lines.size() << " log lines, the first: " << (lines.empty() ? "" : lines.front());
}

}  // namespace
