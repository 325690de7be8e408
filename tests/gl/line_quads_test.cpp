// The lines' quads without a GL: a 100 x 100 viewport and the identity transform, so a point's
// window position is (x + 1) * 50, and each case's corners, coverage, colours and texture
// coordinates are worked out by hand.
#include "gl/line_quads.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Case {
  std::string name;
  std::function<void(LineStream*)> add;  // one line
  float width;
  std::vector<float> corners;   // 4 x (x, y, z, w)
  std::vector<float> coverage;  // 4 x (across, half width, along, half length)
  std::vector<float> colours;   // 4 x rgba, or none
  std::vector<float> texCoords;  // 4 x st, or none
};

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
}

TEST(LineQuads, CornersCoverageAndWhatTheCutEndsCarry) {
  const float red2[4] = {2.0f, 0.0f, 0.0f, 1.0f};  // clamped to 1 as the fixed pipeline does
  const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const float green[4] = {0.0f, 1.0f, 0.0f, 0.5f};
  const Case cases[] = {
      // window (25, 50) to (75, 50): 50 pixels, half length 25 + 0.5, a pixel to either side
      {"inside",
       [](LineStream* l) { l->Add({-0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}); },
       1.0f,
       {-0.51f, 0.02f, 0, 1, -0.51f, -0.02f, 0, 1, 0.51f, 0.02f, 0, 1, 0.51f, -0.02f, 0, 1},
       {-1, 1, -25.5f, 25.5f, 1, 1, -25.5f, 25.5f, -1, 1, 25.5f, 25.5f, 1, 1, 25.5f, 25.5f},
       {},
       {}},
      // 3 pixels wide: half width 0.5 * 3 + 0.5 = 2; a vertical line, so across runs along -x
      {"wide and upright",
       [](LineStream* l) { l->Add({0.0f, -0.5f, 0.5f}, {0.0f, 0.5f, 0.5f}); },
       3.0f,
       {-0.04f, -0.51f, 0.5f, 1, 0.04f, -0.51f, 0.5f, 1, -0.04f, 0.51f, 0.5f, 1, 0.04f, 0.51f, 0.5f, 1},
       {-2, 2, -25.5f, 25.5f, 2, 2, -25.5f, 25.5f, -2, 2, 25.5f, 25.5f, 2, 2, 25.5f, 25.5f},
       {},
       {}},
      // wholly right of the view: beyond the far plane, no coverage
      {"outside",
       [](LineStream* l) { l->Add({2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}); },
       1.0f,
       {0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1, 0, 0, 2, 1},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {},
       {}},
      // cut halfway by the right plane: (50, 50) to (100, 50); s is 0.5 at the cut end, the
      // line's one colour at all four corners
      {"cut, textured",
       [green](LineStream* l) { l->Add({0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 0.0f, 1.0f, green); },
       1.0f,
       {-0.01f, 0.02f, 0, 1, -0.01f, -0.02f, 0, 1, 1.01f, 0.02f, 0, 1, 1.01f, -0.02f, 0, 1},
       {-1, 1, -25.5f, 25.5f, 1, 1, -25.5f, 25.5f, -1, 1, 25.5f, 25.5f, 1, 1, 25.5f, 25.5f},
       {0, 1, 0, 0.5f, 0, 1, 0, 0.5f, 0, 1, 0, 0.5f, 0, 1, 0, 0.5f},
       {0, 0, 0, 0, 0.5f, 0, 0.5f, 0}},
      // cut the same way, shaded from red (clamped) to blue: the cut end halfway between
      {"cut, shaded",
       [red2, blue](LineStream* l) { l->Add({0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, red2, blue); },
       1.0f,
       {-0.01f, 0.02f, 0, 1, -0.01f, -0.02f, 0, 1, 1.01f, 0.02f, 0, 1, 1.01f, -0.02f, 0, 1},
       {-1, 1, -25.5f, 25.5f, 1, 1, -25.5f, 25.5f, -1, 1, 25.5f, 25.5f, 1, 1, 25.5f, 25.5f},
       {1, 0, 0, 1, 1, 0, 0, 1, 0.5f, 0, 0.5f, 1, 0.5f, 0, 0.5f, 1},
       {}},
  };
  const int viewport[4] = {0, 0, 100, 100};
  for (const Case& c : cases) {
    LineStream lines;
    c.add(&lines);
    LineQuads quads;
    quads.Make(lines, Matrix4::Identity(), viewport, LineHalfWidth(c.width));
    ExpectNear(quads.corners, c.corners, c.name + " corners");
    ExpectNear(quads.coverage, c.coverage, c.name + " coverage");
    ExpectNear(quads.colours, c.colours, c.name + " colours");
    ExpectNear(quads.texCoords, c.texCoords, c.name + " texCoords");
  }
}

// The viewport's place moves the window positions, not the clip-space corners.
TEST(LineQuads, TheViewportsPlaceLeavesTheCornersWhereTheyAre) {
  LineStream lines;
  lines.Add({-0.5f, 0.25f, 0.0f}, {0.5f, -0.25f, 0.0f});
  LineQuads atZero, moved;
  const int zero[4] = {0, 0, 100, 100}, offset[4] = {30, 40, 100, 100};
  atZero.Make(lines, Matrix4::Identity(), zero, 1.0f);
  moved.Make(lines, Matrix4::Identity(), offset, 1.0f);
  ExpectNear(moved.corners, atZero.corners, "corners");
}

}  // namespace
