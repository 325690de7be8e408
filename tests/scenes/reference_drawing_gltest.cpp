// The scenes' vertex-array drawing against their reference drawing (small objects one by one in
// immediate mode, every mipmap chain rebuilt, as the passes were first written): the same
// frames, played the same way from the same start through the real system, must match within a
// tolerance at the smallest display mode and at a large one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/launch_settings.h"
#include "core/scene_table.h"
#include "core/system.h"
#include "geometry/random.h"
#include "music/music_system.h"
#include "postprocess/postprocess.h"
#include "scenes/kernel/kernel_scene.h"
#include "scenes/scene_gl.h"
#include "scenes/triangle/triangle_scene.h"
#include "scenes/tunnel/tunnel_scene.h"
#include "support/gl_harness.h"

namespace {

// Tolerance: at most 0.5 % of the window's pixels may differ by more than 2 levels on some
// channel. Vertices placed on the CPU round differently from the GL's matrix stack, which moves
// an edge pixel here and there; anything drawn in the wrong place or not at all is far more.
constexpr int kLevels = 2;
constexpr double kShare = 0.005;

struct SceneCase {
  const char* name;
  std::vector<uint32_t> times;     // frames compared, in clock order
  void (*resetProcessState)();     // process-wide state the scene's Init leaves alone; may be null
};

void ResetKernelRun() { KernelScene::lightAngle = 0.0f; }

// A few moments across each window: the tree's first camera, a distortion hit, the camera cue,
// the logo; the tunnel early, before its flash and while it drains; the tetrahedra after the
// second flash and later; the jellyfish and the kernel's rings early and late. The jellyfish
// have no reference drawing of their own: their frames compare the post-processing alone.
const SceneCase kScenes[] = {
    {"tree", {6000, 14560, 21500, 31000}, nullptr},
    {"tunnel", {36000, 44700, 54500}, TunnelScene::ResetProcessState},
    {"tetras", {80500, 92000}, TriangleScene::ResetRun},
    {"medusas", {106000, 118000}, nullptr},
    {"kernel", {131000, 146000}, ResetKernelRun},
};

struct Difference {
  double share = 0;  // of pixels off by more than kLevels on some channel
  int largest = 0;   // largest difference of any channel
};

Difference Compare(const gltest::Image& a, const gltest::Image& b, gltest::Image* picture) {
  Difference d;
  picture->width = a.width;
  picture->height = a.height;
  picture->rgba.assign(a.rgba.size(), 255);
  long off = 0;
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c) {
      const int delta = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
      worst = std::max(worst, delta);
      picture->rgba[i + c] = uint8_t(std::min(255, delta * 16));  // small differences made visible
    }
    d.largest = std::max(d.largest, worst);
    if (worst > kLevels) ++off;
  }
  d.share = double(off) / double(a.width * a.height);
  return d;
}

struct Param {
  int row;
  const SceneCase* scene;
};

class ReferenceDrawingTest : public gltest::ScenesTest, public ::testing::WithParamInterface<Param> {
 protected:
  LaunchSettings Settings() const override { return gltest::SettingsAtRow(GetParam().row); }
  void TearDown() override {
    referenceDrawing = false;
    PostProcess::fullMipmapRebuilds = false;
    SystemTest::TearDown();
  }

  const SceneEntry* Entry(const std::string& name) const {
    for (const SceneEntry& entry : System::Scenes()) {
      if (entry.name == name) return &entry;
    }
    return nullptr;
  }

  // The scene's Update alone, as the system runs it at this clock: the frames between the
  // compared ones only have to leave both plays in the same state.
  void StepOnly(const SceneEntry& entry, uint32_t t) {
    MusicSystem::SetOfflineTime(t);
    System::time = t;
    entry.scene->currentTime = t;
    entry.scene->progress = float(t - entry.start) / float(entry.end - entry.start);
    entry.scene->Update();
  }

  // Starts the scene afresh with both generators and its process-wide state as given, steps it
  // at 60 frames a second from the window's start and renders the compared frames.
  std::vector<gltest::Image> Play(const SceneEntry& entry, const SceneCase& c, bool reference, uint32_t randomState) {
    referenceDrawing = reference;
    PostProcess::fullMipmapRebuilds = reference;
    SetRandomState(randomState);
    std::srand(1);
    if (c.resetProcessState) c.resetProcessState();
    // the clock as the system starts the scenes: some take their first step time from it
    MusicSystem::SetOfflineTime(0);
    System::time = 0;
    entry.scene->startTime = entry.start;
    EXPECT_NE(entry.scene->Init(), 0);

    std::vector<gltest::Image> frames;
    long n = 0;
    for (uint32_t sample : c.times) {
      for (;; ++n) {
        const uint32_t t = entry.start + uint32_t(std::lround(n * 1000.0 / 60.0));
        if (t >= sample) break;
        StepOnly(entry, t);
      }
      DrawFrameAt(sample);
      frames.push_back(gltest::ReadBackBuffer());
    }
    return frames;
  }
};

TEST_P(ReferenceDrawingTest, FramesMatchTheReferenceDrawing) {
  const SceneCase& c = *GetParam().scene;
  const SceneEntry* entry = Entry(c.name);
  ASSERT_NE(entry, nullptr) << c.name << " is not registered";
  const uint32_t randomState = GetRandomState();

  // the arrays first: a level they read without rebuilding it would still hold nothing useful
  const std::vector<gltest::Image> batched = Play(*entry, c, false, randomState);
  const std::vector<gltest::Image> reference = Play(*entry, c, true, randomState);

  const int band = launchSettings.letterboxHeight, offset = launchSettings.letterboxOffset;
  for (size_t i = 0; i < c.times.size(); ++i) {
    const std::string stem = std::string("reference_") + c.name + "_row" + std::to_string(GetParam().row) + "_" +
                             std::to_string(c.times[i]);
    SCOPED_TRACE(stem);
    gltest::Image picture;
    const Difference d = Compare(reference[i], batched[i], &picture);
    gltest::SavePng(batched[i], stem + "_arrays.png");
    gltest::SavePng(reference[i], stem + "_reference.png");
    gltest::SavePng(picture, stem + "_difference.png");
    std::printf("%s: %.4f %% of pixels off by more than %d levels, largest difference %d\n", stem.c_str(),
                100.0 * d.share, kLevels, d.largest);
    EXPECT_LE(d.share, kShare) << "largest difference " << d.largest;
    // a picture worth comparing: the band is lit
    const double lit = reference[i].Mean(0, 0, offset, reference[i].width, offset + band) +
                       reference[i].Mean(1, 0, offset, reference[i].width, offset + band) +
                       reference[i].Mean(2, 0, offset, reference[i].width, offset + band);
    EXPECT_GT(lit, 10.0);
  }
}

std::vector<Param> Params() {
  std::vector<Param> params;
  for (int row : {0, 7}) {
    for (const SceneCase& scene : kScenes) params.push_back(Param{row, &scene});
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceDrawingTest, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           return std::string(info.param.scene->name) + "Row" + std::to_string(info.param.row);
                         });

}  // namespace
