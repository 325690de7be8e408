// The layer's stand-ins for the fixed pipeline drawn beside the fixed pipeline itself, on the
// same driver: the same pictures. Lines are drawn as the software renderer draws smoothed lines
// (quads around them, cut to the view first), sprites as its point sprites, textured and flat
// triangles as its texturing times the colour. And our own matrices are the very products the
// GL's matrix stack and the utility library make.
#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "gl/draw_state.h"
#include "gl/fixed_pipeline.h"
#include "gl/matrices.h"
#include "gl/pass_helpers.h"
#include "gl/programs.h"
#include "gl/render_target.h"
#include "gl/texture_bind.h"
#include "gl/vertex_stream.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

// Each test gets freshly made render targets, the layer's programs and a 64 by 64 RGBA texture;
// every comparison draws the same scene twice, once through the fixed pipeline and once through
// the layer, into the same full-size target, and compares the two read-backs.
class LayerProgramsTest : public gltest::GlTest {
 protected:
  // The ASSERT_TRUE calls are fatal, so if any start-up step fails the test body is skipped rather
  // than run against half-made targets or programs.
  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(CreateFBOs());
    CreateTargetTextures();
    gltest::CopyLayerPrograms();
    ASSERT_TRUE(ShaderManager::Load());
    ASSERT_TRUE(InitLayer());
    // a picture to texture with: colour bands across, alpha down
    std::vector<uint8_t> texels(64 * 64 * 4);
    // Every channel changes across the picture: red rises by 4 a column (0 to 252), green falls by
    // 3 (255 to 66), blue mixes both coordinates and wraps at 256, and alpha rises down the rows
    // from 128 to 191; at x 10, y 5 a texel is (40, 225, 169, 133).
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        uint8_t* t = &texels[size_t(y * 64 + x) * 4];
        t[0] = uint8_t(x * 4);
        t[1] = uint8_t(255 - x * 3);
        t[2] = uint8_t((x * 37 + y * 11) & 255);
        t[3] = uint8_t(128 + y);
      }
    }
    glGenTextures(1, &picture.id);
    glBindTexture(GL_TEXTURE_2D, picture.id);
    // Only level 0 is given, so the texture is complete only with a minifying filter that uses no
    // mipmaps; this is why every fixed-pipeline draw below sets GL_TEXTURE_MIN_FILTER to GL_LINEAR
    // before drawing.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // The lines test enables GL_LINE_SMOOTH on the shared context, so it is switched off here before
  // the next test starts.
  void TearDown() override {
    glDisable(GL_LINE_SMOOTH);
    glDeleteTextures(1, &picture.id);
    GlTest::TearDown();
  }

  // The picture `draw` leaves in the full-size target, cleared to black first.
  static gltest::Image Drawn(const std::function<void()>& draw) {
    BindTarget(Targets::kFullScreen);
    ClearTarget(0.0f);
    draw();
    UnbindTarget();
    // The picture is read back by the full-screen texture's name, which is the texture the
    // Targets::kFullScreen handle holds.
    return gltest::ReadTexture("FBOFullScreen");
  }

  // Pixels whose colour differs by more than `levels` on some channel, and the largest
  // difference of any channel (alpha too when `alpha`).
  struct Difference {
    // `off` counts pixels whose worst channel exceeds `levels`, and `largest` is the worst
    // difference seen anywhere; `lit` counts the pixels of the first image with any non-zero
    // colour, so callers pass the fixed-pipeline picture first.
    int off = 0, largest = 0, lit = 0;
  };
  static Difference Compare(const gltest::Image& a, const gltest::Image& b, int levels, bool alpha) {
    Difference d;
    // Walks the images one pixel (four bytes) at a time, differencing as ints; with a = (10, 20,
    // 30, 255) and b = (12, 20, 27, 250) the worst is 3 without alpha and 5 with it, so at one
    // level of tolerance that pixel is off either way.
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
      int worst = 0;
      for (size_t c = 0; c < (alpha ? 4u : 3u); ++c) worst = std::max(worst, std::abs(a.rgba[i + c] - b.rgba[i + c]));
      d.largest = std::max(d.largest, worst);
      d.off += worst > levels;
      d.lit += a.rgba[i] + a.rgba[i + 1] + a.rgba[i + 2] > 0;
    }
    return d;
  }

  // The GL name is filled in by SetUp's glGenTextures.
  Texture picture{64, 64, nullptr, 0};
};

// --- Matrices ---

