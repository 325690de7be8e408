// The program's whole run: launch dialog, start-up, timeline, frame loop, shutdown.
#pragma once

// Returns the exit code: 1 after "Quit" or a normal run, 0 after a start-up failure.
int RunDemo();
