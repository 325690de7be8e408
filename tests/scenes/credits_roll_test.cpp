#include "scenes/octopus/credits_roll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "music/music_system.h"
#include "scenes/process_state.h"
#include "support/steady_frames.h"

namespace {

bool SameState(const CreditsState& a, const CreditsState& b) {
  return a.stage == b.stage && a.slideX == b.slideX && a.slideY == b.slideY && a.angle == b.angle &&
         a.scrollV == b.scrollV && a.upX == b.upX && a.upY == b.upY && a.pause == b.pause &&
         a.brightness == b.brightness && a.wobble == b.wobble;
}

// The step at which each stage begins, and the total, worked out independently in Python with
// every addition rounded to single precision (struct.pack) and each test made on the stored value.
constexpr int kStageStarts[11] = {0, 125, 201, 264, 464, 563, 626, 851, 1052, 1115, 1182};

TEST(CreditsStateTest, StagesFollowEachOtherAtTheirStepCounts) {
  CreditsState s;
  int stage = 0;
  for (int steps = 0; steps <= 1300; ++steps) {
    while (stage < 10 && steps >= kStageStarts[stage + 1]) ++stage;
    ASSERT_EQ(s.stage, stage) << "after " << steps << " steps";
    s.Step();
  }
  EXPECT_EQ(kCreditsSteps, kStageStarts[10]);
}

TEST(CreditsStateTest, WhatEachStageLeavesBehind) {
  CreditsState s;
  EXPECT_EQ(s.slideX - 0.5f, -0.5f);  // the first frame draws the square at (-0.5, -1)
  EXPECT_EQ(s.slideY, -1.0f);
  auto stepTo = [&s](int steps) {
    while (steps-- > 0) s.Step();
  };
  stepTo(kStageStarts[2]);
  EXPECT_GT(s.slideY, 0.0f);
  EXPECT_LT(s.slideY, 0.008f);
  EXPECT_GT(s.angle, 90.0f);
  EXPECT_EQ(s.pause, 0.05f);
  stepTo(kStageStarts[3] - kStageStarts[2]);
  EXPECT_EQ(s.pause, 0.05f);  // restored exactly, so the wobble comes back while it scrolls
  stepTo(kStageStarts[4] - kStageStarts[3]);
  EXPECT_LT(s.scrollV, -0.6f);
  stepTo(kStageStarts[6] - kStageStarts[4]);
  EXPECT_LT(s.angle, -26.5f);
  EXPECT_EQ(s.pause, 0.05f);
  stepTo(kStageStarts[8] - kStageStarts[6]);
  EXPECT_GT(s.slideX, 1.8f);
  EXPECT_LT(s.upY, 0.0f);
  stepTo(kStageStarts[9] - kStageStarts[8]);
  EXPECT_EQ(s.pause, 0.04f);  // the wobble stays off from here on
  stepTo(kStageStarts[10] - kStageStarts[9]);
  EXPECT_LE(s.brightness, 0.0f);

  // stage 10 never changes a field again
  const CreditsState end = s;
  stepTo(5000);
  EXPECT_TRUE(SameState(s, end));
}

TEST(CreditsStateTest, WobbleFollowsTheMidBandOnlyWhileTheRollMoves) {
  float spectrum[MusicSystem::kSpectrumSize] = {};
  CreditsState moving;
  EXPECT_EQ(CreditsWobble(moving, 150000, spectrum), 0.0f);  // a silent channel

  // only bins 23..115 count: 93 values of 0.002 are a level of 0.2
  for (int i = 0; i < MusicSystem::kSpectrumSize; ++i) spectrum[i] = (i >= 23 && i <= 115) ? 0.002f : 5.0f;
  for (uint32_t time : {150000u, 150013u, 151031u}) {
    const double expected = std::sin(double(float(time * 0.05))) * 0.2;
    EXPECT_NEAR(CreditsWobble(moving, time, spectrum), expected, 1e-5) << time;
  }
  CreditsState waiting;
  waiting.pause = 0.0492f;
  EXPECT_EQ(CreditsWobble(waiting, 150013, spectrum), 0.0f);
}

// Frames of a steady rate from the roll's first frame (clock rounded to the ms, as the offline
// player runs them) up to and including the one `seconds` later.
struct Played {
  uint64_t steps;
  CreditsState state;
};
Played PlayRoll(double fps, double seconds) {
  processState = ProcessState();  // the roll as at program start
  const uint32_t first = 148018;
  testutil::PlayFrames(fps, first, first + uint32_t(std::lround(seconds * 1000.0)),
                       [](uint32_t t) { AdvanceCreditsRoll(t); });
  return {processState.creditsSteps.Taken(), processState.credits};
}

TEST(CreditsRollClockTest, SixtyStepsASecondAtEveryFrameRate) {
  struct Case {
    double seconds;
    uint64_t steps;  // the roll's first frame takes one step too
    int stage;
  };
  for (const Case& c : {Case{1, 61, 0}, Case{10, 601, 5}, Case{30, 1801, 10}}) {
    const Played reference = PlayRoll(60, c.seconds);
    EXPECT_EQ(reference.steps, c.steps) << c.seconds << " s";
    EXPECT_EQ(reference.state.stage, c.stage) << c.seconds << " s";
    for (double fps : {30.0, 144.0}) {
      const Played played = PlayRoll(fps, c.seconds);
      EXPECT_EQ(played.steps, c.steps) << fps << " fps, " << c.seconds << " s";
      EXPECT_TRUE(SameState(played.state, reference.state)) << fps << " fps, " << c.seconds << " s";
    }
  }
  processState = ProcessState();  // the roll as at program start
}

TEST(CreditsRollClockTest, AtSixtyFramesASecondOneStepAFrameAndTheRollLastsItsStepCount) {
  processState = ProcessState();  // the roll as at program start
  long frames = 0;
  for (; processState.credits.stage != 10; ++frames) {
    ASSERT_EQ(AdvanceCreditsRoll(148018 + FrameGrid::TimeOf(frames, 60.0)), 1) << frames;
  }
  EXPECT_EQ(frames, kCreditsSteps);
  processState = ProcessState();  // the roll as at program start
}

// A frame draws the roll as it stood before the frame's own advance: the first frame draws the
// square at rest with no wobble, while the music it reads only moves the next frame's.
TEST(CreditsRollClockTest, AFrameDrawsTheRollAsItStoodAndTheMusicMovesTheNext) {
  processState = ProcessState();  // the roll as at program start
  float spectrum[MusicSystem::kSpectrumSize] = {};
  for (int i = 23; i <= 115; ++i) spectrum[i] = 0.01f;  // a level of 1
  const uint32_t first = 148018;
  UpdateCreditsRoll(first, spectrum);
  EXPECT_TRUE(SameState(processState.creditsDrawn, CreditsState()));
  CreditsState once;
  once.wobble = CreditsWobble(once, first, spectrum);
  ASSERT_NE(once.wobble, 0.0f);
  once.Step();
  EXPECT_TRUE(SameState(processState.credits, once));

  const uint32_t second = first + 17;
  UpdateCreditsRoll(second, spectrum);
  EXPECT_TRUE(SameState(processState.creditsDrawn, once));
  EXPECT_NE(processState.creditsDrawn.wobble, 0.0f);

  processState = ProcessState();  // the roll as at program start
  EXPECT_TRUE(SameState(processState.credits, CreditsState()));
  EXPECT_TRUE(SameState(processState.creditsDrawn, CreditsState()));
  EXPECT_EQ(processState.creditsSteps.Taken(), 0u);
}

}  // namespace
