// Immediate-mode helpers for screen-space drawing. They keep no state; what they leave in the
// GL state is part of their contract because the passes after them rely on it.
#pragma once

// Projection identity, model-view = 2D ortho (0,0 top-left .. width,height bottom-right).
void SetOrtho2D(float width, float height);
// One quad over the current viewport, texture coordinates on unit 0 only. Leaves face culling
// off and the depth test on. A render-target texture shows upright with (false, true).
void DrawScreenQuad(bool flipX, bool flipY, float offsetU, float offsetV);
// A textured square of side 1 in the XY plane around the origin; changes no state.
void DrawUnitQuad();
