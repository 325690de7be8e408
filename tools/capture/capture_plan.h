// Which frames a capture renders and writes, and which stretch of the music goes with them.
// Frames lie on the whole demo's grid (FrameGrid), frame k at round(k * 1000 / fps) ms of the
// clock, so a capture of part of the demo holds exactly the frames a whole-demo capture holds
// there. It does NOT render, encode or read the music: it only counts.
#pragma once

#include <cstdint>

#include "core/demo_clock.h"

namespace capture {

constexpr uint32_t kDemoEnd = System::kDemoEnd;  // ms: the demo's last clock value
constexpr double kMaxFps = 240.0;      // beyond this the millisecond clock repeats frames

struct Plan {
  double fps = 60.0;
  int64_t first = 0;  // first grid frame written
  int64_t end = 0;    // one past the last written
  int64_t Count() const { return end - first; }
};

// The frames with clock in [from, to).
Plan MakePlan(double fps, uint32_t from, uint32_t to);

// Music frames [AudioFrameOf(k), AudioFrameOf(k + 1)) sound while grid frame k shows.
int64_t AudioFrameOf(int64_t frame, double fps, int rate);

}  // namespace capture
