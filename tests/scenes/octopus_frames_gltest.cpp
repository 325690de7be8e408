// The octopus and the closing credits as the viewer sees them: the real release folder, the whole
// timeline registered, a 4:3 display mode, frames read back from the window. The credits roll is
// brought to its stages by stepping its machine, then drawn by single frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "app/scene_table.h"
#include "app/system.h"
#include "core/launch_settings.h"
#include "core/messages.h"
#include "postprocess/postprocess.h"
#include "gl/render_target.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/octopus/credits_roll.h"
#include "scenes/octopus/octopus_scene.h"
#include "scenes/process_state.h"
#include "gl/pass_helpers.h"
#include "gl/programs.h"
#include "support/gl_harness.h"

namespace {

// 640 x 480 with a 640 x 360 band between 60-row bars; GL rows count from the bottom.
constexpr int kWidth = 640, kHeight = 480, kBar = 60, kBand = 360;

// Connected groups (4-neighbours) of the pixels `lit` marks inside [x0, x1) x [y0, y1), with
// their sizes.
std::vector<int> Components(const gltest::Image& image, int x0, int y0, int x1, int y1,
                            bool (*lit)(const gltest::Pixel&)) {
  const int w = x1 - x0, h = y1 - y0;
  std::vector<int> label(size_t(w) * h, 0);
  std::vector<int> sizes;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (label[size_t(y) * w + x] || !lit(image.At(x0 + x, y0 + y))) continue;
      sizes.push_back(0);
      std::vector<std::pair<int, int>> stack = {{x, y}};
      label[size_t(y) * w + x] = int(sizes.size());
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        ++sizes.back();
        const int next[4][2] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
        for (const auto& n : next) {
          if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
          int& l = label[size_t(n[1]) * w + n[0]];
          if (l || !lit(image.At(x0 + n[0], y0 + n[1]))) continue;
          l = int(sizes.size());
          stack.push_back({n[0], n[1]});
        }
      }
    }
  }
  return sizes;
}

class OctopusFramesTest : public gltest::ScenesTest {
 protected:
  void TearDown() override {
    processState = ProcessState();  // the roll as at program start
    ScenesTest::TearDown();
  }
  gltest::Image FrameAt(uint32_t ms, const std::string& name = "") {
    DrawFrameAt(ms);
    gltest::SaveBackBufferPng("octopus_" + (name.empty() ? std::to_string(ms) : name) + ".png");
    return gltest::ReadBackBuffer();
  }
  // The roll's machine after `steps` steps, its step grid not started: the next frame draws this
  // state, then takes its first step.
  static void RollAfter(int steps) {
    processState = ProcessState();  // the roll as at program start
    for (int i = 0; i < steps; ++i) processState.credits.Step();
  }
  // What the roll alone adds to the frame at `ms`: the frame, then the same moment again with
  // the roll dark (nothing else changes when the clock stands still).
  gltest::Image RollLight(uint32_t ms, const std::string& name) {
    const gltest::Image with = FrameAt(ms, name);
    processState.credits.brightness = 0.0f;
    const gltest::Image without = FrameAt(ms, name + "_dark");
    gltest::Image light = with;
    for (size_t i = 0; i < light.rgba.size(); ++i) {
      light.rgba[i] = uint8_t(std::max(0, int(with.rgba[i]) - int(without.rgba[i])));
    }
    gltest::SavePng(light, "octopus_" + name + "_light.png");
    return light;
  }
};

