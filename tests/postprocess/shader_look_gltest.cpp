// The post-processing shaders of the release folder on a test picture: they build cleanly, the
// glow is soft and stays off the dark parts, the TV filter keeps the picture readable, the light
// shafts fall away from the light and stop behind occluders. Every step is written to
// build/test-artifacts/look_*.png for a person to judge.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>

#include "app/system.h"
#include "gl/draw_state.h"
#include "gl/fixed_pipeline.h"
#include "gl/pass_helpers.h"
#include "gl/render_target.h"
#include "gl/screen_quad.h"
#include "gl/texture_bind.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

using testutil::LogLines;

// --- Every shader of the release folder, started the way the demo starts ---

class ReleaseShadersTest : public gltest::SystemTest {};

TEST_F(ReleaseShadersTest, BuildWithoutAnyLogLine) {
  ASSERT_TRUE(started);
  EXPECT_EQ(LogLines(), std::vector<std::string>());

  struct Program {
    const char* name;
    std::vector<const char*> uniforms;  // each must be live: declared and used
  };
  const Program programs[] = {
      {"blur_x", {"tex0", "blurscale", "bluralpha"}},
      {"blur_y", {"tex0", "blurscale", "bluralpha"}},
      {"radial",
       {"tex0", "NUM_SAMPLES", "exposure", "decay", "density", "weight", "lightPositionOnScreen"}},
      {"combine", {"tex0", "tex1", "bluralpha", "tex1Border"}},
      {"tv", {"tex0", "time", "flash", "tex0Border"}},
      // the layer's stand-ins for the fixed pipeline
      {"flat", {"modelViewProjectionMatrix"}},
      {"textured", {"modelViewProjectionMatrix", "tex0", "tex0Border"}},
      {"sprite", {"modelViewProjectionMatrix", "tex0", "pointSize"}},
      // the lines come as quads in clip space, made by the layer: no matrix to read
      {"line", {}},
      {"line_textured", {"tex0"}},
  };
  for (const Program& p : programs) {
    const ShaderProgram* program = ShaderManager::Get(p.name);
    ASSERT_NE(program, nullptr) << p.name;
    GLint linked = GL_FALSE;
    glGetProgramiv(program->program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE) << p.name;
    for (const char* uniform : p.uniforms) {
      EXPECT_NE(glGetUniformLocation(program->program, uniform), -1) << p.name << " " << uniform;
    }
  }
}

// --- The look, on a test picture at the first display mode (band 640 x 360) ---

class ShaderLookTest : public gltest::GlTest {
 protected:
  LaunchSettings Settings() const override {
    LaunchSettings settings = gltest::SmallSettings();
    const DisplayMode& mode = kDisplayModes[0];
    settings.width = mode.width;
    settings.height = mode.height;
    settings.letterboxOffset = mode.letterboxOffset;
    settings.letterboxHeight = mode.letterboxHeight;
    return settings;
  }

  void SetUp() override {
    gltest::GlTest::SetUp();
    const std::filesystem::path release(DEMO_RELEASE_DIR);
    std::filesystem::create_directories("data");
    std::filesystem::create_directory_symlink(release / "data" / "shaders", "data/shaders");
    ASSERT_TRUE(LoadAll());
    ConfigManager::Clear();
    ConfigManager::Load((release / "config.dat").c_str());
    passes = ConfigManager::GetInt("BlurPasses");
    power = ConfigManager::GetFloat("BlurPower");
  }
  void TearDown() override {
    ConfigManager::Clear();
    gltest::GlTest::TearDown();
  }

  int passes = 0;
  float power = 0;
};

void Disc(float x, float y, float radius, float r, float g, float b) {
  glColor4f(r, g, b, 1);
  glBegin(GL_TRIANGLE_FAN);
  glVertex2f(x, y);
  for (int i = 0; i <= 64; ++i) {
    const float angle = float(i) / 64.0f * 6.2831853f;
    glVertex2f(x + radius * std::cos(angle), y + radius * std::sin(angle));
  }
  glEnd();
}

