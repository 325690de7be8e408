// Animation that advances by one step per rendered frame at 60 frames a second, run instead on a
// fixed grid of 60 steps per second of demo clock: at 60 fps exactly one step a frame, and at any
// other frame rate the same count by the same clock time, so nothing runs faster on a 144 Hz
// display or an unsynchronised GPU. It does NOT run the steps: callers loop over what Advance
// returns.
#pragma once

#include <cstdint>

// The frames of a steady rate on the demo clock: frame k shows round(k * 1000 / fps) ms, the clock
// a play at that rate from 0 gives its frames. Players, the seek, the capture and the tests count
// frames on it.
namespace FrameGrid {
uint32_t TimeOf(int64_t frame, double fps);
int64_t FirstAtOrAfter(uint32_t ms, double fps);  // the smallest frame whose clock is >= ms
}  // namespace FrameGrid

class FixedSteps {
 public:
  static constexpr int kStepsPerSecond = 60;
  // Catch-up limit: below 7.5 frames a second the animation slows down instead of jumping. The
  // steps not taken stay owed and are caught up while frames come faster again.
  static constexpr int kMaxPerFrame = 8;

  // The grid starts at `time`: a frame at that clock owes its first step, one every 1/60 s later.
  void Start(uint32_t time);
  // Steps owed by the frame at `time`, 0 .. kMaxPerFrame, counted as taken. Starts the grid at
  // `time` when Start was not called. A time before the grid's start owes nothing.
  int Advance(uint32_t time);
  uint64_t Taken() const { return taken_; }
  bool Started() const { return started_; }
  uint32_t Origin() const { return origin_; }
  // Steps due on the grid by `time`, taken or not: the frame at the grid's start owes 1, a frame
  // 1000 ms later 61 (the clock rounded to the nearest step).
  uint64_t DueBy(uint32_t time) const;

 private:
  bool started_ = false;
  uint32_t origin_ = 0;
  uint64_t taken_ = 0;
};

// Simulation that steps at most once per frame, and only on a frame more than 17 ms after its last
// step. At 60 frames a second (16.7 ms apart) that lets every other frame step: 30 steps a second,
// the pace the motion was made for. Counted by frames it would speed up on faster displays (about
// 48 a second at 144 Hz, near 60 unsynchronised) and slow down on slower machines (20 a second at
// 20 fps), so it runs on a grid of 30 steps per second of demo clock instead. The grid starts on
// the first frame the 17 ms wait allows, and a step is due once the clock is within half a 60 fps
// frame of its place on the grid: at 60 fps exactly the frames the wait would step.
class GatedSteps {
 public:
  static constexpr int kStepsPerSecond = 30;
  static constexpr uint32_t kFirstWait = 17;  // ms after the reset clock; the first step waits longer
  static constexpr int kMaxPerFrame = FixedSteps::kMaxPerFrame;

  // Starts over: the first step falls on the first frame more than 17 ms after `lastStep`.
  void Reset(uint32_t lastStep);
  // Steps owed by the frame at `time`, 0 .. kMaxPerFrame, counted as taken. A clock that went back
  // (a replay) owes nothing until it passes the steps already taken.
  int Advance(uint32_t time);
  // Clock of the last frame that stepped (the reset clock before the first step).
  uint32_t LastStep() const { return lastStep_; }
  uint64_t Taken() const { return taken_; }
  uint32_t Origin() const { return origin_; }  // the first step's clock, 0 before it

 private:
  bool started_ = false;
  uint32_t origin_ = 0;
  uint32_t lastStep_ = 0;
  uint64_t taken_ = 0;
};
