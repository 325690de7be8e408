// The demo in a web page: the page (web/page.js) fetches the release's files into the module's
// file system, decodes the music and, when the viewer clicks Go, calls web_start with the form's
// choices. The start-up then runs in the desktop's order on the same engine: the choices, the
// config, the window (a WebGL 2 canvas through GLFW), the log, the images, the music started,
// the clock. Each animation frame reads the clock and ends the run at the demo's end or on
// Escape; the page then shows its form again.
//
// The scenes draw through the GL layer, which every scene is being moved onto; until it is
// there, a frame reads the clock, keeps the title and clears the canvas, and nothing is drawn.
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/demo_clock.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/platform.h"
#include "maker/maker_keys.h"
#include "core/window.h"
#include "maker/transport.h"
#include "music/audio_output.h"
#include "music/music_system.h"
#include "resources/config_manager.h"
#include "resources/image_decoding.h"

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

GLFWwindow* window = nullptr;
bool running = false;
bool escape = false;
long frames = 0;
long logBytesRead = 0;     // of demo.log, passed on to the page
std::string shownTitle;
std::vector<KeyPress> keys;
bool keepImages = false;
bool readBack = false;     // the page's tests asked for the next frame's pixels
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

void OnKey(GLFWwindow*, int key, int, int action, int mods) {
  if (action == GLFW_PRESS || action == GLFW_REPEAT) keys.push_back(KeyPress{key, mods, action == GLFW_REPEAT});
}

// Space pauses, the arrows seek, Home goes back to 0, as in the maker's mode; Escape ends.
void HandleKeys() {
  for (const KeyPress& press : keys) {
    const MakerAction action = MapKey(press.key, press.mods, press.repeat);
    if (action == MakerAction::kQuit) escape = true;
    if (action == MakerAction::kTogglePause) MusicSystem::Pause(!MusicSystem::Paused());
    if (Transport::MovesClock(action)) {
      const uint32_t target = Transport::SeekTarget(action, System::time, {}, System::kDemoEnd);
      MusicSystem::Seek(target);
      System::time = target;
    }
  }
  keys.clear();
}

void End(const char* why) {
  running = false;
  emscripten_cancel_main_loop();
  PassOnLogLines();
  LogRepeatSummary();
  MusicSystem::Release();
  if (window) glfwDestroyWindow(window);
  window = nullptr;
  glfwTerminate();
  CloseLog();
  web_demo_ended(why);
}

void Frame() {
  if (!running) return;
  HandleKeys();
  PassOnLogLines();
  if (escape) return End("escape");
  if (System::time >= System::kDemoEnd) return End("end");
  System::time = MusicSystem::GetPosition();

  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ShowTitle();
  if (readBack) {
    readBack = false;
    web_read_back(width, height);
  }
  if (frames++ == 0) {
    web_first_frame();
  }
}

bool OpenWebWindow() {
  if (!glfwInit()) return false;
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_SAMPLES, launchSettings.fsaaSamples);
  window = glfwCreateWindow(launchSettings.width, launchSettings.height, "Tarrowin DemoSystem", nullptr, nullptr);
  if (!window) {
    glfwTerminate();
    return false;
  }
  glfwMakeContextCurrent(window);
  glfwSetKeyCallback(window, OnKey);
  return true;
}

// Every image of the folder decoded and checked as the texture loader does it, each failure one
// line naming the file; the uploads come with the GL layer.
void DecodeImages() {
  GLint maxSide = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
  ImageDecoder decoder;
  decoder.Start();
  decoder.SetMaxSide(int(maxSide));
  keptImages.clear();
  for (size_t i = 0; i < decoder.Names().size(); ++i) {
    const std::string& name = decoder.Names()[i];
    DecodedEntry entry = decoder.Take(i);
    if (!ImageDecoded(kImagesFolder + name, &entry, int(maxSide))) continue;
    if (keepImages) keptImages[name] = std::move(entry.image);
  }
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
  launchSettings = ApplyLaunchChoices(given, LaunchSettings());
  if (row == kFitWindowRow) {  // the band is the window: no bars
    launchSettings.width = std::max(16, width);
    launchSettings.height = std::max(9, height);
    launchSettings.letterboxOffset = 0;
    launchSettings.letterboxHeight = launchSettings.height;
  }
  ConfigManager::Load();

  if (!OpenWebWindow()) {
    Platform::ShowErrorBox(Messages::kBoxWindow, Messages::kCaptionError);
    return 1;
  }
  logBytesRead = 0;
  OpenLog("demo.log");
  ConfigManager::ReportLoad();
  keepImages = keepDecodedImages != 0;
  DecodeImages();

  if (!MusicSystem::Init()) {
    PassOnLogLines();
    Platform::ShowErrorBox(Messages::kBoxMusic, Messages::kCaptionPewPew);
    return 1;
  }
  MusicSystem::Load("music.mp3");
  MusicSystem::Play(launchSettings.sound ? 1.0f : 0.0f);
  const uint32_t start = uint32_t(std::clamp(startMs, 0.0, double(System::kDemoEnd)));
  if (start > 0) MusicSystem::Seek(start);
  if (paused) MusicSystem::Pause(true);
  System::time = start;
  escape = false;
  frames = 0;
  shownTitle.clear();
  keys.clear();
  PassOnLogLines();
  running = true;
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}

// Escape as the page sees it (leaving full screen, the page's own key handler).
EMSCRIPTEN_KEEPALIVE void web_escape() { escape = true; }

EMSCRIPTEN_KEEPALIVE int web_running() { return running ? 1 : 0; }

EMSCRIPTEN_KEEPALIVE void web_request_readback() { readBack = true; }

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
