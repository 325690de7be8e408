// The tetrahedra in golden light as the viewer sees them: the real release folder, the timeline
// registered, display row 0 (640 x 480, a 640 x 360 band between 60-row bars), frames read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/scene_table.h"
#include "app/system.h"
#include "core/launch_settings.h"
#include "core/messages.h"
#include "geometry/random.h"
#include "music/music_system.h"
#include "resources/shader_manager.h"
#include "scenes/music_level.h"
#include "gl/pass_helpers.h"
#include "scenes/process_state.h"
#include "scenes/triangle/triangle_scene.h"
#include "support/gl_harness.h"
#include "support/steady_frames.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kBar = 60, kBandHeight = 360;
constexpr uint32_t kStart = 77701;

using gltest::Measure;
using gltest::ShareWithin;
using gltest::Stats;

class TetrasFramesTest : public gltest::ScenesTest {
 protected:
  static constexpr uint32_t kLayoutSeed = 1234567u;
  void SetUp() override {
    processState = ProcessState();  // another test of this process may have passed 79000
    ScenesTest::SetUp();
    if (HasFatalFailure()) return;
    scene = SceneNamed<TriangleScene>("tetras");
    ASSERT_NE(scene, nullptr);
    // the field's layout comes from the shared generator: seeded here, it does not depend on
    // which scenes come before this one
    SetRandomState(kLayoutSeed);
    scene->Init();
  }
  void TearDown() override {
    processState = ProcessState();
    ScenesTest::TearDown();
  }
  gltest::Image FrameAt(uint32_t ms, const std::string& save = "") {
    DrawFrameAt(ms);
    if (!save.empty()) gltest::SaveBackBufferPng(save);
    return gltest::ReadBackBuffer();
  }
  // The scene's Update alone every `every` ms from `from` up to before `to`, each one a step:
  // the simulation as played, without drawing the frames nobody looks at.
  void StepThrough(uint32_t from, uint32_t to, uint32_t every = 40) {
    for (uint32_t t = from; t < to; t += every) testutil::StepScene(*scene, t);
  }
  void ExpectBarsBlack(const gltest::Image& image) { EXPECT_EQ(gltest::MeasureBars(image).brightest, 0); }

  TriangleScene* scene = nullptr;
};

// --- Flashes ---

TEST_F(TetrasFramesTest, WhiteBandAtTheCutAndAfter79000OncePerRunAndAgainAfterAReset) {
  auto expectFlash = [&](uint32_t ms, int atLeast, const char* what) {
    const gltest::Image image = FrameAt(ms, std::string("tetras_flash_") + std::to_string(ms) + ".png");
    const Stats band = gltest::MeasureBand(image);
    EXPECT_GE(band.darkest, atLeast) << what;  // uniform grey over the whole band
    ExpectBarsBlack(image);
  };
  auto expectNoFlash = [&](uint32_t ms, const char* what) {
    EXPECT_LT(gltest::MeasureBand(FrameAt(ms)).mean, 150.0) << what;
  };
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "after a reset");
    expectFlash(kStart, 229, "the cut: the first picture carries 0.9");
    StepThrough(kStart + 40, 78990);
    expectNoFlash(79000, "79000 itself does not flash");
    expectFlash(79017, 255, "the first frame after 79000: full white");
    StepThrough(79057, 79600);
    expectNoFlash(79600, "the second flash has faded");
    // once per run: the clock passing 79000 again does not bring it back
    StepThrough(78900, 78901);
    expectNoFlash(79017, "replayed without a reset");

    processState = ProcessState();
    scene->Init();
  }
}

// --- Light shafts ---