// A night picture in 640 x 360, y down: a white disc on the left, thin cyan branches on the
// right, a row of orange glyph blocks at the top, a dim blue floor, black elsewhere. Drawn with
// the fixed pipeline: the test's own picture, not what it tests.
void DrawTestPicture() {
  BindTarget(Targets::kFullScreen);
  ClearTarget();
  SetDrawState(0);
  FixedSetOrtho2D(640, 360);
  glColor4f(0.04f, 0.08f, 0.22f, 1);
  glRectf(0, 300, 640, 360);
  Disc(160, 180, 40, 1, 1, 1);
  glLineWidth(1.5f);
  glColor4f(0.3f, 0.9f, 1.0f, 1);
  glBegin(GL_LINES);
  const float branches[][4] = {{480, 300, 480, 150}, {480, 220, 420, 140}, {480, 200, 550, 120},
                               {420, 140, 400, 90},  {420, 140, 450, 95},  {550, 120, 580, 80},
                               {480, 150, 470, 70}};
  for (const auto& b : branches) {
    glVertex2f(b[0], b[1]);
    glVertex2f(b[2], b[3]);
  }
  glEnd();
  glColor4f(0.86f, 0.36f, 0.1f, 1);
  for (int i = 0; i < 14; ++i) glRectf(250.0f + i * 9.0f, 40, 256.0f + i * 9.0f, 48);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// Luminance of an ortho-space point (x right, y down from the top of the 640 x 360 picture).
double Luma(const gltest::Image& image, int x, int y) {
  const gltest::Pixel p = image.At(x, image.height - 1 - y);
  return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
}

TEST_F(ShaderLookTest, GlowIsSoftAndStaysOffTheDark) {
  DrawTestPicture();
  const gltest::Image source = gltest::ReadTexture("FBOFullScreen");

  const RenderTarget glowTarget = PostProcess::Blur(Targets::kFullScreen, passes, 0.015f, 0.015f, power);
  EXPECT_EQ(glowTarget, Targets::k256_2);
  const gltest::Image glow = gltest::ReadTexture("FBO256_2");

  // as the tree composites: combine into a full-screen target
  BindTarget(Targets::kFullScreen2);
  ClearTarget();
  PostProcess::Combine(Targets::kFullScreen, glowTarget, 0.5f);
  UnbindTarget();
  const gltest::Image combined = gltest::ReadTexture("FBOFullScreen_2");

  // as the tunnel composites: a plain copy, then the glow added with (one, one)
  BindTarget(Targets::kFullScreen3);
  ClearTarget();
  DrawTargetQuad(Targets::kFullScreen, 0);
  AddGlow(glowTarget, 1.0f);
  UnbindTarget();
  const gltest::Image added = gltest::ReadTexture("FBOFullScreen_3");

  gltest::SavePng(source, "look_source.png");
  gltest::SavePng(glow, "look_glow_fbo256_2.png");
  gltest::SavePng(combined, "look_glow_combined.png");
  gltest::SavePng(added, "look_glow_added.png");

  for (const auto* result : {&combined, &added}) {
    const char* what = result == &combined ? "combined" : "added";
    // light spills past the disc's edge (x 200) and fades with the distance
    const double near = Luma(*result, 204, 180), mid = Luma(*result, 212, 180),
                 far = Luma(*result, 230, 180);
    EXPECT_EQ(Luma(source, 204, 180), 0.0);
    EXPECT_GT(near, 12.0) << what << ": no glow beside the disc";
    EXPECT_GT(near, mid) << what;
    EXPECT_GT(mid, far) << what;
    // no veil: far from every light the picture stays black
    EXPECT_LT(Luma(*result, 620, 15), 4.0) << what;
    EXPECT_LT(Luma(*result, 20, 20), 4.0) << what;
    // bright parts keep their brightness, the disc is not washed out into its surroundings
    EXPECT_GE(Luma(*result, 160, 180), Luma(source, 160, 180) - 1) << what;
  }
}

// A program of the test's own, written into the scratch folder (not the release's shaders the
// test links to) and built into the table.
const ShaderProgram* BuildProgram(const std::string& name, const char* vertex, const char* pixel) {
  std::filesystem::create_directories("own");
  testutil::WriteText("own/" + name + ".vsh", vertex);
  testutil::WriteText("own/" + name + ".fsh", pixel);
  std::string error;
  EXPECT_TRUE(ShaderManager::Reload(name, "own/" + name + ".vsh", "own/" + name + ".fsh", &error)) << error;
  return ShaderManager::Get(name);
}

// The glow as nine plain taps read through the fixed pipeline's clamp to a black border (the
// desktop GL has it), which is what the glow is made to look like; the release's programs read
// clamped to the edge texels and darken the edge themselves.
const char kNineTapsX[] =
    "uniform sampler2D tex0;\n"
    "uniform float blurscale, bluralpha;\n"
    "varying vec2 uv;\n"
    "void main() {\n"
    "  vec2 d = vec2(blurscale, 0.0);\n"
    "  vec4 sum = texture2D(tex0, uv) * 0.2270270;\n"
    "  sum += (texture2D(tex0, uv + d) + texture2D(tex0, uv - d)) * 0.1945946;\n"
    "  sum += (texture2D(tex0, uv + 2.0 * d) + texture2D(tex0, uv - 2.0 * d)) * 0.1216216;\n"
    "  sum += (texture2D(tex0, uv + 3.0 * d) + texture2D(tex0, uv - 3.0 * d)) * 0.0540541;\n"
    "  sum += (texture2D(tex0, uv + 4.0 * d) + texture2D(tex0, uv - 4.0 * d)) * 0.0162162;\n"
    "  fragColour = sum * bluralpha;\n"
    "}\n";

TEST_F(ShaderLookTest, GlowMatchesNineTapsOverABlackBorder) {
  // the test picture with light up to every edge of the band
  DrawTestPicture();
  BindTarget(Targets::kFullScreen);
  FixedSetOrtho2D(640, 360);
  glColor4f(1.0f, 0.9f, 0.6f, 1.0f);
  glRectf(0, 0, 12, 360);
  glRectf(0, 0, 640, 6);
  glColor4f(0.5f, 0.8f, 1.0f, 1.0f);
  glRectf(630, 100, 640, 260);
  glRectf(300, 352, 500, 360);
  UnbindTarget();

  PostProcess::Blur(Targets::kFullScreen, passes, 0.015f, 0.025f, power);
  const gltest::Image glow = gltest::ReadTexture("FBO256_2");

  // the same down-sampled picture, then the same pass pairs through the nine plain taps
  std::string yTaps = kNineTapsX;
  yTaps.replace(yTaps.find("vec2(blurscale, 0.0)"), 20, "vec2(0.0, blurscale)");
  const ShaderProgram* tapsX = BuildProgram("taps_x", gltest::kQuadVertexShader, kNineTapsX);
  const ShaderProgram* tapsY = BuildProgram("taps_y", gltest::kQuadVertexShader, yTaps.c_str());
  ASSERT_TRUE(tapsX && tapsY);
  PostProcess::Blur(Targets::kFullScreen, 0, 0.0f, 0.0f, 1.0f);
  SetDrawState(0);
  for (int i = 0; i < passes; ++i) {
    const float f = float(i) / float(passes);
    for (const auto& [program, from, to, scale] : {std::tuple{tapsX, Targets::k256, Targets::k256_2, 0.015f},
                                                   {tapsY, Targets::k256_2, Targets::k256, 0.025f}}) {
      BindTexture(0, from, Filter::kLinear, Wrap::kEdge);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);  // the border of the desktop GL
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
      BindTarget(to);
      ShaderManager::Use(program);
      ShaderManager::SetUniform1f(program, "blurscale", f * scale);
      ShaderManager::SetUniform1f(program, "bluralpha", power);
      DrawScreenQuad(program, false, true);
      UnbindTarget();
    }
  }
  const gltest::Image reference = gltest::ReadTexture("FBO256_2");
  gltest::SavePng(glow, "look_glow_edges.png");
  gltest::SavePng(reference, "look_glow_edges_nine_taps.png");

  ASSERT_EQ(glow.rgba.size(), reference.rgba.size());
  int worst = 0, worstEdge = 0;
  for (int y = 0; y < glow.height; ++y) {
    for (int x = 0; x < glow.width; ++x) {
      const gltest::Pixel a = glow.At(x, y), b = reference.At(x, y);
      for (const int off : {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) {
        worst = std::max(worst, off);
        if (x < 8 || y < 8 || x >= glow.width - 8 || y >= glow.height - 8) worstEdge = std::max(worstEdge, off);
      }
    }
  }
  std::printf("  glow against nine plain taps: largest difference %d levels, %d within 8 texels of an edge\n", worst,
              worstEdge);
  EXPECT_LE(worst, 3);
  // the edges are lit: a glow that took its edge texels whole would be brighter there
  EXPECT_GT(reference.Mean(0, 0, 0, 4, reference.height), 40.0);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShaderLookTest, TvFilterIsGentle) {
  DrawTestPicture();
  const gltest::Image source = gltest::ReadTexture("FBOFullScreen");

  // the final composite: whole window black, the picture through "tv" in the letterbox band
  const ShaderProgram* tv = ShaderManager::Get("tv");
  ASSERT_NE(tv, nullptr);
  glViewport(0, 0, 640, 480);
  glClearColor(0, 0, 0, 1);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 60, 640, 360);
  glScissor(0, 60, 640, 360);
  glEnable(GL_SCISSOR_TEST);

  struct Case {
    float flash;
    float time;
    const char* file;
  };
  const Case cases[] = {{0.0f, 44909.0f, "look_tv_flash0.png"}, {1.0f, 12345.0f, "look_tv_flash1.png"}};
  std::vector<gltest::Image> frames;
  for (const Case& c : cases) {
    DrawThroughTv(tv, Targets::kFullScreen, c.time, c.flash);
    const gltest::Image window = gltest::ReadBackBuffer();
    gltest::SavePng(window, c.file);
    const gltest::Image band = gltest::ReadFramebuffer(0, 60, 640, 360);
    frames.push_back(band);

    // black stays black, the bars are untouched
    EXPECT_LT(Luma(band, 620, 15), 1.0) << c.file;
    EXPECT_EQ(window.At(320, 10).r + window.At(320, 470).r, 0) << c.file;
    // every lit part keeps most of its brightness, in the centre and near the edges
    for (const auto& [x, y] : {std::pair{160, 180}, {480, 180}, {253, 44}, {320, 330}}) {
      const double before = Luma(source, x, y), after = Luma(band, x, y);
      EXPECT_GT(after, 0.7 * before) << c.file << " at " << x << "," << y;
      EXPECT_LT(after, 1.3 * before + 2) << c.file << " at " << x << "," << y;
    }
    // the disc's edge stays sharp: the picture is not smeared
    EXPECT_GT(Luma(band, 190, 180) - Luma(band, 210, 180), 150) << c.file;
  }
  // flash brightens; the grain moves with time (the pictures differ somewhere in the disc)
  EXPECT_GT(frames[1].Mean(0, 140, 160, 180, 200), frames[0].Mean(0, 140, 160, 180, 200) + 5);
}

