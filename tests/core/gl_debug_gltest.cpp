// The GL debug mode on a real context: errors are caught, logged once per kind and place, and
// named with the scene and pass they happened in.
#include "core/gl_debug.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gl_harness.h"
#include "test_util.h"

namespace {

bool Has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

TEST(GlDebugTest, FirstErrorOfEachKindIsLoggedOnceWithItsSceneAndPass) {
  gltest::CloseHiddenWindow();  // the debug context is asked for when the window opens
  GlDebug::Enable(true);
  testutil::ScratchDir scratch;
  ASSERT_TRUE(gltest::OpenHiddenWindow(gltest::SmallSettings()));
  GlDebug::Start();
  if (GLEW_KHR_debug) {
    EXPECT_STREQ(GlDebug::Watcher(), "KHR_debug");
  }

  GlDebug::SetScene("tree");
  GlDebug::SetTarget("FBOFullScreen_3");
  GlDebug::SetProgram("dist");
  for (int i = 0; i < 3; ++i) glEnable(0x1234);  // GL_INVALID_ENUM, every frame of a pass
  GlDebug::SetProgram(nullptr);                  // the pass ends: its errors are charged to it
  glEnable(0x1234);                              // the same fault in the next pass
  glLineWidth(-1.0f);                            // GL_INVALID_VALUE
  GlDebug::SetScene(nullptr);
  glEnable(0x1234);  // outside every scene
  GlDebug::Stop();
  const int logged = GlDebug::ErrorsLogged();
  GlDebug::Enable(false);
  gltest::CloseHiddenWindow();

  const std::vector<std::string> lines = testutil::LogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(logged, 4);
  for (const std::string& line : lines) EXPECT_EQ(line.rfind("GL error  - ", 0), 0u) << line;
  EXPECT_TRUE(Has(lines[0], "GL_INVALID_ENUM") && Has(lines[0], "in tree, pass FBOFullScreen_3 / dist")) << lines[0];
  EXPECT_TRUE(Has(lines[1], "GL_INVALID_ENUM") && Has(lines[1], "in tree, pass FBOFullScreen_3 / fixed pipeline"))
      << lines[1];
  EXPECT_TRUE(Has(lines[2], "GL_INVALID_VALUE") && Has(lines[2], "in tree, pass FBOFullScreen_3 / fixed pipeline"))
      << lines[2];
  EXPECT_TRUE(Has(lines[3], "GL_INVALID_ENUM") && Has(lines[3], "in no scene")) << lines[3];
}

}  // namespace