TEST_F(TetrasFramesTest, LitShaftsRadiateFromTheFlareThroughTheField) {
  // the flare near the middle of the band, a little low
  StepThrough(81600, 82240);  // past the second flash's overlay
  const gltest::Image image = FrameAt(82240, "tetras_shafts_82240.png");
  ExpectBarsBlack(image);
  ASSERT_LE(scene->flashLevel, 0.0f);

  // the flare's centre in the band, rows from the bottom
  const int cx = int((0.5f - scene->wobbleX) * kWidth);
  const int cy = kBar + int((0.5f + scene->wobbleY) * kBandHeight);
  const Stats nearFlare = Measure(image, cx - 40, cy - 25, cx + 40, cy + 25);
  const int cw = 100, ch = 60;
  const Stats corners[] = {
      Measure(image, 0, kBar, cw, kBar + ch),
      Measure(image, kWidth - cw, kBar, kWidth, kBar + ch),
      Measure(image, 0, kHeight - kBar - ch, cw, kHeight - kBar),
      Measure(image, kWidth - cw, kHeight - kBar - ch, kWidth, kHeight - kBar),
  };
  for (const Stats& corner : corners) EXPECT_GT(nearFlare.mean, 2.5 * corner.mean + 10.0);
  EXPECT_GT(nearFlare.brightest, 200);
  EXPECT_GT(nearFlare.red, nearFlare.blue * 1.2);  // golden, not white or blue

  // shafts, not a smooth glow: round the flare, the shaft picture alternates lit and shadowed
  gltest::SavePng(gltest::ReadTexture("FBO512"), "tetras_shafts_only.png");
  const gltest::Image shafts = gltest::ReadTexture("FBO512");
  const double lx = (0.5 - scene->wobbleX) * shafts.width, ly = (0.5 + scene->wobbleY) * shafts.height;
  std::vector<double> ring;
  for (int i = 0; i < 180; ++i) {
    const double a = i * 2.0 * 3.14159265358979 / 180.0;
    const int x = int(lx + 60.0 * std::cos(a)), y = int(ly + 60.0 * std::sin(a));
    if (x < 0 || y < 0 || x >= shafts.width || y >= shafts.height) continue;
    const gltest::Pixel p = shafts.At(x, y);
    ring.push_back((p.r + p.g + p.b) / 3.0);
  }
  ASSERT_GT(ring.size(), 90u);
  const auto [low, high] = std::minmax_element(ring.begin(), ring.end());
  EXPECT_GT(*high, 60.0);
  EXPECT_GT(*high, 1.6 * *low + 10.0) << "lit " << *high << ", shadowed " << *low;
}

// --- Fade ---

TEST_F(TetrasFramesTest, TheBandFadesToBlackByTheEndOfTetrasFade) {
  const Event* fade = System::GetEvent("TetrasFade");
  ASSERT_NE(fade, nullptr);
  const uint32_t start = uint32_t(fade->start), end = uint32_t(fade->start + fade->duration);
  ASSERT_LE(end, 101000u) << "the fade must end inside the window";
  StepThrough(start - 700, start - 100);
  const Stats before = gltest::MeasureBand(FrameAt(start - 100, "tetras_fade_before.png"));
  const Stats half = gltest::MeasureBand(FrameAt(start + uint32_t(fade->duration) / 2, "tetras_fade_half.png"));
  const gltest::Image black = FrameAt(end, "tetras_fade_end.png");
  EXPECT_GT(before.mean, 20.0);
  EXPECT_LT(half.mean, 0.75 * before.mean);
  EXPECT_GT(half.mean, 0.15 * before.mean);
  EXPECT_EQ(gltest::MeasureBand(black).brightest, 0);
  EXPECT_EQ(gltest::MeasureBand(FrameAt(101000)).brightest, 0);  // black until the window closes
  ExpectBarsBlack(black);
}

// --- Drawing ---

