#include "capture_plan.h"

#include <cmath>

namespace capture {

uint32_t GridTime(int64_t frame, double fps) { return uint32_t(std::llround(double(frame) * 1000.0 / fps)); }

int64_t FirstFrameAtOrAfter(uint32_t ms, double fps) {
  // start from the exact quotient, then settle the rounding of GridTime either way
  int64_t frame = int64_t(std::ceil(double(ms) * fps / 1000.0));
  while (frame > 0 && GridTime(frame - 1, fps) >= ms) --frame;
  while (GridTime(frame, fps) < ms) ++frame;
  return frame;
}

Plan MakePlan(double fps, uint32_t from, uint32_t to, const std::vector<SceneWindow>& windows) {
  Plan plan;
  plan.fps = fps;
  plan.first = FirstFrameAtOrAfter(from, fps);
  plan.end = FirstFrameAtOrAfter(to, fps);
  plan.warmUp = plan.first;
  const uint32_t firstTime = GridTime(plan.first, fps);
  for (const SceneWindow& window : windows) {
    if (window.start <= firstTime && firstTime <= window.end) {
      plan.warmUp = FirstFrameAtOrAfter(window.start, fps);
      break;
    }
  }
  return plan;
}

int64_t AudioFrameOf(int64_t frame, double fps, int rate) {
  return std::llround(double(frame) * double(rate) / fps);
}

}  // namespace capture
