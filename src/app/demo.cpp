#include "app/demo.h"

#include <cstdio>
#include <cstdlib>

#include "app/scene_table.h"
#include "app/system.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/platform.h"
#include "core/window.h"
#include "music/music_system.h"
#include "resources/config_manager.h"

// Nothing more can be drawn or released through the window system, so the process ends here.
void EndOnWindowLoss(const char* context, const char* subject) {
  LogError(context, subject);
  MusicSystem::Release();
  std::fflush(nullptr);
  std::_Exit(kExitOk);
}

int RunDemo() {
  LaunchChoices choices;
  switch (Platform::RunLaunchDialog(&choices)) {  // no window and no demo.log unless "Go!"
    case LaunchResult::kGo: break;
    case LaunchResult::kQuit: return kExitOk;
    case LaunchResult::kNoDisplay: return kExitFailure;
  }

  launchSettings = ApplyLaunchChoices(choices, launchSettings);
  ConfigManager::Load();  // before the log exists: System::Init reports what it found

  SetWindowLossHandler(EndOnWindowLoss);
  if (!System::Init()) return kExitFailure;  // the box was shown; nothing is released on this path

  RegisterScenes();
  if (!System::InitScenes()) {
    System::ShowFailure(Messages::kBoxScenes, Messages::kCaptionPewPew);
    return kExitFailure;
  }
  System::WarmUp();

  System::RunMainLoop();
  System::Release();
  return kExitOk;
}
