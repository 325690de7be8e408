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

}  // namespace
