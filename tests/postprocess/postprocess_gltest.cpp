#include "postprocess/postprocess.h"

#include <GL/glew.h>

#include <cmath>

#include "core/log.h"
#include "core/messages.h"
#include "gl/matrices.h"
#include "gl/render_target.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

using gltest::kQuadVertexShader;
using gltest::WriteShaderPair;
using testutil::LogLines;

// Test programs that write what they receive into the colour instead of blurring.
std::string PixelShader(const std::string& body) {
  return "uniform sampler2D tex0, tex1;\n"
         "uniform float blurscale, bluralpha, exposure, decay, density, weight;\n"
         "uniform int NUM_SAMPLES;\n"
         "uniform vec2 lightPositionOnScreen;\n"
         "varying vec2 uv;\n"
         "void main() {\n"
         "  vec4 c = texture2D(tex0, uv);\n"
         "  vec4 d = texture2D(tex1, uv);\n"
         "  fragColour = " + body + ";\n"
         "}\n";
}
// blurscale x 40 enters red, the earlier values move one channel on: after four passes the
// channels hold the four passes' values, latest in red
const char kShiftIn[] = "vec4(blurscale * 40.0, c.r, c.g, c.b)";
const char kCopy[] = "c";
const char kScaleAndAlpha[] = "vec4(blurscale * 40.0, bluralpha, 0.0, 1.0)";

class PostProcessTest : public gltest::GlTest {
 protected:
  void SetUp() override {
    gltest::GlTest::SetUp();
    CreateFBOs();
  }
  // Writes the four programs, (re)loads shaders and runs PostProcess::Init.
  void Build(const std::string& blurX, const std::string& blurY,
             const std::string& radial = "vec4(0.0)", const std::string& combine = "c") {
    WriteShaderPair("blur_x", kQuadVertexShader, PixelShader(blurX));
    WriteShaderPair("blur_y", kQuadVertexShader, PixelShader(blurY));
    WriteShaderPair("radial", kQuadVertexShader, PixelShader(radial));
    WriteShaderPair("combine", kQuadVertexShader, PixelShader(combine));
    gltest::CopyLayerPrograms();
    ShaderManager::Release();
    ASSERT_TRUE(ShaderManager::Load());
    ASSERT_TRUE(PostProcess::Init());
  }
  // Fills a target with one colour.
  static void Fill(const RenderTarget& target, float r, float g, float b, float a = 1.0f) {
    BindTarget(target);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  }
};

void ExpectPixel(const gltest::Pixel& p, double r, double g, double b, double a,
                 const std::string& what) {
  // expected values as fractions; one step of 8-bit rounding either way
  EXPECT_NEAR(p.r, r * 255, 1.01) << what;
  EXPECT_NEAR(p.g, g * 255, 1.01) << what;
  EXPECT_NEAR(p.b, b * 255, 1.01) << what;
  EXPECT_NEAR(p.a, a * 255, 1.01) << what;
}

// What every pass of the glow leaves for the caller: the window's framebuffer bound, the viewport
// still its last target's; nothing blended (its copies overwrite).
void ExpectStateAfterPass(int viewportWidth, int viewportHeight, const std::string& what) {
  GLint viewport[4], framebuffer = -1;
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  EXPECT_EQ(viewport[2], viewportWidth) << what;
  EXPECT_EQ(viewport[3], viewportHeight) << what;
  EXPECT_EQ(framebuffer, 0) << what;
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << what;
}

