// render-frames: plays the demo without the dialog and without a sound device, on a hidden
// window driven by the offline music clock, and writes the frames at the clock values asked for
// as PNG files, or as one contact sheet with the time under each frame.
//
// Every frame is the frame a whole play at a steady rate (--fps) draws at that clock: the frames
// before it are run too, from 0, stepped without drawing (an exact seek), so any moment costs the
// start-up and well under a second more. --from draws the frames from there on as well.
//
// --memory plays the times (every scene window, at a low frame rate) --passes times over and
// reports the resident size by scene: after every scene has run once it must stay flat.
// --gl-debug watches the GL for errors (see core/gl_debug.h) and reports how many were logged.
#include <GL/glew.h>
#include <malloc.h>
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
#include <system_error>
#include <vector>

#include "app/system.h"
#include "bench.h"
#include "core/gl_debug.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "core/startup_clock.h"
#include "number_args.h"
#include "offline/frame_image.h"
#include "offline/offline_player.h"

namespace {

struct Options {
  std::string release = DEMO_RELEASE_DIR;
  int mode = 0;           // display-mode row
  int fsaaRow = 3;        // "No FSAA": the same pixels on every run
  double fps = 60.0;      // the rate of the play the frames belong to
  long from = -1;         // ms; -1: only the requested times are drawn
  std::string outDir;     // one PNG per requested time
  std::string sheet;      // one contact sheet
  int columns = 4;
  int thumbWidth = 320;
  bool glDebug = false;   // watch the GL for errors
  bool gles = false;      // an OpenGL ES 3.0 context
  bool memory = false;    // sample the resident size instead of keeping pictures
  int passes = 1;         // times the list of times is played
  std::vector<uint32_t> times;
  bool bench = false;
  bool fpsGiven = false;
  bool reference = false;  // the scenes' reference drawing
  BenchOptions benchOptions;
};

void PrintHelp() {
  std::puts(
      "usage: render-frames [options] TIME...\n"
      "\n"
      "Renders the demo at the given music-clock times (ms) on a hidden window, without the\n"
      "dialog and without sound. TIME is a value in ms or START:END:STEP (END included), within\n"
      "0..180000; at most 2000 times in all. Numbers are whole unless told.\n"
      "\n"
      "  --release DIR   release folder to run in (default: this build's)\n"
      "  --mode ROW      display-mode row 0..9 of the launch dialog (default 0: 640x480)\n"
      "  --fsaa ROW      anti-aliasing row 0..3 (default 3: none)\n"
      "  --fps N         the rate of the play the frames belong to, 0..1000 (default 60): every frame\n"
      "                  before a time is run too, stepped without drawing, from 0; 0 runs only\n"
      "                  the times themselves (a quick look: stepped motion as Init left it)\n"
      "  --from MS       also draw every frame from here on, as a viewer would see them (the\n"
      "                  pictures are the same; for --gl-debug and --memory over a stretch)\n"
      "  --out DIR       write frame_<ms>.png for every time (the folder is made if missing)\n"
      "  --sheet FILE    write one contact sheet with the times under the frames\n"
      "  --columns N     frames per row of the sheet, 1..100 (default 4)\n"
      "  --thumb W       width of a frame on the sheet, 16..4096 (default 320)\n"
      "  --reference     draw as first written, the pictures the tests compare against: small\n"
      "                  objects one by one in immediate mode, every overlay whole, every\n"
      "                  mipmap chain rebuilt\n"
      "  --gles          draw on an OpenGL ES 3.0 context instead of desktop OpenGL's\n"
      "  --gl-debug      check every pass for GL errors and log the first of each kind with its\n"
      "                  scene and pass (also with DEMO_GL_DEBUG=1); their count is reported\n"
      "  --memory        keep no pictures: sample the resident size at every time (GL idle, free\n"
      "                  heap pages returned, Mesa's software renderer on one thread) and report\n"
      "                  it by scene; with --passes 2 or more, the growth from the end of the\n"
      "                  first pass to the end of the last\n"
      "  --passes N      with --memory: play the times N times over, 1..100 (default 1)\n"
      "\n"
      "  --bench         instead of writing frames, measure every scene: its window's first 15\n"
      "                  frames, then a stretch in its middle at --fps (default 30 here): median\n"
      "                  and 95th-percentile frame time, and both over the median time of one\n"
      "                  plain full-band textured, blended pass, timed between the frames (\"pass\n"
      "                  equivalents\"); the stretch's mean, the window's first and worst frame,\n"
      "                  CPU time; then a few frames timed pass by pass (\"target / program\")\n"
      "  --stretch MS    length of each measured stretch, at least 100 (default 3000)\n"
      "  --scenes A,B    measure only these scenes (names as registered: tree, tunnel, ...)\n"
      "  --pass-frames N frames timed pass by pass after each stretch, 0..1000 (default 10)\n"
      "\n"
      "The demo's own log goes to demo.log in the release folder; its line count is reported.\n"
      "Exit code: 0 when every picture was written, 1 when the demo did not start or a picture\n"
      "could not be written, 2 for a wrong command line.");
}

constexpr long kLastTime = long(System::kDemoEnd);
constexpr size_t kMaxTimes = 2000;  // every picture is held until the end: a bound on the memory

// "MS" or "START:END:STEP", each a whole number of ms within the demo. False with the reason.
bool ParseTimes(const std::string& arg, std::vector<uint32_t>* times, std::string* problem) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t colon = arg.find(':', start);
    parts.push_back(arg.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 1 && parts.size() != 3) {
    *problem = "'" + arg + "' is not a time, a START:END:STEP range or an option";
    return false;
  }
  long a = 0, b = 0, step = 1;
  if (!args::ParseWhole("a time", parts[0].c_str(), 0, kLastTime, &a, problem)) return false;
  b = a;
  if (parts.size() == 3) {
    if (!args::ParseWhole("a range's end", parts[1].c_str(), a, kLastTime, &b, problem) ||
        !args::ParseWhole("a range's step", parts[2].c_str(), 1, kLastTime, &step, problem)) {
      return false;
    }
  }
  if (times->size() + size_t((b - a) / step + 1) > kMaxTimes) {
    *problem = "more than " + std::to_string(kMaxTimes) + " times asked for";
    return false;
  }
  for (long t = a; t <= b; t += step) times->push_back(uint32_t(t));
  return true;
}

