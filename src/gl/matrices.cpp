/*
 * A projection, a model-view and a colour kept for the whole process, starting as identities and
 * opaque white. Setters replace them. Getters return references to the same storage, so a
 * reference held across a later set sees the new value.
 */
#include "gl/matrices.h"

namespace {

Matrix4 projection = Matrix4::Identity();
Matrix4 modelView = Matrix4::Identity();
Colour colour = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

void SetProjection(const Matrix4& m) { projection = m; }
void SetModelView(const Matrix4& m) { modelView = m; }
const Matrix4& Projection() { return projection; }
const Matrix4& ModelView() { return modelView; }

void LoadPerspective(Camera& camera, float fov) {
  camera.fov = fov;
  projection = Matrix4::Perspective(camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
  modelView = Matrix4::Identity();
}

// As in the fixed pipeline's version, the ortho goes on the model-view and the projection stays
// the identity.
void SetOrtho2D(float width, float height) {
  projection = Matrix4::Identity();
  // top 0, bottom height: y grows downwards, (0, 0) is the viewport's top-left corner
  modelView = Matrix4::Ortho(0.0f, width, height, 0.0f, -1.0f, 1.0f);
}

void ApplyPlacement(const Placement& placement) { placement.ApplyTo(&modelView); }

void SetColour(float r, float g, float b, float a) { colour = {r, g, b, a}; }
const Colour& CurrentColour() { return colour; }
