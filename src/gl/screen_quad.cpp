/*
 * Draws textured quads through DrawQuads with the caller's program: one covering the viewport
 * after SetOrtho2D(1, 1) maps 0..1 onto it, and a fixed unit square.
 */
#include "gl/screen_quad.h"

#include "gl/matrices.h"
#include "gl/vertex_stream.h"

void DrawScreenQuad(const ShaderProgram* program, bool flipX, bool flipY, float offsetU, float offsetV) {
  SetOrtho2D(1.0f, 1.0f);
  const float s0 = flipX ? 1.0f : 0.0f, s1 = flipX ? 0.0f : 1.0f;
  const float t0 = flipY ? 1.0f : 0.0f, t1 = flipY ? 0.0f : 1.0f;
  static VertexStream quad;
  // The static stream is cleared on each call, since the flips and offsets change its texture
  // coordinates.
  quad.Clear();
  quad.Add(0.0f, 0.0f, 0.0f, s0 + offsetU, t0 + offsetV);  // top-left
  quad.Add(1.0f, 0.0f, 0.0f, s1 + offsetU, t0 + offsetV);  // top-right
  quad.Add(1.0f, 1.0f, 0.0f, s1 + offsetU, t1 + offsetV);  // bottom-right
  quad.Add(0.0f, 1.0f, 0.0f, s0 + offsetU, t1 + offsetV);  // bottom-left
  DrawQuads(program, quad);
}

void DrawUnitQuad(const ShaderProgram* program) {
  static VertexStream quad;
  // The square is built on the first call only, and later calls reuse the same four vertices.
  if (quad.Count() == 0) {
    quad.Add(-0.5f, -0.5f, 0.0f, 0.0f, 0.0f);
    quad.Add(0.5f, -0.5f, 0.0f, 1.0f, 0.0f);
    quad.Add(0.5f, 0.5f, 0.0f, 1.0f, 1.0f);
    quad.Add(-0.5f, 0.5f, 0.0f, 0.0f, 1.0f);
  }
  DrawQuads(program, quad);
}
