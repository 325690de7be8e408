// render-frames --bench: what each scene's frame costs on this machine, in milliseconds and in
// "pass equivalents", the frame's time over the time of one plain full-band textured, blended
// pass measured in the same run (a machine-independent figure: a software renderer and a busy
// machine scale both alike).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BenchOptions {
  double fps = 30.0;         // steady frames of the stretch
  uint32_t stretchMs = 3000; // played in the middle of each scene window
  int warmUpFrames = 5;      // run before the measured ones: first-use costs stay out
  std::vector<std::string> scenes;  // names to measure; empty: every registered scene
};

// The system must have started (OfflinePlayer::Start). Prints the table on stdout; false when a
// named scene is not registered.
bool RunBench(const BenchOptions& options);
