// The pass timer behind the frame-cost bench: the boundaries the targets and the programs cross
// split a frame into passes named "target / program", in the order they first ran, each with
// the number of times the frame entered it and its time.
#include "core/pass_timer.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>

#include "gl/render_target.h"
#include "gl/screen_quad.h"
#include "resources/shader_manager.h"
#include "support/gl_harness.h"

namespace {

class PassTimerTest : public gltest::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    gltest::WriteShaderPair("grey", gltest::kQuadVertexShader, "void main() { fragColour = vec4(0.5); }\n");
    gltest::WriteShaderPair("plain", gltest::kQuadVertexShader, "void main() { fragColour = vec4(1.0); }\n");
    ASSERT_TRUE(ShaderManager::Load());
    CreateFBOs();
    CreateTargetTextures();
    grey = ShaderManager::Get("grey");
    plain = ShaderManager::Get("plain");
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(plain, nullptr);
  }
  void TearDown() override {
    PassTimer::Stop();
    GlTest::TearDown();
  }

  // A frame of the usual shape: a target drawn plainly, then through a program, then the window
  // through the program; the first target once more, plainly.
  void Frame(int quadsThroughProgram) {
    BindTarget(Targets::kFullScreen);
    DrawScreenQuad(plain, true, false);
    for (int i = 0; i < quadsThroughProgram; ++i) DrawScreenQuad(grey, true, false);
    UnbindTarget();
    DrawScreenQuad(grey, true, false);
    ShaderManager::Use(nullptr);
    BindTarget(Targets::kFullScreen);
    DrawScreenQuad(plain, true, false);
    UnbindTarget();
  }

  const ShaderProgram* grey = nullptr;
  const ShaderProgram* plain = nullptr;
};

TEST_F(PassTimerTest, SplitsTheFrameAtTargetsAndPrograms) {
  // the frame's clock starts before the timer's and stops after it: a thread put aside between
  // the two readings must not make the passes look longer than the frame
  const auto start = std::chrono::steady_clock::now();
  PassTimer::Start();
  Frame(20);
  const std::vector<PassTimer::Pass> passes = PassTimer::Stop();
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(PassTimer::Running());

  struct Expected {
    const char* name;
    int runs;
  };
  const Expected expected[] = {
      {"window / fixed pipeline", 2},         // at the start, and after the window's program
      {"FBOFullScreen / fixed pipeline", 2},  // bound, before a program is made current, twice
      {"FBOFullScreen / plain", 2},
      {"FBOFullScreen / grey", 1},
      {"window / grey", 1},
      {"window / plain", 1},                  // at the end
  };
  ASSERT_EQ(passes.size(), std::size(expected));
  double sum = 0.0;
  for (size_t i = 0; i < passes.size(); ++i) {
    SCOPED_TRACE(passes[i].name);
    EXPECT_EQ(passes[i].name, expected[i].name);
    EXPECT_EQ(passes[i].runs, expected[i].runs);
    EXPECT_GE(passes[i].ms, 0.0);
    sum += passes[i].ms;
  }
  // the passes account for the frame: nothing counted twice, nothing beyond it
  EXPECT_LE(sum, wall + 1.0);
  // twenty quads over the target cost more than the one over the window through the same program.
  // Another process on the machine only ever adds to a pass, so the least of a few frames is
  // what each pass costs (one frame alone saw the window's one quad take 23 ms under load).
  double leastTarget = passes[3].ms, leastWindow = passes[4].ms;
  for (int run = 0; run < 4; ++run) {
    PassTimer::Start();
    Frame(20);
    const std::vector<PassTimer::Pass> again = PassTimer::Stop();
    ASSERT_EQ(again.size(), std::size(expected));
    leastTarget = std::min(leastTarget, again[3].ms);
    leastWindow = std::min(leastWindow, again[4].ms);
  }
  EXPECT_GT(leastTarget, leastWindow);
}

TEST_F(PassTimerTest, StoppedItCountsNothing) {
  Frame(1);
  EXPECT_FALSE(PassTimer::Running());
  EXPECT_TRUE(PassTimer::Stop().empty());
  // a new account starts empty, whatever the last one held
  PassTimer::Start();
  Frame(1);
  ASSERT_FALSE(PassTimer::Stop().empty());
  PassTimer::Start();
  EXPECT_EQ(PassTimer::Stop().size(), 1u);  // only the pass it stood in
}

}  // namespace
