#include "core/events.h"

#include <climits>
#include <memory>
#include <set>

#include "core/log.h"
#include "core/messages.h"

namespace {
std::map<std::string, std::unique_ptr<Event>> events;  // owns its events until exit
// Names already reported missing: scenes that share an event (both octopus objects) ask for it
// once each, and one line says all there is to say.
std::set<std::string> missingEvents;
}  // namespace

float Event::Progress(int32_t time) const {
  // 64-bit sums: an event near the end of the int range must not overflow. A duration of 0 or
  // less leaves no time inside the ramp, so nothing is divided by it.
  const int64_t t = time;
  if (t < start) return 0.0f;
  if (t >= int64_t(start) + duration) return 1.0f;
  return float(t - start) / float(duration);
}

float EventProgress(const Event* event, int32_t time) {
  return event ? event->Progress(time) : 0.0f;
}

namespace System {

Event* GetEvent(const char* name) {
  auto it = events.find(name);
  if (it == events.end()) {
    if (missingEvents.insert(name).second) LogError(Messages::kLogNoEvent, name);
    return nullptr;
  }
  return it->second.get();
}

bool AddEvent(const std::string& name, const Event& event) {
  if (events.count(name)) return false;
  events.emplace(name, std::make_unique<Event>(event));
  return true;
}

std::vector<NamedEvent> ListEvents() {
  std::vector<NamedEvent> list;
  for (const auto& [name, event] : events) list.push_back(NamedEvent{name, event.get()});
  return list;
}

void ReplaceEvents(const std::map<std::string, Event>& given) {
  // never starts: Progress is 0 at every clock the demo reaches
  constexpr Event kNever = {INT32_MAX, 0};
  for (auto& [name, event] : events) {
    const auto found = given.find(name);
    *event = found == given.end() ? kNever : found->second;
  }
  for (const auto& [name, event] : given) {
    if (!events.count(name)) events.emplace(name, std::make_unique<Event>(event));
  }
}

void ClearEvents() {
  events.clear();
  missingEvents.clear();
}

}  // namespace System
