// What desktop OpenGL needs of the context (gl/desktop_only.cpp), on WebGL 2: the entry points are
// the browser's own, and point sprites are always on, as on OpenGL ES 3.0.
#include <GLES3/gl3.h>

#include <string>

#include "gl/desktop_only.h"

bool LoadGlEntryPoints() { return true; }

// WebGL 2 reports itself as "OpenGL ES 3.0 (WebGL 2.0 ...)"; a WebGL 1 context would say 2.0.
std::string MissingGlFeatures() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const std::string text = version ? version : "";
  if (text.rfind("OpenGL ES ", 0) == 0 && text.size() > 10 && text[10] >= '3' && text[10] <= '9') return "";
  return "WebGL 2 (OpenGL ES 3.0; it offers " + (text.empty() ? std::string("no version") : text) + ")";
}

void EnablePointSprites(bool) {}
