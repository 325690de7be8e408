/*
 * Turns a millisecond range of the demo into a span of whole-demo grid frames, and maps grid
 * frames to music frames.
 */
#include "capture_plan.h"

#include <cmath>

#include "core/fixed_steps.h"

namespace capture {

Plan MakePlan(double fps, uint32_t from, uint32_t to) {
  Plan plan;
  plan.fps = fps;
  plan.first = FrameGrid::FirstAtOrAfter(from, fps);
  plan.end = FrameGrid::FirstAtOrAfter(to, fps);
  return plan;
}

int64_t AudioFrameOf(int64_t frame, double fps, int rate) {
  // For example, frame 1 at 60 fps with 48000 Hz sound gives 800, and frame 1 at 30 fps with 44100
  // Hz gives 1470.
  return std::llround(double(frame) * double(rate) / fps);
}

}  // namespace capture
