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

void BuildTreeIndices(int segments, std::vector<uint32_t>* cubeQuads, std::vector<uint32_t>* lines) {
  cubeQuads->clear();
  lines->clear();
  for (int s = 0; s < segments; ++s) {
    const uint32_t first = uint32_t(s * TreeGeometry::kPointsPerSegment);
    for (int v = 0; v < 24; ++v) cubeQuads->push_back(first + uint32_t(CornerOf(&kTreeCube[v * 3])));
    lines->push_back(first + 8);
    lines->push_back(first + 9);
  }
}
