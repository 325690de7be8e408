#include "capture_plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using capture::FirstFrameAtOrAfter;
using capture::GridTime;

const std::vector<capture::SceneWindow> kWindows = {{0, 34622}, {34623, 56500}, {56501, 77700}};

// The first frame at or after a time must be exactly that: its clock is not earlier, the one
// before it is earlier. Off-by-one rounding here would drop or repeat a frame at a cut.
TEST(CapturePlanTest, FirstFrameAtOrAfterIsTheGridFrameWhereTheClockReachesTheTime) {
  for (double fps : {1.0, 23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 60.0, 144.0, 240.0}) {
    SCOPED_TRACE(fps);
    for (uint32_t ms = 0; ms <= 5000; ms += 7) {
      const int64_t frame = FirstFrameAtOrAfter(ms, fps);
      ASSERT_GE(GridTime(frame, fps), ms) << ms;
      if (frame > 0) {
        ASSERT_LT(GridTime(frame - 1, fps), ms) << ms;
      }
    }
    for (int64_t frame = 1; frame < 2000; ++frame) ASSERT_GT(GridTime(frame, fps), GridTime(frame - 1, fps));
  }
}

TEST(CapturePlanTest, StretchesAndTheirWarmUp) {
  struct Case {
    const char* what;
    double fps;
    uint32_t from, to;
    std::vector<capture::SceneWindow> windows;
    int64_t warmUp, first, end;
  };
  const Case cases[] = {
      {"the whole demo", 30, 0, 180000, kWindows, 0, 0, 5400},
      {"the whole demo at 60", 60, 0, 180000, kWindows, 0, 0, 10800},
      // 34633 ms is the tunnel's first frame at 30 fps, as in a whole-demo capture
      {"inside the tunnel", 30, 44000, 46000, kWindows, 1039, 1320, 1380},
      {"off the grid: the next grid frame", 60, 44010, 46000, kWindows, 2078, 2641, 2760},
      {"the tunnel's first frame needs no warm-up", 30, 34623, 35000, kWindows, 1039, 1039, 1050},
      {"the tree starts with the demo", 30, 1000, 2000, kWindows, 0, 30, 60},
      {"a time in no window", 30, 100000, 100100, kWindows, 3000, 3000, 3003},
      {"no windows", 30, 44000, 46000, {}, 1320, 1320, 1380},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const capture::Plan plan = capture::MakePlan(c.fps, c.from, c.to, c.windows);
    EXPECT_EQ(plan.warmUp, c.warmUp);
    EXPECT_EQ(plan.first, c.first);
    EXPECT_EQ(plan.end, c.end);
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
      ASSERT_NEAR(double(start) / rate * 1000.0, double(GridTime(frame, fps)), 0.5 + 1000.0 / rate);
      previous = start;
    }
  }
  EXPECT_EQ(capture::AudioFrameOf(5400, 30.0, rate), 180 * rate);  // the whole demo, to the sample
}

}  // namespace
