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

#include "core/demo_clock.h"
#include "music/music_system.h"
#include "scenes/music_level.h"
#include "scenes/scene_windows.h"
#include "number_args.h"

namespace {

// Filled by Parse from the command line; traceFrom below 0 means no --trace was given, so main
// prints the per-window table.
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

// Walks argv once; an option given as the last argument has no value and falls through to the
// unknown-argument branch. Returns false after printing the reason, except --help, which prints
// the usage and exits with 0.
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
      // The rate is checked against the bounds 1 and 1000, which keeps the per-frame step 1000 /
      // fps finite and at least one millisecond.
      if (!args::ParseReal(arg, argv[++i], 1.0, 1000.0, &o->fps, &problem)) return fail();
    } else if (arg == "--trace" && hasValue) {
      // FROM:TO, whole ms within the demo
      const std::string text = argv[++i];
      const size_t colon = text.find(':');
      if (colon == std::string::npos) {
        problem = "--trace wants FROM:TO in ms, not " + text;
        return fail();
      }
      // TO's lower bound is the FROM just parsed, so FROM must come first, and the short-circuit
      // skips TO when FROM fails; both are capped at the demo's end.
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

// The bands a window's picture follows (scenes/scene_windows.h): the octopus glow first, which
// the table shows for every window, then the window's own band when it reads another.
std::vector<const MusicBand*> BandsOf(const SceneWindow& window) {
  // The octopus glow always comes first; a window's own band is added only when it is set and
  // different, so the list holds one or two bands and never the same one twice.
  std::vector<const MusicBand*> bands = {&MusicBands::kOctopusGlow};
  if (window.band && window.band != &MusicBands::kOctopusGlow) bands.push_back(window.band);
  return bands;
}

std::string Label(const MusicBand& band) {
  char factor[32];
  // %g drops trailing zeros, so a factor of 100 prints as "100" and 0.5 as "0.5".
  std::snprintf(factor, sizeof factor, "%g", double(band.factor));
  return std::string(band.name) + " (bins " + std::to_string(band.first) + "-" + std::to_string(band.last) + " x " +
         factor + ")";
}

struct Figures {
  float p10, median, p90, peak;
};

// Takes the values by copy, so sorting leaves the caller's series in frame order. A percentile is
// the element at p * size, truncated and clamped to the last: with 30 values p10 is index 3, the
// median 15, p90 27 and the peak 29.
Figures Summarise(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  auto at = [&values](double p) { return values[std::min(values.size() - 1, size_t(p * double(values.size())))]; };
  return {at(0.1), at(0.5), at(0.9), values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, &o)) return args::kExitBadCommandLine;
  // Done before loading, since Load is given only "music.mp3" while the messages place the file
  // under DIR/data.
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

  std::printf("music_levels: %s/data/music.mp3 (%u ms), the spectrum at %.0f frames a second\n", o.release.c_str(),
              MusicSystem::GetLength(), o.fps);
  float bins[MusicSystem::kSpectrumSize];
  if (o.traceFrom >= 0) {
    for (int frame = 0;; ++frame) {
      // Each time comes from the frame number rather than a running sum, so steps do not drift:
      // from 1000 at 30 fps the frames fall at 1000, 1033.3 and 1066.7, used as 1000, 1033 and
      // 1066. TO itself is included when a frame lands on it.
      const double ms = double(o.traceFrom) + double(frame) * 1000.0 / o.fps;
      if (ms > double(o.traceTo)) break;
      MusicSystem::SetOfflineTime(uint32_t(ms));
      MusicSystem::GetSpectrum(bins);
      std::printf("%8u", uint32_t(ms));
      for (const SceneWindow& window : kSceneWindows) {
        // Windows include both their start and end. A clock in several windows prints each one's
        // bands, and a clock in none prints only the time.
        if (uint32_t(ms) < window.start || uint32_t(ms) > window.end) continue;
        for (const MusicBand* band : BandsOf(window)) {
          std::printf("  %s %.3f", band->name, double(SpectrumLevel(bins, *band)));
        }
      }
      std::printf("\n");
    }
    MusicSystem::Release();
    return 0;
  }
  std::printf("%-9s %-13s %-36s %7s %7s %7s %7s\n", "window", "ms", "level", "p10", "median", "p90", "peak");
  for (const SceneWindow& window : kSceneWindows) {
    const std::vector<const MusicBand*> bands = BandsOf(window);
    // One series per band, at the same index as in bands, each growing by one value a frame.
    std::vector<std::vector<float>> values(bands.size());
    for (int frame = 0;; ++frame) {
      const double ms = double(window.start) + double(frame) * 1000.0 / o.fps;
      if (ms > double(window.end)) break;
      MusicSystem::SetOfflineTime(uint32_t(ms));
      MusicSystem::GetSpectrum(bins);
      for (size_t i = 0; i < bands.size(); ++i) values[i].push_back(SpectrumLevel(bins, *bands[i]));
    }
    const std::string span = std::to_string(window.start) + "-" + std::to_string(window.end);
    for (size_t i = 0; i < bands.size(); ++i) {
      const Figures f = Summarise(values[i]);
      // The window's name and span appear only on its first row, so a second band's row lines up
      // beneath them.
      std::printf("%-9s %-13s %-36s %7.3f %7.3f %7.3f %7.3f\n", i == 0 ? window.name : "", i == 0 ? span.c_str() : "",
                  Label(*bands[i]).c_str(), double(f.p10), double(f.median), double(f.p90), double(f.peak));
    }
  }
  MusicSystem::Release();
  return 0;
}
