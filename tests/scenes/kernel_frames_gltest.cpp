// The kernel as the viewer sees it: the real release folder, the whole timeline registered, the
// 640 x 480 display mode, frames read back from the window and from the scene's targets.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scene_table.h"
#include "app/system.h"
#include "core/launch_settings.h"
#include "geometry/random.h"
#include "music/music_system.h"
#include "scenes/kernel/kernel_scene.h"
#include "scenes/music_level.h"
#include "gl/pass_helpers.h"
#include "support/gl_harness.h"

namespace {

// 640 x 480 with a 640 x 360 band between 60-row bars.
constexpr int kWidth = 640, kHeight = 480, kBar = 60;
constexpr uint32_t kFrameTime = 131000;

using gltest::Measure;
using gltest::MeasureBand;
using gltest::Stats;

class KernelFramesTest : public gltest::ScenesTest {
 protected:
  void SetUp() override {
    SetRandomState(kRandomStartState);
    ScenesTest::SetUp();
    if (HasFatalFailure()) return;
    kernel = SceneNamed<KernelScene>("kernel");
    ASSERT_NE(kernel, nullptr);
    // about two seconds of simulation: the sparks have left the centre
    for (int i = 0; i < 120; ++i) kernel->Step(RandomFloat);
  }
  gltest::Image FrameAt(uint32_t ms, const std::string& artifact) {
    DrawFrameAt(ms);
    gltest::SaveBackBufferPng(artifact);
    return gltest::ReadBackBuffer();
  }
  void ExpectBarsBlack(const gltest::Image& image) { EXPECT_EQ(gltest::MeasureBars(image).brightest, 0); }
  KernelScene* kernel = nullptr;
};

TEST_F(KernelFramesTest, RingsAndTheirOutlineGlowLightTheBandAndTheLensDarkensItsCorners) {
  const gltest::Image image = FrameAt(kFrameTime, "kernel_frame.png");
  gltest::SaveTexturePng("FBOFullScreen", "kernel_colour.png");
  gltest::SaveTexturePng("FBO256_2", "kernel_glow.png");
  ExpectBarsBlack(image);

  // the colour image: lit rings and sparks on black, blue to violet
  const Stats colour = Measure(gltest::ReadTexture("FBOFullScreen"));
  EXPECT_GT(colour.litShare, 0.08);
  EXPECT_GT(colour.brightest, 150);
  EXPECT_GT(colour.blue, colour.red);

  // the glow follows the rings' outline: lit along it, dark inside and outside
  const Stats glow = Measure(gltest::ReadTexture("FBO256_2"));
  EXPECT_GT(glow.brightest, 40);
  EXPECT_GT(glow.litShare, 0.02);
  EXPECT_LT(glow.litShare, colour.litShare);

  // the band: lit in the middle, the lens darkens the corners
  const Stats band = MeasureBand(image);
  EXPECT_GT(band.litShare, 0.1);
  EXPECT_GT(band.blue, band.red);
  const int w = kWidth / 8, h = 360 / 8;
  const Stats middle = Measure(image, kWidth / 2 - 2 * w, kBar + 180 - 2 * h, kWidth / 2 + 2 * w, kBar + 180 + 2 * h);
  double corners = 0;
  for (int cx : {0, kWidth - w}) {
    for (int cy : {kBar, kHeight - kBar - h}) corners += Measure(image, cx, cy, cx + w, cy + h).mean / 4.0;
  }
  EXPECT_GT(middle.mean, 20.0);
  EXPECT_LT(corners, 0.6 * middle.mean);
}

// One frame drawn from the batched arrays and again box by box and flare by flare: the same
// picture. The frame reads the spectrum once, sets uniforms only on the program in use (a write
// to any other raises a GL error) and leaves no client array, attribute array or buffer on.
TEST_F(KernelFramesTest, BatchedAndReferenceDrawingAgreeAndAFrameLeavesACleanState) {
  static int reads = 0;
  SetSpectrumSource([](uint32_t time, float* values) {
    ++reads;
    MusicSystem::GetSpectrumAt(time, values);
  });
  while (glGetError() != GL_NO_ERROR) {
  }

  reads = 0;
  const gltest::Image batched = FrameAt(kFrameTime, "kernel_batched.png");
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY}) {
    EXPECT_FALSE(glIsEnabled(array)) << std::hex << array;
  }
  for (GLuint location = 0; location < 6; ++location) {
    GLint enabled = 1;
    glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0) << "attribute " << location;
  }
  GLint buffer = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  EXPECT_EQ(buffer, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));

  System::options.render.reference = true;
  reads = 0;
  const gltest::Image reference = FrameAt(kFrameTime, "kernel_reference.png");
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));

  gltest::Image diff = batched;  // the pixels that differ by more than 2 levels, in white
  for (size_t i = 0; i < batched.rgba.size(); i += 4) {
    bool same = true;
    for (size_t c = 0; c < 3; ++c) same = same && std::abs(int(batched.rgba[i + c]) - int(reference.rgba[i + c])) <= 2;
    for (size_t c = 0; c < 3; ++c) diff.rgba[i + c] = same ? 0 : 255;
  }
  gltest::SavePng(diff, "kernel_batched_diff.png");
  EXPECT_GE(gltest::ShareWithin(batched, reference, 2), 0.995);
  EXPECT_GT(MeasureBand(reference).litShare, 0.1);  // not two black pictures
}

// Without its programs the kernel draws with the fixed pipeline and without its images it draws
// with what is bound: the lookups are logged, nothing crashes, the rings still show.
class KernelMissingResourcesTest : public KernelFramesTest {
 protected:
  bool ShareStart() const override { return false; }  // a folder of its own
  void PrepareFolder(const std::filesystem::path& release) override {
    PrepareFolderWithout(release, {"kernel", "edge", "edge2", "combine2", "feye"}, {"veins3.png", "flare_lila.png"});
  }
};

TEST_F(KernelMissingResourcesTest, TheRingsStillShowAndTheLookupsAreLogged) {
  const gltest::Image image = FrameAt(kFrameTime, "kernel_missing_resources.png");
  ExpectBarsBlack(image);
  const Stats band = MeasureBand(image);
  EXPECT_GT(band.litShare, 0.05);
  EXPECT_LT(band.mean, 200.0);  // rings, not a flat white band
  const std::vector<std::string> lines = testutil::LogLines();
  for (const char* name : {"kernel", "edge", "edge2", "combine2", "feye"}) {
    const std::string line = std::string("ShaderManager:: Can't find shader  - ") + name;
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  for (const char* name : {"veins3.png", "flare_lila.png"}) {
    const std::string line = std::string("TextureManager:: Can't bind texture  - ") + name;
    const long count = std::count(lines.begin(), lines.end(), line);
    EXPECT_GE(count, 1) << line;
    EXPECT_LE(count, 3) << line << ": a missing image is logged once per bind, not once per object";
  }
}

}  // namespace
