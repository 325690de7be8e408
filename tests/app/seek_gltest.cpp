// Any moment, reached two ways through the real system at display row 0: a whole play that
// updates and draws every frame from 0, and an exact seek that only steps the frames before it.
// After the frame at that moment the scenes' state, both random generators included, must be the
// same value for value, and the frame drawn after the seek the same pixels. One drawn play per
// frame rate collects every moment; the seeks come after it, each after another scene has drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/system.h"
#include "core/fixed_steps.h"
#include "scenes/state_dump.h"
#include "support/gl_harness.h"

namespace {

// For every scene window, a moment just after it opens (its first steps and per-frame values) and
// one well inside it (the tree after its camera cue, the tunnel past its flash, the tetras past
// their second flash, the credits rolling), moved onto the rate's grid.
std::vector<uint32_t> Moments(double fps) {
  std::vector<uint32_t> moments;
  for (uint32_t t : {50u, 25000u, 34673u, 45000u, 56551u, 70000u, 77751u, 90000u, 101051u, 115000u, 125051u,
                     140000u, 148051u, 152000u}) {
    moments.push_back(FrameGrid::TimeOf(FrameGrid::FirstAtOrAfter(t, fps), fps));
  }
  return moments;
}

struct Shot {
  StateDump state;
  gltest::Image image;
};

class SeekTest : public gltest::ScenesTest, public ::testing::WithParamInterface<double> {};

TEST_P(SeekTest, EveryMomentAfterASeekIsTheWholePlaysMoment) {
  const double fps = GetParam();
  const std::vector<uint32_t> moments = Moments(fps);

  // the whole play, every frame drawn
  std::map<uint32_t, Shot> played;
  System::Rewind();
  for (int64_t k = 0;; ++k) {
    const uint32_t t = FrameGrid::TimeOf(k, fps);
    if (t > moments.back()) break;
    DrawFrameAt(t);
    if (played.size() < moments.size() && t == moments[played.size()]) {
      played[t] = Shot{gltest::Snapshot(), gltest::ReadBackBuffer()};
    }
  }
  ASSERT_EQ(played.size(), moments.size());

  // each moment again, by a seek
  const std::string rate = std::to_string(int(fps));
  for (uint32_t t : moments) {
    SCOPED_TRACE(std::to_string(t) + " ms at " + rate + " fps");
    System::SeekTo(t, fps);
    DrawFrameAt(t);
    const StateDump seeked = gltest::Snapshot();
    const Shot& whole = played.at(t);
    ASSERT_GT(whole.state.Lines().size(), 1000u);
    EXPECT_EQ(FirstDifference(whole.state, seeked), "");
    const gltest::Image image = gltest::ReadBackBuffer();
    const double same = gltest::ShareWithin(whole.image, image, 0);
    EXPECT_EQ(same, 1.0) << "share of the pixels that are the same";
    if (same != 1.0) {
      gltest::SavePng(whole.image, "seek_" + std::to_string(t) + "_" + rate + "_played.png");
      gltest::SavePng(image, "seek_" + std::to_string(t) + "_" + rate + "_seeked.png");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SeekTest, ::testing::Values(30.0, 60.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(int(info.param)) + "fps";
                         });

}  // namespace
