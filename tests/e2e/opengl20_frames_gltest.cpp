// A driver that offers exactly OpenGL 2.0 (Mesa told to offer no more: GLSL 1.10 only) gets the
// demo as any other: the frame renderer draws a moment in every scene window with it and without
// it, the two sets of frames must match and neither run may log a line (a program the 2.0 driver
// cannot build is logged and draws nothing useful).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "offline/frame_image.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// One moment well inside each scene window, in the order the demo plays them. The tetras' window
// opens on a white flash that fades step by step: two frames before 92000 let it go, so that
// the field itself is compared.
const uint32_t kTimes[] = {20000, 40000, 66000, 91000, 91500, 92000, 113000, 136000, 165000};

// The frame tests' tolerance: at most 0.5 % of the pixels off by more than 2 levels.
constexpr int kLevels = 2;
constexpr double kShare = 0.005;

struct Outcome {
  int exitCode = -1;
  std::string output;
};

// render-frames at display row 0 on a copy of the release folder, only the given times (no
// frames between them), with `environment` ("NAME=value ... ") set for it.
Outcome RenderFrames(const fs::path& folder, const std::string& environment, const std::string& options = "") {
  std::string command = "cd '" + folder.string() + "' && " + environment + "'" + DEMO_RENDER_FRAMES +
                        "' --release . --fps 0 --out frames" + options;
  for (uint32_t t : kTimes) command += " " + std::to_string(t);
  command += " > out.txt 2>&1 < /dev/null";
  const int status = std::system(command.c_str());
  Outcome run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = testutil::ReadText(folder / "out.txt");
  return run;
}

fs::path MakeCopy() {
  char pattern[] = "/tmp/demo-gl20-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  fs::copy(DEMO_RELEASE_DIR, folder, fs::copy_options::recursive);
  fs::remove(folder / "demo.log");
  return folder;
}

// Every frame of the two runs within the frame tests' tolerance, and none of them black.
void ExpectSameFrames(const fs::path& first, const fs::path& second) {
  for (uint32_t t : kTimes) {
    SCOPED_TRACE("frame at " + std::to_string(t) + " ms");
    const std::string name = "frames/frame_" + std::to_string(t) + ".png";
    const Image a = LoadImageFile((first / name).string());
    const Image b = LoadImageFile((second / name).string());
    ASSERT_TRUE(a.width > 0 && b.width > 0);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    long off = 0, lit = 0;
    int largest = 0;
    for (int y = 0; y < a.height; ++y) {
      for (int x = 0; x < a.width; ++x) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a.At(x, y)[c]) - int(b.At(x, y)[c])));
        largest = std::max(largest, worst);
        if (worst > kLevels) ++off;
        if (a.At(x, y).Brightest() > 24) ++lit;
      }
    }
    const double pixels = double(a.width) * a.height;
    std::printf("  %u ms: %.3f %% of pixels off by more than %d levels, largest %d; %.1f %% lit\n", t,
                100.0 * double(off) / pixels, kLevels, largest, 100.0 * double(lit) / pixels);
    EXPECT_LE(double(off) / pixels, kShare) << "largest difference " << largest;
    EXPECT_GT(double(lit) / pixels, 0.005) << "a black frame compares with anything";
  }
}

TEST(OpenGl20, EverySceneWindowDrawsAsWithTheFullDriver) {
  const fs::path full = MakeCopy(), limited = MakeCopy();
  const Outcome fullRun = RenderFrames(full, "");
  const Outcome limitedRun = RenderFrames(limited, "MESA_GL_VERSION_OVERRIDE=2.0 MESA_GLSL_VERSION_OVERRIDE=110 ");
  ASSERT_EQ(fullRun.exitCode, 0) << fullRun.output;
  ASSERT_EQ(limitedRun.exitCode, 0) << limitedRun.output;
  EXPECT_EQ(testutil::ReadText(full / "demo.log"), "");
  EXPECT_EQ(testutil::ReadText(limited / "demo.log"), "") << "the 2.0 driver logged while playing";

  ExpectSameFrames(full, limited);
  fs::remove_all(full);
  fs::remove_all(limited);
}

// The same demo on an OpenGL ES 3.0 context (the software renderer offers one): every window's
// frame as the OpenGL 2.0 driver draws it, and nothing logged. MESA_GLES_VERSION_OVERRIDE=2.0
// shows the run really asked for ES 3.0: offered only ES 2.0, it opens no window.
TEST(OpenGlEs30, EverySceneWindowDrawsAsOnOpenGl20) {
  const fs::path limited = MakeCopy(), es = MakeCopy(), es2 = MakeCopy();
  const Outcome limitedRun = RenderFrames(limited, "MESA_GL_VERSION_OVERRIDE=2.0 MESA_GLSL_VERSION_OVERRIDE=110 ");
  const Outcome esRun = RenderFrames(es, "", " --gles");
  ASSERT_EQ(limitedRun.exitCode, 0) << limitedRun.output;
  ASSERT_EQ(esRun.exitCode, 0) << esRun.output;
  EXPECT_EQ(testutil::ReadText(limited / "demo.log"), "");
  EXPECT_EQ(testutil::ReadText(es / "demo.log"), "") << "the OpenGL ES run logged while playing";
  ExpectSameFrames(limited, es);

  std::string command = "cd '" + es2.string() + "' && MESA_GLES_VERSION_OVERRIDE=2.0 '" + DEMO_RENDER_FRAMES +
                        "' --release . --gles --fps 0 --out frames 20000 > out.txt 2>&1 < /dev/null";
  const int status = std::system(command.c_str());
  EXPECT_NE(WIFEXITED(status) ? WEXITSTATUS(status) : 0, 0) << "an ES 2.0 context was enough: the run did not ask for ES 3.0";
  EXPECT_FALSE(fs::exists(es2 / "frames/frame_20000.png"));
  fs::remove_all(limited);
  fs::remove_all(es);
  fs::remove_all(es2);
}

}  // namespace