TEST_F(OctopusFramesTest, BandIsLitAndItsLowerHalfMirrorsTheOctopus) {
  const gltest::Image image = FrameAt(58000);
  EXPECT_GT(gltest::MeasureBand(image).brightest, 100);
  EXPECT_GT(gltest::MeasureBand(image).litShare, 0.2);
  for (int x = 0; x < kWidth; x += 7) {
    ASSERT_EQ(image.At(x, 10).Brightest(), 0) << "bar below the band";
    ASSERT_EQ(image.At(x, kHeight - 10).Brightest(), 0) << "bar above the band";
  }

  // The lowered copy (alpha = 1 - coverage) and the octopus itself (alpha = coverage), both the
  // size of the band: a floor pixel that only the copy covers must show it, bluer than the bare
  // floor on the same rows.
  const gltest::Image lowered = gltest::ReadTexture("FBOFullScreen_2");
  const gltest::Image octopus = gltest::ReadTexture("FBOFullScreen");
  ASSERT_EQ(lowered.width, kWidth);
  ASSERT_EQ(lowered.height, kBand);
  double mirrored = 0, bare = 0;
  long mirroredCount = 0, bareCount = 0;
  for (int y = 0; y < kBand / 2 - 20; ++y) {  // the floor, below the horizon
    for (int x = 0; x < kWidth; ++x) {
      if (octopus.At(x, y).a > 5) continue;
      const gltest::Pixel p = image.At(x, kBar + y);
      const double blue = p.b - (p.r + p.g) / 2.0;
      const int coverage = 255 - lowered.At(x, y).a;
      if (coverage > 90) {
        mirrored += blue;
        ++mirroredCount;
      } else if (coverage < 5) {
        bare += blue;
        ++bareCount;
      }
    }
  }
  ASSERT_GT(mirroredCount, 2000) << "the lowered octopus hardly reaches the floor";
  ASSERT_GT(bareCount, 2000);
  EXPECT_GT(mirrored / mirroredCount, bare / bareCount + 25.0);
}

TEST_F(OctopusFramesTest, SquaresAppearWhenTheTurnBegins) {
  const Event* turn = System::GetEvent("OctopusCh");
  ASSERT_NE(turn, nullptr);
  auto squareLike = [](const gltest::Image& image) {
    // above the horizon: many small separate shapes are squares, the octopus is a few large ones
    const std::vector<int> sizes = Components(image, 0, kBar + kBand / 2 + 10, kWidth, kHeight - kBar,
                                              [](const gltest::Pixel& p) { return p.Brightest() > 40; });
    return std::count_if(sizes.begin(), sizes.end(), [](int s) { return s >= 4 && s < 600; });
  };
  const long before = squareLike(FrameAt(uint32_t(turn->start) - 200));
  const long after = squareLike(FrameAt(uint32_t(turn->start) + 600));
  EXPECT_LE(before, 3);
  EXPECT_GE(after, 20);
}

// The squares are placed on the CPU and sent in one array; one matrix and one quad per square is
// the reference. The same moment drawn both ways must give the same picture.
TEST_F(OctopusFramesTest, SquaresFromOneArrayMatchTheReferenceDrawing) {
  const Event* turn = System::GetEvent("OctopusCh");
  ASSERT_NE(turn, nullptr);
  const uint32_t t = uint32_t(turn->start) + 1200;
  System::options.render.reference = true;
  const gltest::Image reference = FrameAt(t, "squares_reference");
  const gltest::Image referenceTarget = gltest::ReadTexture("FBOFullScreen");
  System::options.render.reference = false;
  const gltest::Image batched = FrameAt(t, "squares_batched");
  const gltest::Image batchedTarget = gltest::ReadTexture("FBOFullScreen");
  ASSERT_GT(gltest::MeasureBand(batched).litShare, 0.2);
  for (const auto& [a, b, what] : {std::tuple{&reference, &batched, "frame"},
                                   std::tuple{&referenceTarget, &batchedTarget, "squares and octopus"}}) {
    EXPECT_GE(gltest::ShareWithin(*a, *b, 2, 4), 0.995) << what;
  }
}

TEST_F(OctopusFramesTest, GroupLogoFadesInDuringItsEvent) {
  const Event* logo = System::GetEvent("OctopusLogo");
  ASSERT_NE(logo, nullptr);
  auto whiteInCorner = [](const gltest::Image& image) {
    long count = 0;  // the logo sits at the band's bottom right
    for (int y = kBar + 10; y < kBar + 70; ++y) {
      for (int x = kWidth / 2; x < kWidth; ++x) {
        const gltest::Pixel p = image.At(x, y);
        count += std::min({p.r, p.g, p.b}) > 150;  // white type, not the blue floor
      }
    }
    return count;
  };
  EXPECT_EQ(whiteInCorner(FrameAt(uint32_t(logo->start) - 100)), 0);
  const uint32_t t = uint32_t(logo->start + logo->duration * 9 / 10);
  // the jump owes the squares many steps, caught up at most eight a frame: the clock stands at t
  // until none is owed, so that both drawings below show the same squares
  const OctopusScene* octopus = SceneNamed<OctopusScene>("octopus");
  ASSERT_NE(octopus, nullptr);
  for (uint64_t taken = ~0ull; taken != octopus->simulationSteps.Taken();) {
    taken = octopus->simulationSteps.Taken();
    DrawFrameAt(t);
  }
  const gltest::Image batched = FrameAt(t, "logo");
  EXPECT_GT(whiteInCorner(batched), 150);

  // only the part of the band where the picture has alpha is drawn; the whole band quad is the
  // reference, and the two must agree
  System::options.render.trimOverlays = false;
  const gltest::Image reference = FrameAt(t);
  System::options.render.trimOverlays = true;
  EXPECT_GE(gltest::ShareWithin(reference, batched, 2, 4), 0.999);
}

