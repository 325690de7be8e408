// Where the maker's keys take the clock, and what a playing frame does at a loop's end or the
// demo's end. Pure arithmetic on the scene windows: it does NOT run frames or touch the music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maker/maker_keys.h"

// One scene's window on the clock, both ends inclusive, as the timeline registers it.
struct SceneSpan {
  std::string name;
  uint32_t start;
  uint32_t end;
};

namespace Transport {

constexpr double kFps = 60.0;                 // the play the maker's frame steps and seeks match
constexpr uint32_t kSeekStep = 1000;          // ms, Left / Right
constexpr uint32_t kSeekFarStep = 10000;      // ms, with Shift
// Page Up within this long after a scene's start goes to the scene before: pressed twice in a
// row while playing, it steps back scene by scene instead of landing on the same start again.
constexpr uint32_t kPreviousSceneGrace = 1000;

// The scene whose window holds `time` (the first, in registration order), -1 for none.
int SceneAt(const std::vector<SceneSpan>& scenes, uint32_t time);

// Where a seek or step action lands from `time`, always within [0, end]; actions that do not move
// the clock return `time`.
uint32_t SeekTarget(MakerAction action, uint32_t time, const std::vector<SceneSpan>& scenes, uint32_t end);
bool MovesClock(MakerAction action);

// What a frame of the play does with the clock the music reads.
struct PlayStep {
  enum Kind {
    kRun,   // the frame runs at `time`
    kWrap,  // the looped scene's window is over: seek to its start, `time`
    kEnd,   // the demo's end: the frame at `time` (the end) runs and the play pauses there
  } kind;
  uint32_t time;
};
// `loopScene` is the looped scene's index in `scenes`, -1 when not looping. A looped window wraps
// once the clock is past its last millisecond; without a loop the play stops at `end`.
PlayStep NextPlayStep(uint32_t clock, int loopScene, const std::vector<SceneSpan>& scenes, uint32_t end);

}  // namespace Transport
