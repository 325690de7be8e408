// The tunnel's reference drawing of its streaks, as first written: each streak one immediate-mode
// line of the fixed pipeline, two pixels wide and smoothed by the GL, textured and coloured by
// its depth. Desktop OpenGL only: it is what the layer's lines (tunnel_scene.cpp) are compared
// against, on the same driver.
#include <GL/glew.h>

#include "gl/fixed_pipeline.h"
#include "gl/matrices.h"
#include "scenes/tunnel/tunnel_scene.h"

void TunnelScene::DrawStreaksReference() const {
  FixedLoadMatrices(Projection(), ModelView());
  EnableFixedLineSmoothing();
  SetFixedTexturing(true);
  glLineWidth(2.0f);
  glBegin(GL_LINES);
  for (const Streak& streak : streaks) {
    const Float3& p = streak.position;
    const float g = 1.0f + p.z / 40.0f;  // white at the camera, black at the far end
    glColor4f(g, g, g, 1.0f);
    glTexCoord1f(0.0f);
    glVertex3f(p.x, p.y, p.z);
    glTexCoord1f(1.0f);
    glVertex3f(p.x, p.y, p.z + 1.0f);
  }
  glEnd();
}
