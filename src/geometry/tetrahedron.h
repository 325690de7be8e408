// The tetrahedron the tunnel and the tetras field are built from: 12 vertices (4 triangles) of
// texture s, t, normal, position, the layout GL_T2F_N3F_V3F. Edge 2, apex on +y, normals from
// the centroid to the corners, so the faces shade smoothly.
#pragma once

constexpr int kTetraVertexCount = 12;
constexpr int kTetraVertexFloats = 8;
extern const float kTetraVertices[kTetraVertexCount * kTetraVertexFloats];
