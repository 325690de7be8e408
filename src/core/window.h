// The one render window, opened through GLFW with the launch settings, and its keyboard.
// It does NOT read the system-wide keyboard: only keys that reach this window count.
#pragma once

bool OpenWindow();           // false after glfwTerminate when no window could be made
int WindowGrantedSamples();  // multisample count the window was opened with
bool EscapePressed();        // down now, or pressed since the previous query
bool WindowCloseRequested(); // the viewer closed the window through its frame
void PresentFrame();         // swap buffers and poll the window's events
void PollWindowEvents();
void CloseWindow();          // glfwTerminate: closes the window, restores the desktop mode
