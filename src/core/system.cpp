// Start-up in its fixed order, the frame loop and shutdown.
#include "core/system.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <cstdio>
#include <string>

#include "core/launch_settings.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/platform.h"
#include "core/window.h"
#include "music/music_system.h"
#include "postprocess/postprocess.h"
#include "resources/render_targets.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"

namespace System {

SystemOptions options;

namespace {
constexpr uint32_t kDemoEnd = 180000;  // ms: the last frame drawn is the first at or past this

bool Fail(const char* text, const char* caption) {
  Platform::ShowErrorBox(text, caption);
  return false;
}
}  // namespace

bool Init() {
  const bool sound = launchSettings.sound;

  if (!OpenWindow()) return Fail(Messages::kBoxWindow, Messages::kCaptionError);
  if (glewInit() != GLEW_OK) return Fail(Messages::kBoxGlew, Messages::kCaptionError);

  if (!OpenLog("demo.log")) {
    std::fprintf(stderr, "demo.log could not be created in the working folder; no log is kept\n");
  }
  if (WindowGrantedSamples() < launchSettings.fsaaSamples) {
    LogError(Messages::kLogFewerSamples, std::to_string(WindowGrantedSamples()).c_str());
  }
  ilInit();

  TextureManager::Load();
  CreateFBOs();
  if (!ShaderManager::Load()) return Fail(Messages::kBoxShaders, Messages::kCaptionPewPew);

  MusicSystem::UseOfflineClock(options.offlineClock);
  if (!MusicSystem::Init()) return Fail(Messages::kBoxMusic, Messages::kCaptionPewPew);
  MusicSystem::Load("music.mp3");
  // the clock runs from here: everything after this is taken from the first scene's window
  MusicSystem::Play(sound ? 1.0f : 0.0f);

  if (!PostProcess::Init()) return Fail(Messages::kBoxPostProcess, Messages::kCaptionPewPew);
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
  CloseWindow();
}

}  // namespace System
