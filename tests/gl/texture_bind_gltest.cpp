// Binding textures through the layer: every bind sets the sampling it reads with, whatever the
// texture had; a level-zero read of a target at its own size shows what its mipmapped read shows
// without looking at its smaller levels; a read clamped to a black border hands its program the
// border; a missing target is named and its stand-in bound; the level probe says where a
// mipmapped read leaves level 0.
#include "gl/texture_bind.h"

#include <GL/glew.h>

#include "core/messages.h"
#include "gl/draw_state.h"
#include "gl/matrices.h"
#include "gl/pass_helpers.h"
#include "gl/programs.h"
#include "gl/render_target.h"
#include "gl/screen_quad.h"
#include "gl/vertex_stream.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

using testutil::LogLines;

class TextureBindTest : public gltest::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    ASSERT_TRUE(CreateFBOs());
    CreateTargetTextures();
    gltest::CopyLayerPrograms();
    ASSERT_TRUE(ShaderManager::Load());
    ASSERT_TRUE(InitLayer());
  }
};

GLint Parameter(int unit, GLenum name) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  glActiveTexture(GL_TEXTURE0);
  return value;
}

TEST_F(TextureBindTest, EveryBindSetsTheSamplingItReadsWith) {
  struct Case {
    Filter filter;
    Wrap wrap;
    GLint min, mag, mode;
  };
  const Case cases[] = {
      {Filter::kMipmapNearest, Wrap::kRepeat, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT},
      {Filter::kLinear, Wrap::kEdge, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
      {Filter::kNearest, Wrap::kBorder, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE},
      {Filter::kMipmapLinear, Wrap::kRepeat, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT},
      {Filter::kLinear, Wrap::kRepeat, GL_LINEAR, GL_LINEAR, GL_REPEAT},
  };
  for (int unit : {0, 2}) {
    for (const Case& c : cases) {
      BindTexture(unit, Targets::kFullScreen2, c.filter, c.wrap);
      EXPECT_EQ(Parameter(unit, GL_TEXTURE_MIN_FILTER), c.min);
      EXPECT_EQ(Parameter(unit, GL_TEXTURE_MAG_FILTER), c.mag);
      EXPECT_EQ(Parameter(unit, GL_TEXTURE_WRAP_S), c.mode);
      EXPECT_EQ(Parameter(unit, GL_TEXTURE_WRAP_T), c.mode);
      GLint active = 0;
      glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
      EXPECT_EQ(active, GL_TEXTURE0);
      const float* border = UnitBorder(unit);
      if (c.wrap == Wrap::kBorder) {
        EXPECT_EQ(border[0], 320.0f);
        EXPECT_EQ(border[1], 180.0f);
        EXPECT_EQ(border[2], 0.5f);
      } else {
        EXPECT_EQ(border[2], 1.0f) << "no darkening without the border";
      }
    }
  }
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(TextureBindTest, AMissingTargetIsNamedAndItsStandInBound) {
  const RenderTarget missing{"FBOMissing", TargetSize::k256, 42};
  BindTexture(1, missing, Filter::kLinear, Wrap::kBorder);
  EXPECT_EQ(UnitBorder(1)[2], 1.0f);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{std::string(Messages::kLogNoBind) + " - FBOMissing"}));
}

// A target read at its own size at level 0 shows the texels its mipmapped read shows, whatever
// its smaller levels hold.
TEST_F(TextureBindTest, LevelZeroReadsShowWhatTheMipmappedReadShows) {
  // level 0: a picture with edges in both directions; level 1: flat red, stale as after a frame
  BindTarget(Targets::kFullScreen);
  glClearColor(0.1f, 0.2f, 0.9f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  for (int i = 0; i < 8; ++i) {
    glScissor(i * 37, i * 19, 23, 41);
    glClearColor(0.125f * float(i), 1.0f - 0.1f * float(i), 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  UnbindTarget();
  const Texture* picture = Targets::kFullScreen.texture();
  const std::vector<uint8_t> red(size_t(picture->width / 2) * size_t(picture->height / 2) * 4, 255);
  glBindTexture(GL_TEXTURE_2D, picture->id);
  glTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, picture->width / 2, picture->height / 2, GL_RGBA, GL_UNSIGNED_BYTE,
                  red.data());
  glBindTexture(GL_TEXTURE_2D, 0);

  // the same quad over the whole of another target, as the tv and combine passes draw it, a
  // third of a texel off so that every pixel is filtered between texels
  const float offsetU = 0.3f / float(picture->width), offsetV = 0.3f / float(picture->height);
  auto drawnThrough = [&](Filter filter) {
    BindTarget(Targets::kFullScreen2);
    SetDrawState(0);
    SetColour(1, 1, 1, 1);
    BindTexture(0, Targets::kFullScreen, filter, Wrap::kEdge);
    DrawScreenQuad(TexturedProgram(), false, true, offsetU, offsetV);
    UnbindTarget();
    return gltest::ReadTexture("FBOFullScreen_2");
  };
  const gltest::Image mipmapped = drawnThrough(Filter::kMipmapNearest);
  const gltest::Image plain = drawnThrough(Filter::kLinear);
  ASSERT_EQ(mipmapped.rgba.size(), plain.rgba.size());
  EXPECT_TRUE(mipmapped.rgba == plain.rgba);
  EXPECT_LT(plain.Mean(0), 160.0) << "the stale red level showed through";
  EXPECT_TRUE(LogLines().empty());
}

// The probe drawn as a picture of its size is read at level 0 over the whole viewport (opaque);
// squeezed into half the size, the read falls to level 1 (transparent).
TEST_F(TextureBindTest, TheLevelProbeSaysWhereAReadLeavesLevelZero) {
  Texture probe = MakeLevelProbe(320, 180);
  SetDrawState(0);
  SetColour(1, 1, 1, 1);
  BindTexture(0, &probe, Filter::kMipmapNearest, Wrap::kEdge);
  for (const auto& [width, height, alpha] : {std::tuple{320, 180, 255}, {160, 90, 0}, {256, 144, 255}}) {
    BindTarget(Targets::kFullScreen2);
    ClearTarget(0.5f);
    glViewport(0, 0, width, height);
    DrawScreenQuad(TexturedProgram(), false, true);
    UnbindTarget();
    const gltest::Image read = gltest::ReadTexture("FBOFullScreen_2");
    EXPECT_EQ(read.At(width / 2, height / 2).a, alpha) << width << " x " << height;
  }
  glDeleteTextures(1, &probe.id);
}

}  // namespace
