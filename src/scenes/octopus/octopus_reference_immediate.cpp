// The octopus's reference drawing of its squares, as first written: one matrix and one
// immediate-mode quad per square on the fixed pipeline (outlines where the picture is missing).
// Desktop OpenGL only: it is what the layer's batched squares (octopus_scene.cpp) are compared
// against, on the same driver.
#include <GL/glew.h>

#include "gl/fixed_pipeline.h"
#include "gl/matrices.h"
#include "resources/texture_manager.h"
#include "scenes/octopus/octopus_scene.h"

void OctopusScene::DrawSquaresReference(float power) const {
  FixedLoadMatrices(Projection(), ModelView());
  EnableFixedLineSmoothing();
  SetFixedTexturing(found.square);
  const Colour& colour = CurrentColour();
  glColor4f(colour.r, colour.g, colour.b, colour.a);
  glLineWidth(1.0f);
  if (found.square) TextureManager::Bind("square.png", 0);
  const float texture[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const FloatingSquare& square : squares) {
    glPushMatrix();
    FixedApplyPlacement(square.Place(power));
    glBegin(found.square ? GL_QUADS : GL_LINE_LOOP);
    for (int i = 0; i < 4; ++i) {
      glTexCoord2f(texture[i][0], texture[i][1]);
      glVertex3f(kSquareCorners[i][0], kSquareCorners[i][1], 0.0f);
    }
    glEnd();
    glPopMatrix();
  }
}
