/*
 * Parses config event records into a name-keyed table and merges them with the scene windows and
 * hits into one ascending cue list. FromConfigText must run first to fill the events that the
 * lookups and Cues read.
 */
#include "cues.h"

#include <algorithm>
#include <map>

#include "resources/config_format.h"

namespace synth {

bool CueTable::FromConfigText(const std::string& text, CueTable* table, std::string* error) {
  std::vector<ConfigRecord> records;
  if (!ParseConfigText(text, &records, error)) return false;
  // Cleared only after a successful parse, so a failed parse leaves the table as it was.
  table->events_.clear();
  for (const ConfigRecord& r : records) {
    if (r.type != kConfigEvent) continue;
    // the demo keeps the first event of a name; so does the music
    const bool seen = std::any_of(table->events_.begin(), table->events_.end(),
                                  [&](const Event& e) { return e.name == r.name; });
    if (!seen) table->events_.push_back({r.name, r.event.start, r.event.duration});
  }
  return true;
}

int32_t CueTable::EventStart(const std::string& name) const {
  for (const Event& e : events_)
    if (e.name == name) return e.start;
  return -1;
}

int32_t CueTable::EventDuration(const std::string& name) const {
  for (const Event& e : events_)
    if (e.name == name) return e.duration;
  return -1;
}

std::vector<Cue> CueTable::Cues() const {
  std::map<int32_t, std::string> byTime;
  auto add = [&](int32_t ms, const std::string& name) {
    if (ms < 0 || ms >= kDemoEndMs) return;  // outside the music the demo plays
    std::string& joined = byTime[ms];
    // Wrapping both sides in '+' matches whole names only: adding "hit1" to "tunnel+hit1" finds
    // "+hit1+" and is skipped, while "hit10" would not match.
    if (("+" + joined + "+").find("+" + name + "+") != std::string::npos) return;
    joined += joined.empty() ? name : "+" + name;
  };
  // The order of these loops sets the name order within a joined cue: windows, hits, then events.
  for (const SceneWindow& w : kSceneWindows) add(int32_t(w.start), w.name);
  for (const SceneHit& h : kSceneHits) add(int32_t(h.start), h.name);
  for (const Event& e : events_) add(e.start, e.name);
  std::vector<Cue> cues;
  // std::map iterates by ascending ms, giving the sorted order.
  for (const auto& [ms, name] : byTime) cues.push_back({name, ms});
  return cues;
}

}  // namespace synth
