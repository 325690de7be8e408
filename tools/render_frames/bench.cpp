#include "bench.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/launch_settings.h"
#include "core/fixed_steps.h"
#include "offline/offline_player.h"
#include "core/system.h"
#include "postprocess/screen_quad.h"
#include "resources/texture_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t i = size_t(std::lround(p * double(values.size() - 1)));
  return values[std::min(i, values.size() - 1)];
}

// One plain pass: a band-sized picture drawn over the whole band with additive blending, the
// cheapest thing every scene does several times a frame. The picture is the bench's own texture,
// read with plain linear filtering: a scene's target keeps the mipmapped filter it was left with,
// a quarter dearer on the software renderer, and would flatter the ratio. Timed after every frame
// of the stretch, so that frames and passes see the same load on a shared machine.
GLuint plainTexture = 0;

void MakePlainTexture() {
  const std::vector<unsigned char> grey(size_t(launchSettings.width) * size_t(launchSettings.letterboxHeight) * 4, 64);
  glGenTextures(1, &plainTexture);
  glBindTexture(GL_TEXTURE_2D, plainTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, launchSettings.width, launchSettings.letterboxHeight, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, grey.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The same pass after every scene: whatever a scene leaves enabled (texturing on other units,
// alpha test, fog) is off for it, and the scene gets its state back afterwards.
void PreparePlainPass() {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glUseProgram(0);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glViewport(0, launchSettings.letterboxOffset, launchSettings.width, launchSettings.letterboxHeight);
  for (GLenum cap : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_FOG, GL_LIGHTING,
                     GL_CULL_FACE, GL_DITHER, GL_COLOR_LOGIC_OP, GL_POLYGON_SMOOTH}) {
    glDisable(cap);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  for (GLint unit = units - 1; unit >= 0; --unit) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glDisable(GL_TEXTURE_2D);
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, plainTexture);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glFinish();
}

// Times `count` plain passes, each finished, into `times`.
void TimePlainPasses(int count, std::vector<double>* times) {
  PreparePlainPass();
  for (int i = 0; i < count; ++i) {
    const Clock::time_point start = Clock::now();
    DrawScreenQuad(false, true, 0.0f, 0.0f);
    glFinish();
    times->push_back(Millis(start, Clock::now()));
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glPopAttrib();
}

}  // namespace

bool RunBench(const BenchOptions& o) {
  std::vector<SceneEntry> entries;
  for (const SceneEntry& entry : System::Scenes()) {
    if (o.scenes.empty() || std::find(o.scenes.begin(), o.scenes.end(), entry.name) != o.scenes.end()) {
      entries.push_back(entry);
    }
  }
  for (const std::string& name : o.scenes) {
    if (std::none_of(entries.begin(), entries.end(), [&](const SceneEntry& e) { return e.name == name; })) {
      std::fprintf(stderr, "render-frames: no scene called '%s'\n", name.c_str());
      return false;
    }
  }

  std::printf("bench at %dx%d (band %dx%d), %.0f fps, %u ms in the middle of each window\n",
              launchSettings.width, launchSettings.height, launchSettings.width, launchSettings.letterboxHeight,
              o.fps, o.stretchMs);
  std::printf("%-10s %13s %7s %10s %8s %9s %12s %10s\n", "scene", "stretch (ms)", "frames", "median ms", "p95 ms",
              "pass ms", "median pass", "p95 pass");
  MakePlainTexture();
  for (const SceneEntry& entry : entries) {
    const uint32_t length = std::min(o.stretchMs, entry.end - entry.start);
    // the stretch's frames on the play's grid, the scene in the state the play has there
    const int64_t first = FrameGrid::FirstAtOrAfter(entry.start + (entry.end - entry.start - length) / 2, o.fps);
    const uint32_t from = FrameGrid::TimeOf(first, o.fps);
    OfflinePlayer::Seek(from);
    std::vector<double> frames, passes;
    for (long n = 0;; ++n) {
      const uint32_t t = FrameGrid::TimeOf(first + n, o.fps);
      if (t > from + length) break;
      glFinish();
      const Clock::time_point start = Clock::now();
      const uint64_t before = OfflinePlayer::FramesRun();
      OfflinePlayer::PlayTo(t);
      glFinish();
      if (OfflinePlayer::FramesRun() != before + 1) {
        std::fprintf(stderr, "render-frames: the player ran %llu frames for one step of the bench\n",
                     (unsigned long long)(OfflinePlayer::FramesRun() - before));
        return false;
      }
      if (n >= o.warmUpFrames) {
        frames.push_back(Millis(start, Clock::now()));
        TimePlainPasses(3, &passes);
      }
    }
    const double pass = Percentile(passes, 0.5);
    const double median = Percentile(frames, 0.5), p95 = Percentile(frames, 0.95);
    std::printf("%-10s %6u-%-6u %7zu %10.2f %8.2f %9.3f %12.1f %10.1f\n", entry.name.c_str(), from, from + length,
                frames.size(), median, p95, pass, median / pass, p95 / pass);
    std::fflush(stdout);
  }
  glDeleteTextures(1, &plainTexture);
  return true;
}
