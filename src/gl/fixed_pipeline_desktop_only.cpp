/*
 * The fixed pipeline's switches for texturing and line smoothing, and its loaders for the matrix
 * stacks. FixedSetOrtho2D and FixedLoadPerspective end with the model-view stack current, so a
 * FixedApplyPlacement called after either one multiplies onto the model-view.
 */
#include "gl/fixed_pipeline.h"

#include <GL/glew.h>
#include <GL/glu.h>


void SetFixedTexturing(bool on) {
  if (on) {
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

void EnableFixedLineSmoothing() { glEnable(GL_LINE_SMOOTH); }

// The ortho goes on the model-view, and the projection is left the identity.
void FixedSetOrtho2D(float width, float height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // top 0, bottom height: y grows downwards, (0, 0) is the viewport's top-left corner
  gluOrtho2D(0.0, width, height, 0.0);
}

void FixedLoadPerspective(Camera& camera, float fov) {
  camera.fov = fov;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void FixedApplyPlacement(const Placement& placement) {
  for (const Placement::Call& call : placement) {
    switch (call.kind) {
      case Placement::Call::kTranslate: glTranslatef(call.x, call.y, call.z); break;
      case Placement::Call::kRotate: glRotatef(call.degrees, call.x, call.y, call.z); break;
      case Placement::Call::kScale: glScalef(call.x, call.y, call.z); break;
    }
  }
}

// Both stack tops are replaced outright, with nothing multiplied, and the model-view is left
// current for FixedApplyPlacement.
void FixedLoadMatrices(const Matrix4& projection, const Matrix4& modelView) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection.m);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelView.m);
}