TEST_F(PostProcessTest, BlurPassesReceiveAGrowingScale) {
  struct Case {
    const char *blurX, *blurY;
    int passes;
    float scaleX, scaleY, alpha;
    double fbo256[4], fbo256_2[4];  // expected contents as fractions
    const char* what;
  };
  const Case cases[] = {
      // x passes get 0, 1/4, 2/4, 3/4 of 0.015; times 40: 0, 0.15, 0.3, 0.45
      {kShiftIn, kCopy, 4, 0.015f, 0.5f, 0.9f, {0.45, 0.3, 0.15, 0}, {0.45, 0.3, 0.15, 0},
       "four passes, x"},
      // y passes get 0, 1/4, 2/4, 3/4 of 0.025; the last x pass saw the third y pass's result
      {kCopy, kShiftIn, 4, 0.5f, 0.025f, 0.9f, {0.75, 0.5, 0.25, 0}, {0.5, 0.25, 0, 0},
       "four passes, y"},
      // one pass pair, both with scale 0, and the alpha as given
      {kScaleAndAlpha, kScaleAndAlpha, 1, 0.015f, 0.015f, 0.6f, {0, 0.6, 0, 1}, {0, 0.6, 0, 1},
       "one pass"},
  };
  for (const Case& c : cases) {
    Build(c.blurX, c.blurY);
    Fill(Targets::kFullScreen, 0, 0, 0, 0);
    PostProcess::Blur(Targets::kFullScreen, c.passes, c.scaleX, c.scaleY, c.alpha);
    ExpectStateAfterPass(256, 144, c.what);
    const gltest::Image fbo256 = gltest::ReadTexture("FBO256");
    const gltest::Image fbo256_2 = gltest::ReadTexture("FBO256_2");
    for (const auto& [x, y] : {std::pair{0, 0}, {128, 72}, {255, 143}}) {
      ExpectPixel(fbo256.At(x, y), c.fbo256[0], c.fbo256[1], c.fbo256[2], c.fbo256[3],
                  std::string(c.what) + ", FBO256");
      ExpectPixel(fbo256_2.At(x, y), c.fbo256_2[0], c.fbo256_2[1], c.fbo256_2[2], c.fbo256_2[3],
                  std::string(c.what) + ", FBO256_2");
    }
  }
  EXPECT_TRUE(LogLines().empty());
}

// No pass pairs: only the two down-samples run. The picture comes through upright and whole
// (each down-sample reads a smaller mipmap level, which must hold the picture just drawn).
TEST_F(PostProcessTest, BlurWithoutPassesOnlyDownsamples) {
  Build(kShiftIn, kShiftIn);
  for (int passes : {0, -2}) {
    Fill(Targets::k256_2, 0, 1, 0);  // must survive
    // the source: red in its top half, blue in its bottom half (row 0 is the bottom)
    BindTarget(Targets::kFullScreen);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 90, 320, 90);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glEnable(GL_BLEND);  // the blur switches it off for its copies

    SetColour(0.2f, 0.3f, 0.4f, 0.5f);  // and the copies are made in white
    PostProcess::Blur(Targets::kFullScreen, passes, 0.015f, 0.015f, 0.5f);

    const std::string what = "passes " + std::to_string(passes);
    ExpectStateAfterPass(256, 144, what);
    const gltest::Image fbo512 = gltest::ReadTexture("FBO512");
    const gltest::Image fbo256 = gltest::ReadTexture("FBO256");
    ExpectPixel(fbo512.At(256, 250), 1, 0, 0, 1, what + ", FBO512 top");
    ExpectPixel(fbo512.At(256, 30), 0, 0, 1, 1, what + ", FBO512 bottom");
    ExpectPixel(fbo256.At(128, 130), 1, 0, 0, 1, what + ", FBO256 top");
    ExpectPixel(fbo256.At(128, 10), 0, 0, 1, 1, what + ", FBO256 bottom");
    ExpectPixel(gltest::ReadTexture("FBO256_2").At(128, 72), 0, 1, 0, 1, what + ", FBO256_2");
  }
}

// A target whose texture could not be made (the TextureManager logged it at start-up): the
// pass reads the stand-in, names the target once more, and goes on.
TEST_F(PostProcessTest, BlurOfAMissingSourceLogsAndGoesOn) {
  Build(kCopy, kCopy);
  const RenderTarget missing{"FBOMissing", TargetSize::kFull, 99};
  EXPECT_EQ(missing.texture(), nullptr);
  PostProcess::Blur(missing, 1, 0.015f, 0.015f, 0.5f);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{std::string(Messages::kLogNoBind) + " - FBOMissing"}));
  ExpectStateAfterPass(256, 144, "missing source");
}

