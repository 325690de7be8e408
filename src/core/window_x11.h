// The X11 side of losing the window, for window.cpp only: another program destroying the window,
// or the connection to the display breaking. GLFW reports neither, and the GL driver goes on
// asking the server about a window that is gone (the software renderer then works with a size it
// never received and corrupts memory), so both are caught in Xlib's error handlers before the
// failed request returns. It does NOT end anything itself: the window module's handler does.
#pragma once

#include "core/window.h"

struct GLFWwindow;

// From now on an error naming this window as destroyed, or a broken connection, calls `handler`.
// Nothing happens when the window is not on an X11 display.
void WatchX11WindowLoss(GLFWwindow* window, WindowLossHandler handler);
void StopWatchingX11WindowLoss();  // the earlier handlers again; the window is closed
