#include "resources/render_targets.h"

#include <GL/glew.h>

#include "core/launch_settings.h"
#include "core/messages.h"
#include "postprocess/screen_quad.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

using testutil::LogLines;

class RenderTargetsTest : public gltest::GlTest {};

struct Rect {
  int x, y, width, height;
  bool operator==(const Rect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

Rect Viewport() {
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[0], v[1], v[2], v[3]};
}

GLint Framebuffer() {
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  return bound;
}

GLint Attachment(GLenum attachment, GLenum what) {
  GLint value = 0;
  glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment, what, &value);
  return value;
}

Rect DepthSize() {
  const GLint depth = Attachment(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, GLuint(depth));
  GLint width = 0, height = 0;
  glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_WIDTH_EXT, &width);
  glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_HEIGHT_EXT, &height);
  return {0, 0, width, height};
}

// Every target of a display mode: its texture's size, the viewport and depth buffer its bind
// leaves, and a colour attachment that really is the named texture.
TEST_F(RenderTargetsTest, SizesFollowTheDisplayMode) {
  struct Case {
    int row;
    int fullWidth, fullHeight;
  };
  const Case cases[] = {{0, 640, 360}, {9, 1920, 1080}};
  for (const Case& c : cases) {
    const DisplayMode& mode = kDisplayModes[c.row];
    // the sizes come from the settings, not the window: the small test window is enough
    launchSettings.width = mode.width;
    launchSettings.height = mode.height;
    launchSettings.letterboxOffset = mode.letterboxOffset;
    launchSettings.letterboxHeight = mode.letterboxHeight;
    TextureManager::Release();
    ASSERT_TRUE(CreateFBOs());
    EXPECT_EQ(Framebuffer(), 0);
    CreateTargetTextures();
    EXPECT_EQ(Framebuffer(), 0);

    struct Target {
      const char* name;
      void (*bind)(Texture*);
      int width, height;
    };
    const Target targets[] = {
        {"FBO256", BindFBO256, 256, 144},
        {"FBO256_2", BindFBO256, 256, 144},
        {"FBO256_3", BindFBO256, 256, 144},
        {"FBO512", BindFBO512, 512, 288},
        {"FBOFullScreen", BindFBOFullScreen, c.fullWidth, c.fullHeight},
        {"FBOFullScreen_2", BindFBOFullScreen, c.fullWidth, c.fullHeight},
        {"FBOFullScreen_3", BindFBOFullScreen, c.fullWidth, c.fullHeight},
    };
    for (const Target& t : targets) {
      Texture* texture = TextureManager::GetTexure(t.name);
      ASSERT_NE(texture, nullptr) << t.name;
      EXPECT_EQ(texture->width, t.width) << t.name;
      EXPECT_EQ(texture->height, t.height) << t.name;
      glViewport(3, 4, 5, 6);
      t.bind(texture);
      EXPECT_EQ(Viewport(), (Rect{0, 0, t.width, t.height})) << "row " << c.row << " " << t.name;
      EXPECT_EQ(DepthSize(), (Rect{0, 0, t.width, t.height})) << t.name;
      EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
                GLint(texture->id))
          << t.name;
      EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    }
    EXPECT_TRUE(LogLines().empty()) << "row " << c.row;
  }
  launchSettings = gltest::SmallSettings();
}

TEST_F(RenderTargetsTest, BindSetsTheViewportAndUnbindingLeavesIt) {
  ASSERT_TRUE(CreateFBOs());
  CreateTargetTextures();
  glViewport(0, 0, 320, 240);
  BindFBO512(TextureManager::GetTexure("FBO512"));
  EXPECT_EQ(Viewport(), (Rect{0, 0, 512, 288}));
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  EXPECT_EQ(Viewport(), (Rect{0, 0, 512, 288}));  // the caller sets its own

  BindTarget("FBOFullScreen_2");
  EXPECT_EQ(Viewport(), (Rect{0, 0, 320, 180}));
  EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
            GLint(TextureManager::GetTexure("FBOFullScreen_2")->id));

  // the 256 class: one framebuffer and one depth buffer, another colour texture
  BindTarget("FBO256_2");
  const GLint framebuffer = Framebuffer();
  const GLint depth = Attachment(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT);
  BindTarget("FBO256_3");
  EXPECT_EQ(Framebuffer(), framebuffer);
  EXPECT_EQ(Attachment(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT), depth);
  EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
            GLint(TextureManager::GetTexure("FBO256_3")->id));
  EXPECT_EQ(Viewport(), (Rect{0, 0, 256, 144}));
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(RenderTargetsTest, DrawingLandsInTheBoundTexture) {
  ASSERT_TRUE(CreateFBOs());
  CreateTargetTextures();
  BindTarget("FBO256");
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  BindTarget("FBO256_2");
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  const gltest::Image first = gltest::ReadTexture("FBO256");
  const gltest::Image second = gltest::ReadTexture("FBO256_2");
  EXPECT_EQ(first.At(100, 100).g, 255);
  EXPECT_EQ(first.At(100, 100).r, 0);
  EXPECT_EQ(second.At(255, 143).r, 255);
}

