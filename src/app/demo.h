// The program's whole run: launch dialog, start-up, frame loop, shutdown.
#pragma once

int RunDemo(bool gles = false);  // returns the exit code (app/start.h); `gles`: on OpenGL ES 3.0
