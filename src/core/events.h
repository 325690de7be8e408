// The System's table of named timed events: filled by the config loader, looked up by the scenes
// in their Init, listed by the maker's overlay. It sits in the base, under both: it does NOT read
// "config.dat" (resources/config_manager does) and does NOT run anything at an event's time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A half-open interval [start, start + duration) of the music clock with a 0..1 ramp across it.
// Any start and duration are kept as written: one lasting 0 ms (or less) steps from 0 to 1 at its
// start, one starting past the demo's end never fires.
struct Event {
  int32_t start;
  int32_t duration;

  float Progress(int32_t time) const;
};

// A scene keeps the pointer System::GetEvent gave it, which is null when "config.dat" lacks the
// event. A missing event reads as one that never starts: progress 0 at every time.
float EventProgress(const Event* event, int32_t time);

namespace System {
// The named event, shared (callers keep the pointer and never change it), or null: a missing name
// is logged once.
Event* GetEvent(const char* name);
bool AddEvent(const std::string& name, const Event& event);  // false, nothing stored, if present
struct NamedEvent {
  std::string name;
  const Event* event;
};
std::vector<NamedEvent> ListEvents();  // every event, by name
// The events table becomes `events`, while the scenes keep the records they were handed: a name
// already there takes the new times in place, a new one is added, and one no longer given never
// starts (a scene reads it as it reads an event missing at start-up).
void ReplaceEvents(const std::map<std::string, Event>& events);
void ClearEvents();  // tools and tests: no event, no name reported missing
}  // namespace System
