// Any moment, reached two ways through the real system at display row 0: the play that runs every
// frame from 0, and an exact seek that only steps the frames before it.
// - Drawing changes no state: across the whole play, on every frame of a stride of half a second
//   of clock and on every frame drawn around the moments, the scenes' state (both random
//   generators included) after the frame is drawn is value for value the state the frame's step
//   left. So a play that draws its frames is the play that only steps them, and the stepped play
//   stands for it, its state taken at every moment.
// - At each moment, the seek's frame has the play's state value for value, and is pixel for pixel
//   the frame drawn after the play's own frames before it: what earlier frames left in the GL
//   changes nothing. The moments run in order, so each seek comes after another moment's frames,
//   mostly another scene's.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr double kDrawEverySeconds = 0.5;  // the play's stride of frames drawn
constexpr int64_t kRunUp = 3;             // frames of the play drawn up to and with a moment

class SeekTest : public gltest::ScenesTest, public ::testing::WithParamInterface<double> {
 protected:
  // The frame at the clock System::Step left, drawn; the state must be what the step left.
  static bool DrawChangesNothing(uint32_t time, const StateDump& stepped) {
    System::Redraw();
    const std::string difference = FirstDifference(stepped, gltest::Snapshot());
    EXPECT_EQ(difference, "") << "drawing the frame at " << time << " ms";
    return difference.empty();
  }
};

TEST_P(SeekTest, EveryMomentAfterASeekIsThePlaysMoment) {
  const double fps = GetParam();
  const std::vector<uint32_t> moments = Moments(fps);
  const int64_t stride = int64_t(fps * kDrawEverySeconds);

  // the play from 0, every frame stepped and every stride's frame drawn as well
  std::map<uint32_t, StateDump> played;
  System::Rewind();
  int drawn = 0;
  for (int64_t k = 0;; ++k) {
    const uint32_t t = FrameGrid::TimeOf(k, fps);
    if (t > moments.back()) break;
    System::Step(t);
    const bool moment = played.size() < moments.size() && t == moments[played.size()];
    if (!moment && k % stride != 0) continue;
    const StateDump stepped = gltest::Snapshot();
    ASSERT_TRUE(DrawChangesNothing(t, stepped));
    ++drawn;
    if (moment) played[t] = stepped;
  }
  ASSERT_EQ(played.size(), moments.size());
  EXPECT_GT(drawn, int(double(moments.back()) / 1000.0 / kDrawEverySeconds));

  const std::string rate = std::to_string(int(fps));
  for (uint32_t t : moments) {
    SCOPED_TRACE(std::to_string(t) + " ms at " + rate + " fps");
    const StateDump& play = played.at(t);
    ASSERT_GT(play.Size(), 1000u);

    // the seek, after the frames of the moment before
    System::SeekTo(t, fps);
    DrawFrameAt(t);
    EXPECT_EQ(FirstDifference(play, gltest::Snapshot()), "");
    const gltest::Image seeked = gltest::ReadBackBuffer();

    // the play's own frames up to the moment, drawn
    const int64_t last = FrameGrid::FirstAtOrAfter(t, fps);
    const int64_t first = std::max<int64_t>(0, last - kRunUp + 1);
    System::SeekTo(FrameGrid::TimeOf(first, fps), fps);
    for (int64_t k = first; k < last; ++k) {
      const uint32_t time = FrameGrid::TimeOf(k, fps);
      System::Step(time);
      ASSERT_TRUE(DrawChangesNothing(time, gltest::Snapshot()));
    }
    DrawFrameAt(t);
    EXPECT_EQ(FirstDifference(play, gltest::Snapshot()), "");
    const gltest::Image image = gltest::ReadBackBuffer();

    const double same = gltest::ShareWithin(image, seeked, 0);
    EXPECT_EQ(same, 1.0) << "share of the pixels that are the same";
    if (same != 1.0) {
      gltest::SavePng(image, "seek_" + std::to_string(t) + "_" + rate + "_played.png");
      gltest::SavePng(seeked, "seek_" + std::to_string(t) + "_" + rate + "_seeked.png");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, SeekTest, ::testing::Values(30.0, 60.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(int(info.param)) + "fps";
                         });

}  // namespace
