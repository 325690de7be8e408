// music_levels: the music levels the scenes read from the shipped soundtrack, window by window.
// The music module plays "data/music.mp3" of the release folder on its offline clock and hands
// out the spectrum every frame exactly as it does to the scenes; each scene's level is the mean
// of its bins times its factor. Prints median, percentiles and peak per window; judges nothing.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/scene_table.h"
#include "app/system.h"
#include "core/scene.h"
#include "music/music_system.h"
#include "number_args.h"

namespace {

struct Options {
  std::string release = DEMO_RELEASE_DIR;
  double fps = 30.0;
  long traceFrom = -1, traceTo = -1;  // --trace: every frame's levels in this stretch instead
};

void PrintHelp() {
  std::puts(
      "usage: music_levels [--release DIR] [--fps N] [--trace FROM:TO]\n"
      "\n"
      "Plays DIR/data/music.mp3 (default: this build's release folder) through the demo's music\n"
      "module on its offline clock and takes the spectrum at every frame of N per second\n"
      "(default 30) of each scene window, as the scenes take it. For every window it prints the\n"
      "octopus glow's power (mean of bins 0-510 x 100, what the octopus and the credits add their\n"
      "glow with) and the level the window's own scene reads, each as 10th percentile, median,\n"
      "90th percentile and peak over the window's frames.\n"
      "\n"
      "--trace  prints every frame's levels from FROM to TO ms instead, one line a frame: the\n"
      "         clock, the octopus power and the level of the scene whose window holds it.");
}

bool Parse(int argc, char** argv, Options* o) {
  std::string problem;
  auto fail = [&problem]() {
    std::fprintf(stderr, "music_levels: %s\n", problem.c_str());
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (arg == "--release" && hasValue) {
      o->release = argv[++i];
    } else if (arg == "--fps" && hasValue) {
      if (!args::ParseReal(arg, argv[++i], 1.0, 1000.0, &o->fps, &problem)) return fail();
    } else if (arg == "--trace" && hasValue) {
      // FROM:TO, whole ms within the demo
      const std::string text = argv[++i];
      const size_t colon = text.find(':');
      if (colon == std::string::npos) {
        problem = "--trace wants FROM:TO in ms, not " + text;
        return fail();
      }
      if (!args::ParseWhole("--trace's FROM", text.substr(0, colon).c_str(), 0, long(System::kDemoEnd),
                            &o->traceFrom, &problem) ||
          !args::ParseWhole("--trace's TO", text.substr(colon + 1).c_str(), o->traceFrom, long(System::kDemoEnd),
                            &o->traceTo, &problem)) {
        return fail();
      }
    } else {
      std::fprintf(stderr, "music_levels: unknown argument %s (try --help)\n", arg.c_str());
      return false;
    }
  }
  return true;
}

// A music level: the mean of bins first..last times a factor.
struct Level {
  const char* name;   // in --trace lines
  const char* label;  // in the table
  int first, last;
  float factor;
};
constexpr Level kOctopusPower = {"power", "octopus power (bins 0-510 x 100)", 0, 510, 100.0f};

// The level each scene reads beside the octopus power; scenes reading none are absent.
struct SceneLevel {
  const char* scene;
  Level level;
};
const SceneLevel kSceneLevels[] = {
    {"tetras", {"size", "tetras size (bins 23-115 x 50)", 23, 115, 50.0f}},
    {"medusas", {"glow", "medusas glow (bins 23-115 x 240)", 23, 115, 240.0f}},
    {"kernel", {"size", "kernel size (bins 0-510 x 50)", 0, 510, 50.0f}},
    {"creditos", {"wobble", "credits wobble (bins 23-115 x 100)", 23, 115, 100.0f}},
};

// The octopus power first, then the scene's own level when it reads one.
std::vector<Level> LevelsOf(const std::string& scene) {
  std::vector<Level> levels = {kOctopusPower};
  for (const SceneLevel& s : kSceneLevels)
    if (scene == s.scene) levels.push_back(s.level);
  return levels;
}

float Read(const Level& level, const float* bins) {
  float sum = 0.0f;  // in single precision and bin order, as the scenes add them
  for (int k = level.first; k <= level.last; ++k) sum += bins[k];
  return sum / float(level.last - level.first + 1) * level.factor;
}

struct Figures {
  float p10, median, p90, peak;
};

Figures Summarise(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  auto at = [&values](double p) { return values[std::min(values.size() - 1, size_t(p * double(values.size())))]; };
  return {at(0.1), at(0.5), at(0.9), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) return args::kExitBadCommandLine;
  if (chdir(o.release.c_str()) != 0) {
    std::fprintf(stderr, "music_levels: cannot enter the release folder %s\n", o.release.c_str());
    return 1;
  }
  // no demo.log is opened: the release folder's log stays the last run's
  MusicSystem::UseOfflineClock(true);
  if (!MusicSystem::Init() || !MusicSystem::Load("music.mp3")) {
    std::fprintf(stderr, "music_levels: the music module cannot read %s/data/music.mp3\n", o.release.c_str());
    return 1;
  }
  MusicSystem::Play(0.0f);
  RegisterScenes();

  std::printf("music_levels: %s/data/music.mp3 (%u ms), the spectrum at %.0f frames a second\n", o.release.c_str(),
              MusicSystem::GetLength(), o.fps);
  float bins[MusicSystem::kSpectrumSize];
  if (o.traceFrom >= 0) {
    for (int frame = 0;; ++frame) {
      const double ms = double(o.traceFrom) + double(frame) * 1000.0 / o.fps;
      if (ms > double(o.traceTo)) break;
      MusicSystem::SetOfflineTime(uint32_t(ms));
      MusicSystem::GetSpectrum(bins);
      std::printf("%8u", uint32_t(ms));
      for (const SceneEntry& entry : System::Scenes()) {
        if (uint32_t(ms) < entry.start || uint32_t(ms) > entry.end) continue;
        for (const Level& level : LevelsOf(entry.name)) std::printf("  %s %.3f", level.name, double(Read(level, bins)));
      }
      std::printf("\n");
    }
    MusicSystem::Release();
    return 0;
  }
  std::printf("%-9s %-13s %-36s %7s %7s %7s %7s\n", "window", "ms", "level", "p10", "median", "p90", "peak");
  for (const SceneEntry& entry : System::Scenes()) {
    const std::vector<Level> levels = LevelsOf(entry.name);
    std::vector<std::vector<float>> values(levels.size());
    for (int frame = 0;; ++frame) {
      const double ms = double(entry.start) + double(frame) * 1000.0 / o.fps;
      if (ms > double(entry.end)) break;
      MusicSystem::SetOfflineTime(uint32_t(ms));
      MusicSystem::GetSpectrum(bins);
      for (size_t i = 0; i < levels.size(); ++i) values[i].push_back(Read(levels[i], bins));
    }
    const std::string window = std::to_string(entry.start) + "-" + std::to_string(entry.end);
    for (size_t i = 0; i < levels.size(); ++i) {
      const Figures f = Summarise(values[i]);
      std::printf("%-9s %-13s %-36s %7.3f %7.3f %7.3f %7.3f\n", i == 0 ? entry.name.c_str() : "",
                  i == 0 ? window.c_str() : "", levels[i].label, double(f.p10), double(f.median), double(f.p90),
                  double(f.peak));
    }
  }
  MusicSystem::Release();
  return 0;
}
