/*
 * Clock arithmetic for the maker's controls: which scene holds a time, where each seek key lands,
 * and what play does next under a loop or at the end. Seeks stay within [0, end] through helpers
 * that avoid unsigned wrap. Frame steps use FrameGrid at kFps, so they land on frame times.
 */
#include "maker/transport.h"

#include <algorithm>

#include "core/fixed_steps.h"

namespace Transport {

int SceneAt(const std::vector<SceneSpan>& scenes, uint32_t time) {
  for (size_t i = 0; i < scenes.size(); ++i) {
    // Both ends of a span are included; where spans overlap, the first in the list wins.
    if (time >= scenes[i].start && time <= scenes[i].end) return int(i);
  }
  return -1;
}

bool MovesClock(MakerAction action) {
  switch (action) {
    case MakerAction::kSeekBack:
    case MakerAction::kSeekForward:
    case MakerAction::kSeekBackFar:
    case MakerAction::kSeekForwardFar:
    case MakerAction::kPreviousScene:
    case MakerAction::kNextScene:
    case MakerAction::kToStart:
    case MakerAction::kStepForward:
    case MakerAction::kStepBack:
      return true;
    default:
      return false;
  }
}

namespace {

// Stops at 0 instead of wrapping below zero.
uint32_t Back(uint32_t time, uint32_t step) { return time > step ? time - step : 0; }

uint32_t On(uint32_t time, uint32_t step, uint32_t end) {
  // The 64-bit sum cannot wrap before it is clamped to end.
  return uint32_t(std::min<uint64_t>(uint64_t(time) + step, end));
}

uint32_t PreviousSceneStart(uint32_t time, const std::vector<SceneSpan>& scenes) {
  uint32_t best = 0;
  for (const SceneSpan& scene : scenes) {
    // A scene that started less than kPreviousSceneGrace ago is skipped, so pressing again goes
    // further back; with no earlier scene the result is 0.
    if (uint64_t(scene.start) + kPreviousSceneGrace <= time) best = std::max(best, scene.start);
  }
  return best;
}

uint32_t NextSceneStart(uint32_t time, const std::vector<SceneSpan>& scenes, uint32_t end) {
  // With no later scene, the result is end.
  uint32_t best = end;
  for (const SceneSpan& scene : scenes) {
    if (scene.start > time) best = std::min(best, scene.start);
  }
  return best;
}

}  // namespace

uint32_t SeekTarget(MakerAction action, uint32_t time, const std::vector<SceneSpan>& scenes, uint32_t end) {
  // A time past end is pulled back to end before any seek.
  time = std::min(time, end);
  switch (action) {
    case MakerAction::kSeekBack: return Back(time, kSeekStep);
    case MakerAction::kSeekForward: return On(time, kSeekStep, end);
    case MakerAction::kSeekBackFar: return Back(time, kSeekFarStep);
    case MakerAction::kSeekForwardFar: return On(time, kSeekFarStep, end);
    case MakerAction::kPreviousScene: return PreviousSceneStart(time, scenes);
    case MakerAction::kNextScene: return NextSceneStart(time, scenes, end);
    case MakerAction::kToStart: return 0;
    case MakerAction::kStepForward:  // the first frame of the grid after `time`
      // time + 1 makes a time already on the grid move to the following frame.
      return std::min(FrameGrid::TimeOf(FrameGrid::FirstAtOrAfter(time + 1, kFps), kFps), end);
    case MakerAction::kStepBack: {
      const int64_t next = FrameGrid::FirstAtOrAfter(time, kFps);  // the grid frames before it are < time
      // next is the first grid frame at or after time, so the one before it is strictly earlier;
      // at frame 0 the result stays 0.
      return next > 0 ? FrameGrid::TimeOf(next - 1, kFps) : 0;
    }
    default: return time;
  }
}

PlayStep NextPlayStep(uint32_t clock, int loopScene, const std::vector<SceneSpan>& scenes, uint32_t end) {
  // A loop index out of range is treated as no loop.
  if (loopScene >= 0 && size_t(loopScene) < scenes.size()) {
    const SceneSpan& loop = scenes[size_t(loopScene)];
    // The loop's end itself is still played, matching SceneAt's inclusive end; only a clock past
    // it wraps.
    if (clock > loop.end) return {PlayStep::kWrap, loop.start};
    return {PlayStep::kRun, clock};
  }
  // Play stops at end, and the clock is clamped to it.
  if (clock >= end) return {PlayStep::kEnd, end};
  return {PlayStep::kRun, clock};
}

}  // namespace Transport
