// Where a frame's time goes, pass by pass, for the frame-cost bench. While the timer runs, every
// change of render target or program (the boundaries the GL debug mode also watches) first waits
// for the GL to finish what was drawn before it and charges the time since the last boundary to
// that pass, named "target / program". It does NOT run by default: the waits keep the software
// renderer from overlapping passes, so a timed frame costs a little more than an untimed one.
#pragma once

#include <string>
#include <vector>

namespace PassTimer {

struct Pass {
  std::string name;  // "FBO512 / radial", "window / tv", "mipmaps of FBOFullScreen / fixed pipeline"
  double ms = 0.0;   // wall clock, summed over the pass's runs in the frame
  double cpuMs = 0.0;  // the process's CPU time (the renderer's threads included), likewise
  int runs = 0;      // times the frame entered it
};

bool Running();
// Starts a frame's account: waits for the GL, then counts from the window with the fixed pipeline.
void Start();
// Ends the account and returns the frame's passes in the order they first ran. The timer stops.
std::vector<Pass> Stop();

// Boundaries, called where targets and programs change: null for the window or the fixed pipeline.
void SetTarget(const char* name);
void SetProgram(const char* name);

}  // namespace PassTimer
