/*
 * Makes the render targets in order, framebuffers with CreateFBOs and then textures with
 * CreateTargetTextures, and checks, through direct GL queries, what binding each Targets handle
 * leaves: the viewport, the depth renderbuffer's size, the colour attachment and framebuffer
 * completeness. Further tests draw into targets and read them back, and check that an incomplete
 * or textureless framebuffer is logged exactly once, when it is made, and draws nowhere.
 */
#include "gl/render_target.h"

#include <GL/glew.h>

#include "core/launch_settings.h"
#include "core/messages.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

using testutil::LogLines;

class RenderTargetsTest : public gltest::GlTest {};

// Equality and printing let EXPECT_EQ compare viewports and depth sizes and show both sides on
// failure.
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

// 0 means the window's own framebuffer is bound.
GLint Framebuffer() {
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  return bound;
}

// Queries the currently bound framebuffer, so a target has to be bound first; the value starts at
// 0 so that 0 is returned if the GL writes nothing.
GLint Attachment(GLenum attachment, GLenum what) {
  GLint value = 0;
  glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment, what, &value);
  return value;
}

// Leaves the depth renderbuffer bound as a side effect, and returns a Rect at 0, 0 so it compares
// directly with the expected viewport.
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
    // The manager's textures are released so that CreateTargetTextures makes them again at this
    // mode's sizes; neither step should leave a framebuffer bound.
    TextureManager::Release();
    ASSERT_TRUE(CreateFBOs());
    EXPECT_EQ(Framebuffer(), 0);
    CreateTargetTextures();
    EXPECT_EQ(Framebuffer(), 0);

    struct Target {
      const char* name;
      int width, height;
    };
    const Target targets[] = {
        {"FBO256", 256, 144},
        {"FBO256_2", 256, 144},
        {"FBO256_3", 256, 144},
        {"FBO512", 512, 288},
        {"FBOFullScreen", c.fullWidth, c.fullHeight},
        {"FBOFullScreen_2", c.fullWidth, c.fullHeight},
        {"FBOFullScreen_3", c.fullWidth, c.fullHeight},
    };
    for (const Target& t : targets) {
      Texture* texture = TextureManager::GetTexure(t.name);
      ASSERT_NE(texture, nullptr) << t.name;
      // the handle holds the same texture: no name is looked up when it is bound
      const RenderTarget* handle = nullptr;
      // Finds the handle by comparing names, then requires it to hold the very same Texture the
      // manager returns for that name.
      for (const RenderTarget& target : Targets::kAll) {
        if (std::string(target.name) == t.name) handle = &target;
      }
      ASSERT_NE(handle, nullptr) << t.name;
      EXPECT_EQ(handle->texture(), texture) << t.name;
      EXPECT_EQ(texture->width, t.width) << t.name;
      EXPECT_EQ(texture->height, t.height) << t.name;
      // A deliberately wrong viewport first, so the check below proves that the bind sets the
      // viewport itself.
      glViewport(3, 4, 5, 6);
      BindTarget(*handle);
      EXPECT_EQ(Viewport(), (Rect{0, 0, t.width, t.height})) << "row " << c.row << " " << t.name;
      EXPECT_EQ(DepthSize(), (Rect{0, 0, t.width, t.height})) << t.name;
      EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
                GLint(texture->id))
          << t.name;
      EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    }
    EXPECT_TRUE(LogLines().empty()) << "row " << c.row;
  }
  // Puts back the small settings that the later tests expect.
  launchSettings = gltest::SmallSettings();
}

TEST_F(RenderTargetsTest, BindSetsTheViewportAndUnbindingLeavesIt) {
  ASSERT_TRUE(CreateFBOs());
  CreateTargetTextures();
  glViewport(0, 0, 320, 240);
  BindTarget(Targets::k512);
  EXPECT_EQ(Viewport(), (Rect{0, 0, 512, 288}));
  UnbindTarget();
  EXPECT_EQ(Framebuffer(), 0);
  EXPECT_EQ(Viewport(), (Rect{0, 0, 512, 288}));  // the caller sets its own

  // Under the small settings the full-screen targets are 320 by 180.
  BindTarget(Targets::kFullScreen2);
  EXPECT_EQ(Viewport(), (Rect{0, 0, 320, 180}));
  EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
            GLint(TextureManager::GetTexure("FBOFullScreen_2")->id));

  // the 256 class: a framebuffer each, one depth buffer shared, each its own colour texture
  BindTarget(Targets::k256_2);
  // Noted so k256_3 can be shown to use a different framebuffer with the same depth renderbuffer.
  const GLint framebuffer = Framebuffer();
  const GLint depth = Attachment(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT);
  EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
            GLint(TextureManager::GetTexure("FBO256_2")->id));
  BindTarget(Targets::k256_3);
  EXPECT_NE(Framebuffer(), framebuffer);
  EXPECT_EQ(Attachment(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT), depth);
  EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
            GLint(TextureManager::GetTexure("FBO256_3")->id));
  EXPECT_EQ(Viewport(), (Rect{0, 0, 256, 144}));
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(RenderTargetsTest, DrawingLandsInTheBoundTexture) {
  ASSERT_TRUE(CreateFBOs());
  CreateTargetTextures();
  BindTarget(Targets::k256);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  BindTarget(Targets::k256_2);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Unbinds with a raw GL call, leaving the viewport at the 256 size.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

  const gltest::Image first = gltest::ReadTexture("FBO256");
  const gltest::Image second = gltest::ReadTexture("FBO256_2");
  EXPECT_EQ(first.At(100, 100).g, 255);
  EXPECT_EQ(first.At(100, 100).r, 0);
  // (255, 143) is the last pixel of a 256 by 144 target, so the red clear covered the whole
  // texture.
  EXPECT_EQ(second.At(255, 143).r, 255);
}

