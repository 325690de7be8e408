// The opening scenes as the viewer sees them: the real release folder, a 4:3 display mode, the
// frames read back from the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/frame_image.h"
#include "core/launch_settings.h"
#include "core/offline_player.h"
#include "test_util.h"

namespace {

// 640 x 480 with a 640 x 360 band between 60-row bars.
constexpr int kWidth = 640, kHeight = 480, kBar = 60;

struct Stats {
  double mean = 0;
  int brightest = 0;
  double litShare = 0;  // share of pixels brighter than 24 on some channel
};

Stats Measure(const RgbImage& image, int x0, int y0, int x1, int y1) {
  Stats s;
  long sum = 0, lit = 0, count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = image.At(x, y);
      const int m = std::max({p[0], p[1], p[2]});
      sum += p[0] + p[1] + p[2];
      s.brightest = std::max(s.brightest, m);
      if (m > 24) ++lit;
      ++count;
    }
  }
  s.mean = double(sum) / (3.0 * count);
  s.litShare = double(lit) / count;
  return s;
}

// Plays forward to `time` (intermediate frames are not run: these checks need no history) and
// keeps a PNG of what it saw for a person to look at.
RgbImage FrameAt(uint32_t time) {
  OfflinePlayer::PlayTo(time);
  RgbImage image = ReadBackBuffer(kWidth, kHeight);
  const std::string dir = std::string(DEMO_RELEASE_DIR) + "/../test-artifacts";
  std::filesystem::create_directories(dir);
  WritePng(image, dir + "/frame_" + std::to_string(time) + ".png");
  return image;
}

void ExpectBarsBlack(const RgbImage& image) {
  EXPECT_EQ(Measure(image, 0, 0, kWidth, kBar).brightest, 0) << "bar above the band";
  EXPECT_EQ(Measure(image, 0, kHeight - kBar, kWidth, kHeight).brightest, 0) << "bar below the band";
}

TEST(SceneFramesTest, BeforeTheFadeInTheBandIsBlack) {
  const RgbImage image = FrameAt(0);
  EXPECT_LE(Measure(image, 0, kBar, kWidth, kHeight - kBar).brightest, 2);
  ExpectBarsBlack(image);
}

TEST(SceneFramesTest, TreeLightsTheMiddleOfTheBandBetweenBlackBars) {
  const RgbImage image = FrameAt(20000);
  ExpectBarsBlack(image);
  const Stats band = Measure(image, 0, kBar, kWidth, kHeight - kBar);
  EXPECT_GT(band.litShare, 0.05);
  const Stats middle = Measure(image, kWidth / 4, kBar + 90, 3 * kWidth / 4, kHeight - kBar - 90);
  EXPECT_GT(middle.brightest, 100);
  EXPECT_GT(middle.mean, band.mean * 0.8);  // the tree stands in the middle
}

TEST(SceneFramesTest, TunnelFlashTurnsTheWholeBandWhite) {
  const RgbImage image = FrameAt(44909 + 100);
  const Stats band = Measure(image, 0, kBar, kWidth, kHeight - kBar);
  EXPECT_GE(band.mean, 254.0);
  ExpectBarsBlack(image);
}

TEST(SceneFramesTest, TunnelAfterTheFlashShowsItsRings) {
  const RgbImage image = FrameAt(46000);
  ExpectBarsBlack(image);
  const Stats band = Measure(image, 0, kBar, kWidth, kHeight - kBar);
  EXPECT_GT(band.litShare, 0.05);
  EXPECT_LT(band.mean, 200.0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // listing the tests must not start the demo
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--gtest_list_tests", 0) == 0) return RUN_ALL_TESTS();
  }
  if (chdir(DEMO_RELEASE_DIR) != 0) {
    std::fprintf(stderr, "no release folder at %s\n", DEMO_RELEASE_DIR);
    return 1;
  }
  OfflinePlayer::Settings settings;
  settings.displayModeRow = 0;
  settings.fps = 0;
  if (!OfflinePlayer::Start(settings)) return 1;
  const int result = RUN_ALL_TESTS();
  OfflinePlayer::Stop();
  return result;
}
