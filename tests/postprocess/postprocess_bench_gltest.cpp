// Cost of the shared passes on this machine's GL, at the default display mode (1920 x 1200, band
// 1920 x 1080). Not run by default; from the build folder run
//   bash ../scripts/with-display.sh tests/gl_tests --gtest_also_run_disabled_tests
//        --gtest_filter='PostProcessBench*'
#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "postprocess/postprocess.h"
#include "postprocess/screen_quad.h"
#include "resources/render_targets.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

class PostProcessBench : public gltest::GlTest {
 protected:
  LaunchSettings Settings() const override {
    LaunchSettings settings = gltest::SmallSettings();
    const DisplayMode& mode = kDisplayModes[kDefaultDisplayModeRow];
    settings.width = mode.width;
    settings.height = mode.height;
    settings.letterboxOffset = mode.letterboxOffset;
    settings.letterboxHeight = mode.letterboxHeight;
    return settings;
  }
};

// Calls the pass once untimed, then waits with glFinish so that queued work and first-use costs
// stay outside the timing. After the timed loop it waits again, because GL calls can return before
// the GPU is done. The result is the mean per run: for example, 10 runs taking 25 ms give 2.5.
double MillisecondsPerRun(int runs, const std::function<void()>& pass) {
  pass();  // warm up: shader variants, first-use allocations
  glFinish();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) pass();
  glFinish();
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / runs;
}

TEST_F(PostProcessBench, DISABLED_PassesAtTheDefaultDisplayMode) {
  // Links the release folder's shaders into the scratch data folder, because LoadAll needs them
  // there.
  std::filesystem::create_directories("data");
  std::filesystem::create_directory_symlink(std::filesystem::path(DEMO_RELEASE_DIR) / "data" / "shaders",
                                            "data/shaders");
  ASSERT_TRUE(LoadAll());
  // Fills the source target with one flat colour, so every pass reads defined content, then binds
  // the window's framebuffer again.
  BindTarget("FBOFullScreen");
  glClearColor(0.2f, 0.3f, 0.4f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  const ShaderProgram* tv = ShaderManager::Get("tv");

  const int runs = 10;
  struct Row {
    const char* what;
    std::function<void()> pass;
  };
  // The rows run in this order, and later rows read what earlier rows wrote.
  const Row rows[] = {
      {"mipmap rebuild of one 1920 x 1080 target", [] {
         TextureManager::Bind("FBOFullScreen", 0);
         glGenerateMipmapEXT(GL_TEXTURE_2D);
       }},
      {"Blur, 4 pass pairs (down-samples included)",
       [] { PostProcess::Blur("FBOFullScreen", 4, 0.015f, 0.015f, 0.9f); }},
      {"RadialBlur, 100 samples", [] {
         PostProcess::RadialBlur("FBOFullScreen", 100, 0.005f, 1.0f, 0.84f, 2.65f, 0.5f, 0.5f);
       }},
      {"Combine into a 1920 x 1080 target", [] {
         BindTarget("FBOFullScreen_2");
         // Reads FBO256_2, which the Blur row above has already filled.
         PostProcess::Combine("FBOFullScreen", "FBO256_2", 0.5f);
         glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
       }},
      {"tv into the 1920 x 1080 band", [tv] {
         // The 1080-row band is centred in the 1200-row window, so its offset is (1200 - 1080) / 2
         // = 60.
         glViewport(0, 60, 1920, 1080);
         TextureManager::Bind("FBOFullScreen_2", 0);
         ShaderManager::Use(tv);
         ShaderManager::SetUniform1f(tv, "time", 1000.0f);
         ShaderManager::SetUniform1f(tv, "flash", 1.0f);
         DrawScreenQuad(false, true, 0, 0);
         ShaderManager::Use(nullptr);
       }},
  };
  std::printf("%-48s %10s\n", "pass", "ms / run");
  // Times each row on its own, then prints its name left-aligned in 48 columns next to its
  // milliseconds per run.
  for (const Row& row : rows) std::printf("%-48s %10.2f\n", row.what, MillisecondsPerRun(runs, row.pass));
}

}  // namespace
