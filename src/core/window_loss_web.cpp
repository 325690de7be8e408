// The window's loss in a browser: the canvas belongs to the page, which no other program can take
// away, and there is no X11 display to lose. The page itself ends the demo (Escape, the end).
#include "core/window_x11.h"

void WatchX11WindowLoss(GLFWwindow*, WindowLossHandler) {}
void StopWatchingX11WindowLoss() {}
