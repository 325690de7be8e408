#include "core/launch_settings.h"

LaunchSettings launchSettings;

// The band is width x 9 / 16 high, centred: the bar above takes the extra row when the
// difference is odd. Row 2 has a single space before its parenthesis.
const DisplayMode kDisplayModes[kDisplayModeCount] = {
    {"640x480  (4:3)", 640, 480, 60, 360},
    {"800x600  (4:3)", 800, 600, 75, 450},
    {"1024x768 (4:3)", 1024, 768, 96, 576},
    {"1280x960  (4:3)", 1280, 960, 120, 720},
    {"1280x800  (16:10)", 1280, 800, 40, 720},
    {"1440x900  (16:10)", 1440, 900, 45, 810},
    {"1680x1050  (16:10)", 1680, 1050, 52, 945},
    {"1920x1200  (16:10)", 1920, 1200, 60, 1080},
    {"1280x720  (16:9)", 1280, 720, 0, 720},
    {"1920x1080  (16:9)", 1920, 1080, 0, 1080},
};

// The list is sorted alphabetically, so "No FSAA" comes last.
const FsaaChoice kFsaaChoices[kFsaaChoiceCount] = {
    {"2", 2},
    {"4", 4},
    {"6", 6},
    {"No FSAA", 0},
};

LaunchSettings ApplyLaunchChoices(const LaunchChoices& choices, LaunchSettings settings) {
  if (choices.displayModeRow >= 0 && choices.displayModeRow < kDisplayModeCount) {
    const DisplayMode& mode = kDisplayModes[choices.displayModeRow];
    settings.width = mode.width;
    settings.height = mode.height;
    settings.letterboxOffset = mode.letterboxOffset;
    settings.letterboxHeight = mode.letterboxHeight;
  }
  if (choices.fullscreen) settings.fullscreen = true;
  settings.sound = choices.sound;
  if (choices.fsaaRow >= 0 && choices.fsaaRow < kFsaaChoiceCount) {
    settings.fsaaSamples = kFsaaChoices[choices.fsaaRow].samples;
  }
  return settings;
}
