// The layer's screen quad and unit square: where their texture coordinates go, what they cover,
// and that they change no state but the layer's matrices.
#include "gl/screen_quad.h"

#include <GL/glew.h>

#include "gl/draw_state.h"
#include "gl/matrices.h"
#include "gl/programs.h"
#include "gl/texture_bind.h"
#include "gl/vertex_stream.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

class ScreenQuadTest : public gltest::GlTest {
 protected:
  void SetUp() override {
    gltest::GlTest::SetUp();
    gltest::CopyLayerPrograms();
    ASSERT_TRUE(ShaderManager::Load());
    ASSERT_TRUE(InitLayer());
    // 16 x 16 texels: red grows with s (left to right), green with t (row 0 first)
    std::vector<uint8_t> texels(16 * 16 * 4);
    for (int t = 0; t < 16; ++t) {
      for (int s = 0; s < 16; ++s) {
        uint8_t* texel = &texels[size_t(t * 16 + s) * 4];
        texel[0] = uint8_t(s * 16 + 8);
        texel[1] = uint8_t(t * 16 + 8);
        texel[2] = 0;
        texel[3] = 255;
      }
    }
    glGenTextures(1, &gradient.id);
    glBindTexture(GL_TEXTURE_2D, gradient.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    BindTexture(0, &gradient, Filter::kNearest, Wrap::kRepeat);
    SetDrawState(0);
    SetColour(1, 1, 1, 1);
  }
  void TearDown() override {
    glDeleteTextures(1, &gradient.id);
    gltest::GlTest::TearDown();
  }
  Texture gradient{16, 16, nullptr, 0};
};

void ExpectMatrix(const Matrix4& got, const float (&expected)[16], const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got.m[i], expected[i]) << what << " element " << i;
}

// A render target's row 0 is the bottom of its picture. The gradient stands in for one: its
// dark green edge (t = 0) is the bottom, its dark red edge (s = 0) the left.
TEST_F(ScreenQuadTest, FlagsTurnThePictureAsDocumented) {
  struct Case {
    bool flipX, flipY;
    float offsetU, offsetV;
    int bottomLeftRed, bottomLeftGreen;  // expected texel values at the viewport's bottom-left
    const char* what;
  };
  const Case cases[] = {
      {false, true, 0, 0, 8, 8, "upright"},
      {false, false, 0, 0, 8, 248, "upside down"},
      {true, false, 0, 0, 248, 248, "turned by 180 degrees"},
      {true, true, 0, 0, 248, 8, "mirrored left to right"},
      // offsets scroll all four corners alike: s 0.5, t 0.25 at the bottom-left
      {false, true, 0.5f, 0.25f, 8 * 16 + 8, 4 * 16 + 8, "scrolled"},
  };
  for (const Case& c : cases) {
    glViewport(0, 0, 320, 240);
    glClear(GL_COLOR_BUFFER_BIT);
    DrawScreenQuad(TexturedProgram(), c.flipX, c.flipY, c.offsetU, c.offsetV);
    const gltest::Image image = gltest::ReadViewport();
    const gltest::Pixel bottomLeft = image.At(1, 1);
    const gltest::Pixel topRight = image.At(318, 238);
    EXPECT_NEAR(bottomLeft.r, c.bottomLeftRed, 1) << c.what;
    EXPECT_NEAR(bottomLeft.g, c.bottomLeftGreen, 1) << c.what;
    if (c.offsetU == 0 && c.offsetV == 0) {  // the opposite corner shows the opposite texel
      EXPECT_NEAR(topRight.r, 256 - c.bottomLeftRed, 1) << c.what;
      EXPECT_NEAR(topRight.g, 256 - c.bottomLeftGreen, 1) << c.what;
    }
    gltest::SavePng(image, std::string("screen_quad_") + (c.flipX ? "x" : "-") +
                               (c.flipY ? "y" : "-") + (c.offsetU != 0 ? "_offset" : "") + ".png");
  }
}

