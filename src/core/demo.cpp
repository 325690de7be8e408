#include "core/demo.h"

#include "core/launch_settings.h"
#include "core/messages.h"
#include "core/platform.h"
#include "core/scene_table.h"
#include "core/system.h"
#include "resources/config_manager.h"

int RunDemo() {
  LaunchChoices choices;
  switch (Platform::RunLaunchDialog(&choices)) {  // no window and no demo.log unless "Go!"
    case LaunchResult::kGo: break;
    case LaunchResult::kQuit: return kExitOk;
    case LaunchResult::kNoDisplay: return kExitFailure;
  }

  launchSettings = ApplyLaunchChoices(choices, launchSettings);
  ConfigManager::Load();  // before the log exists: System::Init reports what it found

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