bool Parse(int argc, char** argv, Options* o) {
  std::string problem;
  auto fail = [&problem](const std::string& why) {
    std::fprintf(stderr, "render-frames: %s\n", why.c_str());
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* v = nullptr;
    auto value = [&]() -> bool {
      if (i + 1 >= argc) {
        problem = arg + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    long whole = 0;
    auto readWhole = [&](long min, long max) { return value() && args::ParseWhole(arg, v, min, max, &whole, &problem); };
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      std::exit(0);
    } else if (arg == "--release") {
      if (!value()) return fail(problem);
      o->release = v;
    } else if (arg == "--mode") {
      if (!readWhole(0, kDisplayModeCount - 1)) return fail(problem);
      o->mode = int(whole);
    } else if (arg == "--fsaa") {
      if (!readWhole(0, kFsaaChoiceCount - 1)) return fail(problem);
      o->fsaaRow = int(whole);
    } else if (arg == "--fps") {
      if (!value() || !args::ParseReal(arg, v, 0.0, 1000.0, &o->fps, &problem)) return fail(problem);
      o->fpsGiven = true;
    } else if (arg == "--from") {
      if (!readWhole(0, kLastTime)) return fail(problem);
      o->from = whole;
    } else if (arg == "--out") {
      if (!value()) return fail(problem);
      o->outDir = v;
    } else if (arg == "--sheet") {
      if (!value()) return fail(problem);
      o->sheet = v;
    } else if (arg == "--columns") {
      if (!readWhole(1, 100)) return fail(problem);
      o->columns = int(whole);
    } else if (arg == "--thumb") {
      if (!readWhole(16, 4096)) return fail(problem);
      o->thumbWidth = int(whole);
    } else if (arg == "--reference") {
      o->reference = true;
    } else if (arg == "--bench") {
      o->bench = true;
    } else if (arg == "--stretch") {
      if (!readWhole(100, kLastTime)) return fail(problem);
      o->benchOptions.stretchMs = uint32_t(whole);
    } else if (arg == "--pass-frames") {
      if (!readWhole(0, 1000)) return fail(problem);
      o->benchOptions.passFrames = int(whole);
    } else if (arg == "--scenes") {
      if (!value()) return fail(problem);
      std::string list = v;
      for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) o->benchOptions.scenes.push_back(list.substr(start, comma - start));
        start = comma + 1;
      }
    } else if (arg == "--gl-debug") {
      o->glDebug = true;
    } else if (arg == "--gles") {
      o->gles = true;
    } else if (arg == "--memory") {
      o->memory = true;
    } else if (arg == "--passes") {
      if (!readWhole(1, 100)) return fail(problem);
      o->passes = int(whole);
    } else if (arg.rfind("--", 0) == 0) {
      return fail("'" + arg + "' is not an option (see --help)");
    } else if (!ParseTimes(arg, &o->times, &problem)) {
      return fail(problem);
    }
  }
  if (o->bench) {
    o->benchOptions.fps = o->fpsGiven ? o->fps : 30.0;
    if (o->benchOptions.fps <= 0.0) return fail("--bench needs --fps above 0");
    return true;
  }
  if (o->times.empty()) return fail("no times given (see --help)");
  if (o->memory && !(o->outDir.empty() && o->sheet.empty())) {
    return fail("--memory keeps no pictures: give it without --out and --sheet");
  }
  if (!o->memory && o->outDir.empty() && o->sheet.empty()) return fail("give --out DIR and/or --sheet FILE (or --memory)");
  return true;
}

