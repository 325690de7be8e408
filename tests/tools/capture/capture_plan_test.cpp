#include "capture_plan.h"

#include <gtest/gtest.h>

#include "core/fixed_steps.h"

namespace {

TEST(CapturePlanTest, StretchesOnTheWholeDemosGrid) {
  struct Case {
    const char* what;
    double fps;
    uint32_t from, to;
    int64_t first, end;
  };
  const Case cases[] = {
      {"the whole demo", 30, 0, 180000, 0, 5400},
      {"the whole demo at 60", 60, 0, 180000, 0, 10800},
      {"inside the tunnel", 30, 44000, 46000, 1320, 1380},
      {"off the grid: the next grid frame", 60, 44010, 46000, 2641, 2760},
      {"the tunnel's first frame at 30 fps is 34633 ms", 30, 34623, 35000, 1039, 1050},
      {"shorter than a frame, between two", 30, 1001, 1020, 31, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const capture::Plan plan = capture::MakePlan(c.fps, c.from, c.to);
    EXPECT_EQ(plan.first, c.first);
    EXPECT_EQ(plan.end, c.end);
    EXPECT_EQ(plan.Count(), c.end - c.first);
  }
}

// The music goes with the frames without gaps or overlaps, and a frame's music starts within half
// a millisecond of its clock: the 44.1 kHz track has no whole number of frames per millisecond.
TEST(CapturePlanTest, AudioOfEachFrameStartsAtItsClockAndTheFramesTileTheTrack) {
  const int rate = 44100;
  for (double fps : {24.0, 29.97, 30.0, 60.0}) {
    SCOPED_TRACE(fps);
    EXPECT_EQ(capture::AudioFrameOf(0, fps, rate), 0);
    int64_t previous = 0;
    for (int64_t frame = 1; frame <= 3000; ++frame) {
      const int64_t start = capture::AudioFrameOf(frame, fps, rate);
      const double frames = double(rate) / fps;
      ASSERT_NEAR(double(start - previous), frames, 1.0);
      ASSERT_NEAR(double(start) / rate * 1000.0, double(FrameGrid::TimeOf(frame, fps)), 0.5 + 1000.0 / rate);
      previous = start;
    }
  }
  EXPECT_EQ(capture::AudioFrameOf(5400, 30.0, rate), 180 * rate);  // the whole demo, to the sample
}

}  // namespace
