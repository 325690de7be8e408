// The jellyfish body: a small indexed triangle mesh read from "data//ico.q3d", its smooth vertex
// normals, and its triangles' corners in drawing order. It does NOT touch GL: the scene that
// shows it draws the corners.
//
// The ".q3d" file, little-endian, no padding: a 16-byte header of four 32-bit words (word 0 free,
// then vertex count V, extra word count E, triangle count T); E 32-bit words; V vertices of five
// float32 (x y z u v); T triangles of three uint16 indices and one ignored byte. Trailing bytes
// after the last triangle are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/float3.h"

struct MeshVertex {
  Float3 position;
  float texCoord[2] = {0.0f, 0.0f};
  Float3 normal;                             // filled by ComputeVertexNormals
  float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // never sent to GL
};

struct Mesh {
  uint32_t vertexCount = 0;
  uint32_t triangleCount = 0;
  uint32_t indexCount = 0;  // 3 * triangleCount
  uint32_t extraCount = 0;  // 32-bit words of the extra block
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle, each below vertexCount
  std::vector<uint32_t> extra;    // kept as read; nothing draws it
};

// Limits of a file the loader accepts. 16-bit indices address at most 65536 vertices; the extra
// block and the triangle list are bounded far above any body mesh so that a damaged header
// cannot make the loader reserve gigabytes.
constexpr uint32_t kMeshMaxVertices = 65536;
constexpr uint32_t kMeshMaxExtraWords = 1u << 20;
constexpr uint32_t kMeshMaxTriangles = 1u << 21;

extern const char kMeshPath[];  // "data//ico.q3d", relative to the working directory

// Fills `mesh` from kMeshPath: 1 on success. On any failure (missing file, a header whose counts
// are out of range, a file shorter than its header announces, an index not below V) it writes
// one log line naming the file and the reason, leaves `mesh` empty and returns 0.
int LoadMesh(Mesh& mesh);

// Every normal becomes the normalised sum of the unit normals (P2 - P1) x (P0 - P1) of the
// triangles using the vertex, each triangle counting once whatever its area. A vertex used by
// no triangle, or only by degenerate ones, keeps (0, 0, 0). Triangles with an index outside
// the vertex list are skipped.
void ComputeVertexNormals(Mesh& mesh);

// The corners of the triangles in the order the triangle list gives them, three a triangle: the
// list's whole triangles up to indexCount, a triangle with an index outside the vertex list left out.
std::vector<Float3> TriangleCorners(const Mesh& mesh);
