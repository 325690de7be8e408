#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "app/system.h"
#include "geometry/float3.h"
#include "geometry/random.h"
#include "scenes/tree/lsystem.h"
#include "scenes/tree/tree_geometry.h"
#include "scenes/tree/tree_scene.h"
#include "support/steady_frames.h"
#include "test_util.h"

namespace {

const std::string kRules[3] = {"FF[-2]3[+3]", "FF++F-F-F[FFF3][+3]-F-F3", "FF-F+F+F[2][-2]+F+F2"};

// Counts what the walk asks for and follows the matrix stack depth.
class CountingTurtle : public Turtle {
 public:
  void Scale(float) override { ++scales; }
  void Segment() override { ++segments; }
  void Turn(float, float, float) override { ++turns; }
  void Push() override { maxDepth = std::max(maxDepth, ++depth); }
  void Pop() override { --depth; }
  int segments = 0, scales = 0, turns = 0, depth = 0, maxDepth = 0;
};

TEST(TreeLSystemTest, RuleTwoFromTheRootDrawsTheWholeTree) {
  CountingTurtle turtle;
  WalkBranch(kRules, 2, 0, &turtle);
  EXPECT_EQ(turtle.segments, 1743);
  EXPECT_EQ(turtle.depth, 0);  // brackets balance
  // with the save around the whole tree the stack stays within the 32 entries GL guarantees
  EXPECT_LE(turtle.maxDepth + 1, 10);
}

TEST(TreeLSystemTest, BeyondTheDepthLimitNothingIsDrawnOrScaled) {
  CountingTurtle deep;
  WalkBranch(kRules, 2, 9, &deep);
  EXPECT_EQ(deep.segments + deep.scales + deep.turns + deep.maxDepth, 0);

  // at the limit itself a rule still draws its own segments
  CountingTurtle last;
  WalkBranch(kRules, 3, 8, &last);
  EXPECT_EQ(last.segments, 7);  // the seven F of rule 3; its digits go past the limit
  EXPECT_EQ(last.scales, 1);
}

TEST(TreeLSystemTest, DigitsExpandTheirRuleAndEveryHigherOneEachALevelDeeper) {
  struct Case { std::string rules[3]; int rule, depth, segments; };
  const Case cases[] = {
      // F, then rule 2 (F) at depth 1 and rule 3 (FFF) at depth 2
      {{"F2", "F", "FFF"}, 1, 0, 5},
      // from depth 7: rule 2 lands on the limit and draws, rule 3 goes past it
      {{"F2", "F", "FFF"}, 1, 7, 2},
      // the depth a digit reached carries on: the second '3' starts one level deeper
      {{"F3F3", "", "F"}, 1, 6, 4},
      {{"F3F3", "", "F"}, 1, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules[0] + " at depth " + std::to_string(c.depth));
    CountingTurtle turtle;
    WalkBranch(c.rules, c.rule, c.depth, &turtle);
    EXPECT_EQ(turtle.segments, c.segments);
  }
}

TEST(TreeGeometryTest, TheArraysHoldEverySegmentOfTheWalk) {
  TreeGeometry geometry;
  BuildTreeGeometry(kRules, 2, 22.5f, &geometry);
  ASSERT_EQ(geometry.segments, 1743);
  ASSERT_EQ(geometry.points.size(), size_t(1743 * TreeGeometry::kPointsPerSegment * 3));
  std::vector<uint32_t> triangles;
  for (int s = 0; s < geometry.segments; ++s) AppendTreeCubeTriangles(s, &triangles);
  EXPECT_EQ(triangles.size(), size_t(1743 * 36));
  const uint32_t points = uint32_t(geometry.points.size() / 3);
  for (uint32_t i : triangles) ASSERT_LT(i, points);
}

// Every edge joins two corners one step apart along one axis, and the twelve are the cube's
// edges, each once; the last line is the segment.
TEST(TreeGeometryTest, TheLinesAreTheCubesTwelveEdgesAndTheSegment) {
  std::set<std::pair<int, int>> edges;
  for (int edge = 0; edge < kTreeEdges; ++edge) {
    const int a = kTreeLineEnds[edge][0], b = kTreeLineEnds[edge][1];
    const int differ = a ^ b;
    EXPECT_TRUE(differ == 1 || differ == 2 || differ == 4) << edge;
    edges.insert({std::min(a, b), std::max(a, b)});
  }
  EXPECT_EQ(edges.size(), size_t(kTreeEdges));
  EXPECT_EQ(kTreeLineEnds[kTreeEdges][0], 8);
  EXPECT_EQ(kTreeLineEnds[kTreeEdges][1], 9);
}

TEST(TreeGeometryTest, SegmentsArePlacedAsTheMatrixStackPlacesThem) {
  // "F+F": scaled by 0.8, a segment up +y, a turn of 90 degrees about (1, 0, 1), a second one
  const std::string rules[3] = {"F+F", "", ""};
  TreeGeometry geometry;
  BuildTreeGeometry(rules, 1, 90.0f, &geometry);
  ASSERT_EQ(geometry.segments, 2);
  std::vector<uint32_t> triangles;
  AppendTreeCubeTriangles(0, &triangles);
  auto point = [&](uint32_t i) { return Float3{geometry.points[i * 3], geometry.points[i * 3 + 1], geometry.points[i * 3 + 2]}; };

  // the first cube's faces: each the corners of its quad of the cube table, at 0.8 the size,
  // both triangles wound counter-clockwise seen from outside (their normal points away from the
  // cube's centre, the origin)
  for (int face = 0; face < 6; ++face) {
    std::set<std::tuple<float, float, float>> want, got;
    for (int k = 0; k < 4; ++k) {
      const float* v = &kTreeCube[(face * 4 + k) * 3];
      want.insert({0.8f * v[0], 0.8f * v[1], 0.8f * v[2]});
    }
    for (int t = 0; t < 2; ++t) {
      const Float3 a = point(triangles[size_t(face * 6 + t * 3)]);
      const Float3 b = point(triangles[size_t(face * 6 + t * 3 + 1)]);
      const Float3 c = point(triangles[size_t(face * 6 + t * 3 + 2)]);
      for (const Float3& p : {a, b, c}) got.insert({p.x, p.y, p.z});
      const Float3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
      const Float3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
      EXPECT_GT(n.x * (a.x + b.x + c.x) + n.y * (a.y + b.y + c.y) + n.z * (a.z + b.z + c.z), 0.0f)
          << "face " << face << ", triangle " << t << " faces inwards";
    }
    EXPECT_EQ(got, want) << "face " << face;
  }
  const uint32_t perSegment = TreeGeometry::kPointsPerSegment;
  const Float3 firstEnd = point(uint32_t(kTreeLineEnds[kTreeEdges][1]));
  EXPECT_FLOAT_EQ(firstEnd.y, 1.6f);
  // the second segment starts there and leans towards (-1, 0, 1)
  const Float3 secondStart = point(perSegment + uint32_t(kTreeLineEnds[kTreeEdges][0]));
  const Float3 secondEnd = point(perSegment + uint32_t(kTreeLineEnds[kTreeEdges][1]));
  EXPECT_NEAR(secondStart.y, 1.6f, 1e-6f);
  const float lean = 1.6f / std::sqrt(2.0f);
  EXPECT_NEAR(secondEnd.x, -lean, 1e-5f);
  EXPECT_NEAR(secondEnd.y, 1.6f, 1e-5f);
  EXPECT_NEAR(secondEnd.z, lean, 1e-5f);
}

class TreeSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System::ResetTimeline();
    System::time = 0;
    scene_.startTime = 0;
    scene_.Init();
  }
  void TearDown() override { System::ResetTimeline(); }
  void Frame(uint32_t t) { testutil::StepScene(scene_, t); }
  testutil::ScratchDir scratch_;
  TreeScene scene_;
};

