// The octopus's ball sprite, read from the release folder as the demo reads it. Each of the 1164
// balls a frame is drawn on a quad facing the camera with texture t = 0 along its bottom edge, so
// row 0 here is the bottom of the ball as seen. Positions below are in quad half-sizes: (0, 0) is
// the middle, (-1, 1) the top left corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "offline/frame_image.h"

namespace {


class BallSpriteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ball_ = new Image(LoadImageFile(std::string(DEMO_RELEASE_DIR) + "/data/images/ball_e.png"));
  }
  static void TearDownTestSuite() {
    delete ball_;
    ball_ = nullptr;
  }
  void SetUp() override {
    ASSERT_GT(ball_->width, 0);
    ASSERT_EQ(ball_->width, ball_->height);
  }
  // Channel c at a point of the quad, filtered between the four nearest texels as the GL does.
  static double Sample(double u, double v, int c) {
    const int n = ball_->width;
    const double x = (u + 1.0) * 0.5 * n - 0.5, y = (v + 1.0) * 0.5 * n - 0.5;
    const int x0 = std::clamp(int(std::floor(x)), 0, n - 1), y0 = std::clamp(int(std::floor(y)), 0, n - 1);
    const int x1 = std::min(x0 + 1, n - 1), y1 = std::min(y0 + 1, n - 1);
    const double fx = std::clamp(x - x0, 0.0, 1.0), fy = std::clamp(y - y0, 0.0, 1.0);
    auto texel = [c](int tx, int ty) { return double(ball_->At(tx, ty)[c]); };
    return (texel(x0, y0) * (1 - fx) + texel(x1, y0) * fx) * (1 - fy) + (texel(x0, y1) * (1 - fx) + texel(x1, y1) * fx) * fy;
  }
  static double Alpha(double u, double v) { return Sample(u, v, 3); }
  // The grey the sprite shades with, before its alpha scaled it: colour / alpha.
  static double Shade(double u, double v) { return Sample(u, v, 0) / std::max(1.0, Alpha(u, v)); }
  static double U(int x) { return (x + 0.5) / ball_->width * 2.0 - 1.0; }

  static Image* ball_;
};

Image* BallSpriteTest::ball_ = nullptr;

constexpr double kPi = 3.14159265358979;

// A sphere of full alpha in the middle, falling off over its outline into a faint halo, which
// fades to nothing before the quad's inscribed circle: round, with no step and no square edge.
TEST_F(BallSpriteTest, AlphaIsARoundSphereInAFaintHaloThatEndsInsideTheQuad) {
  EXPECT_GE(Alpha(0.0, 0.0), 254.5);
  for (int ray = 0; ray < 24; ++ray) {
    SCOPED_TRACE(ray);
    const double a = ray * 2.0 * kPi / 24.0, c = std::cos(a), s = std::sin(a);
    EXPECT_GE(Alpha(0.18 * c, 0.18 * s), 254.5) << "the sphere's middle is not solid";
    // the halo: a ring beyond the sphere's outline that is there but lets nearly all through
    for (double r = 0.72; r <= 0.88; r += 0.04) {
      const double halo = Alpha(r * c, r * s);
      EXPECT_GE(halo, 1.0) << "no halo at radius " << r;
      EXPECT_LE(halo, 64.0) << "the halo covers what lies behind the tubes at radius " << r;
    }
    EXPECT_EQ(Alpha(0.98 * c, 0.98 * s), 0.0);
    // outwards the alpha only falls (a step up would draw a ring round every ball)
    double previous = 255.0;
    for (double r = 0.0; r <= 1.0; r += 0.01) {
      const double alpha = Alpha(r * c, r * s);
      EXPECT_LE(alpha, previous + 1.0) << "at radius " << r;
      previous = std::min(previous, alpha);
    }
  }
  // round: at every radius the alpha is the same all the way round
  for (double r : {0.3, 0.5, 0.65, 0.85}) {
    double low = 255.0, high = 0.0;
    for (int i = 0; i < 72; ++i) {
      const double a = i * 2.0 * kPi / 72.0;
      low = std::min(low, Alpha(r * std::cos(a), r * std::sin(a)));
      high = std::max(high, Alpha(r * std::cos(a), r * std::sin(a)));
    }
    EXPECT_LE(high - low, 6.0) << "radius " << r;
  }
  for (int i = 0; i < ball_->width; ++i) {  // the corners and every border texel
    for (int j : {0, ball_->width - 1}) {
      EXPECT_EQ(ball_->At(i, j).a, 0);
      EXPECT_EQ(ball_->At(j, i).a, 0);
    }
  }
}

// The balls are composited through the target's alpha and take the source colour unweighted:
// a colour above its alpha would add light where the ball is transparent. The scene gives the
// hue, so the sprite is grey.
TEST_F(BallSpriteTest, ColourIsAGreyShadePremultipliedByItsAlpha) {
  for (int y = 0; y < ball_->height; ++y) {
    for (int x = 0; x < ball_->width; ++x) {
      const Pixel p = ball_->At(x, y);
      ASSERT_LE(std::abs(p[0] - p[1]), 1) << x << ", " << y;
      ASSERT_LE(std::abs(p[1] - p[2]), 1) << x << ", " << y;
      ASSERT_LE(p[0], p[3] + 1) << x << ", " << y;
    }
  }
}

// A sphere lit from the upper left: the brightest shade, near white, sits up and left of the
// middle; the middle is lit less; the limb opposite the light falls dark (a flat disc has one
// shade all over and gives a flat band where the balls overlap).
TEST_F(BallSpriteTest, ShadeIsASphereLitFromTheUpperLeftWithABrightHighlightAndADarkLimb) {
  double best = 0.0, bestU = 0.0, bestV = 0.0;
  for (int y = 0; y < ball_->height; ++y) {
    for (int x = 0; x < ball_->width; ++x) {
      if (ball_->At(x, y).a < 200) continue;  // the solid part of the sphere
      const double s = Shade(U(x), U(y));
      if (s > best) best = s, bestU = U(x), bestV = U(y);
    }
  }
  EXPECT_GE(best, 0.95) << "no bright highlight";
  EXPECT_LT(bestU, -0.05) << "the highlight is not on the left";
  EXPECT_GT(bestV, 0.05) << "the highlight is not at the top";
  const double radius = std::hypot(bestU, bestV);
  EXPECT_LT(radius, 0.45) << "the highlight sits on the rim";

  const double middle = Shade(0.0, 0.0);
  EXPECT_LE(middle, 0.9 * best);
  EXPECT_GE(middle, 0.4 * best);
  // the same distance from the middle on the far side, and the limb beyond it
  EXPECT_LE(Shade(-bestU, -bestV), 0.45 * best);
  EXPECT_LE(Shade(0.38, -0.38), 0.2 * best) << "the limb opposite the light is not dark";
  // towards the limb the shade keeps falling
  double previous = best + 0.01;
  for (double t = 0.0; t <= 1.0; t += 0.1) {
    const double u = bestU + (0.38 - bestU) * t, v = bestV + (-0.38 - bestV) * t;
    const double s = Shade(u, v);
    EXPECT_LE(s, previous + 0.02) << "at " << u << ", " << v;
    previous = s;
  }
}

}  // namespace
