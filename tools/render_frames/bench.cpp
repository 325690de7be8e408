#include "bench.h"

#include <GL/glew.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

#include "app/system.h"
#include "core/fixed_steps.h"
#include "core/launch_settings.h"
#include "core/pass_timer.h"
#include "gl/draw_state.h"
#include "gl/matrices.h"
#include "gl/programs.h"
#include "gl/render_target.h"
#include "gl/screen_quad.h"
#include "offline/offline_player.h"
#include "resources/texture_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Process CPU time, the software renderer's threads included: on a shared machine the wall clock
// of a frame also counts the time the process waited for a core, the CPU time only the work.
double CpuMillis() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t i = size_t(std::lround(p * double(values.size() - 1)));
  return values[std::min(i, values.size() - 1)];
}

double Mean(const std::vector<double>& values) {
  return values.empty() ? 0.0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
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

// The same pass after every scene, drawn the way the scenes draw: the picture band of the window,
// no scissor, the plain texture added through the layer's textured program.
void PreparePlainPass() {
  UnbindTarget();
  glViewport(0, launchSettings.letterboxOffset, launchSettings.width, launchSettings.letterboxHeight);
  glDisable(GL_SCISSOR_TEST);
  SetDrawState(kBlendAdd);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, plainTexture);  // its sampling set where it was made
  glFinish();
}