// The field drawn from one batch per pass must look like the literal per-tetrahedron drawing;
// both leave the client arrays off, write no uniform of a program not in use, and read the
// spectrum once a frame.
TEST_F(TetrasFramesTest, BatchedFieldMatchesTheReferenceAndLeavesCleanState) {
  StepThrough(90000, 90600);
  static int reads = 0;
  SetSpectrumSource([](uint32_t time, float* values) {
    ++reads;
    MusicSystem::GetSpectrumAt(time, values);
  });
  std::vector<gltest::Image> frames, litImages;
  for (bool reference : {false, true}) {
    SCOPED_TRACE(reference ? "reference" : "batched");
    System::options.render.reference = reference;
    reads = 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    frames.push_back(FrameAt(90600, reference ? "tetras_reference.png" : "tetras_batched.png"));
    litImages.push_back(gltest::ReadTexture("FBOFullScreen"));
    EXPECT_EQ(reads, 1) << "one spectrum read for both passes";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glClientActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  }
  EXPECT_GT(gltest::MeasureBand(frames[0]).mean, 10.0);
  EXPECT_GE(ShareWithin(frames[0], frames[1], 2), 0.995);
  EXPECT_GE(ShareWithin(litImages[0], litImages[1], 2), 0.995);
}

// The passes set the colour, blending and program they draw with: what the frame before left
// behind (another scene's last colour, say) changes nothing.
TEST_F(TetrasFramesTest, StateLeftByEarlierDrawingChangesNothing) {
  StepThrough(88000, 88600);
  const gltest::Image plain = FrameAt(88600);
  const ShaderProgram* combine = ShaderManager::Get("combine");
  struct Case {
    const char* what;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"white colour", [] { glColor4f(1, 1, 1, 1); }},
      {"a translucent red", [] { glColor4f(1, 0, 0, 0.3f); }},
      {"blending off", [] { glDisable(GL_BLEND); }},
      {"additive blending", [] {
         glEnable(GL_BLEND);
         glBlendFunc(GL_ONE, GL_ONE);
       }},
      {"texturing off", [] { glDisable(GL_TEXTURE_2D); }},
      {"a program in use", [combine] { ShaderManager::Use(combine); }},
  };
  for (const Case& c : cases) {
    c.leave();
    const gltest::Image image = FrameAt(88600);  // the same clock: no step, the same picture
    ShaderManager::Use(nullptr);
    EXPECT_GE(ShareWithin(plain, image, 1), 0.999) << c.what;
  }
}

// --- Missing data ---

// Without its program, the tv program and both images the scene still draws a field in front
// of a flare with shafts, and each missing name is logged once, not once a frame.
class TetrasMissingDataTest : public TetrasFramesTest {
 protected:
  bool ShareStart() const override { return false; }  // a folder of its own
  void PrepareFolder(const std::filesystem::path& release) override {
    PrepareFolderWithout(release, {"tetra", "tv"}, {"flare.jpg", "tetra.tga"});
  }
};

TEST_F(TetrasMissingDataTest, FallbackPictureAndOneLogLineEach) {
  StepThrough(85000, 85600);
  const gltest::Image image = FrameAt(85600, "tetras_missing_data.png");
  ExpectBarsBlack(image);
  const int cx = int((0.5f - scene->wobbleX) * kWidth);
  const int cy = kBar + int((0.5f + scene->wobbleY) * kBandHeight);
  const Stats nearFlare = Measure(image, cx - 40, cy - 25, cx + 40, cy + 25);
  const Stats corner = Measure(image, 0, kBar, 100, kBar + 60);
  // the flare outshines the flat shapes, wherever they happen to lie
  EXPECT_GT(nearFlare.brightest, 150);
  EXPECT_GT(nearFlare.brightest, corner.brightest + 20) << corner.brightest;
  // the lit pass falls back to flat amber shapes: some of the band away from the flare is lit
  EXPECT_GT(gltest::MeasureBand(image).mean, 8.0);

  // the fixture initialises the scene twice (with all scenes, then on its own seed): one lookup
  // for each, none from the frames; the line is written once and counted
  const std::vector<std::string> lines = testutil::LogLines();
  for (const std::string line : {"ShaderManager:: Can't find shader  - tetra",
                                 "TextureManager::GetTexure - Can't find  - flare.jpg",
                                 "TextureManager::GetTexure - Can't find  - tetra.tga"}) {
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  }
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoShader, "tetra"), 2);
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoTexture, "flare.jpg"), 2);
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoTexture, "tetra.tga"), 2);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("Can't bind texture"), std::string::npos) << line;
  }
}

}  // namespace
