// Plays the demo without the dialog and without a sound device: a hidden window, the offline
// music clock, the real release folder as working directory. Between the times asked for, every
// frame of a steady frame rate is run too, so the scenes step exactly as in playback.
// It does NOT write files: callers capture the back buffer and decide what to keep.
#pragma once

#include <cstdint>

namespace OfflinePlayer {

struct Settings {
  int displayModeRow = 0;  // 640 x 480, a 640 x 360 band
  int fsaaRow = 3;         // no multisampling: the same pixels on every run
  double fps = 60.0;       // frames run between requested times; 0 runs only those
  long from = -1;          // first frame's clock; -1: the start of the first time's scene window
};

// System::Init, the scene table and every scene's Init; false (after a message on stderr) when
// any of them fails. The working directory must be the release folder.
bool Start(const Settings& settings);

// Runs the frames from where the play stands up to `time`, then the frame at `time` itself,
// which is left in the back buffer. A time earlier than the last frame is rendered at once.
void PlayTo(uint32_t time);

// Moves the play to `time` without running the frames in between: the next PlayTo runs the
// steady frames from here, as if the play had started at `time`. Scenes keep their state.
void Seek(uint32_t time);

// The next PlayTo starts a new steady grid, as a second viewing would; the scenes are not started
// again. For runs that play the timeline more than once (the memory check).
void Rewind();

uint64_t FramesRun();
void Stop();  // System::Release

}  // namespace OfflinePlayer