void ExpectSameMatrix(const Matrix4& ours, GLenum stack, const std::string& what) {
  // Reads the matrix currently on the given GL stack and demands exact float equality for each
  // element, so our products must do the same float operations in the same order.
  float gl[16];
  glGetFloatv(stack, gl);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ours.m[i], gl[i]) << what << ", element " << i;
}

// For each camera the GL stack builds the projection and then a look-at, translate, rotate and
// scale model-view, and our Matrix4 builds the same steps in the same order; the rolling up vector
// of the last case keeps the look-at from taking a shortcut for a plain up axis.
TEST_F(LayerProgramsTest, OurMatricesAreTheProductsTheMatrixStackMakes) {
  struct Case {
    float fov, aspect;
    Float3 eye, centre, up;
  };
  const Case cases[] = {
      {60, 1.77f, {2, 3, 18}, {2, 3, 0}, {0, 1, 0}},          // the tree
      {60, 1.77f, {2, 3, 0}, {2, 3, 1}, {0, 1, 0}},           // the tree's turned camera
      {75, 1.77f, {0, -1.2345f, 0}, {0, -1.2345f, -1}, {0, 1, 0}},  // the tunnel, bobbing
      {65, 1.77f, {0, 1, 4.83f}, {0, 1, -1}, {0, 1, 0}},      // the octopus's floor
      {65, 1.77f, {0, 0, 1}, {0, 0, -1}, {0.3f, 0.81f, 0}},   // the credits, the camera rolling
  };
  for (const Case& c : cases) {
    Camera camera;
    camera.aspect = c.aspect;
    FixedLoadPerspective(camera, c.fov);
    gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.centre.x, c.centre.y, c.centre.z, c.up.x, c.up.y, c.up.z);
    glTranslatef(0.5f, -2.0f, 1.0f);
    glRotatef(37.0f, 0.0f, 0.0f, 1.0f);
    glScalef(3.0f, 3.0f, 3.0f);
    LoadPerspective(camera, c.fov);
    Matrix4 view = Matrix4::Identity();
    view.LookAt(c.eye, c.centre, c.up);
    view.Translate(0.5f, -2.0f, 1.0f);
    view.Rotate(37.0f, 0.0f, 0.0f, 1.0f);
    view.Scale(3.0f, 3.0f, 3.0f);
    // Fov and eye z are enough to tell the five cases apart in a failure message.
    const std::string what = "fov " + std::to_string(c.fov) + ", eye z " + std::to_string(c.eye.z);
    ExpectSameMatrix(Projection(), GL_PROJECTION_MATRIX, what + ", projection");
    ExpectSameMatrix(view, GL_MODELVIEW_MATRIX, what + ", model-view");
  }
  // The 2D pair is checked separately, through the layer's own ModelView() rather than a locally
  // built matrix.
  FixedSetOrtho2D(16, 9);
  SetOrtho2D(16, 9);
  ExpectSameMatrix(Projection(), GL_PROJECTION_MATRIX, "2D projection");
  ExpectSameMatrix(ModelView(), GL_MODELVIEW_MATRIX, "2D model-view");
}

// --- Flat and textured triangles ---

