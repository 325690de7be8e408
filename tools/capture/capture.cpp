// capture: plays the demo on a hidden window driven by the offline music clock, like
// render-frames, and writes every frame of a steady rate into an MP4 file (H.264 and AAC) with
// the music of the same stretch, so a hit in the music and the frame it drives land together.
// The video holds the display mode's 16:9 picture band, without the black bars.
//
// Frames lie on the whole demo's grid, and the play reaches the first one by an exact seek (every
// frame before it stepped without drawing), so a part holds the same frames as a whole-demo
// capture. Ctrl-C or SIGTERM ends the file cleanly with the frames done.
#include <GL/glew.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/system.h"
#include "capture_plan.h"
#include "core/fixed_steps.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "encode_thread.h"
#include "farm_policy.h"
#include "join.h"
#include "mp4_fragments.h"
#include "music/music_system.h"
#include "number_args.h"
#include "offline/offline_player.h"
#include "progress.h"
#include "step_times.h"
#include "segments.h"

namespace {

constexpr int kFallbackSampleRate = 44100;  // the silent track's, when there is no music

struct Options {
  std::string release = DEMO_RELEASE_DIR;
  int mode = 8;          // "1280x720  (16:9)"
  int fsaaRow = 3;       // "No FSAA": the same pixels on every run
  double fps = 60.0;
  long from = 0;         // ms of the clock
  long to = long(capture::kDemoEnd);
  std::string out = "morvane.mp4";
  int quality = 18;
  std::string preset = capture::kDefaultPreset;
  int segment = 0, segments = 0;  // --segment K/N; 0: the whole stretch
  bool steps = false;   // --steps: where the frames' time went, at the end
  bool serial = false;  // --serial: every step alone, one after the other
  bool gles = false;    // on an OpenGL ES 3.0 context
  bool machine = false; // --progress=machine: events as key=value lines for a driver
};

void PrintHelp() {
  std::puts(
      "usage: capture [options]\n"
      "\n"
      "Plays the demo on a hidden window, without the dialog and without a sound device, and\n"
      "writes every frame of a steady rate with the music of the same stretch into an MP4 file\n"
      "(H.264 yuv420p at constant quality, AAC). The video is the display mode's 16:9 picture,\n"
      "without the black bars. The file plays while it is written; Ctrl-C ends it cleanly.\n"
      "\n"
      "  --mode ROW      display-mode row 0..9 of the launch dialog (default 8: 1280x720;\n"
      "                  0 gives 640x360, 9 gives 1920x1080; row 6's band is 945 rows, odd, so\n"
      "                  it cannot be captured)\n"
      "  --fsaa ROW      anti-aliasing row 0..3 (default 3: none)\n"
      "  --fps N         frames per second (default 60; at most 240)\n"
      "  --from MS       start of the stretch, ms of the music clock (default 0)\n"
      "  --to MS         its end, not included (default 180000, the end of the demo)\n"
      "  --out FILE      the MP4 file (default morvane.mp4); never inside the release folder's\n"
      "                  data, nor its config.dat, demo.log or program\n"
      "  --quality N     x264 constant rate factor: 0 lossless, 18 (default) near transparent,\n"
      "                  23 smaller, up to 51\n"
      "  --preset NAME   x264's preset: ultrafast (default: the least CPU time), superfast,\n"
      "                  veryfast, faster, fast, medium, slow, slower, veryslow, placebo (smaller\n"
      "                  files at the same quality, more time)\n"
      "  --release DIR   release folder to run in (default: this build's)\n"
      "  --gles          draw on an OpenGL ES 3.0 context instead of desktop OpenGL's\n"
      "  --segment K/N   only segment K of N of the stretch: its frames split into N runs that\n"
      "                  differ by at most a frame; the file records the capture's settings and\n"
      "                  its place, and the video of every K joins with\n"
      "                  capture --join OUT PART... (capture --join --help); it also records\n"
      "                  the build (capture --build-id --help) and the machine's name\n"
      "  --verify FILE...  checks each file's samples against the content digest every capture\n"
      "                  and join writes into its file (capture --verify --help)\n"
      "  --steps         at the end, where the frames' time went: each step's ms a frame\n"
      "                  (draw, read back, sound, waiting for the encoder, convert to yuv420p,\n"
      "                  encode, write) on the thread that runs it, and the CPU time a frame\n"
      "  --progress=machine  progress and outcome for a program that drives the capture: one\n"
      "                  line of key=value words an event on stderr instead of the display\n"
      "                  (event=start frames=N; event=frames done=K total=N fps=F;\n"
      "                  event=finished frames=K seconds=S bytes=B; event=interrupted frames=K;\n"
      "                  event=failed frames=K why=TEXT); --progress=people is the default\n"
      "  --serial        every step alone, one after the other on one thread (the draw\n"
      "                  finished before the read back, x264 on one thread), each with the\n"
      "                  CPU time the process spent in it: what each step costs (slower)\n"
      "\n"
      "Frame k shows the clock at round(k * 1000 / fps) ms of the whole demo; every frame before\n"
      "the stretch is stepped without drawing (well under a second), so its frames are those of a\n"
      "whole-demo capture. The demo's own log goes to demo.log in the release folder. When the\n"
      "file cannot be written to the end (a full disk), it is cut after its last whole fragment,\n"
      "and the message says how many frames it holds.\n"
      "Exit status: 0 done, 1 failed, 2 bad options, 128 + signal when interrupted.");
}

// --- Options ---

// Whole numbers and frame rates through the tools' strict reading; the messages name what each
// option is for.
bool ParseLong(const char* text, long* value) {
  std::string ignored;
  return args::ParseWhole("", text, LONG_MIN, LONG_MAX, value, &ignored);
}

bool ParseDouble(const char* text, double* value) {
  std::string ignored;
  return args::ParseReal("", text, -HUGE_VAL, HUGE_VAL, value, &ignored);
}

// The one line that says what is wrong; false for a bad option. `help` is set for --help.
bool Parse(int argc, char** argv, Options* o, bool* help, std::string* problem) {
  *help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      *help = true;
      return true;
    }
    if (arg == "--steps" || arg == "--serial") {
      (arg == "--steps" ? o->steps : o->serial) = true;
      continue;
    }
    if (arg == "--gles") {
      o->gles = true;
      continue;
    }
    if (arg.rfind("--progress=", 0) == 0) {
      const std::string style = arg.substr(11);
      if (style != "machine" && style != "people") {
        *problem = "--progress takes machine or people, not '" + style + "'";
        return false;
      }
      o->machine = style == "machine";
      continue;
    }
    const bool known = arg == "--mode" || arg == "--fsaa" || arg == "--fps" || arg == "--from" || arg == "--to" ||
                       arg == "--out" || arg == "--quality" || arg == "--release" || arg == "--segment" ||
                       arg == "--preset";
    if (!known) {
      *problem = "'" + arg + "' is not an option (see --help)";
      return false;
    }
    if (i + 1 >= argc) {
      *problem = arg + " needs a value";
      return false;
    }
    const char* v = argv[++i];
    long number = 0;
    if (arg == "--mode") {
      if (!ParseLong(v, &number) || number < 0 || number >= kDisplayModeCount) {
        *problem = "--mode " + std::string(v) + " is not a display-mode row (0.." +
                   std::to_string(kDisplayModeCount - 1) + ")";
        return false;
      }
      o->mode = int(number);
    } else if (arg == "--fsaa") {
      if (!ParseLong(v, &number) || number < 0 || number >= kFsaaChoiceCount) {
        *problem = "--fsaa " + std::string(v) + " is not an anti-aliasing row (0.." +
                   std::to_string(kFsaaChoiceCount - 1) + ")";
        return false;
      }
      o->fsaaRow = int(number);
    } else if (arg == "--fps") {
      if (!ParseDouble(v, &o->fps) || !(o->fps > 0.0) || o->fps > capture::kMaxFps) {
        *problem = "--fps " + std::string(v) + " is not a frame rate (above 0, at most 240)";
        return false;
      }
    } else if (arg == "--from" || arg == "--to") {
      if (!ParseLong(v, arg == "--from" ? &o->from : &o->to)) {
        *problem = arg + " takes whole milliseconds, not '" + v + "'";
        return false;
      }
    } else if (arg == "--quality") {
      if (!ParseLong(v, &number) || number < 0 || number > 51) {
        *problem = "--quality " + std::string(v) + " is not a constant rate factor (0..51)";
        return false;
      }
      o->quality = int(number);
    } else if (arg == "--preset") {
      bool found = false;
      for (const char* preset : capture::kPresets) found = found || preset == std::string(v);
      if (!found) {
        *problem = "--preset " + std::string(v) + " is not an x264 preset (ultrafast, superfast, veryfast, faster, "
                   "fast, medium, slow, slower, veryslow, placebo)";
        return false;
      }
      o->preset = v;
    } else if (arg == "--out") {
      o->out = v;
    } else if (arg == "--release") {
      o->release = v;
    } else if (arg == "--segment") {
      if (!capture::ParseSegment(v, &o->segment, &o->segments, problem)) return false;
    }
  }

  const DisplayMode& mode = kDisplayModes[o->mode];
  if (mode.width % 2 || mode.letterboxHeight % 2) {
    *problem = "--mode " + std::to_string(o->mode) + " gives a " + std::to_string(mode.width) + "x" +
               std::to_string(mode.letterboxHeight) +
               " picture; H.264 in yuv420p needs an even width and height (choose another row)";
    return false;
  }
  if (o->from < 0 || o->to > long(capture::kDemoEnd) || o->from >= o->to) {
    *problem = "the range " + std::to_string(o->from) + ".." + std::to_string(o->to) +
               " ms is not a stretch of the demo (0 <= --from < --to <= 180000)";
    return false;
  }
  if (capture::MakePlan(o->fps, uint32_t(o->from), uint32_t(o->to)).Count() < 1) {
    char text[160];
    std::snprintf(text, sizeof(text), "no frame of a %g fps grid falls in %ld..%ld ms", o->fps, o->from, o->to);
    *problem = text;
    return false;
  }
  const int64_t frames = capture::MakePlan(o->fps, uint32_t(o->from), uint32_t(o->to)).Count();
  if (o->segments > frames) {
    *problem = "the stretch has " + std::to_string(frames) + " frames, too few for " + std::to_string(o->segments) +
               " segments";
    return false;
  }
  return true;
}

