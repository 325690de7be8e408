// Which frames a capture renders and writes, and which stretch of the music goes with them.
// Frames lie on the whole demo's grid, frame k at round(k * 1000 / fps) ms of the clock, so a
// capture of part of the demo holds exactly the frames a whole-demo capture holds there.
// It does NOT render, encode or read the music: it only counts.
#pragma once

#include <cstdint>
#include <vector>

namespace capture {

constexpr uint32_t kDemoEnd = 180000;  // ms: the demo's last clock value
constexpr double kMaxFps = 240.0;      // beyond this the millisecond clock repeats frames

struct SceneWindow {
  uint32_t start, end;  // inclusive, ms
};

struct Plan {
  double fps = 60.0;
  int64_t warmUp = 0;  // first grid frame rendered; those before `first` are not written
  int64_t first = 0;   // first grid frame written
  int64_t end = 0;     // one past the last written
  int64_t Count() const { return end - first; }
  int64_t WarmUpCount() const { return first - warmUp; }
};

uint32_t GridTime(int64_t frame, double fps);          // the clock of grid frame `frame`, ms
int64_t FirstFrameAtOrAfter(uint32_t ms, double fps);  // smallest frame whose clock is >= ms

// The frames with clock in [from, to). A first frame inside a scene's window is reached by
// rendering that scene from its first frame on the grid, so its step grids and
// per-frame phases stand where a whole-demo capture has them.
Plan MakePlan(double fps, uint32_t from, uint32_t to, const std::vector<SceneWindow>& windows);

// Music frames [AudioFrameOf(k), AudioFrameOf(k + 1)) sound while grid frame k shows.
int64_t AudioFrameOf(int64_t frame, double fps, int rate);

}  // namespace capture
