/*
 * Converts vertices in the kTetraVertices layout into a vertex stream, and keeps one such stream
 * of the tetrahedron for all callers to share.
 */
#include "scenes/tetra_stream.h"

#include "geometry/tetrahedron.h"

void AddTetraVertices(VertexStream* stream, const float* vertices, int count) {
  for (int i = 0; i < count; ++i) {
    const float* v = vertices + i * kTetraVertexFloats;
    // Floats 5..7 are the position and 0..1 the texture coordinates; the normal goes to its own
    // array, three floats per vertex.
    stream->Add(v[5], v[6], v[7], v[0], v[1]);
    stream->normals.insert(stream->normals.end(), {v[2], v[3], v[4]});
  }
}

const VertexStream& TetraMesh() {
  // The lambda runs on the first call only; later calls return the same object.
  static const VertexStream mesh = [] {
    VertexStream built;
    AddTetraVertices(&built, kTetraVertices, kTetraVertexCount);
    return built;
  }();
  return mesh;
}
