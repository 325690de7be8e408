#include "maker/maker_mode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "app/start.h"
#include "app/system.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/window.h"
#include "maker/live_reload.h"
#include "maker/maker_keys.h"
#include "maker/overlay.h"
#include "maker/overlay_layout.h"
#include "maker/overlay_text.h"
#include "maker/transport.h"
#include "music/music_system.h"
#include "resources/shader_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int64_t WallNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// One console line per thing the maker did: what a script or a person at the terminal follows.
void Say(const std::string& line) {
  std::printf("maker: %s\n", line.c_str());
  std::fflush(stdout);
}

class Session {
 public:
  Session(LiveReload* reload) : reload_(reload) {
    for (const SceneEntry& entry : System::Scenes()) scenes_.push_back({entry.name, entry.start, entry.end});
  }

  // What was read before the play opened (a readable config source, changed shaders).
  void Report(const ReloadReport& report) {
    reloadText_ = report.message;
    reloadFailed_ = !report.ok;
    Note("reload " + report.message);
    OnTrial(report);
  }

  void Run(uint32_t start, bool paused) {
    if (paused) Pause(true);
    SeekTo(start, "open at");
    Present();
    for (;;) {
      // Playing, the events came with the last frame's swap; paused, nothing is drawn until a key,
      // a saved file or the window asks for it.
      if (paused_ && !dirty_) WaitWindowEvents(FileWatch::kPollSeconds / 2);
      if (WindowCloseRequested()) return;

      bool quit = false;
      bool seek = false;
      uint32_t target = time_;
      for (const KeyPress& press : TakeKeyPresses()) {
        const MakerAction action = MapKey(press.key, press.mods, press.repeat);
        if (action == MakerAction::kQuit) quit = true;
        if (action == MakerAction::kTogglePause) TogglePause(&seek, &target);
        if (action == MakerAction::kToggleLoop) ToggleLoop(seek ? target : time_);
        if (action == MakerAction::kToggleOverlay) {
          overlayShown_ = !overlayShown_;
          dirty_ = true;
        }
        const bool step = action == MakerAction::kStepForward || action == MakerAction::kStepBack;
        if (Transport::MovesClock(action) && (!step || paused_)) {
          // keys pressed faster than frames are drawn add up into one seek
          target = Transport::SeekTarget(action, seek ? target : time_, scenes_, System::kDemoEnd);
          seek = true;
        }
      }
      if (quit) return;

      for (const ReloadReport& report : reload_->Poll(Seconds())) Reloaded(report, &seek, &target);

      if (seek) {
        MoveTo(target);
      } else if (!paused_) {
        Play();
      } else if (dirty_ || TakeWindowDamaged()) {
        const Clock::time_point began = BeginFrame();
        System::Redraw();
        frameMs_ = MsSince(began);
      } else {
        continue;
      }
      Present();
    }
  }

 private:
  // --- The clock ---

  void Pause(bool paused) {
    paused_ = paused;
    MusicSystem::Pause(paused);
    frames_.clear();
  }

  void TogglePause(bool* seek, uint32_t* target) {
    const bool atEnd = !*seek && time_ >= System::kDemoEnd && loopScene_ < 0;
    Pause(!paused_);
    dirty_ = true;  // the overlay says so at once
    Note(std::string(paused_ ? "paused at " : "playing from ") + FormatClock(time_));
    // resuming at the end plays again from the start
    if (!paused_ && atEnd) {
      *seek = true;
      *target = 0;
    }
  }

  void ToggleLoop(uint32_t at) {
    loopScene_ = loopScene_ >= 0 ? -1 : Transport::SceneAt(scenes_, at);
    if (loopScene_ < 0) {
      Note("loop off");
    } else {
      const SceneSpan& span = scenes_[size_t(loopScene_)];
      Note("loop " + span.name + " " + FormatClock(span.start) + " - " + FormatClock(span.end));
    }
    dirty_ = true;
  }

  // The exact moment `target`: every frame of a 60 fps play before it stepped from 0, then its
  // own frame run and drawn; the music heard from there on.
  void SeekTo(uint32_t target, const char* what) {
    const Clock::time_point began = Clock::now();
    System::SeekTo(target, Transport::kFps);
    BeginFrame();
    System::RunFrame(target);
    const double ms = MsSince(began);
    Landed(target, true);
    frameMs_ = ms;
    Note(std::string(what) + " " + FormatClock(target) + " (" + SceneText() + ") in " + std::to_string(int(ms + 0.5)) +
        " ms");
  }

