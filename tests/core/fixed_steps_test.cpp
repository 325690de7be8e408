#include "core/fixed_steps.h"
#include "support/steady_frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The first frame at or after a time must be exactly that: its clock is not earlier, the one
// before it is earlier. Off-by-one rounding here would drop or repeat a frame at a cut.
TEST(FrameGrid, FirstAtOrAfterIsTheFrameWhereTheClockReachesTheTime) {
  for (double fps : {1.0, 23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 60.0, 144.0, 240.0}) {
    SCOPED_TRACE(fps);
    for (uint32_t ms = 0; ms <= 5000; ms += 7) {
      const int64_t frame = FrameGrid::FirstAtOrAfter(ms, fps);
      ASSERT_GE(FrameGrid::TimeOf(frame, fps), ms) << ms;
      if (frame > 0) {
        ASSERT_LT(FrameGrid::TimeOf(frame - 1, fps), ms) << ms;
      }
    }
    for (int64_t frame = 1; frame < 2000; ++frame) {
      ASSERT_GT(FrameGrid::TimeOf(frame, fps), FrameGrid::TimeOf(frame - 1, fps));
    }
  }
  EXPECT_EQ(FrameGrid::TimeOf(5400, 30.0), 180000u);
  EXPECT_EQ(FrameGrid::TimeOf(1, 60.0), 17u);  // 16.67 rounded
}

// Plays frames of a steady rate from `start` (clock rounded to the ms, as the offline player
// does) up to and including the frame at `start + seconds`, and returns the steps taken.
template <typename Steps>
uint64_t StepsAfter(Steps steps, double fps, uint32_t start, double seconds) {
  testutil::PlayFrames(fps, start, start + uint32_t(std::lround(seconds * 1000.0)),
                       [&steps](uint32_t t) { steps.Advance(t); });
  return steps.Taken();
}

TEST(FixedSteps, TheSameCountAtEveryFrameRate) {
  for (double seconds : {1.0, 10.0, 30.0}) {
    const uint64_t expected = uint64_t(seconds * 60) + 1;  // the frame at the start owes one too
    for (double fps : {30.0, 60.0, 144.0, 59.94, 240.0}) {
      FixedSteps steps;
      steps.Start(148001);
      EXPECT_EQ(StepsAfter(steps, fps, 148001, seconds), expected) << fps << " fps, " << seconds << " s";
    }
  }
}

TEST(FixedSteps, SixtyFramesASecondTakeExactlyOneStepEachFrame) {
  FixedSteps steps;
  steps.Start(101001);
  for (int64_t n = 0; n < 3600; ++n) {
    ASSERT_EQ(steps.Advance(101001 + FrameGrid::TimeOf(n, 60.0)), 1) << "frame " << n;
  }
}

TEST(FixedSteps, FastFramesWaitAndSlowFramesCatchUpAtMostALimitAFrame) {
  FixedSteps steps;
  steps.Start(1000);
  EXPECT_EQ(steps.Advance(1000), 1);
  EXPECT_EQ(steps.Advance(1003), 0);  // 144 Hz and faster: no step until the next is due
  EXPECT_EQ(steps.Advance(1008), 0);
  EXPECT_EQ(steps.Advance(1009), 1);  // 9 ms rounds to the next step (16.7 ms)
  EXPECT_EQ(steps.Advance(1009), 0);  // the same clock twice owes nothing more
  EXPECT_EQ(steps.Advance(1100), 5);  // 100 ms: 7 due in all, 2 taken before
  // a stall of one second owes 60 steps: paid at most 8 a frame, never lost
  EXPECT_EQ(steps.Advance(2100), FixedSteps::kMaxPerFrame);
  uint64_t frames = 1;
  while (steps.Taken() < steps.DueBy(2100)) {
    EXPECT_LE(steps.Advance(2100), FixedSteps::kMaxPerFrame);
    ++frames;
  }
  EXPECT_EQ(steps.Taken(), 67u);
  EXPECT_EQ(frames, 8u);
}

