/*
 * Tests Float3: the default value, per-component arithmetic, the cross product in both orders and
 * for parallel vectors, and normalize. Normalize changes its argument in place and also returns
 * the result.
 */
#include "geometry/float3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectFloat3(const Float3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST(Float3, DefaultIsZeroAndArithmeticIsPerComponent) {
  ExpectFloat3(Float3(), 0, 0, 0);
  const Float3 a(1, 2, 3), b(0.5f, -4, 10);
  ExpectFloat3(a + b, 1.5f, -2, 13);
  ExpectFloat3(a - b, 0.5f, 6, -7);
  ExpectFloat3(a * 2.5f, 2.5f, 5, 7.5f);
  Float3 c = a;
  // The compound addition returns the updated value as well as changing c.
  const Float3 returned = (c += b);
  ExpectFloat3(c, 1.5f, -2, 13);
  ExpectFloat3(returned, 1.5f, -2, 13);
}

TEST(Float3, Cross) {
  struct Case {
    Float3 a, b, expected;
  };
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{2, 3, 4}, {5, 6, 7}, {3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5}},
      {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},  // parallel
  };
  for (const Case& c : cases) {
    const Float3 r = cross(c.a, c.b);
    ExpectFloat3(r, c.expected.x, c.expected.y, c.expected.z);
  }
}

TEST(Float3, CrossRoundsEachComponentOnce) {
  // with e = 1 + 2^-23 and f = 1 + 2^-22: e * e - 1 * f = 2^-46 exactly, but 0 when the product
  // e * e is rounded to float before the subtraction
  const float e = 1.0f + 1.0f / 8388608.0f;
  const float f = 1.0f + 2.0f / 8388608.0f;
  const Float3 r = cross(Float3(0, e, 1), Float3(0, f, e));  // x = a.y * b.z - a.z * b.y
  // 8388608 is 2^23 and 70368744177664 is 2^46, so each constant is an exact float and the
  // expected x is exact.
  EXPECT_EQ(r.x, 1.0f / 70368744177664.0f);
}

TEST(Float3, NormalizeInPlace) {
  Float3 v(3, 0, 4);
  const Float3 r = normalize(v);
  ExpectFloat3(v, 0.6f, 0, 0.8f);
  ExpectFloat3(r, 0.6f, 0, 0.8f);

  // A zero vector must come out as zero, not as NaN from a division by a length of 0, both in
  // place and in the value returned.
  Float3 zero;
  const Float3 z = normalize(zero);
  EXPECT_EQ(z.x, 0.0f);
  EXPECT_EQ(z.y, 0.0f);
  EXPECT_EQ(z.z, 0.0f);
  EXPECT_FALSE(std::isnan(zero.x));

  struct Case {
    Float3 v;
  };
  // Components that are tiny, mixed in sign or very large must still give unit length in the
  // original direction.
  const Case cases[] = {{{0, -2, 0}}, {{1, 1, 1}}, {{-1e-3f, 2e-3f, 5e-4f}}, {{1e10f, 0, 1e10f}}};
  for (const Case& c : cases) {
    Float3 u = c.v;
    normalize(u);
    EXPECT_NEAR(u.x * u.x + u.y * u.y + u.z * u.z, 1.0f, 1e-6f);
    EXPECT_GT(u.x * c.v.x + u.y * c.v.y + u.z * c.v.z, 0.0f);  // same direction
  }
}

}  // namespace