TEST_F(PostProcessTest, RadialBlurWritesFBO512WithItsUniforms) {
  struct Case {
    const char* radial;
    double expected[4];
  };
  const Case cases[] = {
      {"vec4(float(NUM_SAMPLES) / 200.0, exposure, decay, density)", {0.5, 0.25, 0.5, 0.75}},
      {"vec4(weight / 4.0, lightPositionOnScreen, 1.0)", {2.65 / 4, 0.3, 0.7, 1}},
  };
  for (const Case& c : cases) {
    Build(kCopy, kCopy, c.radial);
    Fill(Targets::kFullScreen2, 1, 1, 1);
    Fill(Targets::k512, 0, 0, 0, 0);
    PostProcess::RadialBlur(Targets::kFullScreen2, 100, 0.25f, 0.5f, 0.75f, 2.65f, 0.3f, 0.7f);
    ExpectStateAfterPass(512, 288, c.radial);
    ExpectPixel(gltest::ReadTexture("FBO512").At(300, 100), c.expected[0], c.expected[1],
                c.expected[2], c.expected[3], c.radial);
  }
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(PostProcessTest, CombineSamplesBaseOnUnitZeroAndOverlayOnUnitOne) {
  Build(kCopy, kCopy, "vec4(0.0)", "vec4(c.r, d.g, bluralpha, 1.0)");
  Fill(Targets::kFullScreen, 1, 0, 0);  // base: red
  Fill(Targets::k256_2, 0, 1, 0);       // overlay: green
  // a user may have pointed the samplers elsewhere: Combine points them back itself
  const ShaderProgram* combine = ShaderManager::Get("combine");
  glUseProgram(combine->program);
  glUniform1i(combine->tex0, 2);
  glUniform1i(combine->tex1, 3);
  glUseProgram(0);

  BindTarget(Targets::kFullScreen3);  // the caller binds and clears the target
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glViewport(10, 10, 320, 180);  // and Combine keeps whatever viewport it finds
  PostProcess::Combine(Targets::kFullScreen, Targets::k256_2, 0.5f);

  GLint framebuffer = 0, viewport[4], active = 0, unit1 = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glActiveTexture(GL_TEXTURE1);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit1);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_NE(framebuffer, 0);
  EXPECT_EQ(viewport[0] + viewport[1] + viewport[2] + viewport[3], 10 + 10 + 320 + 180);
  EXPECT_EQ(active, GL_TEXTURE0);
  EXPECT_EQ(GLuint(unit1), TextureManager::GetTexure("FBO256_2")->id);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  const gltest::Image result = gltest::ReadTexture("FBOFullScreen_3");
  ExpectPixel(result.At(50, 30), 1, 1, 0.5, 1, "inside the viewport");
  ExpectPixel(result.At(5, 5), 0, 0, 0, 0, "outside the viewport");
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(PostProcessTest, InitReportsTheFirstMissingProgram) {
  struct Case {
    std::vector<std::string> present;
    std::vector<std::string> lines;
    bool ok;
  };
  const std::string none = std::string(Messages::kLogNoShader);
  const Case cases[] = {
      {{"blur_x", "blur_y", "radial", "combine"}, {}, true},
      {{"blur_y", "radial", "combine"},
       {none + " - blur_x", std::string(Messages::kLogNoBlurX) + " - (null)"}, false},
      {{"blur_x", "blur_y"},
       {none + " - radial", none + " - combine", std::string(Messages::kLogNoRadial) + " - (null)"},
       false},
      {{"blur_x", "radial", "combine"},
       {none + " - blur_y", std::string(Messages::kLogNoBlurY) + " - (null)"}, false},
      {{"blur_x", "blur_y", "radial"},
       {none + " - combine", std::string(Messages::kLogNoCombine) + " - (null)"}, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all("data/shaders");
    for (const std::string& name : c.present) WriteShaderPair(name, kQuadVertexShader, PixelShader(kCopy));
    gltest::CopyLayerPrograms();
    ShaderManager::Release();
    ASSERT_TRUE(ShaderManager::Load());
    OpenLog("demo.log");
    EXPECT_EQ(PostProcess::Init(), c.ok);
    EXPECT_EQ(LogLines(), c.lines);
    // the targets exist either way
    EXPECT_NE(TextureManager::GetTexure("FBOFullScreen_3"), nullptr);
  }
}

}  // namespace
