// The demo in a web page: the page (web/page.js) fetches the release's files into the module's
// file system, decodes the music and, when the viewer clicks Go, calls web_start with the form's
// choices. The demo then starts as on the desktop (StartDemo: the config, the window, a WebGL 2
// canvas through GLFW, the log, the images, the shaders, the music, post-processing, the scenes),
// opens at the moment the page asks for with an exact seek, and each animation frame runs the
// System's frame at the music's play position, until the demo's end or Escape; the page then
// shows its form again. Space pauses, the arrows seek, as in the maker's mode.
#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/start.h"
#include "app/system.h"
#include "core/demo_clock.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/startup_clock.h"
#include "core/window.h"
#include "maker/maker_keys.h"
#include "maker/transport.h"
#include "music/audio_output.h"
#include "music/music_system.h"
#include "resources/config_format.h"
#include "resources/image_decoding.h"
#include "scenes/scene_windows.h"

// clang-format off
EM_JS(void, web_log_line, (const char* line), {
  const text = UTF8ToString(line);
  console.warn(text);
  const page = Module["morvanePage"];
  if (page && page.logLine) page.logLine(text);
});

EM_JS(void, web_demo_ended, (const char* why), {
  const page = Module["morvanePage"];
  if (page && page.demoEnded) page.demoEnded(UTF8ToString(why));
});

// The frame just drawn, read back before the browser shows it (the drawing buffer is not kept).
EM_JS(void, web_read_back, (int width, int height), {
  const page = Module["morvanePage"];
  const pixels = new Uint8Array(width * height * 4);
  GLctx.readPixels(0, 0, width, height, GLctx.RGBA, GLctx.UNSIGNED_BYTE, pixels);
  if (page && page.readback) page.readback(width, height, pixels);
});

EM_JS(void, web_first_frame, (), {
  const page = Module["morvanePage"];
  if (page && page.firstFrame) page.firstFrame();
});
// clang-format on

namespace {

constexpr int kFitWindowRow = -2;      // the page's "fit the window": the size is given

bool running = false;
bool engineStarted = false;  // StartDemo ran and nothing was released since
LaunchSettings startedWith;
bool escape = false;
bool pausedWhenEnded = false;  // the run's pause at its end, before the music was stopped
bool drawNext = false;     // a seek landed: its frame is drawn even while paused
long frames = 0;
long logBytesRead = 0;     // of demo.log, passed on to the page
std::string shownTitle;
bool readBack = false;     // the page's tests asked for the next frame's pixels
std::vector<SceneSpan> spans;                    // the scene windows, for Page Up / Page Down
std::map<std::string, DecodedImage> keptImages;  // for the page's tests only

// demo.log is the desktop's: the lines appended since the last look go to the console and the
// page as they come.
void PassOnLogLines() {
  FILE* file = std::fopen("demo.log", "rb");
  if (!file) return;
  std::fseek(file, logBytesRead, SEEK_SET);
  std::string pending;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c != '\n') {
      pending.push_back(char(c));
      continue;
    }
    logBytesRead += long(pending.size()) + 1;
    web_log_line(pending.c_str());
    pending.clear();
  }
  std::fclose(file);
}

std::string ClockText(uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u.%03u", ms / 60000, ms / 1000 % 60, ms % 1000);
  return text;
}

void ShowTitle() {
  std::string title = "Morvane " + ClockText(System::time);
  if (MusicSystem::Paused()) title += " paused";
  if (title == shownTitle) return;
  shownTitle = title;
  emscripten_set_window_title(title.c_str());
}

// The exact moment `target`, as the maker's mode lands on it: every frame of a 60 fps play before
// it stepped from 0, its own frame run at the next animation frame, the music heard from there.
void SeekTo(uint32_t target) {
  System::SeekTo(target, Transport::kFps);
  System::time = target;
  MusicSystem::Seek(target);
  drawNext = true;
}

// Paused, the picture catches up with the sound where it stopped (one more frame of the play):
// the clock, the title and the picture agree, and a seek goes from there. A seek not yet drawn
// (`seekPending`) keeps its moment.
void SetPaused(bool paused, bool seekPending) {
  MusicSystem::Pause(paused);
  if (!paused || seekPending) return;
  const uint32_t heard = std::min(MusicSystem::GetPosition(), System::kDemoEnd);
  if (heard > System::time) {
    System::time = heard;
    drawNext = true;
  } else {
    MusicSystem::Seek(System::time);  // the frame shown is ahead of the sound
  }
}

