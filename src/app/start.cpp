#include "app/start.h"

#include <cstdio>
#include <cstdlib>

#include "app/scene_table.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/window.h"
#include "music/music_system.h"
#include "resources/config_manager.h"

namespace {

// Nothing more can be drawn or released through the window system, so the process ends here.
[[noreturn]] void EndOnWindowLoss(const char* context, const char* subject) {
  LogError(context, subject);
  MusicSystem::Release();
  std::fflush(nullptr);
  std::_Exit(kExitOk);
}

}  // namespace

bool StartDemo(const StartOptions& options) {
  launchSettings = options.settings;
  System::options = options.system;
  if (options.system.offlineClock) MusicSystem::SetOfflineTime(0);
  ConfigManager::Load();  // before the log exists: System::Init reports what it found
  SetWindowBottomStrip(options.bottomStrip);
  SetWindowLossHandler(options.endOnWindowLoss ? EndOnWindowLoss : nullptr);
  if (!System::Init()) return false;  // the box was shown

  if (!options.scenes) return true;
  RegisterScenes();
  if (options.beforeSceneInit) options.beforeSceneInit();
  if (!System::InitScenes()) {
    System::ShowFailure(Messages::kBoxScenes, Messages::kCaptionPewPew);
    return false;
  }
  if (options.warmUp) System::WarmUp();
  return true;
}
