// The program's whole run: launch dialog, start-up, timeline, frame loop, shutdown.
#pragma once

// Exit codes as shells and scripts read them.
constexpr int kExitOk = 0;       // the demo ended, or the viewer left it (Escape, closed window, "Quit")
constexpr int kExitFailure = 1;  // it could not start: no display, or a start-up step failed

int RunDemo();  // returns the exit code

// A window destroyed by another program or a lost display ends the run as closing it would: the
// line, the music stopped, exit code 0. The handler the demo (and the maker's mode) give the
// window module.
[[noreturn]] void EndOnWindowLoss(const char* context, const char* subject);
