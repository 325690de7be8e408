// The demo program: the GTK desktop layer around the portable run.
#include "core/demo.h"
#include "core/gl_debug.h"
#include "core/platform.h"

int main() {
  Platform::Install(GtkPlatform());
  GlDebug::Enable(GlDebug::RequestedByEnvironment());  // DEMO_GL_DEBUG=1: GL errors go to demo.log
  return RunDemo();
}
