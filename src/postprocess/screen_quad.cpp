#include "postprocess/screen_quad.h"

#include <GL/glew.h>
#include <GL/glu.h>

void SetOrtho2D(float width, float height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // top 0, bottom height: y grows downwards, (0, 0) is the viewport's top-left corner
  gluOrtho2D(0.0, width, height, 0.0);
}

void DrawScreenQuad(bool flipX, bool flipY, float offsetU, float offsetV) {
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  SetOrtho2D(1.0f, 1.0f);

  const float s0 = flipX ? 1.0f : 0.0f, s1 = flipX ? 0.0f : 1.0f;
  const float t0 = flipY ? 1.0f : 0.0f, t1 = flipY ? 0.0f : 1.0f;
  // coordinates go to unit 0 only: shaders reading another unit derive theirs from these
  glBegin(GL_QUADS);
  glMultiTexCoord2f(GL_TEXTURE0, s0 + offsetU, t0 + offsetV);
  glVertex2i(0, 0);  // top-left
  glMultiTexCoord2f(GL_TEXTURE0, s1 + offsetU, t0 + offsetV);
  glVertex2i(1, 0);  // top-right
  glMultiTexCoord2f(GL_TEXTURE0, s1 + offsetU, t1 + offsetV);
  glVertex2i(1, 1);  // bottom-right
  glMultiTexCoord2f(GL_TEXTURE0, s0 + offsetU, t1 + offsetV);
  glVertex2i(0, 1);  // bottom-left
  glEnd();

  glEnable(GL_DEPTH_TEST);  // culling stays off
}

void DrawUnitQuad() {
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(-0.5f, -0.5f, 0.0f);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(0.5f, -0.5f, 0.0f);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(0.5f, 0.5f, 0.0f);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(-0.5f, 0.5f, 0.0f);
  glEnd();
}
