// Cost of the tetras frame and of its parts at display row 0 (640 x 480, band 640 x 360), in ms
// and in "pass equivalents": one plain full-band textured blended quad measured in the same run.
// Wall-clock and process CPU time both: on a machine shared with other work the wall clock
// of a long frame grows with the load while a short pass often runs in one slice, and the CPU
// time (the software rasteriser's threads included) tells the work apart from the waiting.
// Not run by default; from the build folder run
//   bash ../scripts/with-display.sh tests/gl_tests --gtest_also_run_disabled_tests
//        --gtest_filter='TetrasBench*'
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "core/launch_settings.h"
#include "core/scene_table.h"
#include "core/system.h"
#include "postprocess/postprocess.h"
#include "postprocess/screen_quad.h"
#include "resources/render_targets.h"
#include "resources/texture_manager.h"
#include "scenes/scene_gl.h"
#include "scenes/triangle/triangle_scene.h"
#include "support/gl_harness.h"

namespace {

struct Timing {
  double median, p95;  // wall clock, ms
  double cpuMedian;    // process CPU time, ms
};

double CpuMs() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// Each run timed on its own, the GL drained before and after it.
Timing Time(int runs, const std::function<void(int)>& run) {
  run(-1);  // warm up
  glFinish();
  std::vector<double> ms, cpu;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuMs();
    run(i);
    glFinish();
    cpu.push_back(CpuMs() - cpuStart);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], cpu[cpu.size() / 2]};
}

class TetrasBench : public gltest::ScenesTest {
 protected:
  void SetUp() override {
    TriangleScene::ResetProcessState();
    ScenesTest::SetUp();
  }
};

TEST_F(TetrasBench, DISABLED_FrameAndPassesAtDisplayRowZero) {
  for (uint32_t t = 88000; t < 88600; t += 40) DrawFrameAt(t);

  const int runs = 40;
  const Timing plain = Time(runs, [](int) {
    glViewport(0, launchSettings.letterboxOffset, launchSettings.width, launchSettings.letterboxHeight);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    TextureManager::Bind("FBOFullScreen_2", 0);
    DrawScreenQuad(false, true, 0, 0);
  });
  uint32_t clock = 88600;
  const Timing batched = Time(runs, [&](int) { DrawFrameAt(clock += 17); });
  System::options.render.reference = true;
  const Timing reference = Time(runs, [&](int) { DrawFrameAt(clock += 17); });
  System::options.render.reference = false;
  const Timing shafts = Time(runs, [](int) {
    PostProcess::RadialBlur("FBOFullScreen_2", 100, 0.005f, 1.0f, 0.84f, 2.65f, 0.5f, 0.5f);
  });
  const Timing glow = Time(runs, [](int) { PostProcess::Blur("FBOFullScreen", 4, 0.015f, 0.015f, 0.9f); });

  std::printf("tetras at %dx%d (band %d rows), %d runs each\n", launchSettings.width, launchSettings.height,
              launchSettings.letterboxHeight, runs);
  std::printf("  %-44s %9s %9s %7s %9s %7s\n", "", "median", "p95", "passes", "cpu", "passes");
  auto row = [&](const char* what, const Timing& t) {
    std::printf("  %-44s %6.2f ms %6.2f ms %7.1f %6.2f ms %7.1f\n", what, t.median, t.p95, t.median / plain.median,
                t.cpuMedian, t.cpuMedian / plain.cpuMedian);
  };
  row("plain full-band textured blended pass", plain);
  row("frame, batched field", batched);
  row("frame, reference (a draw per tetrahedron)", reference);
  row("light shafts: RadialBlur, 100 samples", shafts);
  row("glow: Blur, 4 pass pairs", glow);
  SUCCEED();
}

}  // namespace
