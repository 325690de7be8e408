// The scene list, the per-frame pick of scenes and the events table.
#include <climits>
#include <map>
#include <memory>
#include <set>

#include "core/fixed_steps.h"
#include "core/gl_debug.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/scene_table.h"
#include "core/system.h"
#include "music/music_system.h"
#include "postprocess/postprocess.h"

namespace {
std::vector<SceneEntry> scenes;

// Every scene whose window holds `time` updated, when `update` is set, and drawn when `draw` is.
void RunScenes(uint32_t time, bool update, bool draw) {
  System::time = time;
  if (draw) PostProcess::Configure(System::options.render);
  for (SceneEntry& entry : scenes) {
    if (time < entry.start || time > entry.end) continue;
    Scene* scene = entry.scene;
    scene->currentTime = time;
    const float windowLength = float(entry.end - entry.start);
    scene->progress = float(time - entry.start) / windowLength;
    GlDebug::SetScene(entry.name.c_str());
    if (update) scene->Update();
    if (draw) {
      scene->renderOptions = System::options.render;
      scene->Render();
    }
    GlDebug::SetScene(nullptr);
  }
}

std::map<std::string, std::unique_ptr<Event>> events;  // owns its events until exit
// Names already reported missing: scenes that share an event (both octopus objects) ask for it
// once each, and one line says all there is to say.
std::set<std::string> missingEvents;
}  // namespace

float Event::Progress(int32_t time) const {
  // 64-bit sums: an event near the end of the int range must not overflow
  const int64_t t = time;
  if (t < start) return 0.0f;
  if (t >= int64_t(start) + duration) return 1.0f;
  return float(t - start) / float(duration);
}

float EventProgress(const Event* event, int32_t time) {
  return event ? event->Progress(time) : 0.0f;
}

namespace System {

uint32_t time = 0;

void AddScene(Scene* scene, const char* name, uint32_t start, uint32_t end) {
  scenes.push_back(SceneEntry{scene, name, start, end});
}

bool InitScenes() {
  ResetProcessState();
  time = 0;
  for (SceneEntry& entry : scenes) {
    entry.scene->startTime = entry.start;
    GlDebug::SetScene(entry.name.c_str());
    const int started = entry.scene->Init();
    GlDebug::SetScene(nullptr);
    if (started == 0) {
      LogError(Messages::kLogInitScene, entry.name.c_str());
      return false;
    }
  }
  return true;
}

void Update() { RunScenes(MusicSystem::GetPosition(), true, true); }

void RunFrame(uint32_t frameTime) { RunScenes(frameTime, true, true); }

void Step(uint32_t frameTime) { RunScenes(frameTime, true, false); }

void Redraw() { RunScenes(time, false, true); }

void Rewind() {
  ResetProcessState();
  time = 0;
  for (SceneEntry& entry : scenes) {
    entry.scene->startTime = entry.start;
    entry.scene->Reset();
  }
}

void SeekTo(uint32_t target, double fps) {
  Rewind();
  for (int64_t k = 0;; ++k) {
    const uint32_t t = FrameGrid::TimeOf(k, fps);
    if (t >= target) break;
    Step(t);
  }
}

const std::vector<SceneEntry>& Scenes() { return scenes; }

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

void ResetTimeline() {
  scenes.clear();
  events.clear();
  missingEvents.clear();
  ResetProcessState();
  time = 0;
}

}  // namespace System
