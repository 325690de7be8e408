#include "core/fixed_steps.h"

#include <algorithm>
#include <cmath>

namespace FrameGrid {

uint32_t TimeOf(int64_t frame, double fps) { return uint32_t(std::llround(double(frame) * 1000.0 / fps)); }

int64_t FirstAtOrAfter(uint32_t ms, double fps) {
  // start from the exact quotient, then settle the rounding of TimeOf either way
  int64_t frame = int64_t(std::ceil(double(ms) * fps / 1000.0));
  while (frame > 0 && TimeOf(frame - 1, fps) >= ms) --frame;
  while (TimeOf(frame, fps) < ms) ++frame;
  return frame;
}

}  // namespace FrameGrid

void FixedSteps::Start(uint32_t time) {
  started_ = true;
  origin_ = time;
  taken_ = 0;
}

uint64_t FixedSteps::DueBy(uint32_t time) const {
  if (!started_ || time < origin_) return 0;
  // rounded to the nearest step: a frame of a 60 fps grid whose clock was rounded to the
  // millisecond still falls on its own step
  return (uint64_t(time - origin_) * kStepsPerSecond + 500) / 1000 + 1;
}

int FixedSteps::Advance(uint32_t time) {
  if (!started_) Start(time);
  const uint64_t due = DueBy(time);
  if (due <= taken_) return 0;
  const int steps = int(std::min<uint64_t>(due - taken_, kMaxPerFrame));
  taken_ += uint64_t(steps);
  return steps;
}

void GatedSteps::Reset(uint32_t lastStep) {
  started_ = false;
  origin_ = 0;
  lastStep_ = lastStep;
  taken_ = 0;
}

int GatedSteps::Advance(uint32_t time) {
  if (!started_) {
    // the first step: on the first frame the wait allows
    if (!(int64_t(time) - int64_t(lastStep_) > int64_t(kFirstWait))) return 0;
    started_ = true;
    origin_ = time;
    lastStep_ = time;
    taken_ = 1;
    return 1;
  }
  if (time < origin_) return 0;
  // due once the clock is within half a 60 fps frame (1/4 step) of the step's grid place
  const uint64_t due = (uint64_t(time - origin_) * kStepsPerSecond + 250) / 1000 + 1;
  if (due <= taken_) return 0;
  const int steps = int(std::min<uint64_t>(due - taken_, kMaxPerFrame));
  taken_ += uint64_t(steps);
  lastStep_ = time;
  return steps;
}