// Space pauses, the arrows seek, Home goes back to 0, Page Up / Down go by scene, as in the
// maker's mode (steps only while paused); Escape ends. Keys pressed faster than frames add up
// into one seek.
void HandleKeys() {
  bool seek = false;
  uint32_t target = System::time;
  for (const KeyPress& press : TakeKeyPresses()) {
    const MakerAction action = MapKey(press.key, press.mods, press.repeat);
    if (action == MakerAction::kQuit) escape = true;
    if (action == MakerAction::kTogglePause) {
      SetPaused(!MusicSystem::Paused(), seek);
      if (!seek) target = System::time;
    }
    const bool step = action == MakerAction::kStepForward || action == MakerAction::kStepBack;
    if (Transport::MovesClock(action) && (!step || MusicSystem::Paused())) {
      target = Transport::SeekTarget(action, target, spans, System::kDemoEnd);
      seek = true;
    }
  }
  if (seek) SeekTo(target);
}

// The run stops where it is, the music paused; the engine stays for the next Go (core/window.h's
// window is the page's canvas, and its one WebGL context keeps what the start-up made in it).
void End(const char* why) {
  running = false;
  emscripten_cancel_main_loop();
  pausedWhenEnded = MusicSystem::Paused();
  MusicSystem::Pause(true);
  PassOnLogLines();
  web_demo_ended(why);
}

// Another display band, anti-aliasing or sound than the engine started with: everything released
// and the timeline forgotten for a new start-up. The GL objects the engine made stay in the
// context (the desktop's process ends there), so this costs their memory once more.
bool SameStart(const LaunchSettings& a, const LaunchSettings& b) {
  return a.width == b.width && a.height == b.height && a.letterboxOffset == b.letterboxOffset &&
         a.letterboxHeight == b.letterboxHeight && a.fsaaSamples == b.fsaaSamples && a.sound == b.sound;
}

void ReleaseEngine() {
  System::Release();
  PassOnLogLines();  // with the lines that came again, counted
  System::ResetTimeline();
  CloseLog();
  engineStarted = false;
}

void Frame() {
  if (!running) return;
  HandleKeys();
  if (escape) return End("escape");
  if (drawNext) {
    System::RunFrame(System::time);  // a seek's own moment, playing or paused
    drawNext = false;
  } else if (!MusicSystem::Paused()) {
    if (System::time >= System::kDemoEnd) return End("end");
    System::Update();
  } else if (readBack) {
    System::Redraw();  // paused: the same picture, for the page's read-back
  } else {
    ShowTitle();
    return;  // paused: the canvas keeps the last picture
  }
  PassOnLogLines();
  ShowTitle();
  if (readBack) {
    readBack = false;
    const PixelSize size = WindowFramebufferSize();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    web_read_back(size.width, size.height);
  }
  if (frames++ == 0) {
    StartupClock::Mark("first frame");
    web_first_frame();
  }
}

// Every image of the folder decoded again as the texture loader decodes it, kept for the page's
// tests to compare with the desktop's bytes.
void KeepDecodedImages() {
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  ImageDecoder decoder;
  decoder.Start();
  decoder.SetMaxSide(int(maxSide));
  keptImages.clear();
  MuteLog(true);  // the start-up named the bad ones already
  for (size_t i = 0; i < decoder.Names().size(); ++i) {
    const std::string& name = decoder.Names()[i];
    DecodedEntry entry = decoder.Take(i);
    if (ImageDecoded(kImagesFolder + name, &entry, int(maxSide))) keptImages[name] = std::move(entry.image);
  }
  MuteLog(false);
  decoder.Stop();
}

}  // namespace

