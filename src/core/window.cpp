#include "core/window.h"

#include "core/gl_api.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>

#include "core/gl_debug.h"
#include "core/launch_settings.h"
#include "core/window_x11.h"

namespace {

GLFWwindow* window = nullptr;
int grantedSamples = 0;
PixelSize framebuffer;  // as the platform last reported it
WindowLossHandler lossHandler = nullptr;
int bottomStrip = 0;
bool hiddenWindow = false;  // never shown: tools and tests
std::vector<KeyPress> keyPresses;
bool damaged = false;

void KeepKeyPress(GLFWwindow*, int key, int, int action, int mods) {
  if (action == GLFW_RELEASE || key == GLFW_KEY_UNKNOWN) return;
  keyPresses.push_back(KeyPress{key, mods, action == GLFW_REPEAT});
}

void KeepDamage(GLFWwindow*) { damaged = true; }

void KeepFramebufferSize(GLFWwindow*, int width, int height) {
  framebuffer.width = width;
  framebuffer.height = height;
}

// The mode's size, or less when the screen's usable area cannot hold it: the viewer would
// otherwise see only a corner of the picture. Full screen and hidden windows keep the mode's size.
PixelSize WindowSizeToAsk() {
  const PixelSize mode{launchSettings.width, launchSettings.height + bottomStrip};
  if (launchSettings.fullscreen || hiddenWindow) return mode;
#ifdef __EMSCRIPTEN__
  return mode;  // a page's canvas: the page scales it into the browser's window
#else
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (!monitor) return mode;
  int x = 0, y = 0, width = 0, height = 0;
  glfwGetMonitorWorkarea(monitor, &x, &y, &width, &height);
  return FitWindow(mode.width, mode.height, width, height);
#endif
}

void ReportGlfwError(int code, const char* text) {
  std::fprintf(stderr, "GLFW error 0x%x: %s\n", code, text);
}

GLFWwindow* TryOpen(int samples) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_SAMPLES, samples);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, hiddenWindow ? GLFW_FALSE : GLFW_TRUE);
  glfwWindowHint(GLFW_RED_BITS, 5);
  glfwWindowHint(GLFW_GREEN_BITS, 6);
  glfwWindowHint(GLFW_BLUE_BITS, 5);
  glfwWindowHint(GLFW_ALPHA_BITS, 8);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  if (GlDebug::Enabled()) glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
  if (launchSettings.gles) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  }
  GLFWmonitor* monitor = launchSettings.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
  const PixelSize size = WindowSizeToAsk();
  return glfwCreateWindow(size.width, size.height, "Tarrowin DemoSystem", monitor, nullptr);
}

}  // namespace

bool OpenWindow(bool hidden) {
  hiddenWindow = hidden;
  glfwSetErrorCallback(ReportGlfwError);
  if (!glfwInit()) {
    glfwTerminate();
    return false;
  }
  // A valid menu choice must not end the demo: when the display cannot multisample as much as
  // asked, take the most it offers, down to none.
  window = TryOpen(launchSettings.fsaaSamples);
  for (int samples : {8, 6, 4, 2, 1, 0}) {
    if (window) break;
    if (samples < launchSettings.fsaaSamples) window = TryOpen(samples);
  }
  if (!window) {
    glfwTerminate();
    return false;
  }
  glfwMakeContextCurrent(window);
  // GLFW treats the sample count as a wish, so ask the context what it really got
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  grantedSamples = samples;
  glfwSetWindowTitle(window, "Tarrowin DemoSystem");
  glfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_TRUE);
  if (launchSettings.fullscreen) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
  // full screen without a mode switch, or a window manager's own idea of the size, may already
  // differ from what was asked; later changes arrive with the events
  glfwGetFramebufferSize(window, &framebuffer.width, &framebuffer.height);
  glfwSetFramebufferSizeCallback(window, KeepFramebufferSize);
  glfwSetKeyCallback(window, KeepKeyPress);
  glfwSetWindowRefreshCallback(window, KeepDamage);
  if (lossHandler) WatchX11WindowLoss(window, lossHandler);
  return true;
}

int WindowGrantedSamples() { return grantedSamples; }

bool EscapePressed() {
  // sticky keys: a press since the previous query still reads as pressed once
  return window && glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS;
}

bool WindowCloseRequested() { return window && glfwWindowShouldClose(window); }

void PresentFrame() {
  glfwSwapBuffers(window);
  glfwPollEvents();
}

void PollWindowEvents() { glfwPollEvents(); }

void CloseWindow() {
  glfwTerminate();
  StopWatchingX11WindowLoss();
  window = nullptr;
}

PixelSize WindowFramebufferSize() {
  if (!window) return {launchSettings.width, launchSettings.height + bottomStrip};
  return framebuffer;
}

PixelRect WindowBand() {
  const PixelSize size = WindowFramebufferSize();
  // the strip is kept as long as the window has more rows than that
  const int strip = size.height > bottomStrip ? bottomStrip : 0;
  PixelRect band = FitBand(launchSettings, size.width, size.height - strip);
  band.y += strip;
  return band;
}

void SetWindowBottomStrip(int rows) { bottomStrip = rows > 0 ? rows : 0; }
int WindowBottomStrip() { return bottomStrip; }

std::vector<KeyPress> TakeKeyPresses() {
  std::vector<KeyPress> taken;
  taken.swap(keyPresses);
  return taken;
}

bool TakeWindowDamaged() {
  const bool was = damaged;
  damaged = false;
  return was;
}

void WaitWindowEvents(double seconds) { glfwWaitEventsTimeout(seconds); }

void SetWindowLossHandler(WindowLossHandler handler) { lossHandler = handler; }
