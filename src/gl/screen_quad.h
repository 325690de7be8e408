// Screen-space quads through the layer: one quad over the whole viewport, texture coordinates on
// unit 0, and a unit square for objects placed by the model-view matrix. They draw with the
// program given and the state the caller set (SetDrawState: a full-viewport pass has no depth
// test and no culling); they change no state but the layer's matrices.
#pragma once

struct ShaderProgram;

// Sets the layer's matrices to SetOrtho2D(1, 1) and draws one quad over the current viewport:
// texture coordinates (s0 + offsetU, t0 + offsetV) at the top-left corner through (s1 + offsetU,
// t1 + offsetV) at the bottom-right one, where flipX swaps s0 = 0 and s1 = 1 and flipY swaps t0 = 0
// and t1 = 1. A render target's picture shows upright with (false, true).
void DrawScreenQuad(const ShaderProgram* program, bool flipX, bool flipY, float offsetU = 0.0f,
                    float offsetV = 0.0f);
// A textured square of side 1 in the XY plane around the origin, with the layer's matrices.
void DrawUnitQuad(const ShaderProgram* program);