  // Anywhere, exactly. From a moment on the 60 fps grid to the grid's next frame (a step on while
  // paused) that is one more frame of the same play, run at once; anything else is a seek.
  void MoveTo(uint32_t target) {
    if (onGrid_ && target > time_ &&
        target == Transport::SeekTarget(MakerAction::kStepForward, time_, scenes_, System::kDemoEnd)) {
      const Clock::time_point began = BeginFrame();
      System::RunFrame(target);
      frameMs_ = MsSince(began);
      Landed(target, true);
      Note("step to " + FormatClock(target) + " (" + SceneText() + ")");
      return;
    }
    SeekTo(target, "seek to");
  }

  void Landed(uint32_t time, bool onGrid) {
    time_ = time;
    onGrid_ = onGrid;
    MusicSystem::Seek(time);
    if (loopScene_ >= 0) {
      // the loop follows the clock into the scene it landed in
      const int scene = Transport::SceneAt(scenes_, time);
      if (scene >= 0) loopScene_ = scene;
    }
    frames_.clear();
  }

  // A frame of the play at the music's position, or the loop's wrap, or the end.
  void Play() {
    const Transport::PlayStep step =
        Transport::NextPlayStep(MusicSystem::GetPosition(), loopScene_, scenes_, System::kDemoEnd);
    if (step.kind == Transport::PlayStep::kWrap) {
      SeekTo(step.time, "loop back to");
      return;
    }
    const Clock::time_point began = BeginFrame();
    System::RunFrame(step.time);
    frameMs_ = MsSince(began);
    time_ = step.time;
    onGrid_ = false;
    if (step.kind == Transport::PlayStep::kEnd) {
      Pause(true);
      MusicSystem::Seek(step.time);
      Note("the end: paused at " + FormatClock(step.time));
    }
  }

  // --- Reloads ---

  void Reloaded(const ReloadReport& report, bool* seek, uint32_t* target) {
    reloadText_ = report.message;
    reloadFailed_ = !report.ok;
    dirty_ = true;
    if (report.notice) {
      Note(report.message);  // nothing was read: what is in use stays
      return;
    }
    Note("reload " + report.message);
    if (report.ok && report.configChanged && !*seek) {
      // the state at this moment under the new events: run it again from 0
      *seek = true;
      *target = time_;
    }
    if (report.ok && !report.configChanged && report.savedAtNs > 0) {
      pendingSave_ = report.savedAtNs;
      pendingWhat_ = report.what;
    }
    OnTrial(report);
  }

  // --- A reloaded program on trial ---
  // Its first frame on screen says what it costs (the software renderer draws at the swap, so the
  // frame is timed from its start to the swap's end). Slower than a second, or than ten times the
  // frame before where that is longer, and the previous program is back: a shader that runs away
  // would take every frame, and every key, with it. The same file saved again is tried again.

  void OnTrial(const ReloadReport& report) {
    if (!report.ok || report.program.empty()) return;
    if (std::find(onTrial_.begin(), onTrial_.end(), report.program) == onTrial_.end()) {
      onTrial_.push_back(report.program);
    }
  }

  Clock::time_point BeginFrame() {
    frameBegan_ = Clock::now();
    frameDrawn_ = true;
    return frameBegan_;
  }

  // After the swap of a frame drawn since BeginFrame.
  void JudgeTrial() {
    if (!frameDrawn_) return;
    frameDrawn_ = false;
    const double ms = MsSince(frameBegan_);
    const double limit = std::max(kSlowFrameMs, 10.0 * lastFrameMs_);
    bool slow = false;
    for (auto name = onTrial_.begin(); name != onTrial_.end();) {
      if (!ShaderManager::UsedSinceReload(*name)) {  // not on screen yet: its frame is still to come
        ++name;
        continue;
      }
      if (ms > limit) {
        ShaderManager::RestorePrevious(*name);
        char cost[64];
        std::snprintf(cost, sizeof cost, "a frame took %.1f s with the new program", ms / 1000.0);
        LogError(Messages::kLogShaderKept, (*name + ": " + cost).c_str());
        reloadText_ = *name + ": " + cost + "; the previous program is back";
        reloadFailed_ = true;
        dirty_ = true;  // paused: drawn again with the previous program
        Note(reloadText_);
        slow = true;
      } else {
        ShaderManager::KeepReloaded(*name);
      }
      name = onTrial_.erase(name);
    }
    if (!slow) lastFrameMs_ = ms;
  }

  // --- The frame on screen ---

