// The GL debug mode: on request (DEMO_GL_DEBUG=1 for the demo, --gl-debug for the frame
// renderer), the window gets a debug context and every GL error is caught, through the driver's
// KHR_debug messages where it has them and glGetError at each pass boundary otherwise. The first
// error of each kind in each scene and pass is logged, naming them. It does NOT change what is
// drawn, and off (the default) it asks the GL nothing.
#pragma once

namespace GlDebug {

bool RequestedByEnvironment();  // DEMO_GL_DEBUG set to anything but "" or "0"
void Enable(bool on);           // before the window opens: the debug context is asked for then
bool Enabled();

void Start();  // once the context is current, GLEW ready and the log open
void Stop();   // before the context goes

// Where the frame stands, for the log line. Each change first checks the GL for errors of the
// pass that just ended.
void SetScene(const char* name);       // null outside every scene
void SetTarget(const char* name);      // the render target drawn into; null: the window
void SetProgram(const char* name);     // the program in use; null: the fixed pipeline
void Check();                          // errors so far, charged to the current place

int ErrorsLogged();       // distinct errors logged since Start
const char* Watcher();    // "KHR_debug", "glGetError" or "off"

}  // namespace GlDebug
