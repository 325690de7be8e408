// What the drawing not yet moved onto the layer still calls: the fixed pipeline's matrix stacks,
// 2D texturing and immediate-mode quads, and render targets read as the fixed pipeline's days read
// them (their mipmapped filter, clamped to a black border). Desktop OpenGL only: the triangle,
// jellyfish and kernel scenes and the maker's overlay draw this way until they move, and the
// reference drawing (render-frames --reference) loads the layer's matrices into the stacks to draw
// its objects one by one in immediate mode. It does NOT mix with the layer's draws: a layer draw
// names its own program, matrices and textures.
#pragma once

#include "core/camera.h"
#include "geometry/matrix4.h"
#include "geometry/placement.h"
#include "gl/render_target.h"

// 2D texturing on unit 0 for the fixed pipeline (SetDrawState's kTextured).
void SetFixedTexturing(bool on);
// The fixed pipeline's lines smoothed from here on, for the rest of the run.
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

// One immediate-mode quad over the current viewport with texture coordinates on unit 0, as the
// layer's DrawScreenQuad lays them out; leaves the stacks at FixedSetOrtho2D(1, 1), face culling
// off and the depth test on.
void FixedDrawScreenQuad(bool flipX, bool flipY, float offsetU, float offsetV);
// A textured square of side 1 in the XY plane around the origin; changes no state.
void FixedDrawUnitQuad();

// A render target's texture on `unit`, read with the targets' mipmapped filter and clamped to a
// black border.
void FixedBindTexture(const RenderTarget& target, int unit);
