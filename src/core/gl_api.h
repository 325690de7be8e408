// The GL the engine calls, by OpenGL ES 3.0's names: what OpenGL 2.0 with its framebuffer-object
// extension, OpenGL ES 3.0 and WebGL 2 all have. The desktop build reaches it through GLEW (the
// framebuffer calls by their core names, taken from the extension where a driver has only that:
// gl/desktop_only.h). Compiled with DEMO_GLES3_HEADERS it sees the GLES 3 headers alone, so a call
// outside that common set does not compile (scripts/check-gles.sh, run as a test). Only files
// whose names end in "_desktop_only" or "_reference_immediate" include the desktop GL themselves.
#pragma once

#ifdef DEMO_GLES3_HEADERS
#include <GLES3/gl3.h>
#else
#include <GL/glew.h>
#endif
