// Any moment, reached two ways through the real system at display row 0: the play that runs every
// frame from 0, and an exact seek that only steps the frames before it.
// - Drawing changes no state: the play steps every frame, and on the frames it draws (a stride
//   that meets every phase of the scenes' steps, and the frames up to each moment) the scenes'
//   state, both random generators included, after the frame is drawn is value for value the state
//   its step left. So the frames the play only steps stand for drawn ones, and its state at each
//   moment is the state a play that draws every frame reaches.
// - At each moment, the seek's frame has the play's state value for value and the play's picture
//   pixel for pixel: the play's picture comes after its own frames before it were drawn, the
//   seek's after another moment's frames, mostly another scene's, so what earlier frames left in
//   the GL changes nothing either.
#include <gtest/gtest.h>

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

// Frames of the play drawn between moments: about every half second, an odd count, so that at
// 60 fps the drawn frames alternate between frames where the 30-a-second simulations step and
// frames where they do not.
int64_t Stride(double fps) { return int64_t(fps / 2) + 1; }
constexpr int64_t kRunUp = 3;  // frames of the play drawn up to and with each moment

struct Shot {
  StateDump state;
  gltest::Image image;
};

class SeekTest : public gltest::ScenesTest, public ::testing::WithParamInterface<double> {};

TEST_P(SeekTest, EveryMomentAfterASeekIsThePlaysMoment) {
  const double fps = GetParam();
  const std::string rate = std::to_string(int(fps));
  const std::vector<uint32_t> moments = Moments(fps);
  const int64_t stride = Stride(fps);

  // the play from 0: every frame stepped, some drawn as well
  std::vector<Shot> played;
  int64_t drawn = 0;
  System::Rewind();
  for (int64_t k = 0; played.size() < moments.size(); ++k) {
    const uint32_t t = FrameGrid::TimeOf(k, fps);
    System::Step(t);
    const int64_t before = FrameGrid::FirstAtOrAfter(moments[played.size()], fps) - k;  // frames to the moment
    if (before >= kRunUp && k % stride != 0) continue;
    const StateDump stepped = gltest::Snapshot();
    System::Redraw();
    ++drawn;
    ASSERT_EQ(FirstDifference(stepped, gltest::Snapshot()), "") << "drawing the frame at " << t << " ms at " << rate
                                                                << " fps changed the state";
    if (before == 0) played.push_back(Shot{stepped, gltest::ReadBackBuffer()});
  }
  EXPECT_GE(drawn, FrameGrid::FirstAtOrAfter(moments.back(), fps) / stride);

  // each moment again, by a seek, after the frame of the moment before
  for (size_t i = 0; i < moments.size(); ++i) {
    const uint32_t t = moments[i];
    SCOPED_TRACE(std::to_string(t) + " ms at " + rate + " fps");
    const Shot& play = played[i];
    ASSERT_GT(play.state.Size(), 1000u);
    System::SeekTo(t, fps);
    DrawFrameAt(t);
    EXPECT_EQ(FirstDifference(play.state, gltest::Snapshot()), "");
    const gltest::Image seeked = gltest::ReadBackBuffer();
    const double same = gltest::ShareWithin(play.image, seeked, 0);
    EXPECT_EQ(same, 1.0) << "share of the pixels that are the same";
    if (same != 1.0) {
      gltest::SavePng(play.image, "seek_" + std::to_string(t) + "_" + rate + "_played.png");
      gltest::SavePng(seeked, "seek_" + std::to_string(t) + "_" + rate + "_seeked.png");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SeekTest, ::testing::Values(30.0, 60.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(int(info.param)) + "fps";
                         });

}  // namespace
