// Plays the demo without the dialog and without a sound device: a hidden window, the offline
// music clock, the real release folder as working directory. The play runs on the frame grid of a
// steady rate from 0 (FrameGrid), as a viewer's machine running at that rate would: any frame
// asked for is the frame a whole play at that rate draws at that clock, because every frame before
// it is run too, stepped without drawing where nobody looks at it.
// It does NOT write files: callers capture the back buffer and decide what to keep.
#pragma once

#include <cstdint>

#include "core/scene.h"

namespace OfflinePlayer {

struct Settings {
  int displayModeRow = 0;  // 640 x 480, a 640 x 360 band
  int fsaaRow = 3;         // no multisampling: the same pixels on every run
  double fps = 60.0;       // the rate of the play; 0: only the frames asked for, none between
  RenderOptions render;    // how the scenes draw
  bool gles = false;       // on an OpenGL ES 3.0 context
};

// The demo started (StartDemo) without the dialog and without a sound device: the settings'
// display and anti-aliasing rows as the launch choices, a hidden window, the offline music clock
// at 0; false once the failure was said on stderr. The working directory must hold "config.dat"
// and "data/".
bool Start(const Settings& settings);

// The play's frame at `time`, drawn and left in the back buffer. Every frame of the grid before
// it that has not run yet is stepped (updated, not drawn) first. A time not on the grid is run as
// one more frame between its neighbours; a time at or before the last frame run starts the play
// over (an exact seek: the frames from 0 are stepped again).
void DrawFrameAt(uint32_t time);

// The same, but the frames between are drawn too, as a viewer would see them.
void PlayTo(uint32_t time);

// The state just before the play's frame at `time` (System::SeekTo): the next PlayTo or
// DrawFrameAt continues from there.
void Seek(uint32_t time);

// The play starts over from 0 (System::Rewind): every frame runs again.
void Rewind();

uint64_t FramesRun();    // frames updated since Start, drawn or not
uint64_t FramesDrawn();  // of which drawn
void Stop();  // System::Release

}  // namespace OfflinePlayer