TEST_F(TreeSceneTest, TheFirstStepWaitsMoreThanSeventeenMillisecondsThenThirtyASecond) {
  Frame(17);
  EXPECT_EQ(scene_.glyphTimer, 0);
  EXPECT_EQ(scene_.lastStepTime, 0u);
  Frame(18);
  EXPECT_EQ(scene_.glyphTimer, 50);
  EXPECT_EQ(scene_.lastStepTime, 18u);
  EXPECT_EQ(scene_.sway, std::sin(float((18.0 + 3000.0) * 0.0005)));
  EXPECT_EQ(scene_.branchAngle, scene_.sway * 7.5f + 22.5f);
  Frame(35);  // the next frame of a 60 fps play: no step
  Frame(42);
  EXPECT_EQ(scene_.glyphTimer, 50);
  EXPECT_EQ(scene_.lastStepTime, 18u);
  Frame(43);  // the second step (due at 51, taken from a quarter step before) commits a glyph
  EXPECT_EQ(scene_.glyphTimer, 0);
  EXPECT_EQ(scene_.glyphCount, 1);
  EXPECT_EQ(scene_.lastStepTime, 43u);
  EXPECT_GE(scene_.glyphColumn[0], 0);
  EXPECT_LT(scene_.glyphColumn[0], 8);
}

