#include "core/offline_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/launch_settings.h"
#include "core/log.h"
#include "core/scene_table.h"
#include "core/system.h"
#include "core/window.h"
#include "music/music_system.h"
#include "resources/config_manager.h"

namespace {

OfflinePlayer::Settings current;
bool started = false;
bool playing = false;   // a first frame has run, so `origin` is fixed
uint32_t origin = 0;    // clock of frame 0 of the steady grid
long nextIndex = 0;     // next grid frame to run
uint32_t lastTime = 0;
bool ranAny = false;    // a frame has run since the start or the last Rewind
uint64_t framesRun = 0;

uint32_t GridTime(long index) { return origin + uint32_t(std::lround(index * 1000.0 / current.fps)); }

void RunFrame(uint32_t time) {
  MusicSystem::SetOfflineTime(time);
  System::Update();
  lastTime = time;
  ranAny = true;
  ++framesRun;
}

uint32_t WindowStart(uint32_t time) {
  for (const SceneEntry& entry : System::Scenes()) {
    if (entry.start <= time && time <= entry.end) return entry.start;
  }
  return time;
}

}  // namespace

namespace OfflinePlayer {

bool Start(const Settings& settings) {
  current = settings;
  LaunchChoices choices;
  choices.displayModeRow = settings.displayModeRow;
  choices.fsaaRow = settings.fsaaRow;
  choices.sound = false;
  launchSettings = ApplyLaunchChoices(choices, LaunchSettings());
  System::options.hiddenWindow = true;
  System::options.offlineClock = true;
  ConfigManager::Load();
  if (!System::Init()) return false;
  RegisterScenes();
  if (!System::InitScenes()) {
    std::fprintf(stderr, "a scene failed to start; %s\n",
                 LogPath() ? "see demo.log" : "its log line is above (demo.log could not be written)");
    return false;
  }
  System::WarmUp();
  started = true;
  return true;
}

void PlayTo(uint32_t time) {
  if (!playing) {
    playing = true;
    origin = current.from >= 0 ? uint32_t(std::min<long>(current.from, time)) : WindowStart(time);
    nextIndex = 0;
  } else if (time <= lastTime) {
    RunFrame(time);
    return;
  }
  if (current.fps > 0.0) {
    for (uint32_t t = GridTime(nextIndex); t < time; t = GridTime(++nextIndex)) {
      if (!ranAny || t > lastTime) RunFrame(t);
    }
  }
  RunFrame(time);  // its picture stays in the back buffer for the caller
}

void Seek(uint32_t time) {
  playing = true;
  origin = time;
  nextIndex = 0;
  lastTime = time;
  // the frame at `time` itself is still to run
  if (time > 0) lastTime = time - 1;
}

void Rewind() {
  playing = false;
  ranAny = false;
  lastTime = 0;
}

uint64_t FramesRun() { return framesRun; }

void Stop() {
  if (started) System::Release();
  started = false;
}

}  // namespace OfflinePlayer
