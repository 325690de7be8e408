// render-frames --bench: what each scene's frame costs on this machine, in milliseconds and in
// "pass equivalents", the frame's time over the time of one plain full-band textured, blended
// pass measured in the same run (a machine-independent figure: a software renderer and a busy
// machine scale both alike). Per scene: the steady frames of a stretch in the middle of its
// window, the worst frame including the window's first ones (which build what the driver compiles
// on first use), and where the time of a frame goes, pass by pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BenchOptions {
  double fps = 30.0;          // frame rate of every stretch played
  uint32_t stretchMs = 3000;  // played in the middle of each scene window
  int warmUpFrames = 5;       // of the stretch, left out of its median and 95th percentile
  int openingFrames = 15;     // the window's first frames, before the stretch: counted for the worst
  int passFrames = 10;        // after the stretch, timed pass by pass
  std::vector<std::string> scenes;  // names to measure; empty: every registered scene
};

// The system must have started (OfflinePlayer::Start). Prints the tables on stdout; false when a
// named scene is not registered.
bool RunBench(const BenchOptions& options);
