// The fixed pipeline's matrix stacks, 2D texturing and smoothed lines, for the reference drawing
// alone (render-frames --reference, the files scenes/*/*_reference_immediate.cpp): it loads the
// layer's matrices into the stacks to draw its objects one by one in immediate mode, and the tests
// compare the layer's programs with what the GL itself draws. Desktop OpenGL only: the engine's
// own drawing never calls it. It does NOT mix with the layer's draws: a layer draw names its own
// program, matrices and textures.
#pragma once

#include "core/camera.h"
#include "geometry/matrix4.h"
#include "geometry/placement.h"

// 2D texturing on unit 0 for the fixed pipeline.
void SetFixedTexturing(bool on);
// The fixed pipeline's lines smoothed, as the reference drawing's lines all are.
void EnableFixedLineSmoothing();

// The matrix stacks: projection identity, model-view a 2D orthographic view, (0, 0) top-left.
void FixedSetOrtho2D(float width, float height);
// The camera's projection at `fov` degrees on the projection stack, the model-view reset and
// current.
void FixedLoadPerspective(Camera& camera, float fov);
// The placement's calls on the current matrix (glTranslatef, glRotatef, glScalef), in order.
void FixedApplyPlacement(const Placement& placement);
// The layer's projection and model-view loaded into the stacks, the model-view current.
void FixedLoadMatrices(const Matrix4& projection, const Matrix4& modelView);
