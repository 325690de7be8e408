// Start-up in its fixed order, the frame loop and shutdown.
#include "app/system.h"

#include "core/gl_api.h"

#include <cstdio>
#include <string>

#include "core/gl_debug.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/platform.h"
#include "core/startup_clock.h"
#include "core/window.h"
#include "music/music_system.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "gl/desktop_only.h"
#include "gl/render_target.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"

namespace System {

SystemOptions options;

namespace {
bool Fail(const char* text, const char* caption) {
  ShowFailure(text, caption);
  return false;
}

// A music file shorter than the demo loops under a clock that runs on: worth one line.
void ReportMusicLength() {
  const uint32_t length = MusicSystem::GetLength();
  if (length == 0 || length >= kDemoEnd) return;
  const std::string subject = "data/music.mp3 lasts " + std::to_string(length) + " ms of " + std::to_string(kDemoEnd);
  LogError(Messages::kLogMusicShort, subject.c_str());
}

}  // namespace

void ShowFailure(const char* text, const char* caption) {
  // a box that sends the viewer to demo.log when there is none points to standard error instead
  std::string shown = text;
  const std::string readLog = Messages::kBoxReadLog;
  const size_t at = shown.rfind(readLog);
  if (!LogIsOpen() && at != std::string::npos && at + readLog.size() == shown.size()) {
    shown.replace(at, readLog.size(), Messages::kBoxNoLog);
  }
  // a second instance in the folder writes a log of its own: the box names that one
  const std::string defaultLog = "demo.log";
  const size_t named = shown.find(defaultLog);
  if (LogIsOpen() && LogPath() != defaultLog && named != std::string::npos) {
    shown.replace(named, defaultLog.size(), LogPath());
  }
  Platform::ShowErrorBox(shown.c_str(), caption);
}

bool Init() {
  const bool sound = launchSettings.sound;
  StartupClock::Mark("launch");  // the loader, the settings and config.dat
  // the images need no GL to be read and decoded: that runs beside the window's opening; DevIL
  // starts with it
  TextureManager::StartDecoding();

  if (!OpenWindow(options.hiddenWindow)) return Fail(Messages::kBoxWindow, Messages::kCaptionError);
  StartupClock::Mark("window");
  if (!LoadGlEntryPoints()) return Fail(Messages::kBoxGlew, Messages::kCaptionError);

  OpenLog("demo.log");  // when it cannot be written, it says so and lines go to standard error
  // without these the entry points the demo calls stay empty: the same failure as no GL at all
  const std::string missing = MissingGlFeatures();
  if (!missing.empty()) {
    LogError(Messages::kLogGlMissing, missing.c_str());
    return Fail(Messages::kBoxGlew, Messages::kCaptionError);
  }
  GlDebug::Start();
  ConfigManager::ReportLoad();  // the launch read config.dat before there was a log
  if (WindowGrantedSamples() < launchSettings.fsaaSamples) {
    LogError(Messages::kLogFewerSamples, std::to_string(WindowGrantedSamples()).c_str());
  }
  const PixelSize window = WindowFramebufferSize();
  if (window.width != launchSettings.width || window.height != launchSettings.height) {
    LogError(Messages::kLogWindowFitted, (std::to_string(window.width) + "x" + std::to_string(window.height)).c_str());
  }
  StartupClock::Mark("GL and log");

  TextureManager::Load();
  StartupClock::Mark("images");
  CreateFBOs();
  if (!ShaderManager::Load()) return Fail(Messages::kBoxShaders, Messages::kCaptionPewPew);
  StartupClock::Mark("shaders");

  MusicSystem::UseOfflineClock(options.offlineClock);
  if (!MusicSystem::Init()) return Fail(Messages::kBoxMusic, Messages::kCaptionPewPew);
  StartupClock::Mark("sound device");
  if (MusicSystem::Load("music.mp3")) ReportMusicLength();
  StartupClock::Mark("music");
  // the clock runs from here: everything after this is taken from the first scene's window
  MusicSystem::Play(sound ? 1.0f : 0.0f);

  if (!PostProcess::Init()) return Fail(Messages::kBoxPostProcess, Messages::kCaptionPewPew);
  StartupClock::Mark("post-processing");
  return true;
}

void RunMainLoop() {
  PollWindowEvents();  // Escape held down as the loop starts ends it before the first frame
  for (;;) {
    if (EscapePressed() || WindowCloseRequested()) break;
    if (time >= kDemoEnd) break;
    Update();
    PresentFrame();
  }
}

void Release() {
  TextureManager::Release();
  MusicSystem::Release();
  ShaderManager::Release();
  GlDebug::Stop();
  CloseWindow();
  LogRepeatSummary();  // the lines that came again, each with its count
}

}  // namespace System
