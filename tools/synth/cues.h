// The times the music must mark: the scene windows and the hits the scenes code in (both the
// demo's own tables, scenes/scene_windows.h), and the event starts of the readable config source,
// so moving an event there moves the music with it.
// It does NOT decide what plays at those times; the score does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/demo_clock.h"
#include "scenes/scene_windows.h"

namespace synth {

constexpr int32_t kDemoEndMs = int32_t(System::kDemoEnd);  // the last frame the demo draws
constexpr int32_t kTrackEndMs = 186000;   // the music rings out past the demo's end
constexpr double kNominalBeatMs = 60000.0 / 140.0;  // 140 BPM; each section stretches slightly

struct Cue {
  std::string name;  // "tunnel", "hit1", "TunnelFlash", ...; coinciding cues are joined by '+'
  int32_t ms;
};

class CueTable {
 public:
  // Reads the event starts from the config text; false with a reason when it does not parse.
  static bool FromConfigText(const std::string& text, CueTable* table, std::string* error);

  int32_t EventStart(const std::string& name) const;  // -1 when the config lacks the event
  int32_t EventDuration(const std::string& name) const;
  // Every time the music must mark with a strong transient, ascending, one entry per distinct
  // time: scene starts, fixed hits and config event starts.
  std::vector<Cue> Cues() const;

 private:
  struct Event {
    std::string name;
    int32_t start, duration;
  };
  std::vector<Event> events_;
};

}  // namespace synth
