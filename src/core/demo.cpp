#include "core/demo.h"

#include "core/launch_settings.h"
#include "core/messages.h"
#include "core/platform.h"
#include "core/scene_table.h"
#include "core/system.h"
#include "resources/config_manager.h"

int RunDemo() {
  LaunchChoices choices;
  if (!Platform::RunLaunchDialog(&choices)) return 1;  // no window, no demo.log

  launchSettings = ApplyLaunchChoices(choices, launchSettings);
  ConfigManager::Load();  // before the log exists: its result is not reported anywhere

  if (!System::Init()) return 0;  // the box was shown; nothing is released on this path

  RegisterScenes();
  if (!System::InitScenes()) {
    Platform::ShowErrorBox(Messages::kBoxScenes, Messages::kCaptionPewPew);
    return 0;
  }

  System::RunMainLoop();
  System::Release();
  return 1;
}
