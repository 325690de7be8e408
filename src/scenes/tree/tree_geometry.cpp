#include "scenes/tree/tree_geometry.h"

#include "geometry/matrix4.h"
#include "scenes/tree/lsystem.h"

namespace {

constexpr float h = 0.5f;

// Corner k of the cube has x = +h when bit 0 of k is set, y = +h for bit 1, z = +h for bit 2.
int CornerOf(const float* vertex) {
  return (vertex[0] > 0.0f ? 1 : 0) | (vertex[1] > 0.0f ? 2 : 0) | (vertex[2] > 0.0f ? 4 : 0);
}

// Follows the walk with a matrix of its own and writes every segment's points.
class PlacingTurtle : public Turtle {
 public:
  PlacingTurtle(float angle, TreeGeometry* out) : angle_(angle), out_(out), current_(Matrix4::Identity()) {}
  void Scale(float factor) override { current_.Scale(factor, factor, factor); }
  void Segment() override {
    for (int corner = 0; corner < 8; ++corner) {
      Put(current_.TransformPoint(Float3{corner & 1 ? h : -h, corner & 2 ? h : -h, corner & 4 ? h : -h}));
    }
    Put(current_.TransformPoint(Float3{0.0f, 0.0f, 0.0f}));
    Put(current_.TransformPoint(Float3{0.0f, 2.0f, 0.0f}));
    out_->segments += 1;
    current_.Translate(0.0f, 2.0f, 0.0f);
  }
  void Turn(float x, float y, float z) override { current_.Rotate(angle_, x, y, z); }
  void Push() override { stack_.push_back(current_); }
  void Pop() override {
    current_ = stack_.back();
    stack_.pop_back();
  }

 private:
  void Put(const Float3& p) {
    out_->points.push_back(p.x);
    out_->points.push_back(p.y);
    out_->points.push_back(p.z);
  }
  float angle_;
  TreeGeometry* out_;
  Matrix4 current_;
  std::vector<Matrix4> stack_;
};

}  // namespace

const float kTreeCube[24 * 3] = {
    -h, -h, h,  h, -h, h,  h, h, h,  -h, h, h,
    -h, -h, -h, h, -h, -h, h, h, -h, -h, h, -h,
    -h, -h, h,  -h, h, h,  -h, h, -h, -h, -h, -h,
    h, -h, h,   h, h, h,   h, h, -h,  h, -h, -h,
    -h, -h, h,  h, -h, h,  h, -h, -h, -h, -h, -h,
    -h, h, h,   h, h, h,   h, h, -h,  -h, h, -h,
};

void BuildTreeGeometry(const std::string rules[3], int rule, float branchAngle, TreeGeometry* out) {
  out->points.clear();
  out->segments = 0;
  PlacingTurtle turtle(branchAngle, out);
  WalkBranch(rules, rule, 0, &turtle);
}

// Corners 0..7 as CornerOf numbers them; an edge joins two corners that differ in one bit.
const int kTreeLineEnds[kTreeEdges + 1][2] = {
    {0, 1}, {2, 3}, {4, 5}, {6, 7},  // along x
    {0, 2}, {1, 3}, {4, 6}, {5, 7},  // along y
    {0, 4}, {1, 5}, {2, 6}, {3, 7},  // along z
    {8, 9},                          // the segment
};

void AppendTreeCubeTriangles(int segment, std::vector<uint32_t>* triangles) {
  const uint32_t first = uint32_t(segment * TreeGeometry::kPointsPerSegment);
  for (int face = 0; face < 6; ++face) {
    const float* q = &kTreeCube[face * 12];
    // the quad's turn (corner 0 to 1 to 2) against the face's direction from the cube's centre
    const float ax = q[3] - q[0], ay = q[4] - q[1], az = q[5] - q[2];
    const float bx = q[6] - q[0], by = q[7] - q[1], bz = q[8] - q[2];
    const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float cx = q[0] + q[6], cy = q[1] + q[7], cz = q[2] + q[8];  // twice the face's centre
    const bool outwards = nx * cx + ny * cy + nz * cz > 0.0f;
    const int corners[6] = {0, outwards ? 1 : 3, outwards ? 3 : 1, 1, outwards ? 2 : 3, outwards ? 3 : 2};
    for (int corner : corners) triangles->push_back(first + uint32_t(CornerOf(&q[corner * 3])));
  }
}
