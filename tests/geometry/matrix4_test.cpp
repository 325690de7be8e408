#include "geometry/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

void ExpectNear(const Float3& got, const Float3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-6f);
  EXPECT_NEAR(got.y, want.y, 1e-6f);
  EXPECT_NEAR(got.z, want.z, 1e-6f);
}

TEST(Matrix4, OperationsComposeAsTheGlMatrixStackDoes) {
  struct Case {
    std::string what;
    std::function<void(Matrix4*)> build;
    Float3 point, want;
  };
  const float r = 1.0f / std::sqrt(2.0f);
  const Case cases[] = {
      {"quarter turn about z", [](Matrix4* m) { m->Rotate(90.0f, 0.0f, 0.0f, 1.0f); }, {1, 0, 0}, {0, 1, 0}},
      {"the axis is normalised", [](Matrix4* m) { m->Rotate(90.0f, 0.0f, 0.0f, 2.0f); }, {1, 0, 0}, {0, 1, 0}},
      {"a third of a turn about (1, 1, 1) cycles the axes",
       [](Matrix4* m) { m->Rotate(120.0f, 1.0f, 1.0f, 1.0f); }, {1, 0, 0}, {0, 1, 0}},
      // the last operation applies first: rotate, then move
      {"translate then rotate", [](Matrix4* m) { m->Translate(1, 0, 0); m->Rotate(90.0f, 0, 0, 1); }, {1, 0, 0}, {1, 1, 0}},
      {"rotate then translate", [](Matrix4* m) { m->Rotate(90.0f, 0, 0, 1); m->Translate(1, 0, 0); }, {1, 0, 0}, {0, 2, 0}},
      {"scale then translate", [](Matrix4* m) { m->Scale(0.8f, 0.8f, 0.8f); m->Translate(0, 2, 0); }, {0, 0, 0}, {0, 1.6f, 0}},
      // the tree's '+' turns +y towards (-1, 0, 1)
      {"a turn about (1, 0, 1)", [](Matrix4* m) { m->Rotate(90.0f, 1, 0, 1); }, {0, 1, 0}, {-r, 0, r}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Matrix4 m = Matrix4::Identity();
    c.build(&m);
    ExpectNear(m.TransformPoint(c.point), c.want);
  }
}

TEST(Matrix4, VectorsIgnoreTheTranslation) {
  Matrix4 m = Matrix4::Identity();
  m.Translate(5, 6, 7);
  m.Rotate(90.0f, 0, 0, 1);
  ExpectNear(m.TransformVector({1, 0, 0}), {0, 1, 0});
  ExpectNear(m.TransformPoint({1, 0, 0}), {5, 7, 7});
}

// The cameras (checked element for element against the GL's own stack in the GL tests): the
// look-at puts the eye at the origin looking down -z, the perspective maps the near and far
// planes to -1 and 1, and the product applies the right-hand matrix first.
TEST(Matrix4, CamerasPlaceThePointsTheyLookAt) {
  Matrix4 view = Matrix4::Identity();
  view.LookAt({2, 3, 18}, {2, 3, 0}, {0, 1, 0});
  ExpectNear(view.TransformPoint({2, 3, 18}), {0, 0, 0});
  ExpectNear(view.TransformPoint({2, 3, 0}), {0, 0, -18});
  ExpectNear(view.TransformPoint({2, 4, 18}), {0, 1, 0});  // up stays up

  const Matrix4 projection = Matrix4::Perspective(90.0f, 2.0f, 1.0f, 10.0f);
  auto project = [&](const Float3& p) {
    const Matrix4& m = projection;
    const float w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    const Float3 q = m.TransformPoint(p);
    return Float3{q.x / w, q.y / w, q.z / w};
  };
  ExpectNear(project({0, 0, -1}), {0, 0, -1});
  ExpectNear(project({0, 0, -10}), {0, 0, 1});
  ExpectNear(project({2, 1, -1}), {1, 1, -1});  // 90 degrees up and down, twice as wide

  Matrix4 moved = Matrix4::Identity();
  moved.Translate(1, 0, 0);
  Matrix4 turned = Matrix4::Identity();
  turned.Rotate(90.0f, 0, 0, 1);
  ExpectNear((moved * turned).TransformPoint({1, 0, 0}), {1, 1, 0});
  Matrix4 stacked = moved;
  stacked.Multiply(turned);
  ExpectNear(stacked.TransformPoint({1, 0, 0}), {1, 1, 0});
}

// Normals go through the inverse transpose: a turn turns them alike, a uniform scale only
// shortens them (the programs normalise), a non-uniform one leans them back towards the axis it
// squeezes, so they stay perpendicular to the squeezed surface.
TEST(Matrix4, TheNormalMatrixKeepsNormalsPerpendicular) {
  auto apply = [](const Matrix3& n, const Float3& v) {
    return Float3{n.m[0] * v.x + n.m[3] * v.y + n.m[6] * v.z, n.m[1] * v.x + n.m[4] * v.y + n.m[7] * v.z,
                  n.m[2] * v.x + n.m[5] * v.y + n.m[8] * v.z};
  };
  Matrix4 turn = Matrix4::Identity();
  turn.Translate(4, 5, 6);
  turn.Rotate(90.0f, 0, 0, 1);
  ExpectNear(apply(turn.NormalMatrix(), {1, 0, 0}), {0, 1, 0});

  Matrix4 scaled = turn;
  scaled.Scale(2, 2, 2);
  ExpectNear(apply(scaled.NormalMatrix(), {1, 0, 0}), {0, 0.5f, 0});

  // a surface x + y = 0 squeezed to half along y: its normal (1, 1, 0) becomes (1, 2, 0)
  Matrix4 squeeze = Matrix4::Identity();
  squeeze.Scale(1, 0.5f, 1);
  ExpectNear(apply(squeeze.NormalMatrix(), {1, 1, 0}), {1, 2, 0});

  // a matrix without an inverse gives its own directions rather than nothing
  Matrix4 flat = Matrix4::Identity();
  flat.Scale(1, 0, 1);
  ExpectNear(apply(flat.NormalMatrix(), {1, 0, 0}), {1, 0, 0});
}

}  // namespace