TEST_F(LayerProgramsTest, TexturedTimesColourAndFlatColourAreTheFixedPipelines) {
  Camera camera;
  LoadPerspective(camera, 65.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0, 1, 4}, {0, 1, -1}, {0, 1, 0});
  view.Rotate(20.0f, 0, 1, 0);
  SetModelView(view);
  // a floor in perspective, tiled three times, and a triangle of flat colour over it
  const float floor[4][5] = {{-5, 0, 5, 0, 0}, {5, 0, 5, 3, 0}, {5, 0, -5, 3, 3}, {-5, 0, -5, 0, 3}};
  // Runs with no blending, alpha blending and additive blending; the floor's texture coordinates
  // run 0 to 3, so with repeat wrapping the picture is tiled three times across it.
  for (const unsigned blend : {0u, kBlendAlpha, kBlendAdd}) {
    const gltest::Image fixed = Drawn([&] {
      SetDrawState(blend);
      SetFixedTexturing(true);
      // The fixed pipeline is given our own projection and model-view, so only the rasterising and
      // shading are compared, not the matrices.
      FixedLoadMatrices(Projection(), ModelView());
      glBindTexture(GL_TEXTURE_2D, picture.id);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
      glColor4f(0.9f, 0.6f, 0.8f, 0.7f);
      glBegin(GL_QUADS);
      for (const auto& v : floor) {
        glTexCoord2f(v[3], v[4]);
        glVertex3f(v[0], v[1], v[2]);
      }
      glEnd();
      SetDrawState(blend);
      SetFixedTexturing(false);
      glColor4f(0.2f, 0.5f, 1.0f, 0.5f);
      glBegin(GL_TRIANGLES);
      glVertex3f(-2, 0.5f, 0);
      glVertex3f(2, 0.2f, -1);
      glVertex3f(0, 2, -3);
      glEnd();
    });
    const gltest::Image layer = Drawn([&] {
      SetDrawState(blend);
      SetColour(0.9f, 0.6f, 0.8f, 0.7f);
      // The layer's side passes filter and wrap with the bind, where the fixed side sets them as
      // texture parameters.
      BindTexture(0, &picture, Filter::kLinear, Wrap::kRepeat);
      VertexStream quad;
      for (const auto& v : floor) quad.Add(v[0], v[1], v[2], v[3], v[4]);
      DrawQuads(TexturedProgram(), quad);
      SetColour(0.2f, 0.5f, 1.0f, 0.5f);
      VertexStream triangle;
      triangle.Add(-2, 0.5f, 0);
      triangle.Add(2, 0.2f, -1);
      triangle.Add(0, 2, -3);
      DrawTriangles(FlatProgram(), triangle);
    });
    // One level of tolerance on every channel, alpha included; with, say, 20000 lit pixels, at
    // most 20 may be off, and no pixel by more than 8.
    const Difference d = Compare(fixed, layer, 1, true);
    // Prints the figures on every run, passing or not, to show how close the two pictures are.
    std::printf("  blending %u: %d of %d lit pixels off by more than a level, largest %d\n", blend, d.off, d.lit,
                d.largest);
    EXPECT_GT(d.lit, 10000);
    EXPECT_LE(d.off, d.lit / 1000) << "blending " << blend;
    EXPECT_LE(d.largest, 8) << "blending " << blend;
  }
}

// --- Lines ---

struct Line {
  Float3 a, b;
};

// Lines across a perspective view: long and short, steep and flat, some leaving the view at a
// side, some crossing the near plane behind the camera, some wholly outside.
std::vector<Line> TestLines() {
  // The lines come from a fixed linear congruential seed, so both pictures of every case draw the
  // same 303 lines.
  std::vector<Line> lines;
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits of the state fit a float's significand exactly, giving a value in [0, 1).
    return float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 300; ++i) {
    // A braced initialiser evaluates its elements left to right, so the draws land on x, y and z
    // in the same order on every compiler; z falls in (-12.5, -0.5], in front of a camera looking
    // down -z.
    const Float3 a{12.0f * next() - 6.0f, 8.0f * next() - 4.0f, -12.0f * next() - 0.5f};
    // End points may move up to 4 units in z, so some of them reach z > 0, behind the camera.
    Float3 b{a.x + 6.0f * next() - 3.0f, a.y + 6.0f * next() - 3.0f, a.z + 8.0f * next() - 4.0f};
    // Every tenth line (30 in all) is replaced after its three draws have been taken, so the
    // sequence for the lines that follow is unchanged.
    if (i % 10 == 0) b = Float3{a.x + 0.01f, a.y, a.z};  // shorter than a pixel
    lines.push_back({a, b});
  }
  lines.push_back({{-30, 0, -5}, {-20, 1, -5}});   // outside on the left
  lines.push_back({{0, 0, -3}, {0.5f, 0.2f, 6}});  // through the near plane
  lines.push_back({{1, 1, 2}, {1, 2, 5}});         // behind the camera
  return lines;
}

