#include "core/window_x11.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#define GLFW_EXPOSE_NATIVE_GLX
#include <GLFW/glfw3native.h>

#include <cstdio>

#include "core/messages.h"

namespace {

WindowLossHandler lossHandler = nullptr;
Display* display = nullptr;  // GLFW's connection
Window xWindow = 0;
GLXWindow glxWindow = 0;
XErrorHandler earlierErrorHandler = nullptr;
XIOErrorHandler earlierIoErrorHandler = nullptr;

// The demo makes no request on its own live window that can fail, so a window or drawable error
// that names it means another client destroyed it.
int OnXError(Display* from, XErrorEvent* error) {
  const bool ours = from == display && (error->resourceid == xWindow || (glxWindow != 0 && error->resourceid == glxWindow));
  if (ours && lossHandler && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(xWindow));
    lossHandler(Messages::kLogWindowDestroyed, id);
  }
  return earlierErrorHandler ? earlierErrorHandler(from, error) : 0;
}

// Xlib ends the process when this returns, so the handler is called here and does the ending.
int OnXIoError(Display* from) {
  if (lossHandler) lossHandler(Messages::kLogDisplayLost, DisplayString(from));
  return earlierIoErrorHandler ? earlierIoErrorHandler(from) : 0;
}

}  // namespace

void WatchX11WindowLoss(GLFWwindow* window, WindowLossHandler handler) {
  Display* x11 = glfwGetX11Display();
  if (!x11 || !window) return;
  display = x11;
  xWindow = glfwGetX11Window(window);
  glxWindow = glfwGetGLXWindow(window);
  lossHandler = handler;
  // chained, not replaced: the launch dialog's toolkit keeps its own connection and handlers
  XErrorHandler earlier = XSetErrorHandler(OnXError);
  if (earlier != OnXError) earlierErrorHandler = earlier;
  XIOErrorHandler earlierIo = XSetIOErrorHandler(OnXIoError);
  if (earlierIo != OnXIoError) earlierIoErrorHandler = earlierIo;
}

void StopWatchingX11WindowLoss() {
  if (!display) return;
  XSetErrorHandler(earlierErrorHandler);
  XSetIOErrorHandler(earlierIoErrorHandler);
  earlierErrorHandler = nullptr;
  earlierIoErrorHandler = nullptr;
  lossHandler = nullptr;
  display = nullptr;
  xWindow = 0;
  glxWindow = 0;
}
