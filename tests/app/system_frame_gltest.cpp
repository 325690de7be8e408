// The whole System started the way the demo starts it, with one scene on the timeline: the
// harness that the scene tests use, checked end to end.
#include <GL/glew.h>

#include "app/system.h"
#include "resources/shader_manager.h"
#include "support/gl_harness.h"

namespace {

// Fills the letterbox band with a colour that tells the clock it was drawn at.
class ClockScene : public Scene {
 public:
  int Init() override { return 1; }
  void Update() override { ++updates; }
  void Render() override {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, launchSettings.width, launchSettings.height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, launchSettings.letterboxOffset, launchSettings.width, launchSettings.letterboxHeight);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(float(currentTime % 256) / 255.0f, progress, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  int updates = 0;
};

class SystemFrameTest : public gltest::SystemTest {};

TEST_F(SystemFrameTest, FramesAreDrawnAtTheClockTheTestSets) {
  ASSERT_TRUE(started);
  ClockScene scene;
  System::AddScene(&scene, "clock", 1000, 2000);
  ASSERT_TRUE(System::InitScenes());
  // the post-processing programs are in place for the scenes
  EXPECT_NE(ShaderManager::Get("blur_x"), nullptr);

  DrawFrameAt(1100);
  EXPECT_EQ(System::time, 1100u);
  EXPECT_EQ(scene.currentTime, 1100u);
  EXPECT_EQ(scene.updates, 1);
  const gltest::Image window = gltest::ReadBackBuffer();
  gltest::SaveBackBufferPng("system_frame_1100.png");
  EXPECT_EQ(window.At(160, 120).r, 1100 % 256);       // inside the band
  EXPECT_NEAR(window.At(160, 120).g, 0.1 * 255, 1);   // progress 0.1
  EXPECT_EQ(window.At(160, 10).r, 0);                 // the bar below it
  EXPECT_EQ(window.At(160, 230).r, 0);                // the bar above it

  DrawFrameAt(2500);  // outside the window: no scene runs
  EXPECT_EQ(scene.updates, 1);
}

}  // namespace
