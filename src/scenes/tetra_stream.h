// The tetrahedra's vertices (positions, texture coordinates and normals in the layout of
// kTetraVertices) as the GL layer's vertex stream, for the two scenes that draw them.
#pragma once

#include "gl/vertex_stream.h"

// Appends `count` vertices laid out as kTetraVertices (s, t, normal, position) to the stream.
void AddTetraVertices(VertexStream* stream, const float* vertices, int count);

// One tetrahedron, the shared mesh that every placed one draws (built on first use).
const VertexStream& TetraMesh();
