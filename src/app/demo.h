// The program's whole run: launch dialog, start-up, frame loop, shutdown.
#pragma once

int RunDemo();  // returns the exit code (app/start.h)