// The quad draws with the state its caller set, and leaves it so; only the layer's matrices are
// its own (the 2D view of the viewport).
TEST_F(ScreenQuadTest, StateIsTheCallersMatricesTheQuads) {
  SetDrawState(kBlendAdd);
  SetProjection(Matrix4::Perspective(60, 1.5f, 0.1f, 100));
  Matrix4 elsewhere = Matrix4::Identity();
  elsewhere.Translate(5, 5, 5);
  SetModelView(elsewhere);
  SetColour(0.25f, 0.25f, 0.25f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  DrawScreenQuad(TexturedProgram(), false, true);
  DrawScreenQuad(TexturedProgram(), false, true);  // added twice

  const gltest::Pixel middle = gltest::ReadViewport().At(160, 120);
  EXPECT_NEAR(middle.r, 2 * (8 * 16 + 8) / 4, 2) << "drawn twice with the caller's blending, in its colour";
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // 2D ortho of left 0, right 1, bottom 1, top 0, near -1, far 1, by the textbook formula:
  // x' = 2x - 1, y' = -2y + 1, z' = -z
  const float ortho[16] = {2, 0, 0, 0, 0, -2, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  ExpectMatrix(Projection(), identity, "projection");
  ExpectMatrix(ModelView(), ortho, "model-view");
  // no attribute array is left on, no buffer bound: the fixed pipeline's arrays meet nothing
  GLint enabled = 1, buffer = 1;
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(buffer, 0);
}

TEST_F(ScreenQuadTest, CoversExactlyALetterboxViewport) {
  glClear(GL_COLOR_BUFFER_BIT);
  glViewport(0, 30, 320, 180);  // the small window's picture band
  SetColour(1, 0, 0, 1);
  DrawScreenQuad(FlatProgram(), true, false);
  const gltest::Image window = gltest::ReadBackBuffer();
  int lit = 0, litOutside = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const bool on = window.At(x, y).r == 255;
      lit += on;
      if (on && (y < 30 || y >= 210)) ++litOutside;
    }
  }
  EXPECT_EQ(lit, 320 * 180);
  EXPECT_EQ(litOutside, 0);
  gltest::SavePng(window, "screen_quad_letterbox.png");
}

TEST_F(ScreenQuadTest, SetOrtho2DPutsTheOriginTopLeft) {
  glClear(GL_COLOR_BUFFER_BIT);
  SetOrtho2D(16, 9);
  SetColour(1, 0, 0, 1);
  VertexStream cell;  // the top-left cell of a 16 x 9 grid
  cell.Add(0, 0, 0);
  cell.Add(1, 0, 0);
  cell.Add(1, 1, 0);
  cell.Add(0, 1, 0);
  DrawQuads(FlatProgram(), cell);
  const gltest::Image image = gltest::ReadViewport();
  EXPECT_EQ(image.At(5, 235).r, 255);   // near the window's top-left corner
  EXPECT_EQ(image.At(5, 5).r, 0);       // not at the bottom-left
  EXPECT_EQ(image.At(25, 235).r, 0);    // one cell is 20 pixels wide
}

TEST_F(ScreenQuadTest, UnitQuadIsTheTexturedSquareAroundTheOrigin) {
  glClear(GL_COLOR_BUFFER_BIT);
  SetProjection(Matrix4::Ortho(-1, 1, -1, 1, -1, 1));
  SetModelView(Matrix4::Identity());

  DrawUnitQuad(TexturedProgram());

  // x in [-0.5, 0.5] is pixels 80..239 of 320, y likewise 60..179 of 240
  const gltest::Image image = gltest::ReadViewport();
  EXPECT_EQ(image.At(79, 120).a + image.At(240, 120).r + image.At(160, 59).r + image.At(160, 180).r,
            0);
  const gltest::Pixel lowerLeft = image.At(81, 61), upperRight = image.At(238, 178);
  EXPECT_EQ(lowerLeft.r, 8);  // (s, t) = (0, 0) at (-0.5, -0.5)
  EXPECT_EQ(lowerLeft.g, 8);
  EXPECT_EQ(upperRight.r, 248);
  EXPECT_EQ(upperRight.g, 248);
}

}  // namespace
