// The tree as vertex arrays: the L-system walk followed with a matrix stack on the CPU, each
// segment's cube corners and line ends placed in tree space, so that GL draws the whole tree in
// a few calls: the cubes' faces as triangles, their outlines and the segments as lines. It does
// NOT touch GL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A cube of side 1 around a segment's start, as six quads of four corners each.
extern const float kTreeCube[24 * 3];

struct TreeGeometry {
  static constexpr int kPointsPerSegment = 10;  // 8 cube corners, then the segment's two ends
  std::vector<float> points;  // x, y, z of every point, segment by segment
  int segments = 0;
};

// Walks rule `rule` from depth 0 from the identity, turning by `branchAngle` degrees, as the
// model-view matrix would under the walk.
void BuildTreeGeometry(const std::string rules[3], int rule, float branchAngle, TreeGeometry* out);

// Indices into the points of segment `segment`: the six faces of its cube, each the quad of
// kTreeCube split across its corners 1 and 3 into two triangles, wound counter-clockwise seen
// from outside the cube (36 indices).
void AppendTreeCubeTriangles(int segment, std::vector<uint32_t>* triangles);

// The lines of a segment: the twelve edges of its cube (each bounds two faces, and the faces'
// outlines draw it twice), then the segment itself. Line k of a segment runs between its points
// kTreeLineEnds[k][0] and kTreeLineEnds[k][1].
constexpr int kTreeEdges = 12;
extern const int kTreeLineEnds[kTreeEdges + 1][2];