TEST(FixedSteps, AFrameBeforeTheStartOwesNothingAndStartResets) {
  FixedSteps steps;
  EXPECT_EQ(steps.DueBy(5000), 0u);
  steps.Start(5000);
  EXPECT_EQ(steps.Advance(4999), 0);
  EXPECT_EQ(steps.Advance(5000), 1);
  EXPECT_EQ(steps.Advance(6000), FixedSteps::kMaxPerFrame);
  steps.Start(5000);  // a replayed window starts over
  EXPECT_EQ(steps.Taken(), 0u);
  EXPECT_EQ(steps.Advance(5000), 1);

  FixedSteps implicit;  // without Start the first frame starts the grid
  EXPECT_EQ(implicit.Advance(777), 1);
  EXPECT_EQ(implicit.Advance(777 + 17), 1);
}

// --- The 17 ms-gated simulations on their 30-a-second grid ---

TEST(GatedSteps, TheSameCountAtEveryFrameRate) {
  for (double seconds : {1.0, 10.0, 30.0}) {
    const uint64_t expected = uint64_t(seconds * 30) + 1;  // the first frame steps too
    for (double fps : {20.0, 30.0, 60.0, 144.0, 59.94, 240.0}) {
      GatedSteps steps;
      steps.Reset(77701 - 18);  // the wait is over on the first frame
      EXPECT_EQ(StepsAfter(steps, fps, 77701, seconds), expected) << fps << " fps, " << seconds << " s";
    }
  }
}

// At 60 fps, with the clock rounded to the ms, the grid steps on exactly the frames that "more
// than 17 ms since the last step" steps on, whatever the first wait.
TEST(GatedSteps, SixtyFramesASecondStepWhereTheWaitWould) {
  for (uint32_t lastStep : {0u, 34623u, 34623u - 18u, 34623u - 9u, 34623u + 5u}) {
    GatedSteps steps;
    steps.Reset(lastStep);
    uint32_t waitLast = lastStep;
    for (int64_t n = 0; n < 3600; ++n) {
      const uint32_t t = 34623 + FrameGrid::TimeOf(n, 60.0);
      const bool waitSteps = int64_t(t) - int64_t(waitLast) > 17;
      if (waitSteps) waitLast = t;
      ASSERT_EQ(steps.Advance(t), waitSteps ? 1 : 0) << "reset at " << lastStep << ", frame " << n;
      ASSERT_EQ(steps.LastStep(), waitLast);
    }
  }
}

TEST(GatedSteps, FirstWaitCatchUpAndReplay) {
  GatedSteps steps;
  steps.Reset(1000);
  EXPECT_EQ(steps.Advance(1000), 0);
  EXPECT_EQ(steps.Advance(1017), 0);  // 17 ms: still waiting
  EXPECT_EQ(steps.Advance(1018), 1);  // 18 ms: the grid starts here
  EXPECT_EQ(steps.Advance(1035), 0);  // 144 Hz and faster: no step until the next is due
  EXPECT_EQ(steps.Advance(1043), 1);  // within a quarter step of 1051
  EXPECT_EQ(steps.LastStep(), 1043u);
  EXPECT_EQ(steps.Advance(1118), 2);  // 100 ms: 4 due in all (3.25 rounded down), 2 taken before
  // a stall of a second owes 30 steps: paid at most 8 a frame, never lost
  EXPECT_EQ(steps.Advance(2118), GatedSteps::kMaxPerFrame);
  int frames = 1;
  while (steps.Advance(2118) > 0) ++frames;
  EXPECT_EQ(steps.Taken(), 34u);
  EXPECT_EQ(frames, 4);
  // a clock that goes back (a replay) owes nothing until it passes the steps taken
  EXPECT_EQ(steps.Advance(500), 0);
  EXPECT_EQ(steps.Advance(2000), 0);
  EXPECT_EQ(steps.LastStep(), 2118u);
  EXPECT_EQ(steps.Advance(2142), 0);
  EXPECT_EQ(steps.Advance(2143), 1);  // the 35th step, due at 2151
  // Reset starts the wait again
  steps.Reset(600);
  EXPECT_EQ(steps.Advance(610), 0);
  EXPECT_EQ(steps.Taken(), 0u);
  EXPECT_EQ(steps.LastStep(), 600u);
}

}  // namespace
