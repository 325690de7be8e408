/*
 * Chooses each upload at run time by launchSettings.gles: the ES path makes do without GLU and the
 * fixed pipeline, the desktop path calls them.
 */
#include "resources/texture_upload_desktop_only.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "core/launch_settings.h"


void BuildRescaledMipmaps(int width, int height, const unsigned char* rgba) {
  // ES: level 0 alone, with the maximum level set to 0 so the texture is complete without smaller
  // levels under a mipmapped filter.
  if (launchSettings.gles) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return;
  }
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void EnableAutomaticMipmaps() {
  if (!launchSettings.gles) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
}

void SetFixedTexturing2D(bool on) {
  if (launchSettings.gles) return;
  if (on) {
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}