// Whether the file can be made, asked before the slow start-up; nothing is created.
bool CheckWritable(const std::string& path, std::string* problem) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    *problem = "cannot write " + path + ": it is a folder";
    return false;
  }
  if (fs::exists(path, ec)) {
    if (access(path.c_str(), W_OK) != 0) {
      *problem = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  const fs::path folder = fs::path(path).parent_path();
  if (access(folder.c_str(), W_OK) != 0) {
    *problem = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// The release folder's data and its own files (the settings, the log, the program) are never
// written over: a capture that lands there would break the demo it captures. Checked on the path
// as given and as it resolves through links. `named` is how the line names the output.
bool OutsideTheRelease(const std::string& out, const std::string& release, std::string* problem,
                       const std::string& named = "--out") {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path given = fs::absolute(out, ec).lexically_normal();
  const fs::path resolved = fs::weakly_canonical(given, ec);
  const fs::path releaseGiven = fs::absolute(release, ec).lexically_normal();
  const fs::path releaseResolved = fs::weakly_canonical(releaseGiven, ec);
  auto inside = [](const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
  };
  for (const auto& [path, folder] : {std::make_pair(given, releaseGiven), std::make_pair(resolved, releaseResolved)}) {
    if (inside(path, folder / "data")) {
      *problem = named + " " + out + " is inside the release folder's data (" + (folder / "data").string() +
                 "): the demo's own files are not written over";
      return false;
    }
    for (const char* own : {"config.dat", "demo.log", "morvane"}) {
      if (path == folder / own) {
        *problem = named + " " + out + " is the release folder's own " + own + ": the demo's own files are not written over";
        return false;
      }
    }
  }
  return true;
}

// After a failed write: the file is cut after its last whole fragment (what a player can read to
// the end), or removed when it holds none. The line says what is left.
std::string KeepWhatPlays(const std::string& path, double fps) {
  capture::FragmentScan scan;
  std::string error;
  if (!std::filesystem::exists(path)) return "nothing was written";
  if (!capture::KeepWholeFragments(path, &scan, &error)) return error;
  if (scan.fragments == 0) return "nothing playable was written, the file was removed";
  char text[200];
  std::snprintf(text, sizeof text, "the file was cut to its last whole fragment and holds %llu frames (%.2f s)",
                (unsigned long long)scan.videoFrames, double(scan.videoFrames) / fps);
  return text;
}

// --- Stopping on a signal ---

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

// The first Ctrl-C or SIGTERM ends the capture after the current frame and closes the file;
// a second one ends the process at once (the file then holds every fragment flushed so far).
void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// What a segment's file says about the capture it belongs to; the release folder is the working one.
std::string SegmentRecord(const Options& o, const capture::Plan& plan) {
  capture::SegmentInfo info;
  info.k = o.segment;
  info.n = o.segments;
  info.mode = o.mode;
  info.fsaa = o.fsaaRow;
  info.fps = o.fps;
  info.quality = o.quality;
  info.preset = o.preset;
  info.from = uint32_t(o.from);
  info.to = uint32_t(o.to);
  info.first = plan.first;
  info.end = plan.end;
  info.build = capture::BuildOf(".");
  char host[256] = {};
  if (gethostname(host, sizeof(host) - 1) != 0 || !host[0]) std::strcpy(host, "?");
  info.host = host;
  return capture::FormatSegmentInfo(info);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--build-id") == 0) {
    return capture::BuildIdMain(argc, argv, DEMO_RELEASE_DIR);
  }
  if (argc > 1 && std::strcmp(argv[1], "--verify") == 0) return capture::VerifyMain(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--after-pass") == 0) return capture::AfterPassMain(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--join") == 0) {
    return capture::JoinMain(argc, argv, DEMO_RELEASE_DIR, [](const std::string& out, const std::string& release,
                                                               std::string* problem) {
      return OutsideTheRelease(out, release, problem, "--join's OUT");
    });
  }
  // --- Parse ---
  Options o;
  bool help = false;
  std::string problem;
  if (!Parse(argc, argv, &o, &help, &problem)) {
    std::fprintf(stderr, "capture: %s\n", problem.c_str());
    return args::kExitBadCommandLine;
  }
  if (help) {
    PrintHelp();
    return 0;
  }
  // the output is relative to where the tool was started, not to the release folder
  o.out = std::filesystem::absolute(o.out).lexically_normal().string();
  if (!OutsideTheRelease(o.out, o.release, &problem) || !CheckWritable(o.out, &problem)) {
    std::fprintf(stderr, "capture: %s\n", problem.c_str());
    return args::kExitBadCommandLine;
  }
  if (chdir(o.release.c_str()) != 0) {
    std::fprintf(stderr, "capture: cannot enter the release folder %s\n", o.release.c_str());
    return 1;
  }
  CatchStopSignals();
  const auto started = std::chrono::steady_clock::now();

  // --- Start the real system, hidden, on the offline clock ---
  OfflinePlayer::Settings settings;
  settings.displayModeRow = o.mode;
  settings.fsaaRow = o.fsaaRow;
  settings.gles = o.gles;
  settings.fps = o.fps;
  // the driver's events, when it asked for them
  auto event = [&](const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                   const std::string& why = "") {
    if (o.machine) std::fprintf(stderr, "%s\n", capture::FormatEvent(name, fields, why).c_str());
  };
  if (!OfflinePlayer::Start(settings)) {
    std::fprintf(stderr, "capture: the demo did not start; see %s/demo.log\n", o.release.c_str());
    event("failed", {{"frames", "0"}}, "the demo did not start; see " + o.release + "/demo.log");
    return 1;
  }
  capture::Plan plan = capture::MakePlan(o.fps, uint32_t(o.from), uint32_t(o.to));
  if (o.segments > 0) plan = capture::SegmentOf(plan, o.segment, o.segments);
  int sampleRate = MusicSystem::SampleRate();
  if (sampleRate == 0) {
    std::fprintf(stderr,
                 "capture: no music could be read from data/music.mp3 (see demo.log); the audio track is silent\n");
    sampleRate = kFallbackSampleRate;
  }
  capture::VideoFormat format;
  format.width = launchSettings.width;
  format.height = launchSettings.letterboxHeight;
  format.fps = o.fps;
  format.quality = o.quality;
  format.preset = o.preset;
  format.sampleRate = sampleRate;
  if (o.segments > 0) format.segment = SegmentRecord(o, plan);
  format.frames = plan.Count();
  if (o.serial) format.encoderThreads = 1;

  // --- The state a whole-demo capture has at the first frame ---
  OfflinePlayer::Seek(FrameGrid::TimeOf(plan.first, o.fps));
  if (stopSignal) {
    OfflinePlayer::Stop();
    std::fprintf(stderr, "capture: interrupted before the first frame; nothing written\n");
    event("interrupted", {{"frames", "0"}});
    return 128 + int(stopSignal);
  }

  // --- Capture: render here, encode on the worker ---
  capture::EncodeThread encoder;
  if (!encoder.Start(o.out, format, &problem, o.serial)) {
    OfflinePlayer::Stop();
    const std::string why = problem + "; " + KeepWhatPlays(o.out, o.fps);
    std::fprintf(stderr, "capture: %s\n", why.c_str());
    event("failed", {{"frames", "0"}}, why);
    return 1;
  }
  std::fprintf(stderr, "capture: %lld frames of %dx%d at %g fps, %u to %u ms, into %s\n", (long long)plan.Count(),
               format.width, format.height, o.fps, FrameGrid::TimeOf(plan.first, o.fps),
               FrameGrid::TimeOf(plan.end, o.fps), o.out.c_str());
  event("start", {{"frames", std::to_string(plan.Count())}});
  const auto capturing = std::chrono::steady_clock::now();
  const double cpuAtStart = capture::StepTimes::ProcessCpu();
  const double threadCpuAtStart = capture::StepTimes::ThreadCpu();
  capture::StepTimes times;
  capture::Progress progress("capture", plan.Count(),
                             o.machine ? capture::ProgressFor::kMachine : capture::ProgressFor::kPeople);
  int64_t submitted = 0;
  bool writing = true;
  for (int64_t k = plan.first; k < plan.end && !stopSignal; ++k) {
    {
      capture::StepTimes::Scope drawing(&times, capture::StepTimes::kDraw);
      OfflinePlayer::DrawFrameAt(FrameGrid::TimeOf(k, o.fps));
      if (o.serial) glFinish();  // the frame rasterized: the read back only copies it
    }
    capture::EncodeThread::Slot* slot = nullptr;
    {
      capture::StepTimes::Scope waiting(&times, capture::StepTimes::kWait);
      slot = encoder.Acquire();
    }
    if (!slot) {
      writing = false;
      break;
    }
    // Read at once: the software renderer finishes the frame before a read into a pixel buffer
    // returns too, and the buffer's copy costs more than it saves (capture_steps.sh).
    {
      capture::StepTimes::Scope reading(&times, capture::StepTimes::kReadBack);
      glPixelStorei(GL_PACK_ALIGNMENT, 4);
      glReadBuffer(GL_BACK);
      glReadPixels(0, launchSettings.letterboxOffset, format.width, format.height, GL_BGRA, GL_UNSIGNED_BYTE,
                   slot->pixels.data());
    }
    {
      capture::StepTimes::Scope sounding(&times, capture::StepTimes::kSound);
      const int64_t audioStart = capture::AudioFrameOf(k, o.fps, sampleRate);
      slot->audioFrames = int(capture::AudioFrameOf(k + 1, o.fps, sampleRate) - audioStart);
      slot->audio.resize(size_t(slot->audioFrames) * 2);
      MusicSystem::ReadFrames(audioStart, slot->audioFrames, slot->audio.data());
    }
    encoder.Submit(slot);
    ++submitted;
    progress.Update(submitted);
  }
  const bool finished = encoder.Finish(&problem) && writing;
  const uint64_t frames = encoder.FramesEncoded();
  progress.Finish(int64_t(frames));
  const double captureSeconds = SecondsSince(capturing);
  times.KeepThreadCpu(capture::StepTimes::ThreadCpu() - threadCpuAtStart);
  const double captureCpu = capture::StepTimes::ProcessCpu() - cpuAtStart;
  OfflinePlayer::Stop();

  // --- Report ---
  if (!finished) {
    const std::string why = "writing " + o.out + " failed after " + std::to_string(frames) + " frames: " + problem +
                            "; " + KeepWhatPlays(o.out, o.fps);
    std::fprintf(stderr, "capture: %s\n", why.c_str());
    event("failed", {{"frames", std::to_string(frames)}}, why);
    return 1;
  }
  std::error_code ec;
  const double megabytes = double(std::filesystem::file_size(o.out, ec)) / 1e6;
  const double videoSeconds = double(frames) / o.fps;
  std::fprintf(stderr, "capture: %llu frames, %s of video (%.2f s), %.1f MB, in %s (%.1f ms a frame); %s\n",
               (unsigned long long)frames, capture::FormatDuration(videoSeconds).c_str(), videoSeconds, megabytes,
               capture::FormatDuration(SecondsSince(started)).c_str(),
               1000.0 * captureSeconds / double(std::max<uint64_t>(frames, 1)), o.out.c_str());
  if (o.steps) {
    std::fputs(capture::FormatSteps(times, encoder.Times(), captureCpu, captureSeconds, int64_t(frames), o.serial).c_str(),
               stderr);
  }
  const int logLines = LogLinesWritten();
  if (logLines > 0) std::fprintf(stderr, "capture: demo.log has %d lines\n", logLines);
  if (stopSignal) {
    std::fprintf(stderr, "capture: interrupted after %llu of %lld frames; the file holds them\n",
                 (unsigned long long)frames, (long long)plan.Count());
    event("interrupted", {{"frames", std::to_string(frames)}});
    return 128 + int(stopSignal);
  }
  char seconds[32];
  std::snprintf(seconds, sizeof(seconds), "%.3f", videoSeconds);
  event("finished", {{"frames", std::to_string(frames)}, {"seconds", seconds},
                     {"bytes", std::to_string(std::filesystem::file_size(o.out, ec))}});
  return 0;
}
