// The one render window, opened through GLFW with the launch settings, and its keyboard.
// It does NOT read the system-wide keyboard: only keys that reach this window count.
#pragma once

#include "core/letterbox.h"

bool OpenWindow();           // false after glfwTerminate when no window could be made
int WindowGrantedSamples();  // multisample count the window was opened with
bool EscapePressed();        // down now, or pressed since the previous query
bool WindowCloseRequested(); // the viewer closed the window through its frame
void PresentFrame();         // swap buffers and poll the window's events
void PollWindowEvents();
void CloseWindow();          // glfwTerminate: closes the window, restores the desktop mode

// --- What the window really is ---
// A display mode larger than the screen opens a smaller window of its proportions, full screen
// takes the screen's size where the mode cannot be switched, and a desktop without a window
// manager lets anyone resize the window. Drawing to the window follows its framebuffer as last
// reported (it is updated while events are polled); the render targets keep the mode's size.
PixelSize WindowFramebufferSize();  // the launch size while no window is open
PixelRect WindowBand();             // the picture band fitted into that framebuffer

// --- Losing the window ---
// Another program destroying the window, or the connection to the display breaking, leaves
// nothing to draw into or to close through GLFW. When a handler is set before OpenWindow, such a
// loss calls it with a log context and subject (the window id, the display name); it must not
// return. Without one (tools, tests) the platform's default reactions stay.
using WindowLossHandler = void (*)(const char* context, const char* subject);
void SetWindowLossHandler(WindowLossHandler handler);
