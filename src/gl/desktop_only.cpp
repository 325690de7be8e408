#include "gl/desktop_only.h"

#include <GL/glew.h>

#include "core/launch_settings.h"

bool LoadGlEntryPoints() {
  if (glewInit() != GLEW_OK) return false;
  // OpenGL 2.0 has framebuffer objects as its extension only; 3.0 and OpenGL ES 3.0 as core: the
  // engine calls the core names, the same calls with the same arguments
  if (!__glewBindFramebuffer && __glewBindFramebufferEXT) {
    __glewBindFramebuffer = __glewBindFramebufferEXT;
    __glewBindRenderbuffer = __glewBindRenderbufferEXT;
    __glewCheckFramebufferStatus = __glewCheckFramebufferStatusEXT;
    __glewDeleteFramebuffers = __glewDeleteFramebuffersEXT;
    __glewDeleteRenderbuffers = __glewDeleteRenderbuffersEXT;
    __glewFramebufferRenderbuffer = __glewFramebufferRenderbufferEXT;
    __glewFramebufferTexture2D = __glewFramebufferTexture2DEXT;
    __glewGenFramebuffers = __glewGenFramebuffersEXT;
    __glewGenRenderbuffers = __glewGenRenderbuffersEXT;
    __glewGenerateMipmap = __glewGenerateMipmapEXT;
    __glewRenderbufferStorage = __glewRenderbufferStorageEXT;
  }
  return true;
}

std::string MissingGlFeatures() {
  std::string missing;
  if (launchSettings.gles) {
    // an OpenGL ES context: its version 3.0 or later, which has everything the demo calls
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const std::string text = version ? version : "";
    if (text.rfind("OpenGL ES ", 0) == 0 && text.size() > 10 && text[10] >= '3' && text[10] <= '9') return "";
    return "OpenGL ES 3.0 (it offers " + (text.empty() ? std::string("no version") : text) + ")";
  }
  if (!GLEW_VERSION_2_0) missing = "OpenGL 2.0";
  if (!GLEW_EXT_framebuffer_object) missing += std::string(missing.empty() ? "" : " and ") + "GL_EXT_framebuffer_object";
  if (missing.empty()) return missing;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return missing + " (it offers OpenGL " + (version ? version : "of unknown version") + " on " +
         (renderer ? renderer : "an unknown renderer") + ")";
}

void EnablePointSprites(bool on) {
  if (launchSettings.gles) return;  // always on there
  if (on) {
    glEnable(GL_POINT_SPRITE);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    // the sprite's coordinates reach the program as unit 0's
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
  } else {
    glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glDisable(GL_POINT_SPRITE);
  }
}
