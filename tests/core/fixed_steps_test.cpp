#include "core/fixed_steps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Plays frames of a steady rate from `start` (clock rounded to the ms, as the offline player
// does) up to and including the frame at `start + seconds`, and returns the steps taken.
uint64_t StepsAfter(double fps, uint32_t start, double seconds) {
  FixedSteps steps;
  steps.Start(start);
  const uint32_t end = start + uint32_t(std::lround(seconds * 1000.0));
  for (long n = 0;; ++n) {
    const uint32_t t = start + uint32_t(std::lround(n * 1000.0 / fps));
    if (t >= end) {
      steps.Advance(end);
      break;
    }
    steps.Advance(t);
  }
  return steps.Taken();
}

TEST(FixedSteps, TheSameCountAtEveryFrameRate) {
  for (double seconds : {1.0, 10.0, 30.0}) {
    const uint64_t expected = uint64_t(seconds * 60) + 1;  // the frame at the start owes one too
    for (double fps : {30.0, 60.0, 144.0, 59.94, 240.0}) {
      EXPECT_EQ(StepsAfter(fps, 148001, seconds), expected) << fps << " fps, " << seconds << " s";
    }
  }
}

TEST(FixedSteps, SixtyFramesASecondTakeExactlyOneStepEachFrame) {
  FixedSteps steps;
  steps.Start(101001);
  for (long n = 0; n < 3600; ++n) {
    ASSERT_EQ(steps.Advance(101001 + uint32_t(std::lround(n * 1000.0 / 60.0))), 1) << "frame " << n;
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

}  // namespace