// Times `count` plain passes, each finished, into `times` (wall clock) and `cpuTimes`.
void TimePlainPasses(int count, std::vector<double>* times, std::vector<double>* cpuTimes) {
  PreparePlainPass();
  for (int i = 0; i < count; ++i) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = CpuMillis();
    DrawScreenQuad(TexturedProgram(), false, true);
    glFinish();
    times->push_back(Millis(start, Clock::now()));
    cpuTimes->push_back(CpuMillis() - cpuStart);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

struct Frame {
  uint32_t clock;
  double ms, cpuMs;
};

// Plays the frame at `clock` (exactly one: the player runs none in between) and times it, the GL
// drained before and after. False when the player ran another count of frames.
bool TimeFrame(uint32_t clock, Frame* frame) {
  glFinish();
  const Clock::time_point start = Clock::now();
  const double cpuStart = CpuMillis();
  const uint64_t before = OfflinePlayer::FramesRun();
  OfflinePlayer::PlayTo(clock);
  glFinish();
  *frame = Frame{clock, Millis(start, Clock::now()), CpuMillis() - cpuStart};
  if (OfflinePlayer::FramesRun() != before + 1) {
    std::fprintf(stderr, "render-frames: the player ran %llu frames for one step of the bench\n",
                 (unsigned long long)(OfflinePlayer::FramesRun() - before));
    return false;
  }
  return true;
}

struct SceneFigures {
  std::string name;
  uint32_t from = 0, to = 0;
  std::vector<Frame> opening, stretch;  // the window's first frames; the middle stretch, warm-up first
  std::vector<double> passes, cpuPasses;  // plain passes timed between the stretch's frames
  std::vector<std::vector<PassTimer::Pass>> breakdown;  // frames timed pass by pass
};

// The window's first frames, then the stretch with plain passes between its frames, then a few
// frames timed pass by pass: every frame on the play's grid, the scene in the state a play has there.
bool Measure(const SceneEntry& entry, const BenchOptions& o, SceneFigures* f) {
  f->name = entry.name;
  const uint32_t length = std::min(o.stretchMs, entry.end - entry.start);

  // the scene meets its window as in the demo, with the state its Init left
  const int64_t opening = FrameGrid::FirstAtOrAfter(entry.start, o.fps);
  OfflinePlayer::Seek(FrameGrid::TimeOf(opening, o.fps));
  for (int n = 0; n < o.openingFrames; ++n) {
    const uint32_t t = FrameGrid::TimeOf(opening + n, o.fps);
    if (t > entry.end) break;
    Frame frame;
    if (!TimeFrame(t, &frame)) return false;
    f->opening.push_back(frame);
  }

  const int64_t first = FrameGrid::FirstAtOrAfter(entry.start + (entry.end - entry.start - length) / 2, o.fps);
  f->from = FrameGrid::TimeOf(first, o.fps);
  f->to = f->from + length;
  OfflinePlayer::Seek(f->from);
  int64_t n = 0;
  for (;; ++n) {
    const uint32_t t = FrameGrid::TimeOf(first + n, o.fps);
    if (t > f->to) break;
    Frame frame;
    if (!TimeFrame(t, &frame)) return false;
    f->stretch.push_back(frame);
    if (n >= o.warmUpFrames) TimePlainPasses(3, &f->passes, &f->cpuPasses);
  }

  for (int i = 0; i < o.passFrames; ++i, ++n) {
    const uint32_t t = FrameGrid::TimeOf(first + n, o.fps);
    if (t > entry.end) break;
    PassTimer::Start();
    OfflinePlayer::PlayTo(t);
    f->breakdown.push_back(PassTimer::Stop());
  }
  return true;
}

void PrintRow(const SceneFigures& f, const BenchOptions& o) {
  std::vector<double> ms, cpu, all;
  for (size_t i = 0; i < f.stretch.size(); ++i) {
    all.push_back(f.stretch[i].ms);
    if (int(i) < o.warmUpFrames) continue;
    ms.push_back(f.stretch[i].ms);
    cpu.push_back(f.stretch[i].cpuMs);
  }
  const double pass = Percentile(f.passes, 0.5);
  const double median = Percentile(ms, 0.5), p95 = Percentile(ms, 0.95);
  const double cpuMedian = Percentile(cpu, 0.5);
  Frame worst{0, 0.0, 0.0};
  double worstCpu = 0.0;
  for (const std::vector<Frame>* frames : {&f.opening, &f.stretch}) {
    for (const Frame& frame : *frames) {
      if (frame.ms > worst.ms) worst = frame;
      worstCpu = std::max(worstCpu, frame.cpuMs);
    }
  }
  const double first = f.opening.empty() ? 0.0 : f.opening.front().ms;
  const double cpuPass = Percentile(f.cpuPasses, 0.5);
  std::printf("%-10s %6u-%-6u %7zu %10.2f %8.2f %9.3f %12.1f %10.1f %10.1f %9.2f %9.2f %8.1f %7u %8.2f %8.1f %9.1f\n",
              f.name.c_str(), f.from, f.to, ms.size(), median, p95, pass, median / pass, p95 / pass,
              Mean(all) / pass, first, worst.ms, worst.ms / median, worst.clock, cpuMedian,
              cpuMedian > 0.0 ? worstCpu / cpuMedian : 0.0, cpuPass > 0.0 ? cpuMedian / cpuPass : 0.0);
}

// Each pass's median over the frames timed pass by pass, in the order the frame runs them.
void PrintBreakdown(const SceneFigures& f, double plainPass) {
  if (f.breakdown.empty()) return;
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> ms, cpuMs;
  std::map<std::string, int> runs;
  for (const std::vector<PassTimer::Pass>& frame : f.breakdown) {
    for (const PassTimer::Pass& pass : frame) {
      if (!ms.count(pass.name)) order.push_back(pass.name);
      ms[pass.name].push_back(pass.ms);
      cpuMs[pass.name].push_back(pass.cpuMs);
      runs[pass.name] = std::max(runs[pass.name], pass.runs);
    }
  }
  // a frame that did not run a pass spent nothing in it
  auto median = [&](std::vector<double> values) {
    values.resize(f.breakdown.size(), 0.0);
    return Percentile(values, 0.5);
  };
  std::vector<double> medians, cpuMedians;
  for (const std::string& name : order) {
    medians.push_back(median(ms[name]));
    cpuMedians.push_back(median(cpuMs[name]));
  }
  const double total = std::accumulate(medians.begin(), medians.end(), 0.0);
  std::printf("  %s, pass by pass (median of %zu frames, each pass waited for; sum %.2f ms, %.1f passes):\n",
              f.name.c_str(), f.breakdown.size(), total, total / plainPass);
  for (size_t i = 0; i < order.size(); ++i) {
    std::printf("    %-52s %2dx %8.2f ms %7.1f pass %5.1f %% %8.2f cpu ms\n", order[i].c_str(), runs[order[i]],
                medians[i], medians[i] / plainPass, total > 0.0 ? 100.0 * medians[i] / total : 0.0, cpuMedians[i]);
  }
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

  std::printf("bench at %dx%d (band %dx%d), %.0f fps: the first %d frames of each window, then %u ms in its\n"
              "middle (the first %d left out of median and p95; all in the mean), then %d frames pass by pass\n",
              launchSettings.width, launchSettings.height, launchSettings.width, launchSettings.letterboxHeight,
              o.fps, o.openingFrames, o.stretchMs, o.warmUpFrames, o.passFrames);
  std::printf("%-10s %13s %7s %10s %8s %9s %12s %10s %10s %9s %9s %8s %7s %8s %8s %9s\n", "scene", "stretch (ms)",
              "frames", "median ms", "p95 ms", "pass ms", "median pass", "p95 pass", "mean pass", "first ms",
              "worst ms", "x median", "at", "cpu ms", "x median", "cpu pass");
  MakePlainTexture();
  std::vector<SceneFigures> figures;
  for (const SceneEntry& entry : entries) {
    figures.emplace_back();
    if (!Measure(entry, o, &figures.back())) return false;
    PrintRow(figures.back(), o);
    std::fflush(stdout);
  }
  std::printf("(first: the window's first frame; worst: of its first frames and the stretch, with its clock and\n"
              "over the stretch's median; cpu: the process's CPU time, the renderer's threads included,\n"
              "its median over the median CPU time of the plain pass in cpu pass, less swayed by a busy machine)\n");
  for (const SceneFigures& f : figures) PrintBreakdown(f, Percentile(f.passes, 0.5));
  glDeleteTextures(1, &plainTexture);
  return true;
}