extern "C" {

// The page's Go. `row` is the dialog's display-mode row, or -2 for a band of width x height that
// fits the page's window; `startMs` opens at that moment of the clock (as --start), `paused`
// paused there. 0 when the demo runs; 1 after a start-up failure (its box was shown).
EMSCRIPTEN_KEEPALIVE int web_start(int row, int width, int height, int fsaaRow, int fullscreen, int sound,
                                   double startMs, int paused, int keepDecodedImages) {
  LaunchChoices choices;
  choices.displayModeRow = row == kFitWindowRow ? -1 : row;
  choices.fsaaRow = fsaaRow;
  choices.fullscreen = fullscreen != 0;
  choices.sound = sound != 0;
  Platform::Install(WebPlatform(choices));
  LaunchChoices given;
  Platform::RunLaunchDialog(&given);

  StartOptions start;
  start.settings = ApplyLaunchChoices(given, LaunchSettings());
  if (row == kFitWindowRow) {  // the band is the window: no bars
    start.settings.width = std::max(16, width);
    start.settings.height = std::max(9, height);
    start.settings.letterboxOffset = 0;
    start.settings.letterboxHeight = start.settings.height;
  }
  start.settings.gles = true;          // WebGL 2 is OpenGL ES 3.0
  start.settings.fullscreen = false;   // the page takes the screen itself; the canvas keeps its size
  StartupClock::Clear();
  StartupClock::Mark("Go");
  if (engineStarted && !SameStart(start.settings, startedWith)) ReleaseEngine();
  if (!engineStarted) {  // the first Go, or other settings: the start-up
    logBytesRead = 0;
    const bool started = StartDemo(start);
    PassOnLogLines();
    if (!started) return 1;  // its box was shown
    engineStarted = true;
    startedWith = start.settings;
  }

  spans.clear();
  for (const SceneEntry& entry : System::Scenes()) spans.push_back({entry.name, entry.start, entry.end});
  if (keepDecodedImages) KeepDecodedImages();
  escape = false;
  readBack = false;
  frames = 0;
  shownTitle.clear();
  TakeKeyPresses();  // nothing pressed before Go counts
  SeekTo(uint32_t(std::clamp(startMs, 0.0, double(System::kDemoEnd))));
  StartupClock::Mark("seek");
  MusicSystem::Pause(paused != 0);
  running = true;
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}

// "config.dat" as the launch will find it, for the page to say before Go: 0 whole, 1 missing,
// 2 empty or damaged (the records before the damage are kept, the rest is not read).
EMSCRIPTEN_KEEPALIVE int web_check_config() {
  FILE* file = std::fopen("config.dat", "rb");
  if (!file) return 1;
  std::vector<uint8_t> bytes;
  for (int c; (c = std::fgetc(file)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(file);
  std::vector<ConfigRecord> records;
  return bytes.empty() || ParseConfig(bytes.data(), bytes.size(), &records) != ConfigParse::kComplete ? 2 : 0;
}

// Escape as the page sees it (leaving full screen, the page's own key handler).
EMSCRIPTEN_KEEPALIVE void web_escape() { escape = true; }

EMSCRIPTEN_KEEPALIVE int web_running() { return running ? 1 : 0; }
// Paused now, or when the last run ended (its music is stopped since).
EMSCRIPTEN_KEEPALIVE int web_paused() { return (running ? MusicSystem::Paused() : pausedWhenEnded) ? 1 : 0; }

// The start-up's steps, each one's end since the page began to load and what it took.
EMSCRIPTEN_KEEPALIVE const char* web_startup_report() {
  static std::string report;
  report = StartupClock::Report();
  return report.c_str();
}

// Frames drawn since Go (the benchmark's frame rate).
EMSCRIPTEN_KEEPALIVE double web_frames() { return double(frames); }

EMSCRIPTEN_KEEPALIVE void web_request_readback() { readBack = true; }

// The page's play/pause button: as Space, at once.
EMSCRIPTEN_KEEPALIVE void web_set_paused(int paused) {
  if (running && MusicSystem::Paused() != (paused != 0)) SetPaused(paused != 0, drawNext);
}

// The scenes' windows for the page's seek bar: "name start end" a line, in order.
EMSCRIPTEN_KEEPALIVE const char* web_scenes() {
  static std::string table;
  table.clear();
  for (const SceneWindow& window : kSceneWindows) {
    table += std::string(window.name) + " " + std::to_string(window.start) + " " + std::to_string(window.end) + "\n";
  }
  return table.c_str();
}

// An exact seek to `ms`, as the keys do it (a link's moment without a reload: the tests).
EMSCRIPTEN_KEEPALIVE void web_seek(double ms) {
  if (running) SeekTo(uint32_t(std::clamp(ms, 0.0, double(System::kDemoEnd))));
}

// What the page's tests read. The clock as the last frame read it, and the spectrum the scenes
// read at this moment (GetSpectrum) beside the one at that clock (GetSpectrumAt), 512 values each.
EMSCRIPTEN_KEEPALIVE uint32_t web_clock() { return System::time; }
EMSCRIPTEN_KEEPALIVE uint32_t web_music_position() { return MusicSystem::GetPosition(); }
EMSCRIPTEN_KEEPALIVE void web_spectrum(float* values) { MusicSystem::GetSpectrum(values); }
EMSCRIPTEN_KEEPALIVE void web_spectrum_at(uint32_t ms, float* values) { MusicSystem::GetSpectrumAt(ms, values); }
EMSCRIPTEN_KEEPALIVE const char* web_output_name() { return music::CurrentOutputName(); }

// A decoded image kept for the tests (web_start with keepDecodedImages): its RGBA bytes, width and
// height; null when it was not decoded.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_image(const char* name, int* width, int* height) {
  const auto found = keptImages.find(name);
  if (found == keptImages.end()) return nullptr;
  *width = found->second.width;
  *height = found->second.height;
  return found->second.rgba.data();
}

}  // extern "C"

int main() {
  // nothing runs until the page's Go: the runtime stays for web_start
  emscripten_exit_with_live_runtime();
  return 0;
}