// The roll waits on its title card for 63 steps from step 201: turned upright (91.2 degrees), no
// wobble. The card reads "MORVANE" over a thin rule, "a real-time demo by Vesperine" below.
TEST_F(OctopusFramesTest, CreditsTitleCardReadsTheRightWayRoundAtItsPause) {
  RollAfter(230);
  ASSERT_EQ(processState.credits.stage, 2);
  const gltest::Image light = RollLight(151800, "title_card");
  auto lit = [&light](int x, int y) { return light.At(x, y).Brightest() > 90; };

  // rows of text, top of the band first: the blocks of rows that hold lit pixels
  struct Block {
    int top, bottom;  // GL rows, top > bottom
    int Height() const { return top - bottom + 1; }
  };
  std::vector<Block> blocks;
  int left = kWidth, right = -1;
  for (int y = kHeight - kBar - 1; y >= kBar; --y) {
    int count = 0;
    for (int x = 0; x < kWidth; ++x) {
      if (!lit(x, y)) continue;
      ++count;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (count < 3) continue;
    if (!blocks.empty() && blocks.back().bottom - y <= 3) {
      blocks.back().bottom = y;
    } else {
      blocks.push_back({y, y});
    }
  }
  ASSERT_GE(blocks.size(), 2u) << "no lines of text";
  const Block& title = blocks.front();
  const Block& byline = blocks.back();
  const int height = title.top - byline.bottom + 1;
  // lines run across the screen, centred in the band: not turned on its side
  EXPECT_GT(right - left, 3 * height) << "the text does not run across the screen";
  EXPECT_NEAR((left + right) / 2.0, kWidth / 2.0, kWidth * 0.15);
  // the large title on top, the small byline at the bottom: not upside down
  EXPECT_GT(title.Height(), 2 * byline.Height());
  EXPECT_GT(title.Height(), kBand / 10);

  // not mirrored: the title begins with the full-height stem of the M and ends with the open
  // arms of the E (mirrored, the stem would be at the end and the arms at the start)
  int titleLeft = kWidth, titleRight = -1;
  for (int y = title.bottom; y <= title.top; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!lit(x, y)) continue;
      titleLeft = std::min(titleLeft, x);
      titleRight = std::max(titleRight, x);
    }
  }
  auto tallestColumn = [&](int from, int to) {
    int best = 0;
    for (int x = from; x <= to; ++x) {
      int count = 0;
      for (int y = title.bottom; y <= title.top; ++y) count += lit(x, y);
      best = std::max(best, count);
    }
    return best;
  };
  const int edge = std::max(3, (titleRight - titleLeft) / 60);
  EXPECT_GT(tallestColumn(titleLeft, titleLeft + edge), title.Height() * 6 / 10) << "no stem at the start";
  EXPECT_LT(tallestColumn(titleRight - edge, titleRight), title.Height() * 4 / 10) << "a stem at the end";
}

TEST_F(OctopusFramesTest, AfterTheRollTheBandStillShowsTheOctopus) {
  RollAfter(kCreditsSteps);
  ASSERT_EQ(processState.credits.stage, 10);
  const gltest::Image image = FrameAt(175000, "after_roll");
  EXPECT_EQ(processState.credits.stage, 10);
  const gltest::Stats band = gltest::MeasureBand(image);
  EXPECT_GT(band.litShare, 0.2);
  // the creature: deep blue pixels above the floor's horizon
  long blue = 0;
  for (int y = kBar + kBand / 2; y < kHeight - kBar; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const gltest::Pixel p = image.At(x, y);
      blue += p.b > 60 && p.b > 2 * p.r && p.b > p.g + 30;
    }
  }
  EXPECT_GT(blue, 3000);
}