// The camera sits at the origin looking down -z; the three cases cover widths 1, 2 and 3, textured
// and flat, additive and alpha blending.
TEST_F(LayerProgramsTest, LinesAreTheSmoothedLinesOfTheSoftwareRenderer) {
  Camera camera;
  LoadPerspective(camera, 60.0f);
  Matrix4 view = Matrix4::Identity();
  view.LookAt({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  SetModelView(view);
  const std::vector<Line> lines = TestLines();
  glEnable(GL_LINE_SMOOTH);
  struct Case {
    float width;
    bool textured;
    unsigned blend;
  };
  for (const Case& c : {Case{1.0f, false, kBlendAdd}, Case{2.0f, true, kBlendAdd}, Case{3.0f, false, kBlendAlpha}}) {
    const gltest::Image fixed = Drawn([&] {
      SetDrawState(c.blend);
      SetFixedTexturing(c.textured);
      FixedLoadMatrices(Projection(), ModelView());
      glBindTexture(GL_TEXTURE_2D, picture.id);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glLineWidth(c.width);
      glBegin(GL_LINES);
      for (size_t i = 0; i < lines.size(); ++i) {
        // The shade cycles through seven values, 0.3 when i % 7 is 0 up to 1.0 when it is 6, and
        // the colour is (g, g / 2, 1 - g / 2, 0.8); the layer's loop below computes exactly the
        // same colours.
        const float g = 0.3f + 0.7f * float(i % 7) / 6.0f;
        glColor4f(g, 0.5f * g, 1.0f - 0.5f * g, 0.8f);
        // The s coordinate runs from 0 at one end of the line to 1 at the other, matching the 0
        // and 1 that the layer's stream is given.
        glTexCoord1f(0.0f);
        glVertex3f(lines[i].a.x, lines[i].a.y, lines[i].a.z);
        glTexCoord1f(1.0f);
        glVertex3f(lines[i].b.x, lines[i].b.y, lines[i].b.z);
      }
      glEnd();
    });
    const gltest::Image layer = Drawn([&] {
      SetDrawState(c.blend);
      LineStream stream;
      for (size_t i = 0; i < lines.size(); ++i) {
        const float g = 0.3f + 0.7f * float(i % 7) / 6.0f;
        const float colour[4] = {g, 0.5f * g, 1.0f - 0.5f * g, 0.8f};
        stream.Add(lines[i].a, lines[i].b, 0.0f, 1.0f, colour);
      }
      BindTexture(0, &picture, Filter::kLinear, Wrap::kRepeat);
      DrawLines(c.textured ? TexturedLineProgram() : LineProgram(), stream, c.width);
    });
    // Two levels of tolerance; alpha is compared only when blending is not additive.
    const Difference d = Compare(fixed, layer, 2, c.blend != kBlendAdd);
    const std::string what = "width " + std::to_string(c.width) + (c.textured ? ", textured" : "");
    std::printf("  %s: %d of %d lit pixels off by more than 2 levels, largest %d\n", what.c_str(), d.off, d.lit,
                d.largest);
    gltest::SavePng(fixed, "lines_fixed_" + std::to_string(int(c.width)) + ".png");
    gltest::SavePng(layer, "lines_layer_" + std::to_string(int(c.width)) + ".png");
    EXPECT_GT(d.lit, 5000) << what;
    // At most one lit pixel in 200 may be off.
    EXPECT_LE(d.off, d.lit / 200) << what;  // a few pixels of the lines' rims round the other way
  }
}

// --- Point sprites ---

TEST_F(LayerProgramsTest, SpritesAreThePointSpritesOfTheFixedPipeline) {
  // The 2D projection is 320 by 180 units, and one point sits off the pixel grid at (160.5,
  // 90.25).
  SetOrtho2D(320, 180);
  const float points[][2] = {{40, 40}, {160.5f, 90.25f}, {300, 20}, {100, 170}};
  for (float size : {6.0f, 23.0f}) {
    const gltest::Image fixed = Drawn([&] {
      SetDrawState(kBlendAdd);
      SetFixedTexturing(true);
      FixedLoadMatrices(Projection(), ModelView());
      glBindTexture(GL_TEXTURE_2D, picture.id);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glColor4f(0.8f, 0.9f, 1.0f, 1.0f);
      glPointSize(size);
      // COORD_REPLACE spreads the texture across each sprite, and both it and the point size are
      // put back afterwards so the state does not carry into the next size.
      glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
      glEnable(GL_POINT_SPRITE);
      glBegin(GL_POINTS);
      for (const auto& p : points) glVertex2f(p[0], p[1]);
      glEnd();
      glDisable(GL_POINT_SPRITE);
      glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_FALSE);
      glPointSize(1.0f);
    });
    const gltest::Image layer = Drawn([&] {
      SetDrawState(kBlendAdd);
      SetColour(0.8f, 0.9f, 1.0f, 1.0f);
      BindTexture(0, &picture, Filter::kLinear, Wrap::kRepeat);
      VertexStream stream;
      for (const auto& p : points) stream.Add(p[0], p[1], 0.0f);
      DrawPoints(SpriteProgram(), stream, size);
    });
    const Difference d = Compare(fixed, layer, 2, false);
    std::printf("  sprites of %g pixels: %d of %d lit pixels off by more than 2 levels, largest %d\n", size, d.off,
                d.lit, d.largest);
    // Four sprites of size by size pixels, allowing 10% short: at least 129 lit pixels for size 6
    // and 1904 for size 23; every texel has green of at least 66, so every covered pixel counts as
    // lit.
    EXPECT_GE(d.lit, int(4 * size * size * 0.9f));
    // Unlike lines and triangles, sprites must match to within two levels at every pixel.
    EXPECT_EQ(d.off, 0);
  }
}

}  // namespace
