#include "app/demo.h"

#include "app/start.h"
#include "app/system.h"
#include "core/launch_settings.h"
#include "core/platform.h"

int RunDemo(bool gles) {
  LaunchChoices choices;
  switch (Platform::RunLaunchDialog(&choices)) {  // no window and no demo.log unless "Go!"
    case LaunchResult::kGo: break;
    case LaunchResult::kQuit: return kExitOk;
    case LaunchResult::kNoDisplay: return kExitFailure;
  }

  StartOptions start;
  start.settings = ApplyLaunchChoices(choices, LaunchSettings());
  start.settings.gles = gles;
  start.endOnWindowLoss = true;
  if (!StartDemo(start)) return kExitFailure;  // nothing is released on this path

  System::RunMainLoop();
  System::Release();
  return kExitOk;
}