// Programs and images missing: the lookups log once per object at Init, the passes draw plainer
// pictures with the fixed pipeline, and later frames add nothing to the log.
class OctopusMissingResourcesTest : public OctopusFramesTest {
 protected:
  bool ShareStart() const override { return false; }  // a folder of its own
  void PrepareFolder(const std::filesystem::path& release) override {
    PrepareFolderWithout(release, {"reflex", "octopus", "tv"}, {"ball_e.png", "panal.png", "creditos.jpg"});
  }
};

TEST_F(OctopusMissingResourcesTest, BothObjectsStillDrawAndEachLookupLogsOnce) {
  const gltest::Stats octopus = gltest::MeasureBand(FrameAt(60000, "missing_60000"));
  EXPECT_GT(octopus.brightest, 60);
  EXPECT_GT(octopus.litShare, 0.05);
  EXPECT_LT(octopus.mean, 150.0);  // a picture, not a flat band
  RollAfter(230);
  const gltest::Stats credits = gltest::MeasureBand(FrameAt(151800, "missing_151800"));
  EXPECT_GT(credits.brightest, 60);
  EXPECT_LT(credits.mean, 150.0);

  // each lookup once in each object's Init: one line, counted twice
  const std::vector<std::string> lines = testutil::LogLines();
  auto count = [&lines](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  auto lookups = [] {
    std::vector<long> times;
    for (const char* name : {"reflex", "octopus"}) times.push_back(LogTimesSeen(Messages::kLogNoShader, name));
    for (const char* name : {"ball_e.png", "panal.png", "creditos.jpg"}) {
      times.push_back(LogTimesSeen(Messages::kLogNoTexture, name));
    }
    return times;
  };
  for (const char* name : {"reflex", "octopus"}) {
    EXPECT_EQ(count(std::string("ShaderManager:: Can't find shader  - ") + name), 1) << name;
  }
  for (const char* name : {"ball_e.png", "panal.png", "creditos.jpg"}) {
    EXPECT_EQ(count(std::string("TextureManager::GetTexure - Can't find  - ") + name), 1) << name;
  }
  EXPECT_EQ(lookups(), std::vector<long>(5, 2));
  FrameAt(60017, "missing_60017");
  FrameAt(151817, "missing_151817");
  EXPECT_EQ(testutil::LogLines().size(), lines.size()) << "a frame logged something new";
  EXPECT_EQ(lookups(), std::vector<long>(5, 2)) << "a frame looked up again";
}

// Without render targets the scene draws straight onto the band: the octopus added on, no
// floor, glow or filter. Each missing target logs once, at Init.
class OctopusWithoutTargetsTest : public gltest::GlTest {};

TEST_F(OctopusWithoutTargetsTest, DrawsTheOctopusOnTheBandAndLogsEachTargetOnce) {
  namespace fs = std::filesystem;
  const fs::path release = DEMO_RELEASE_DIR;
  fs::create_directories("data");
  fs::create_directory_symlink(release / "data/images", "data/images");
  fs::create_directory_symlink(release / "data/shaders", "data/shaders");
  TextureManager::Load();
  ASSERT_TRUE(CreateFBOs());
  ASSERT_TRUE(ShaderManager::Load());
  ASSERT_TRUE(InitLayer());  // the layer's programs, as PostProcess::Init finds them
  System::ResetTimeline();

  OctopusScene scene;
  scene.startTime = 148001;
  scene.Init();
  const size_t linesAfterInit = testutil::LogLines().size();
  for (uint32_t t : {150000u, 150017u}) {
    scene.currentTime = t;
    scene.Update();
    scene.Render();
  }
  const gltest::Image image = gltest::ReadBackBuffer();
  gltest::SavePng(image, "octopus_without_targets.png");
  const LaunchSettings& s = launchSettings;
  long lit = 0;
  for (int y = s.letterboxOffset; y < s.letterboxOffset + s.letterboxHeight; ++y) {
    for (int x = 0; x < s.width; ++x) lit += image.At(x, y).b > 60;
  }
  EXPECT_GT(lit, s.width * s.letterboxHeight / 50);
  const std::vector<std::string> lines = testutil::LogLines();
  for (const char* name : {"FBOFullScreen", "FBOFullScreen_2", "FBOFullScreen_3", "FBO256_2"}) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("TextureManager::GetTexure - Can't find  - ") + name), 1)
        << name;
  }
  EXPECT_EQ(lines.size(), linesAfterInit) << "a frame logged";
  processState = ProcessState();  // the roll as at program start
  System::ResetTimeline();
}

}  // namespace
