/*
 * Immediate-mode drawing on the fixed pipeline: switches for texturing and line smoothing, loaders
 * for the matrix stacks, and two quads. FixedSetOrtho2D and FixedLoadPerspective both leave the
 * model-view stack current, so a FixedApplyPlacement called after either one multiplies its calls
 * onto the model-view. FixedDrawScreenQuad loads its own 1 by 1 ortho view, which replaces any
 * matrices loaded before it.
 */
#include "gl/fixed_pipeline.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "resources/texture_manager.h"

void SetFixedTexturing(bool on) {
  if (on) {
    glEnable(GL_TEXTURE_2D);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
}

void EnableFixedLineSmoothing() { glEnable(GL_LINE_SMOOTH); }

// The ortho is multiplied onto the model-view, not the projection, which stays the identity. With
// a 1 by 1 call, (0, 0) is the top-left corner and (1, 1) the bottom-right one.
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

void FixedLoadMatrices(const Matrix4& projection, const Matrix4& modelView) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection.m);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelView.m);
}

// flipX swaps s, so the left corners read s = 1 and the right ones s = 0; flipY does the same for
// t. The offsets shift every corner alike: offsetU 0.5 turns s from 0..1 into 0.5..1.5.
void FixedDrawScreenQuad(bool flipX, bool flipY, float offsetU, float offsetV) {
  // Culling goes off so the quad's winding cannot hide it, and the depth test goes off so the quad
  // covers whatever depth the target holds.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  FixedSetOrtho2D(1.0f, 1.0f);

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

  glEnable(GL_DEPTH_TEST);  // the fixed pipeline's passes after it rely on it; culling stays off
}

// A quad one unit wide, centred on the origin in the plane z = 0, with t = 0 along its lower y
// edge. It uses the current matrices and texture.
void FixedDrawUnitQuad() {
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

// When no texture was found for the target, the TextureManager binds by the target's name, and the
// filters below are not set.
void FixedBindTexture(const RenderTarget& target, int unit) {
  const Texture* texture = target.texture();
  if (!texture) {
    TextureManager::Bind(target.name, unit);  // logged, the stand-in bound
    return;
  }
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, texture->id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  // Unit 0 is made active again so that later texturing calls act on unit 0.
  glActiveTexture(GL_TEXTURE0);
}
