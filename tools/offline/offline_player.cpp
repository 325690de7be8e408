#include "offline/offline_player.h"

#include "app/start.h"
#include "app/system.h"
#include "core/fixed_steps.h"
#include "music/music_system.h"

namespace {

OfflinePlayer::Settings current;
bool started = false;
int64_t next = 0;        // the next grid frame to run
bool ranAny = false;     // a frame has run since the play (re)started
uint32_t lastTime = 0;   // clock of the last frame run
uint64_t framesRun = 0;
uint64_t framesDrawn = 0;

void RunFrame(uint32_t time, bool draw) {
  MusicSystem::SetOfflineTime(time);
  if (draw) {
    System::RunFrame(time);
    ++framesDrawn;
  } else {
    System::Step(time);
  }
  lastTime = time;
  ranAny = true;
  ++framesRun;
}

void StartOver() {
  System::Rewind();
  next = 0;
  ranAny = false;
  lastTime = 0;
}

// Runs the grid frames before `time` that have not run, drawn or stepped, then the frame at `time`.
void RunTo(uint32_t time, bool drawBetween) {
  if (current.fps <= 0.0) {  // only the frames asked for
    RunFrame(time, true);
    return;
  }
  if (ranAny && time <= lastTime) StartOver();
  for (uint32_t t = FrameGrid::TimeOf(next, current.fps); t < time; t = FrameGrid::TimeOf(++next, current.fps)) {
    RunFrame(t, drawBetween);
  }
  RunFrame(time, true);  // its picture stays in the back buffer for the caller
  if (FrameGrid::TimeOf(next, current.fps) == time) ++next;
}

}  // namespace

namespace OfflinePlayer {

bool Start(const Settings& settings) {
  current = settings;
  LaunchChoices choices;
  choices.displayModeRow = settings.displayModeRow;
  choices.fsaaRow = settings.fsaaRow;
  choices.sound = false;
  StartOptions start;
  start.settings = ApplyLaunchChoices(choices, LaunchSettings());
  start.settings.gles = settings.gles;
  start.system.hiddenWindow = true;
  start.system.offlineClock = true;
  start.system.render = settings.render;
  if (!StartDemo(start)) return false;
  started = true;
  next = 0;
  ranAny = false;
  lastTime = 0;
  return true;
}

void DrawFrameAt(uint32_t time) { RunTo(time, false); }

void PlayTo(uint32_t time) { RunTo(time, true); }

void Seek(uint32_t time) {
  if (current.fps <= 0.0) return;
  System::SeekTo(time, current.fps);
  next = FrameGrid::FirstAtOrAfter(time, current.fps);
  ranAny = next > 0;
  lastTime = next > 0 ? FrameGrid::TimeOf(next - 1, current.fps) : 0;
  framesRun += uint64_t(next);
}

void Rewind() { StartOver(); }

uint64_t FramesRun() { return framesRun; }
uint64_t FramesDrawn() { return framesDrawn; }

void Stop() {
  if (started) System::Release();
  started = false;
}

}  // namespace OfflinePlayer