  std::string SceneText() const {
    const int scene = Transport::SceneAt(scenes_, time_);
    if (scene < 0) return "no scene";
    const SceneSpan& span = scenes_[size_t(scene)];
    const float progress = float(time_ - span.start) / float(span.end - span.start);
    return span.name + " " + std::to_string(int(progress * 100.0f)) + "%";
  }

  OverlayState State() const {
    OverlayState state;
    state.time = time_;
    const int scene = Transport::SceneAt(scenes_, time_);
    if (scene >= 0) {
      const SceneSpan& span = scenes_[size_t(scene)];
      state.scene = span.name;
      state.sceneProgress = float(time_ - span.start) / float(span.end - span.start);
    }
    state.paused = paused_;
    if (loopScene_ >= 0) state.loopScene = scenes_[size_t(loopScene_)].name;
    state.frameMs = frameMs_;
    state.fps = double(frames_.size());
    state.events = RunningEvents(System::ListEvents(), time_);
    state.reload = reloadText_;
    state.reloadFailed = reloadFailed_;
    return state;
  }

  // Lines for the console wait for the frame they speak of to be on screen.
  void Note(const std::string& line) { notes_.push_back(line); }

  void Present() {
    if (overlayShown_) {
      const OverlayLayout layout = LayoutOverlay(WindowFramebufferSize(), WindowBand());
      Overlay::Draw(OverlayLines(State(), layout.columns), layout);
    }
    PresentFrame();
    dirty_ = false;
    JudgeTrial();
    for (const std::string& line : notes_) Say(line);
    notes_.clear();
    // frames a second: the frames presented within the last second of play
    const double now = Seconds();
    if (!paused_) frames_.push_back(now);
    while (!frames_.empty() && frames_.front() < now - 1.0) frames_.erase(frames_.begin());
    if (pendingSave_ > 0) {
      const double ms = double(WallNs() - pendingSave_) / 1e6;
      Say(pendingWhat_ + " on screen " + std::to_string(int(ms + 0.5)) + " ms after the save");
      pendingSave_ = 0;
    }
  }

  LiveReload* reload_;
  std::vector<SceneSpan> scenes_;
  uint32_t time_ = 0;      // the clock of the frame on screen
  bool onGrid_ = false;    // the state is that of a 60 fps play's frame at time_
  bool paused_ = false;
  int loopScene_ = -1;
  bool overlayShown_ = true;
  bool dirty_ = false;     // paused, but the picture must be drawn again
  double frameMs_ = 0;
  std::vector<double> frames_;  // when the frames of the last second were presented
  std::string reloadText_;
  bool reloadFailed_ = false;
  int64_t pendingSave_ = 0;  // a reload waiting for its first frame on screen: when it was saved
  std::string pendingWhat_;
  std::vector<std::string> notes_;
  static constexpr double kSlowFrameMs = 1000.0;
  std::vector<std::string> onTrial_;  // shader pairs reloaded whose first frame is still to come
  Clock::time_point frameBegan_;
  bool frameDrawn_ = false;  // a frame was drawn since BeginFrame: the next swap ends it
  double lastFrameMs_ = 0;   // the last frame, from its start to its swap
};

}  // namespace

int RunMaker(const MakerOptions& options) {
  LaunchChoices choices;
  choices.displayModeRow = options.displayModeRow;
  choices.fsaaRow = options.fsaaRow;
  choices.fullscreen = false;
  choices.sound = true;  // the silent clock takes over where there is no device
  StartOptions start;
  start.settings = ApplyLaunchChoices(choices, LaunchSettings());
  start.settings.gles = options.gles;
  start.bottomStrip = MakerBottomStrip(start.settings);
  start.endOnWindowLoss = true;
  start.warmUp = false;  // the session's first seek draws the opening frame

  ReloadSources sources;
  if (!options.source.empty()) {
    sources.shaders = options.source + "shaders/";
    sources.config = options.source + "config.txt";
  }
  LiveReload reload;
  // a readable config source counts from the start: the scenes look their events up in Init
  std::vector<ReloadReport> early;
  start.beforeSceneInit = [&] {
    reload.Start(sources);
    if (options.source.empty()) return;
    early = reload.RebuildShadersDifferingFrom("data/shaders/");
    early.push_back(reload.ReadConfig());
  };
  if (!StartDemo(start)) return kExitFailure;
  Overlay::Load();

  Session session(&reload);
  for (const ReloadReport& report : early) session.Report(report);
  session.Run(options.start, options.paused);
  System::Release();
  return kExitOk;
}
