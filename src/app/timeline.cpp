// The scene list and the per-frame pick of scenes.
#include "core/gl_api.h"

#include "app/scene_table.h"
#include "app/system.h"
#include "core/fixed_steps.h"
#include "core/gl_debug.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/startup_clock.h"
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

}  // namespace

namespace System {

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
    StartupClock::Mark(entry.name);
    if (started == 0) {
      LogError(Messages::kLogInitScene, entry.name.c_str());
      return false;
    }
  }
  return true;
}

void WarmUp() {
  // The GL debug mode reports each error once, at its first frame: it keeps the frames as they
  // are. Every other line of the unseen frame comes again with the first frame shown.
  if (GlDebug::Enabled()) return;
  MuteLog(true);
  RunScenes(MusicSystem::GetPosition(), true, true);
  glFinish();
  MuteLog(false);
  Rewind();
  StartupClock::Mark("warm-up");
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

void ResetTimeline() {
  scenes.clear();
  ClearEvents();
  ResetProcessState();
  time = 0;
}

}  // namespace System