// Every bind says so: the line is written once and each bind counted.
TEST_F(RenderTargetsTest, IncompleteTargetIsSaidOnEveryBind) {
  ASSERT_TRUE(CreateFBOs());
  // a texture name with no image behind it cannot be a colour buffer
  Texture empty{0, 0, nullptr, 0};
  glGenTextures(1, &empty.id);
  glBindTexture(GL_TEXTURE_2D, empty.id);
  glBindTexture(GL_TEXTURE_2D, 0);

  BindFBO256(&empty);
  BindFBO256(&empty);
  EXPECT_EQ(Viewport(), (Rect{0, 0, 256, 144}));  // drawing goes on into it
  const std::string line = std::string(Messages::kLogFboAttachment) + " - ";
  EXPECT_EQ(LogLines(), (std::vector<std::string>{line}));
  EXPECT_EQ(LogTimesSeen(Messages::kLogFboAttachment, ""), 2);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteTextures(1, &empty.id);

  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

TEST_F(RenderTargetsTest, NullTextureDrawsIntoNoTexture) {
  // a failed GetTexure hands null to the bind: the previous colour texture must not be drawn on
  ASSERT_TRUE(CreateFBOs());
  CreateTargetTextures();
  BindTarget("FBO512");
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  BindFBO512(nullptr);
  EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT), GL_NONE);
  EXPECT_EQ(Viewport(), (Rect{0, 0, 512, 288}));
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  EXPECT_EQ(gltest::ReadTexture("FBO512").At(10, 10).b, 255);
}

GLint MinFilterOnUnit(int unit) {
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  glActiveTexture(GL_TEXTURE0);
  return filter;
}

GLint ActiveUnit() {
  GLint unit = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
  return unit;
}

// A target read at its own size through plain linear filtering shows the texels its mipmapped
// filter shows, whatever its smaller levels hold, and gets its filter back afterwards.
TEST_F(RenderTargetsTest, LevelZeroReadsShowTheSameTexelsAndGiveTheFilterBack) {
  ASSERT_TRUE(CreateFBOs());
  CreateTargetTextures();
  // level 0: a picture with edges in both directions; level 1: flat red, stale as after a frame
  BindTarget("FBOFullScreen");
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
  const Texture* picture = TextureManager::GetTexure("FBOFullScreen");
  const std::vector<uint8_t> red(size_t(picture->width / 2) * size_t(picture->height / 2) * 4, 255);
  glBindTexture(GL_TEXTURE_2D, picture->id);
  glTexSubImage2D(GL_TEXTURE_2D, 1, 0, 0, picture->width / 2, picture->height / 2, GL_RGBA, GL_UNSIGNED_BYTE,
                  red.data());

  // the same quad over the whole of another target, as the tv and combine passes draw it, a
  // third of a texel off so that every pixel is filtered between texels
  const float offsetU = 0.3f / float(picture->width), offsetV = 0.3f / float(picture->height);
  auto drawnThrough = [&](bool levelZeroRead) {
    BindTarget("FBOFullScreen_2");
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    int filter = 0;
    if (levelZeroRead) {
      filter = BeginLevelZeroRead("FBOFullScreen", 0);
      EXPECT_EQ(filter, GL_LINEAR_MIPMAP_NEAREST);
      EXPECT_EQ(MinFilterOnUnit(0), GL_LINEAR);
    } else {
      TextureManager::Bind("FBOFullScreen", 0);
    }
    DrawScreenQuad(false, true, offsetU, offsetV);
    if (levelZeroRead) EndLevelZeroRead(0, filter);
    EXPECT_EQ(MinFilterOnUnit(0), GL_LINEAR_MIPMAP_NEAREST);
    UnbindTarget();
    return gltest::ReadTexture("FBOFullScreen_2");
  };
  const gltest::Image mipmapped = drawnThrough(false);
  const gltest::Image plain = drawnThrough(true);
  ASSERT_EQ(mipmapped.rgba.size(), plain.rgba.size());
  EXPECT_TRUE(mipmapped.rgba == plain.rgba);
  EXPECT_LT(plain.Mean(0), 160.0) << "the stale red level showed through";

  // another unit: bound there, unit 0 active again, the filter back on that unit's texture
  const int filter = BeginLevelZeroRead("FBO256_2", 1);
  EXPECT_EQ(ActiveUnit(), GL_TEXTURE0);
  EXPECT_EQ(MinFilterOnUnit(1), GL_LINEAR);
  EndLevelZeroRead(1, filter);
  EXPECT_EQ(ActiveUnit(), GL_TEXTURE0);
  EXPECT_EQ(MinFilterOnUnit(1), GL_LINEAR_MIPMAP_NEAREST);
  EXPECT_TRUE(LogLines().empty());

  // no such texture: the stand-in is bound as by TextureManager::Bind, and nothing is given back
  EXPECT_EQ(BeginLevelZeroRead("FBOMissing", 1), 0);
  const GLint standIn = MinFilterOnUnit(1);
  EndLevelZeroRead(1, 0);
  EXPECT_EQ(MinFilterOnUnit(1), standIn);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{std::string(Messages::kLogNoBind) + " - FBOMissing"}));
}

}  // namespace