// The shafts are the sum of the samples on the way to the light, checked against that sum worked
// out here. The source is a ramp (red = u, green = v, blue = 1 - u in texture space), which linear
// filtering returns unchanged, so every sample's value is known. The counts take in one sample,
// counts that are not a multiple of four, and decay below one.
TEST_F(ShaderLookTest, LightShaftsSumTheirSamplesOnTheWayToTheLight) {
  BindTarget(Targets::kFullScreen2);
  SetDrawState(0);  // the ramp drawn with the fixed pipeline: the test's own picture
  glShadeModel(GL_SMOOTH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBegin(GL_QUADS);
  glColor4f(0, 0, 1, 1);
  glVertex2f(0, 0);
  glColor4f(1, 0, 0, 1);
  glVertex2f(1, 0);
  glColor4f(1, 1, 0, 1);
  glVertex2f(1, 1);
  glColor4f(0, 1, 1, 1);
  glVertex2f(0, 1);
  glEnd();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  struct Case {
    int samples;
    float decay;
  };
  const Case cases[] = {{1, 1.0f}, {3, 1.0f}, {4, 1.0f}, {7, 1.0f}, {100, 1.0f}, {6, 0.8f}, {100, 0.97f}};
  const float lightU = 0.3f, lightV = 0.65f, density = 0.84f, weight = 2.65f;
  for (const Case& c : cases) {
    double weights = 0;  // exposure makes the weighted sum an average
    for (int k = 0; k < c.samples; ++k) weights += std::pow(double(c.decay), k);
    const float exposure = float(1.0 / (weights * weight));
    PostProcess::RadialBlur(Targets::kFullScreen2, c.samples, exposure, c.decay, density, weight, lightU, lightV);
    const gltest::Image shafts = gltest::ReadTexture("FBO512");
    ASSERT_EQ(shafts.width, 512);
    ASSERT_EQ(shafts.height, 288);

    int worst = 0;
    for (int y = 5; y < 288; y += 47) {
      for (int x = 3; x < 512; x += 61) {
        const double u = (x + 0.5) / 512.0, v = (y + 0.5) / 288.0;
        const double du = (u - lightU) * density / c.samples, dv = (v - lightV) * density / c.samples;
        double red = 0, green = 0;
        for (int k = 1; k <= c.samples; ++k) {
          const double w = std::pow(double(c.decay), k - 1) * weight * exposure;
          red += w * (u - k * du);
          green += w * (v - k * dv);
        }
        const gltest::Pixel p = shafts.At(x, y);
        const double expected[3] = {255 * red, 255 * green, 255 * (1.0 - red)};
        const int got[3] = {p.r, p.g, p.b};
        for (int i = 0; i < 3; ++i) {
          const int off = int(std::lround(std::fabs(got[i] - expected[i])));
          worst = std::max(worst, off);
          EXPECT_LE(off, 2) << c.samples << " samples, decay " << c.decay << ", pixel " << x << "," << y
                            << " channel " << i << ": " << got[i] << " for " << expected[i];
        }
      }
    }
    RecordProperty("worst_" + std::to_string(c.samples) + "_" + std::to_string(c.decay), worst);
  }

  // whoever reads the source next sets its own sampling at the bind: a read clamped to a black
  // border gets the edge clamp of OpenGL ES and the border's size for its program
  BindTexture(0, Targets::kFullScreen2, Filter::kLinear, Wrap::kBorder);
  GLint wrap[2] = {0, 0};
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap[0]);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap[1]);
  EXPECT_EQ(wrap[0], GL_CLAMP_TO_EDGE);
  EXPECT_EQ(wrap[1], GL_CLAMP_TO_EDGE);
  EXPECT_EQ(UnitBorder(0)[0], 640.0f);
  EXPECT_EQ(UnitBorder(0)[1], 360.0f);
  EXPECT_EQ(UnitBorder(0)[2], 0.5f);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShaderLookTest, LightShaftsFallAwayFromTheLightAndStopBehindOccluders) {
  // a flare in the middle, two dark blocks beside it, drawn with the fixed pipeline
  BindTarget(Targets::kFullScreen2);
  ClearTarget();
  SetDrawState(0);
  FixedSetOrtho2D(640, 360);
  for (int ring = 0; ring < 8; ++ring) {
    const float k = float(ring) / 8.0f;
    Disc(320, 180, 60.0f * (1.0f - k), 0.3f + 0.7f * k, 0.2f + 0.7f * k, 0.05f + 0.6f * k);
  }
  glColor4f(0, 0, 0, 1);
  glRectf(350, 150, 370, 210);  // right of the light, inside the flare
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  gltest::SaveTexturePng("FBOFullScreen_2", "look_radial_source.png");

  // the tetras scene's arguments, light in the middle
  PostProcess::RadialBlur(Targets::kFullScreen2, 100, 0.005f, 1.0f, 0.84f, 2.65f, 0.5f, 0.5f);
  const gltest::Image shafts = gltest::ReadTexture("FBO512");
  gltest::SavePng(shafts, "look_radial_fbo512.png");

  // FBO512 is 512 x 288: the light sits at (256, 144), y down as in the picture
  const double left = Luma(shafts, 256 - 110, 144), right = Luma(shafts, 256 + 110, 144);
  const double leftFar = Luma(shafts, 256 - 200, 144);
  EXPECT_GT(left, 20.0) << "no shaft beyond the flare";
  EXPECT_GT(left, leftFar) << "shafts must fade with the distance";
  EXPECT_LT(right, 0.7 * left) << "the block must shadow the shaft behind it";
}

}  // namespace
