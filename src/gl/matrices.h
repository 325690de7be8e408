// The matrices and the colour the layer's programs draw with: values of our own, set by the
// passes where the fixed pipeline's days set its matrix stacks and current colour, and handed to
// a program as uniforms each time it draws ("projectionMatrix", "modelViewMatrix",
// "modelViewProjectionMatrix", "normalMatrix"; the colour as the vertices' colour where a stream
// brings none). A pass sets the ones it draws with at its step, so none is inherited. It does NOT
// touch GL.
#pragma once

#include "core/camera.h"
#include "geometry/matrix4.h"
#include "geometry/placement.h"

void SetProjection(const Matrix4& projection);
void SetModelView(const Matrix4& modelView);
const Matrix4& Projection();
const Matrix4& ModelView();

// The camera's projection at `fov` degrees (kept in the camera), the model-view the identity.
void LoadPerspective(Camera& camera, float fov);
// Projection the identity, model-view a 2D orthographic view of the viewport: (0, 0) its top-left
// corner, (width, height) its bottom-right one.
void SetOrtho2D(float width, float height);
// The model-view multiplied by the placement's calls, in order (a matrix stack's translate,
// rotate and scale, on our matrix).
void ApplyPlacement(const Placement& placement);

struct Colour {
  float r, g, b, a;
};
void SetColour(float r, float g, float b, float a);
const Colour& CurrentColour();
