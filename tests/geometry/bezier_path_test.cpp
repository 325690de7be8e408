/*
 * Tests BezierPath, which keeps staged points and controls apart until Bake moves them into the
 * arrays that Evaluate reads. TwoPointPath builds the one-segment paths that most cases use. The
 * expected values are exact in binary, so the checks compare floats exactly. Inputs outside 0..1,
 * NaN, and empty or unbaked paths must stay inside the arrays: they give the first point, the last
 * point or zero.
 */
#include "geometry/bezier_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Stages two points and two controls and bakes them, so the path returned has count 2 and an empty
// stage.
BezierPath TwoPointPath(Float3 p0, Float3 c0, Float3 c1, Float3 p1) {
  BezierPath path;
  path.stagedPoints = {p0, p1};
  path.stagedControls = {c0, c1};
  path.Bake();
  return path;
}

void ExpectExactly(const Float3& v, const Float3& expected) {
  EXPECT_EQ(v.x, expected.x);
  EXPECT_EQ(v.y, expected.y);
  EXPECT_EQ(v.z, expected.z);
}

TEST(BezierPath, BakeMovesTheStagedPointsAndEmptiesTheStage) {
  const BezierPath path = TwoPointPath({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12});
  ASSERT_EQ(path.count, 2);
  ASSERT_EQ(path.points.size(), 2u);
  ASSERT_EQ(path.controls.size(), 2u);
  ExpectExactly(path.points[1], {10, 11, 12});
  ExpectExactly(path.controls[0], {4, 5, 6});
  EXPECT_TRUE(path.stagedPoints.empty());
  EXPECT_TRUE(path.stagedControls.empty());
  EXPECT_GE(path.stagedPoints.capacity(), 2u);  // kept for a later bake
}

TEST(BezierPath, BakeWithFewerOrMoreControlsThanPointsStaysInsideItsArrays) {
  BezierPath fewer;
  fewer.stagedPoints = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  fewer.stagedControls = {{9, 9, 9}};
  fewer.Bake();
  ASSERT_EQ(fewer.controls.size(), 3u);
  ExpectExactly(fewer.controls[0], {9, 9, 9});
  // The bake fills the second and third controls, which were never staged, with zeros so that
  // every point has a control.
  ExpectExactly(fewer.controls[2], {0, 0, 0});

  BezierPath more;
  more.stagedPoints = {{1, 1, 1}};
  more.stagedControls = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}};
  more.Bake();
  // Extra controls are dropped, because the point count sets count and the size of the controls
  // array.
  EXPECT_EQ(more.count, 1);
  EXPECT_EQ(more.controls.size(), 1u);
}

// Curve values worked out by hand: the Bernstein weights at 0.5 are 1/8, 3/8, 3/8, 1/8 and at
// 0.25 27/64, 27/64, 9/64, 1/64, all exact in binary.
TEST(BezierPath, EvaluateAtTheEndsTheMiddleAndBeyond) {
  const Float3 p0(0, 0, 0), c0(8, 0, 0), c1(8, 8, 0), p1(0, 8, 64);
  const BezierPath path = TwoPointPath(p0, c0, c1, p1);
  struct Case {
    float t;
    Float3 expected;
  };
  // Past 1, even at infinity, the curve holds at the last point instead of reaching past the end
  // of the arrays.
  const Case cases[] = {
      {0.0f, p0},
      {0.5f, {0.375f * 8 + 0.375f * 8, 0.375f * 8 + 0.125f * 8, 0.125f * 64}},  // (6, 4, 8)
      {0.25f, {27.0f / 64 * 8 + 9.0f / 64 * 8, 9.0f / 64 * 8 + 1.0f / 64 * 8, 1.0f / 64 * 64}},
      {1.0f, p1},
      {1.5f, p1},
      {std::numeric_limits<float>::infinity(), p1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectExactly(path.Evaluate(c.t), c.expected);
  }
}

// With three points, t covers two segments, so 0.5 falls on the joint. Controls equal to the
// points make each segment a straight line.
TEST(BezierPath, ThreePointsUseTheSegmentThatHoldsT) {
  BezierPath path;
  path.stagedPoints = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  path.stagedControls = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  path.Bake();
  ExpectExactly(path.Evaluate(0.5f), {1, 0, 0});  // the joint, start of the second segment
  ExpectExactly(path.Evaluate(1.0f), {3, 0, 0});
  ExpectExactly(path.Evaluate(0.75f), {2, 0, 0});  // middle of the second, straight segment
}

// Values outside the contract must not index outside the arrays (run under the sanitizers).
TEST(BezierPath, EvaluateOutsideTheContractStaysInsideTheArrays) {
  const BezierPath path = TwoPointPath({1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {4, 5, 6});
  ExpectExactly(path.Evaluate(-0.5f), {1, 2, 3});
  ExpectExactly(path.Evaluate(-std::numeric_limits<float>::infinity()), {1, 2, 3});
  // NaN is treated like a value below 0 and gives the first point.
  ExpectExactly(path.Evaluate(std::nanf("")), {1, 2, 3});

  BezierPath one;
  one.stagedPoints = {{7, 8, 9}};
  one.stagedControls = {{1, 1, 1}};
  one.Bake();
  // A single point has no segment, so every t, even outside 0..1, returns that point.
  for (float t : {0.0f, 0.5f, 1.0f, 2.0f, -1.0f}) ExpectExactly(one.Evaluate(t), {7, 8, 9});

  BezierPath none;
  none.Bake();
  ExpectExactly(none.Evaluate(0.5f), {0, 0, 0});
  // A path that was never baked evaluates like an empty baked one, to zero.
  const BezierPath unbaked;
  ExpectExactly(unbaked.Evaluate(0.5f), {0, 0, 0});
}

}  // namespace
