// render-frames: plays the demo without the dialog and without a sound device, on a hidden
// window driven by the offline music clock, and writes the frames at the clock values asked for
// as PNG files, or as one contact sheet with the time under each frame.
//
// The scenes step exactly as in playback: between the times asked for, every frame of a steady
// frame rate is run too (updated and rendered, not written), from the start of the first
// requested time's scene window unless --from says otherwise.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench.h"
#include "core/frame_image.h"
#include "core/launch_settings.h"
#include "core/offline_player.h"

namespace {

struct Options {
  std::string release = DEMO_RELEASE_DIR;
  int mode = 0;           // display-mode row
  int fsaaRow = 3;        // "No FSAA": the same pixels on every run
  double fps = 60.0;      // 0: only the requested times
  long from = -1;         // ms; -1: start of the first requested time's scene window
  std::string outDir;     // one PNG per requested time
  std::string sheet;      // one contact sheet
  int columns = 4;
  int thumbWidth = 320;
  std::vector<uint32_t> times;
  bool bench = false;
  bool fpsGiven = false;
  BenchOptions benchOptions;
};

void PrintHelp() {
  std::puts(
      "usage: render-frames [options] TIME...\n"
      "\n"
      "Renders the demo at the given music-clock times (ms) on a hidden window, without the\n"
      "dialog and without sound. TIME is a value in ms or START:END:STEP (END included).\n"
      "\n"
      "  --release DIR   release folder to run in (default: this build's)\n"
      "  --mode ROW      display-mode row 0..9 of the launch dialog (default 0: 640x480)\n"
      "  --fsaa ROW      anti-aliasing row 0..3 (default 3: none)\n"
      "  --fps N         frame rate simulated between the times (default 60; 0: none)\n"
      "  --from MS       start simulating here (default: the first time's scene window start)\n"
      "  --out DIR       write frame_<ms>.png for every time\n"
      "  --sheet FILE    write one contact sheet with the times under the frames\n"
      "  --columns N     frames per row of the sheet (default 4)\n"
      "  --thumb W       width of a frame on the sheet (default 320)\n"
      "\n"
      "  --bench         instead of writing frames, measure every scene: a stretch in the middle\n"
      "                  of its window at --fps (default 30 here), median and 95th-percentile\n"
      "                  frame time, and both over the time of one plain full-band textured,\n"
      "                  blended pass measured in the same run (\"pass equivalents\")\n"
      "  --stretch MS    length of each measured stretch (default 3000)\n"
      "  --scenes A,B    measure only these scenes (names as registered: tree, tunnel, ...)\n"
      "\n"
      "The demo's own log goes to demo.log in the release folder; its line count is reported.");
}

bool ParseTimes(const std::string& arg, std::vector<uint32_t>* times) {
  unsigned long a = 0, b = 0, step = 0;
  char tail = 0;
  if (std::sscanf(arg.c_str(), "%lu:%lu:%lu%c", &a, &b, &step, &tail) == 3) {
    if (step == 0 || b < a) return false;
    for (unsigned long t = a; t <= b; t += step) times->push_back(uint32_t(t));
    return true;
  }
  if (std::sscanf(arg.c_str(), "%lu%c", &a, &tail) == 1) {
    times->push_back(uint32_t(a));
    return true;
  }
  return false;
}

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "render-frames: %s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    const char* v = nullptr;
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (arg == "--release") {
      if (!(v = value("--release"))) return false;
      o->release = v;
    } else if (arg == "--mode") {
      if (!(v = value("--mode"))) return false;
      o->mode = std::atoi(v);
    } else if (arg == "--fsaa") {
      if (!(v = value("--fsaa"))) return false;
      o->fsaaRow = std::atoi(v);
    } else if (arg == "--fps") {
      if (!(v = value("--fps"))) return false;
      o->fps = std::atof(v);
      o->fpsGiven = true;
    } else if (arg == "--from") {
      if (!(v = value("--from"))) return false;
      o->from = std::atol(v);
    } else if (arg == "--out") {
      if (!(v = value("--out"))) return false;
      o->outDir = v;
    } else if (arg == "--sheet") {
      if (!(v = value("--sheet"))) return false;
      o->sheet = v;
    } else if (arg == "--columns") {
      if (!(v = value("--columns"))) return false;
      o->columns = std::max(1, std::atoi(v));
    } else if (arg == "--thumb") {
      if (!(v = value("--thumb"))) return false;
      o->thumbWidth = std::max(16, std::atoi(v));
    } else if (arg == "--bench") {
      o->bench = true;
    } else if (arg == "--stretch") {
      if (!(v = value("--stretch"))) return false;
      o->benchOptions.stretchMs = uint32_t(std::max(100, std::atoi(v)));
    } else if (arg == "--scenes") {
      if (!(v = value("--scenes"))) return false;
      std::string list = v;
      for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) o->benchOptions.scenes.push_back(list.substr(start, comma - start));
        start = comma + 1;
      }
    } else if (!ParseTimes(arg, &o->times)) {
      std::fprintf(stderr, "render-frames: '%s' is not a time, a START:END:STEP range or an option\n", arg.c_str());
      return false;
    }
  }
  if (o->mode < 0 || o->mode >= kDisplayModeCount) {
    std::fprintf(stderr, "render-frames: --mode must be 0..%d\n", kDisplayModeCount - 1);
    return false;
  }
  if (o->bench) {
    o->benchOptions.fps = o->fpsGiven ? o->fps : 30.0;
    if (o->benchOptions.fps <= 0.0) {
      std::fprintf(stderr, "render-frames: --bench needs --fps above 0\n");
      return false;
    }
    return true;
  }
  if (o->times.empty()) {
    std::fprintf(stderr, "render-frames: no times given (see --help)\n");
    return false;
  }
  if (o->outDir.empty() && o->sheet.empty()) {
    std::fprintf(stderr, "render-frames: give --out DIR and/or --sheet FILE\n");
    return false;
  }
  return true;
}

