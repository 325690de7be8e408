// The one start-up of the demo, the maker's mode and the offline player (the tools and the GL
// tests): the launch settings taken, "config.dat" loaded, the System's services started (window,
// log, images, shaders, music, post-processing), the scene table registered and every scene's
// Init run, then one unseen frame to warm up. What differs between them is an option below.
// It does NOT show the launch dialog (the demo's run asks it first) nor run a frame anyone sees.
#pragma once

#include <functional>

#include "app/system.h"
#include "core/launch_settings.h"

struct StartOptions {
  LaunchSettings settings;      // the window, its band, multisampling, full screen, sound
  SystemOptions system;         // a hidden window, the offline clock, how the scenes draw
  int bottomStrip = 0;          // rows kept below the picture for an overlay (the maker's mode)
  // A window destroyed by another program or a lost display ends the process as closing the
  // window would: one line, the music stopped, exit code 0 (the demo and the maker's mode). Off,
  // the platform's own reactions stay (tools and tests).
  bool endOnWindowLoss = false;
  bool scenes = true;           // false: the services alone, no scene registered (GL tests)
  // One frame nobody sees at the clock as it stands, then a rewind (System::WarmUp): the first
  // frame shown costs about what the next ones do.
  bool warmUp = true;
  // Runs after the scenes are registered, before their Init: the maker's mode reads its sources
  // there, so the scenes look up the events and programs those hold.
  std::function<void()> beforeSceneInit;
};

// The process's heap policy is set first, before any thread starts (app/start.cpp says which and
// why). False once the failure was shown (an error box; on the null platform a line on standard error)
// and logged. Nothing is released on that path: the caller ends the process or the test.
bool StartDemo(const StartOptions& options);

// Exit codes as shells and scripts read them.
constexpr int kExitOk = 0;       // the demo ended, or the viewer left it (Escape, closed window, "Quit")
constexpr int kExitFailure = 1;  // it could not start: no display, or a start-up step failed
