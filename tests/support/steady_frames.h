// Frames of a steady rate for the tests, on the demo's frame grid from a start time, and one frame
// of a scene run alone as the System runs it. No GL: the unit tests use it as the GL tests do.
#pragma once

#include <cstdint>

#include "app/system.h"
#include "core/fixed_steps.h"
#include "core/scene.h"

namespace testutil {

// Calls frame(t) for every frame of a play at `fps` from `start` (FrameGrid) that comes before
// `end`, then once at `end` itself: the frames of a play that stops there.
template <typename Frame>
void PlayFrames(double fps, uint32_t start, uint32_t end, Frame&& frame) {
  for (int64_t n = 0;; ++n) {
    const uint32_t t = start + FrameGrid::TimeOf(n, fps);
    if (t >= end) break;
    frame(t);
  }
  frame(end);
}

// One frame of `scene` alone at `time`: the System's clock and the scene's set, then its Update.
inline void StepScene(Scene& scene, uint32_t time) {
  System::time = time;
  scene.currentTime = time;
  scene.Update();
}

}  // namespace testutil
