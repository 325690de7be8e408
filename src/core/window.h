// The one render window, opened through GLFW with the launch settings, and its keyboard.
// It does NOT read the system-wide keyboard: only keys that reach this window count.
#pragma once

#include <vector>

#include "core/letterbox.h"

// The launch settings' window, shown or (tools and tests) never shown; false after glfwTerminate
// when no window could be made.
bool OpenWindow(bool hidden);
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

// --- A strip below the picture (the maker's mode) ---
// Rows kept at the bottom of the window for an overlay, below the bars the display mode has: the
// window asked for is that much taller, and the band is fitted into the rows above the strip. Set
// before OpenWindow; 0, the demo's own window, by default.
void SetWindowBottomStrip(int rows);
int WindowBottomStrip();

// --- Keys as they come (the maker's mode) ---
struct KeyPress {
  int key;      // GLFW_KEY_*: the key's place on a US keyboard, whatever the layout
  int mods;     // GLFW_MOD_* bits held with it
  bool repeat;  // the key held down, repeating
};
std::vector<KeyPress> TakeKeyPresses();  // every press and repeat since the last call, in order
bool TakeWindowDamaged();  // the window needs drawing again (uncovered): true once per report
// Sleeps until an event arrives or `seconds` pass, then handles the events.
void WaitWindowEvents(double seconds);

// --- Losing the window ---
// Another program destroying the window, or the connection to the display breaking, leaves
// nothing to draw into or to close through GLFW. When a handler is set before OpenWindow, such a
// loss calls it with a log context and subject (the window id, the display name); it must not
// return. Without one (tools, tests) the platform's default reactions stay.
using WindowLossHandler = void (*)(const char* context, const char* subject);
void SetWindowLossHandler(WindowLossHandler handler);
