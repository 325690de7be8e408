// The opening scenes as the viewer sees them: the real release folder, the whole timeline
// registered, a 4:3 display mode, frames read back from the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scene_table.h"
#include "app/system.h"
#include "core/launch_settings.h"
#include "support/gl_harness.h"

namespace {

// 640 x 480 with a 640 x 360 band between 60-row bars.
constexpr int kWidth = 640, kHeight = 480, kBar = 60;

using gltest::Measure;
using gltest::MeasureBand;
using gltest::Stats;

class SceneFramesTest : public gltest::ScenesTest {
 protected:
  // One frame at `ms`, kept as a PNG for a person to look at.
  gltest::Image FrameAt(uint32_t ms) {
    DrawFrameAt(ms);
    gltest::SaveBackBufferPng("scene_frame_" + std::to_string(ms) + ".png");
    return gltest::ReadBackBuffer();
  }
  void ExpectBarsBlack(const gltest::Image& image) { EXPECT_EQ(gltest::MeasureBars(image).brightest, 0); }
};

TEST_F(SceneFramesTest, BeforeTheFadeInTheBandIsBlack) {
  const gltest::Image image = FrameAt(0);
  ASSERT_EQ(image.width, kWidth);
  EXPECT_LE(MeasureBand(image).brightest, 2);
  ExpectBarsBlack(image);
}

TEST_F(SceneFramesTest, TreeLightsTheMiddleOfTheBandBetweenBlackBars) {
  const gltest::Image image = FrameAt(20000);
  ExpectBarsBlack(image);
  const Stats band = MeasureBand(image);
  EXPECT_GT(band.litShare, 0.05);
  const Stats middle = Measure(image, kWidth / 4, kBar + 90, 3 * kWidth / 4, kHeight - kBar - 90);
  EXPECT_GT(middle.brightest, 100);
  EXPECT_GT(middle.mean, band.mean);  // the tree stands in the middle
}

TEST_F(SceneFramesTest, TunnelFlashTurnsTheWholeBandWhite) {
  const Event* flash = System::GetEvent("TunnelFlash");
  ASSERT_NE(flash, nullptr);
  const gltest::Image image = FrameAt(uint32_t(flash->start + flash->duration / 2));
  EXPECT_GE(MeasureBand(image).mean, 254.0);
  ExpectBarsBlack(image);
}

TEST_F(SceneFramesTest, TunnelStartsAsFarRingsInTheMiddleOfADarkBand) {
  const gltest::Image image = FrameAt(34623);
  ExpectBarsBlack(image);
  const Stats middle = Measure(image, kWidth / 3, kBar + 120, 2 * kWidth / 3, kHeight - kBar - 120);
  EXPECT_GT(middle.brightest, 100);
  EXPECT_GT(middle.litShare, 0.1);
  const Stats corner = Measure(image, 0, kBar, kWidth / 4, kBar + 90);
  EXPECT_LT(corner.mean, 20.0);
}

// A scene whose programs are missing draws those passes with the fixed pipeline: the lookups
// log, nothing crashes, and the picture still shows.
class MissingProgramsTest : public SceneFramesTest {
 protected:
  bool ShareStart() const override { return false; }  // a folder of its own
  void PrepareFolder(const std::filesystem::path& release) override {
    PrepareFolderWithout(release, {"dist", "tunnel", "tunnel2", "tv"}, {});
  }
};

TEST_F(MissingProgramsTest, TreeAndTunnelStillDrawAndTheLookupsAreLogged) {
  const gltest::Image tree = FrameAt(20000);
  EXPECT_GT(Measure(tree, kWidth / 4, kBar + 90, 3 * kWidth / 4, kHeight - kBar - 90).brightest, 100);
  EXPECT_LT(MeasureBand(tree).mean, 200.0);  // a tree, not a flat white band
  const Stats tunnel = MeasureBand(FrameAt(34623));
  EXPECT_GT(tunnel.brightest, 50);
  const std::vector<std::string> lines = testutil::LogLines();
  for (const char* name : {"tv", "tunnel", "dist", "tunnel2"}) {
    const std::string line = std::string("ShaderManager:: Can't find shader  - ") + name;
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

}  // namespace