Image BuildSheet(const Options& o, const std::map<uint32_t, Image>& shots) {
  const Image& any = shots.begin()->second;
  const int thumbW = o.thumbWidth;
  const int thumbH = std::max(1, thumbW * any.height / any.width);
  const int labelScale = thumbW >= 240 ? 2 : 1;
  const int labelH = 7 * labelScale + 8;
  const int gap = 6;
  const int columns = std::min<int>(o.columns, int(shots.size()));
  const int rows = (int(shots.size()) + columns - 1) / columns;
  Image sheet(gap + columns * (thumbW + gap), gap + rows * (thumbH + labelH + gap), Pixel{32, 32, 32, 255});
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

// The frame at `time`, drawn into the back buffer: with --from, every frame from there on drawn
// too, otherwise the frames before it only stepped.
void Show(const Options& o, uint32_t time) {
  if (o.from >= 0 && !OfflinePlayer::FramesDrawn() && uint32_t(o.from) < time) OfflinePlayer::Seek(uint32_t(o.from));
  if (o.from >= 0 && time > uint32_t(o.from)) {
    OfflinePlayer::PlayTo(time);
  } else {
    OfflinePlayer::DrawFrameAt(time);
  }
}

// --- Memory ---

// Resident size with the GL idle and the heap's free pages given back: the software renderer's
// threads hold tens of MB while a frame is in flight and free them after, and what the allocator
// keeps of that would read as growth. Memory still in use (a leak) stays resident.
long ResidentKb() {
  glFinish();
  malloc_trim(0);
  std::ifstream in("/proc/self/statm");
  long size = 0, resident = 0;
  in >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double Mb(long kb) { return double(kb) / 1024.0; }

// Plays the times `passes` times over and samples the resident size after each. The first pass
// runs every scene once (first-use allocations: programs the driver compiles on first draw,
// buffers a scene makes on its first frame); from then on the size must stay flat: the growth is
// the size at the end of the last pass less the size at the end of the first, the same moment of
// the timeline. False when some scene window held none of the times.
bool RunMemory(const Options& o, const std::set<uint32_t>& wanted) {
  struct Span {
    long firstKb = -1, lastKb = -1;
  };
  const std::vector<SceneEntry>& scenes = System::Scenes();
  const long startKb = ResidentKb();
  long onceKb = 0, laterPeakKb = 0, endKb = 0;
  bool everyScene = true;
  for (int pass = 1; pass <= o.passes; ++pass) {
    if (pass > 1) OfflinePlayer::Rewind();
    std::vector<Span> spans(scenes.size());
    for (uint32_t time : wanted) {
      Show(o, time);
      endKb = ResidentKb();
      for (size_t i = 0; i < scenes.size(); ++i) {
        if (time < scenes[i].start || time > scenes[i].end) continue;
        if (spans[i].firstKb < 0) spans[i].firstKb = endKb;
        spans[i].lastKb = endKb;
      }
      if (pass > 1) laterPeakKb = std::max(laterPeakKb, endKb);
    }
    std::string line;
    for (size_t i = 0; i < scenes.size(); ++i) {
      char text[160];
      if (spans[i].firstKb < 0) {
        std::snprintf(text, sizeof text, "%s not run", scenes[i].name.c_str());
        everyScene = false;
      } else {
        std::snprintf(text, sizeof text, "%s %.1f -> %.1f", scenes[i].name.c_str(), Mb(spans[i].firstKb),
                      Mb(spans[i].lastKb));
      }
      line += (i ? ", " : "") + std::string(text);
    }
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr, "  pass %d, resident MB by scene: %s; heap in use at the end %.1f MB\n", pass,
                 line.c_str(), double(heap.uordblks + heap.hblkhd) / 1048576.0);
    if (pass == 1) onceKb = endKb;
  }
  std::fprintf(stderr, "render-frames: memory: start %.1f MB, every scene run once %.1f MB", Mb(startKb), Mb(onceKb));
  if (o.passes > 1) {
    std::fprintf(stderr, ", later peak %.1f MB, end %.1f MB; growth %ld kB\n", Mb(laterPeakKb), Mb(endKb),
                 endKb - onceKb);
  } else {
    std::fprintf(stderr, " (a second pass measures the growth)\n");
  }
  if (!everyScene) std::fprintf(stderr, "render-frames: some scene windows held none of the times\n");
  return everyScene;
}

// The steps of start-up up to the first frame played, each with the time since the process
// started at its end and what it took. The frames before the first requested time count too.
void ReportStartup() {
  glFinish();
  StartupClock::Mark("first frame");
  std::fprintf(stderr, "render-frames: start-up, ms since the process started (step's own share): %s\n",
               StartupClock::Report().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // --- Parse ---
  Options o;
  if (!Parse(argc, argv, &o)) return args::kExitBadCommandLine;
  const std::set<uint32_t> wanted(o.times.begin(), o.times.end());
  // output paths are relative to where the tool was started, not to the release folder
  if (!o.outDir.empty()) o.outDir = std::filesystem::absolute(o.outDir).string();
  if (!o.sheet.empty()) o.sheet = std::filesystem::absolute(o.sheet).string();
  // the folder for the frames is made up front: a path that cannot hold them fails before the play
  if (!o.outDir.empty()) {
    std::error_code error, unused;
    std::filesystem::create_directories(o.outDir, error);
    if (!std::filesystem::is_directory(o.outDir, unused)) {
      std::fprintf(stderr, "render-frames: cannot make the folder %s%s%s\n", o.outDir.c_str(),
                   error ? ": " : "", error ? error.message().c_str() : "");
      return 1;
    }
  }
  if (chdir(o.release.c_str()) != 0) {
    std::fprintf(stderr, "render-frames: cannot enter the release folder %s\n", o.release.c_str());
    return 1;
  }

  // --- Start the real system, hidden, on the offline clock ---
  OfflinePlayer::Settings settings;
  settings.displayModeRow = o.mode;
  settings.fsaaRow = o.fsaaRow;
  settings.gles = o.gles;
  settings.fps = o.bench ? o.benchOptions.fps : o.fps;
  if (o.reference) settings.render = RenderOptions::AsFirstWritten();
  GlDebug::Enable(o.glDebug || GlDebug::RequestedByEnvironment());
  // The software renderer's threads keep as many frames in flight as the machine's load lets
  // them, each holding tens of MB: drawing on the calling thread makes the memory figures the
  // program's own (a value already set is kept)
  if (o.memory) setenv("LP_NUM_THREADS", "0", 0);
  if (!OfflinePlayer::Start(settings)) {
    // point to where the reasons are: the log, or the lines above when there is none
    if (LogPath()) {
      std::fprintf(stderr, "render-frames: the demo did not start; see %s/%s\n", o.release.c_str(), LogPath());
    } else if (LogToStderr()) {
      std::fprintf(stderr, "render-frames: the demo did not start; demo.log could not be written, its lines are above\n");
    } else {
      const char* display = std::getenv("DISPLAY");
      std::fprintf(stderr, "render-frames: the demo did not start: no window could be opened on display %s; no demo.log was written\n",
                   display && *display ? ("'" + std::string(display) + "'").c_str() : "none (DISPLAY is not set)");
    }
    return 1;
  }
  // demo.log, or the log of its own a second instance in the folder writes
  const std::string logName = LogPath() ? LogPath() : "demo.log";

  if (o.bench) {
    const bool ok = RunBench(o.benchOptions);
    OfflinePlayer::Stop();
    std::fprintf(stderr, "render-frames: %s has %d lines\n", logName.c_str(), LogLinesWritten());
    return ok ? 0 : 1;
  }

  // --- Play ---
  std::map<uint32_t, Image> shots;
  const auto started = std::chrono::steady_clock::now();
  bool ok = true;
  if (o.memory) {
    std::fprintf(stderr, "render-frames: %zu times, %d pass(es), sampling the resident size\n", wanted.size(), o.passes);
    ok = RunMemory(o, wanted);
  } else {
    std::fprintf(stderr, "render-frames: %zu frames to write at %dx%d\n", wanted.size(), launchSettings.width,
                 launchSettings.height);
    for (uint32_t time : wanted) {
      Show(o, time);
      if (shots.empty()) ReportStartup();
      shots[time] = ReadBackBuffer(launchSettings.width, launchSettings.height);
      std::fprintf(stderr, "  %u ms (%llu frames run, %llu drawn)\n", time, (unsigned long long)OfflinePlayer::FramesRun(),
                   (unsigned long long)OfflinePlayer::FramesDrawn());
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const uint64_t frames = OfflinePlayer::FramesRun();
  const uint64_t drawn = OfflinePlayer::FramesDrawn();
  OfflinePlayer::Stop();

  // --- Write: the first file that cannot be written whole ends the writing (no part is left) ---
  std::string failed, why;
  size_t written = 0;
  if (!o.outDir.empty()) {
    for (const auto& [time, image] : shots) {
      const std::string path = o.outDir + "/frame_" + std::to_string(time) + ".png";
      if (!WritePng(image, path, false, &why)) {
        failed = path;
        break;
      }
      ++written;
    }
  }
  if (failed.empty() && !o.sheet.empty() && !WritePng(BuildSheet(o, shots), o.sheet, false, &why)) failed = o.sheet;
  if (!failed.empty()) {
    const std::string count =
        o.outDir.empty() ? "" : " (" + std::to_string(written) + " of " + std::to_string(shots.size()) + " frames written)";
    std::fprintf(stderr, "render-frames: cannot write %s: %s; no part of it was left%s\n", failed.c_str(), why.c_str(),
                 count.c_str());
    ok = false;
  }

  // --- Report ---
  std::string watched;
  if (GlDebug::Enabled()) {
    watched = "; GL errors (" + std::string(GlDebug::Watcher()) + "): " + std::to_string(GlDebug::ErrorsLogged());
  }
  std::fprintf(stderr, "render-frames: %llu frames run, %llu drawn, in %.3f s; %s has %d lines%s\n",
               (unsigned long long)frames, (unsigned long long)drawn, seconds, logName.c_str(), LogLinesWritten(),
               watched.c_str());
  return ok ? 0 : 1;
}
