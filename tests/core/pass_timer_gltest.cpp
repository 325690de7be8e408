// The pass timer behind the frame-cost bench: the boundaries the targets and the programs cross
// split a frame into passes named "target / program", in the order they first ran, each with
// the number of times the frame entered it and its time.
#include "core/pass_timer.h"

#include <GL/glew.h>

#include <chrono>

#include "postprocess/screen_quad.h"
#include "resources/render_targets.h"
#include "resources/shader_manager.h"
#include "support/gl_harness.h"

namespace {

class PassTimerTest : public gltest::GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    gltest::WriteShaderPair("grey", gltest::kQuadVertexShader,
                            "#version 120\nvoid main() { gl_FragColor = vec4(0.5); }\n");
    ASSERT_TRUE(ShaderManager::Load());
    CreateFBOs();
    CreateTargetTextures();
    grey = ShaderManager::Get("grey");
    ASSERT_NE(grey, nullptr);
  }
  void TearDown() override {
    PassTimer::Stop();
    GlTest::TearDown();
  }

  // A frame of the usual shape: a target drawn plainly, then through a program, then the window
  // through the program; the first target once more.
  void Frame(int quadsThroughProgram) {
    BindTarget("FBOFullScreen");
    DrawScreenQuad(true, false, 0.0f, 0.0f);
    ShaderManager::Use(grey);
    for (int i = 0; i < quadsThroughProgram; ++i) DrawScreenQuad(true, false, 0.0f, 0.0f);
    ShaderManager::Use(nullptr);
    UnbindTarget();
    ShaderManager::Use(grey);
    DrawScreenQuad(true, false, 0.0f, 0.0f);
    ShaderManager::Use(nullptr);
    BindTarget("FBOFullScreen");
    DrawScreenQuad(true, false, 0.0f, 0.0f);
    UnbindTarget();
  }

  const ShaderProgram* grey = nullptr;
};

TEST_F(PassTimerTest, SplitsTheFrameAtTargetsAndPrograms) {
  PassTimer::Start();
  const auto start = std::chrono::steady_clock::now();
  Frame(20);
  const std::vector<PassTimer::Pass> passes = PassTimer::Stop();
  const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(PassTimer::Running());

  struct Expected {
    const char* name;
    int runs;
  };
  const Expected expected[] = {
      {"window / fixed pipeline", 4},         // at the start, around the window's program, at the end
      {"FBOFullScreen / fixed pipeline", 3},  // around its program, and bound once more
      {"FBOFullScreen / grey", 1},
      {"window / grey", 1},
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
  // twenty quads over the target cost more than the one over the window through the same program
  EXPECT_GT(passes[2].ms, passes[3].ms);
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