TEST_F(TreeSceneTest, DistortionJumpsOnBothHitsThenFallsHalfAStep) {
  scene_.distortion = 3.0f;
  Frame(14520);
  EXPECT_EQ(scene_.distortion, 30.0f);
  Frame(14600);  // held while the hit lasts, stepped or not
  EXPECT_EQ(scene_.distortion, 30.0f);
  Frame(14626);
  EXPECT_EQ(scene_.distortion, 29.5f);
  Frame(14660);
  EXPECT_EQ(scene_.distortion, 29.0f);
  for (uint32_t t = 14678; t < 21374; t += 18) Frame(t);
  EXPECT_EQ(scene_.distortion, 0.0f);  // never below zero
  Frame(21374);
  EXPECT_EQ(scene_.distortion, 30.0f);
  // a slow frame after the hit: half a step down for each of the three steps the clock owes
  const uint64_t before = scene_.simulationSteps.Taken();
  Frame(21474);
  EXPECT_EQ(scene_.simulationSteps.Taken() - before, 3u);
  EXPECT_EQ(scene_.distortion, 28.5f);
}

TEST_F(TreeSceneTest, AfterTheLastGlyphSlotTheTextRestartsAtARandomPlace) {
  scene_.glyphLineBreak[3] = 1;
  uint32_t t = 0;
  // 159 glyphs fill the slots; the 160th commit starts over
  while (scene_.glyphCount < 159) Frame(t += 18);
  ASSERT_EQ(scene_.glyphCount, 159);
  const uint32_t stateBefore = GetRandomState();
  Frame(t += 34);  // two steps to the next commit
  Frame(t += 34);
  EXPECT_EQ(scene_.glyphCount, 0);
  for (int flag : scene_.glyphLineBreak) EXPECT_EQ(flag, 0);

  SetRandomState(stateBefore);  // the two draws the wrap made, in order
  const float r1 = RandomFloat();
  const float r2 = RandomFloat();
  EXPECT_EQ(scene_.textOriginX, 10.0f * r1);
  EXPECT_EQ(scene_.textOriginY, 6.0f * r2);
  EXPECT_GE(scene_.textOriginX, 0.0f);
  EXPECT_LE(scene_.textOriginX, 10.0f);
  EXPECT_GE(scene_.textOriginY, 0.0f);
  EXPECT_LE(scene_.textOriginY, 6.0f);
}

TEST_F(TreeSceneTest, TheCursorFlickersSixtyTimesASecondAndTheTextStepsThirtyAtAnyFrameRate) {
  for (double seconds : {1.0, 10.0, 30.0}) {
    for (double fps : {30.0, 60.0, 144.0}) {
      SCOPED_TRACE(std::to_string(fps) + " fps, " + std::to_string(seconds) + " s");
      System::time = 0;
      scene_.Init();
      testutil::PlayFrames(fps, 0, uint32_t(std::lround(seconds * 1000.0)), [this](uint32_t t) { Frame(t); });
      // a 60 fps play draws a new cursor every frame, the first frame included
      EXPECT_EQ(scene_.cursorSteps.Taken(), uint64_t(seconds * 60.0) + 1);
      // the text steps 30 times a second from the first frame more than 17 ms in, and commits a
      // glyph every second step
      EXPECT_EQ(scene_.simulationSteps.Taken(), uint64_t(seconds * 30.0));
      EXPECT_EQ(scene_.glyphCount, int(seconds * 15.0) % TreeScene::kGlyphSlots);
      EXPECT_GE(scene_.cursorColumn, 0);
      EXPECT_LT(scene_.cursorColumn, 8);
      EXPECT_GE(scene_.cursorRow, 0);
      EXPECT_LT(scene_.cursorRow, 8);
    }
  }
}

TEST_F(TreeSceneTest, GlyphsAdvanceByHalfAWidthAndBreakBackToTheOrigin) {
  GlyphPlace places[TreeScene::kGlyphSlots];
  // no glyph yet: only the cursor, at the origin
  ASSERT_EQ(scene_.LayOutGlyphs(places), 1);
  EXPECT_EQ(places[0].x, 4.0f);
  EXPECT_EQ(places[0].y, 4.0f);

  scene_.glyphCount = 3;
  scene_.glyphLineBreak[2] = 1;
  ASSERT_EQ(scene_.LayOutGlyphs(places), 4);
  EXPECT_EQ(places[1].x, 4.15f);
  EXPECT_EQ(places[1].y, 4.0f);
  EXPECT_EQ(places[2].x, 4.0f);
  EXPECT_EQ(places[2].y, 4.2f);
  EXPECT_EQ(places[3].x, 4.15f);
  EXPECT_EQ(places[3].y, 4.2f);
}

}  // namespace
