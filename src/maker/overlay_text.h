// What the maker's overlay says, as lines of plain ASCII: the clock, the scene and its progress,
// the frame time, the events running and the last reload's result. Pure: it does NOT draw (see
// overlay.h) and reads nothing but the state it is given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/system.h"

struct OverlayEvent {
  std::string name;
  float progress;  // 0..1 across the event
};

struct OverlayState {
  uint32_t time = 0;        // the clock of the frame shown, ms
  std::string scene;        // the scene whose window holds it; empty for none
  float sceneProgress = 0;  // 0..1 across its window
  bool paused = false;
  std::string loopScene;    // the scene being looped; empty when not looping
  double frameMs = 0;       // what the last frame drawn cost, ms
  double fps = 0;           // frames drawn per second over the last second of play
  std::vector<OverlayEvent> events;  // the events running at `time`
  std::string reload;       // the last reload's result; empty before the first
  bool reloadFailed = false;
};

// m:ss.mmm: 0:00.000, 0:34.623, 3:00.000; minutes go on past 9.
std::string FormatClock(uint32_t ms);

// The events whose [start, start + duration) holds `time`, in order of start, then name.
std::vector<OverlayEvent> RunningEvents(const std::vector<System::NamedEvent>& events, uint32_t time);

struct OverlayLine {
  enum Tone { kPlain, kQuiet, kError };
  std::string text;
  Tone tone;
};

// Three lines, each cut to `columns` characters ("..." at the end of a cut line):
//   0:34.623  tunnel 0%  16.7 ms  60 fps  [paused] [loop tunnel]
//   events: TunnelFlash 45%  TunnelEnd 3%          (or "events: none")
//   reload: tv.fsh: 0:3(1): error: ...             (or "reload: nothing yet")
std::vector<OverlayLine> OverlayLines(const OverlayState& state, int columns);
