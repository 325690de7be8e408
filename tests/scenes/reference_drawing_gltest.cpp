// The scenes' vertex-array drawing against their reference drawing (small objects one by one in
// immediate mode, every overlay whole, every mipmap chain rebuilt, as the passes were first
// written): the same frames of one play through the real system must match within a tolerance at
// the smallest display mode and at a large one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/system.h"
#include "core/fixed_steps.h"
#include "core/launch_settings.h"
#include "support/gl_harness.h"

namespace {

// Tolerance: at most 0.5 % of the window's pixels may differ by more than 2 levels on some
// channel. Vertices placed on the CPU round differently from the GL's matrix stack, which moves
// an edge pixel here and there; anything drawn in the wrong place or not at all is far more.
constexpr int kLevels = 2;
constexpr double kShare = 0.005;

struct SceneCase {
  const char* name;
  std::vector<uint32_t> times;  // frames compared, in clock order
};

// A few moments across each window: the tree's first camera, a distortion hit, the camera cue,
// the logo; the tunnel early, before its flash and while it drains; the tetrahedra after the
// second flash and later; the jellyfish and the kernel's rings early and late. The jellyfish
// have no reference drawing of their own: their frames compare the post-processing alone.
const SceneCase kScenes[] = {
    {"tree", {6000, 14560, 21500, 31000}},
    {"tunnel", {36000, 44700, 54500}},
    {"tetras", {80500, 92000}},
    {"medusas", {106000, 118000}},
    {"kernel", {131000, 146000}},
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

  // The whole play at 60 frames a second from its start, drawn as `options` say at the compared
  // times and only stepped in between.
  std::vector<gltest::Image> Play(const SceneCase& c, const RenderOptions& options) {
    System::options.render = options;
    System::Rewind();
    std::vector<gltest::Image> frames;
    int64_t k = 0;
    for (uint32_t sample : c.times) {
      for (; FrameGrid::TimeOf(k, 60.0) < sample; ++k) System::Step(FrameGrid::TimeOf(k, 60.0));
      DrawFrameAt(sample);
      if (FrameGrid::TimeOf(k, 60.0) == sample) ++k;
      frames.push_back(gltest::ReadBackBuffer());
    }
    return frames;
  }
};

TEST_P(ReferenceDrawingTest, FramesMatchTheReferenceDrawing) {
  const SceneCase& c = *GetParam().scene;
  // the arrays first: a level they read without rebuilding it would still hold nothing useful
  const std::vector<gltest::Image> batched = Play(c, RenderOptions());
  const std::vector<gltest::Image> reference = Play(c, RenderOptions::AsFirstWritten());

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
