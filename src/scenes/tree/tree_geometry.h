// The tree as vertex arrays: the L-system walk followed with a matrix stack on the CPU, each
// segment's cube corners and line ends placed in tree space, so that GL draws the whole tree in
// a few calls. It does NOT touch GL.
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

// Indices into the points of `segments` segments: the six quads of every cube, corners in the
// order of kTreeCube (24 a segment), and every segment's line (2 a segment).
void BuildTreeIndices(int segments, std::vector<uint32_t>* cubeQuads, std::vector<uint32_t>* lines);