RgbImage BuildSheet(const Options& o, const std::map<uint32_t, RgbImage>& shots) {
  const RgbImage& any = shots.begin()->second;
  const int thumbW = o.thumbWidth;
  const int thumbH = std::max(1, thumbW * any.height / any.width);
  const int labelScale = thumbW >= 240 ? 2 : 1;
  const int labelH = 7 * labelScale + 8;
  const int gap = 6;
  const int columns = std::min<int>(o.columns, int(shots.size()));
  const int rows = (int(shots.size()) + columns - 1) / columns;
  RgbImage sheet(gap + columns * (thumbW + gap), gap + rows * (thumbH + labelH + gap), 32);
  int i = 0;
  for (const auto& [time, image] : shots) {
    const int x = gap + (i % columns) * (thumbW + gap);
    const int y = gap + (i / columns) * (thumbH + labelH + gap);
    PasteScaled(image, &sheet, x, y, thumbW, thumbH);
    const std::string label = std::to_string(time) + " ms";
    DrawLabel(&sheet, x + (thumbW - LabelWidth(label, labelScale)) / 2, y + thumbH + 4, label, labelScale, 230);
    ++i;
  }
  return sheet;
}

int CountLines(const std::string& path) {
  std::ifstream in(path);
  int lines = 0;
  std::string line;
  while (std::getline(in, line)) ++lines;
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  // --- Parse ---
  Options o;
  if (!Parse(argc, argv, &o)) return 2;
  const std::set<uint32_t> wanted(o.times.begin(), o.times.end());
  // output paths are relative to where the tool was started, not to the release folder
  if (!o.outDir.empty()) o.outDir = std::filesystem::absolute(o.outDir).string();
  if (!o.sheet.empty()) o.sheet = std::filesystem::absolute(o.sheet).string();
  if (chdir(o.release.c_str()) != 0) {
    std::fprintf(stderr, "render-frames: cannot enter the release folder %s\n", o.release.c_str());
    return 1;
  }

  // --- Start the real system, hidden, on the offline clock ---
  OfflinePlayer::Settings settings;
  settings.displayModeRow = o.mode;
  settings.fsaaRow = o.fsaaRow;
  settings.fps = o.fps;
  settings.from = o.from;
  if (!OfflinePlayer::Start(settings)) {
    std::fprintf(stderr, "render-frames: the demo did not start; see %s/demo.log\n", o.release.c_str());
    return 1;
  }

  if (o.bench) {
    const bool ok = RunBench(o.benchOptions);
    OfflinePlayer::Stop();
    std::fprintf(stderr, "render-frames: demo.log has %d lines\n", CountLines("demo.log"));
    return ok ? 0 : 1;
  }

  // --- Play ---
  std::fprintf(stderr, "render-frames: %zu frames to write at %dx%d\n", wanted.size(), launchSettings.width,
               launchSettings.height);
  std::map<uint32_t, RgbImage> shots;
  const auto started = std::chrono::steady_clock::now();
  for (uint32_t time : wanted) {
    OfflinePlayer::PlayTo(time);
    shots[time] = ReadBackBuffer(launchSettings.width, launchSettings.height);
    std::fprintf(stderr, "  %u ms (%llu frames run)\n", time, (unsigned long long)OfflinePlayer::FramesRun());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const uint64_t frames = OfflinePlayer::FramesRun();
  OfflinePlayer::Stop();

  // --- Write ---
  bool ok = true;
  if (!o.outDir.empty()) {
    for (const auto& [time, image] : shots) {
      const std::string path = o.outDir + "/frame_" + std::to_string(time) + ".png";
      if (!WritePng(image, path)) {
        std::fprintf(stderr, "render-frames: cannot write %s\n", path.c_str());
        ok = false;
      }
    }
  }
  if (!o.sheet.empty() && !WritePng(BuildSheet(o, shots), o.sheet)) {
    std::fprintf(stderr, "render-frames: cannot write %s\n", o.sheet.c_str());
    ok = false;
  }

  // --- Report ---
  std::fprintf(stderr, "render-frames: %llu frames in %.1f s (%.1f ms a frame); demo.log has %d lines\n",
               (unsigned long long)frames, seconds, 1000.0 * seconds / double(std::max<uint64_t>(frames, 1)),
               CountLines("demo.log"));
  return ok ? 0 : 1;
}
