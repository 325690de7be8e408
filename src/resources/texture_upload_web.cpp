// The texture uploads desktop OpenGL builds with its utility library (texture_upload_desktop_only.h),
// on WebGL 2 as on OpenGL ES 3.0: a picture whose sides are not powers of two goes up at its own
// size with no smaller levels, and a render target's levels are rebuilt by whoever reads them.
#include <GLES3/gl3.h>

#include "resources/texture_upload_desktop_only.h"

void BuildRescaledMipmaps(int width, int height, const unsigned char* rgba) {
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

void EnableAutomaticMipmaps() {}

void SetFixedTexturing2D(bool) {}
