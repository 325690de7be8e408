// Animation that advances by one step per rendered frame at 60 frames a second, run instead on a
// fixed grid of 60 steps per second of demo clock: at 60 fps exactly one step a frame, and at any
// other frame rate the same count by the same clock time, so nothing runs faster on a 144 Hz
// display or an unsynchronised GPU. It does NOT run the steps: callers loop over what Advance
// returns.
#pragma once

#include <cstdint>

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
  // Steps due on the grid by `time`, taken or not: the frame at the grid's start owes 1, a frame
  // 1000 ms later 61 (the clock rounded to the nearest step).
  uint64_t DueBy(uint32_t time) const;

 private:
  bool started_ = false;
  uint32_t origin_ = 0;
  uint64_t taken_ = 0;
};
