// Cost of a jellyfish frame on this machine's GL, against one plain full-band textured blended
// pass measured in the same run ("pass equivalents"), at display rows 0 (640 x 480) and 7
// (1920 x 1200). Not run by default; from the build folder run
//   bash ../scripts/with-display.sh tests/gl_tests --gtest_also_run_disabled_tests
//        --gtest_filter='MedusasBench*'
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/launch_settings.h"
#include "core/scene_table.h"
#include "core/system.h"
#include "postprocess/screen_quad.h"
#include "resources/texture_manager.h"
#include "scenes/scene_gl.h"
#include "support/gl_harness.h"

namespace {

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

template <typename Fn>
double Milliseconds(Fn fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  glFinish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class MedusasBenchBase : public gltest::SystemTest {
 protected:
  virtual int Row() const = 0;
  LaunchSettings Settings() const override { return gltest::SettingsAtRow(Row()); }
  void Run() {
    ASSERT_TRUE(started);
    RegisterScenes();
    ASSERT_TRUE(System::InitScenes());

    // 60 fps frames with all four jellyfish in view: four seconds, one at the large mode
    constexpr uint32_t kFrom = 113000;
    const uint32_t kFrames = Row() == 0 ? 240 : 60;
    std::vector<double> frames;
    for (uint32_t n = 0; n < kFrames; ++n) {
      const uint32_t t = kFrom + uint32_t(std::lround(n * 1000.0 / 60.0));
      frames.push_back(Milliseconds([&] { DrawFrameAt(t); }));
    }

    // one plain textured, blended pass over the band
    std::vector<double> plain;
    for (int n = 0; n < 60; ++n) {
      plain.push_back(Milliseconds([] {
        SetLetterbox();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        TextureManager::Bind("FBOFullScreen_3", 0);
        DrawScreenQuad(false, true, 0.0f, 0.0f);
      }));
    }
    const double pass = Percentile(plain, 0.5);
    const double median = Percentile(frames, 0.5), p95 = Percentile(frames, 0.95);
    std::printf("medusas at display row %d (%d x %d): median %.2f ms, 95th percentile %.2f ms over %u frames;\n"
                "  one plain band pass %.3f ms: median %.1f, 95th percentile %.1f pass equivalents\n",
                Row(), launchSettings.width, launchSettings.height, median, p95, kFrames, pass, median / pass,
                p95 / pass);
  }
};

class MedusasBenchRow0 : public MedusasBenchBase {
 protected:
  int Row() const override { return 0; }
};
class MedusasBenchRow7 : public MedusasBenchBase {
 protected:
  int Row() const override { return 7; }
};

TEST_F(MedusasBenchRow0, DISABLED_FrameCost) { Run(); }
TEST_F(MedusasBenchRow7, DISABLED_FrameCost) { Run(); }

}  // namespace
