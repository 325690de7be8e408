// The GL debug mode in a browser: off. WebGL has no debug context, and the browser already reports
// every GL error in its console, naming the call (the page's tests read that console); asking
// glGetError after each pass would stall the page's GL for nothing.
#include "core/gl_debug.h"

namespace GlDebug {

bool RequestedByEnvironment() { return false; }
void Enable(bool) {}
bool Enabled() { return false; }
void Start() {}
void Stop() {}
void SetScene(const char*) {}
void SetTarget(const char*) {}
void SetProgram(const char*) {}
void Check() {}
int ErrorsLogged() { return 0; }
const char* Watcher() { return "off"; }

}  // namespace GlDebug