// An incomplete target is said once, when it is made; binding it asks nothing and says nothing.
TEST_F(RenderTargetsTest, IncompleteTargetIsSaidWhenMade) {
  ASSERT_TRUE(CreateFBOs());
  CreateTargetTextures();
  ASSERT_TRUE(LogLines().empty());
  // a texture name with no image behind it cannot be a colour buffer
  Texture empty{0, 0, nullptr, 0};
  glGenTextures(1, &empty.id);
  glBindTexture(GL_TEXTURE_2D, empty.id);
  glBindTexture(GL_TEXTURE_2D, 0);

  // Making the framebuffer leaves it bound, and the log line carries an empty detail after the " -
  // ".
  const GLuint framebuffer = CreateTargetFramebuffer(TargetSize::k256, &empty);
  EXPECT_EQ(Framebuffer(), GLint(framebuffer));
  const std::string line = std::string(Messages::kLogFboAttachment) + " - ";
  EXPECT_EQ(LogLines(), (std::vector<std::string>{line}));
  EXPECT_EQ(LogTimesSeen(Messages::kLogFboAttachment, ""), 1);
  // Binding every target afterwards must not raise the count above 1.
  for (const RenderTarget& target : Targets::kAll) BindTarget(target);
  UnbindTarget();
  EXPECT_EQ(LogTimesSeen(Messages::kLogFboAttachment, ""), 1);
  glDeleteFramebuffersEXT(1, &framebuffer);
  glDeleteTextures(1, &empty.id);
}

TEST_F(RenderTargetsTest, NullTextureDrawsIntoNoTexture) {
  // a target whose texture could not be made draws into no texture, not the one bound before
  ASSERT_TRUE(CreateFBOs());
  CreateTargetTextures();
  BindTarget(Targets::k512);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // The new framebuffer, left bound, has no colour attachment, so the red clear lands in no
  // texture and FBO512 keeps the blue from before.
  const GLuint framebuffer = CreateTargetFramebuffer(TargetSize::k512, nullptr);
  EXPECT_EQ(Attachment(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT), GL_NONE);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &framebuffer);
  EXPECT_EQ(gltest::ReadTexture("FBO512").At(10, 10).b, 255);
}

// A picture read back through a framebuffer of its own, as OpenGL ES reads pictures back.
TEST_F(RenderTargetsTest, ReadTexturePixelsReadsLevelZeroBack) {
  ASSERT_TRUE(CreateFBOs());
  CreateTargetTextures();
  BindTarget(Targets::k256_3);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // The scissor covers x 10 to 39 and y 20 to 59; (40, 20) and (10, 60) are the first pixels
  // outside it.
  glScissor(10, 20, 30, 40);
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  UnbindTarget();
  std::vector<unsigned char> rgba;
  ASSERT_TRUE(ReadTexturePixels(*Targets::k256_3.texture(), &rgba));
  ASSERT_EQ(rgba.size(), size_t(256 * 144 * 4));
  // Rows run from y 0 upward, 256 pixels each, with four bytes per pixel.
  auto at = [&](int x, int y, int c) { return int(rgba[(size_t(y) * 256 + size_t(x)) * 4 + size_t(c)]); };
  EXPECT_EQ(at(10, 20, 0), 255);
  // Green of 0.5 is 127.5 on the 0 to 255 scale, so either neighbour is accepted.
  EXPECT_NEAR(at(39, 59, 1), 128, 1);
  EXPECT_EQ(at(40, 20, 0), 0);
  EXPECT_EQ(at(10, 60, 0), 0);
  // Reading back leaves the window's framebuffer bound and gives the same bytes as the test
  // harness's own read-back.
  EXPECT_EQ(Framebuffer(), 0);
  EXPECT_EQ(gltest::ReadTexture("FBO256_3").rgba, std::vector<uint8_t>(rgba.begin(), rgba.end()));
}

}  // namespace
