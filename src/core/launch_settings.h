// The viewer's launch choices and what they become: window size, the 16:9 picture band inside
// it, multisampling, full screen, sound. It does NOT show the dialog (the platform layer does)
// and nothing changes the settings once the demo has started.
#pragma once

struct LaunchSettings {
  int width = 1280;            // window, pixels
  int height = 800;
  int letterboxOffset = 0;     // from the window's bottom edge to the band's bottom
  int letterboxHeight = 800;   // band height; the band always spans the full width
  int fsaaSamples = 2;         // 0 = none
  bool fullscreen = false;
  bool sound = true;           // false plays the music at volume 0, the clock still runs
  bool gles = false;           // an OpenGL ES 3.0 context instead of desktop OpenGL's
};

extern LaunchSettings launchSettings;  // process-wide, filled before System::Init

// Width to height of the picture band, used by every perspective projection.
constexpr float aspectRatio = 1.77f;

struct DisplayMode {
  const char* text;  // as shown in the list
  int width, height, letterboxOffset, letterboxHeight;
};
constexpr int kDisplayModeCount = 10;
extern const DisplayMode kDisplayModes[kDisplayModeCount];

struct FsaaChoice {
  const char* text;
  int samples;
};
constexpr int kFsaaChoiceCount = 4;
extern const FsaaChoice kFsaaChoices[kFsaaChoiceCount];  // in the order the sorted list shows them

constexpr int kDefaultDisplayModeRow = 7;  // "1920x1200  (16:10)"
constexpr int kDefaultFsaaRow = 1;         // "4"

// What the dialog yields on "Go!". A row of -1 means none was selected (the viewer typed into
// the editable field, whose text is never parsed).
struct LaunchChoices {
  int displayModeRow = kDefaultDisplayModeRow;
  int fsaaRow = kDefaultFsaaRow;
  bool fullscreen = false;
  bool sound = true;
};

// Rows outside the tables leave the previous values; fullscreen is only ever switched on.
LaunchSettings ApplyLaunchChoices(const LaunchChoices& choices, LaunchSettings before);
