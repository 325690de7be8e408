// music_bench: measures the music system on a generated click track: where the clicks sit on
// the clock, what GetSpectrum costs, and how the live clock follows the wall clock.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "music/audio_output.h"
#include "music/mp3_fixture.h"
#include "music/music_system.h"
#include "number_args.h"

namespace {

using Clock = std::chrono::steady_clock;

// Clicks sit at every multiple of 250 ms from 0, so the 5 s track holds them at 0, 250, ..., 4750
// ms.
constexpr int kClickPeriodMs = 250;
constexpr double kTrackSeconds = 5.0;
constexpr double kFrameSeconds = 1.0 / 60.0;  // one video frame between clock readings

// The defaults hold until Parse replaces them; Parse exits on any value it cannot take.
struct Options {
  double seconds = 8.0;  // long enough for one loop of the track
  const char* driver = nullptr;
  float volume = 1.0f;
  int spectrumCalls = 20000;
  double loadSeconds = 180.0;  // length of the file whose Load is timed; 0 skips it
};

void PrintHelp() {
  std::puts(
      "usage: music_bench [--seconds S] [--driver NAME] [--volume V] [--calls N] [--load S]\n"
      "\n"
      "Encodes a 5 s click track (a click every 250 ms) in a temporary folder and measures:\n"
      "  offline    the clock time at which each click first shows in the spectrum: how the\n"
      "             decoded file lines up with the clock (0..1 ms is exact)\n"
      "  spectrum   the cost of one GetSpectrum call, over N calls (default 20000)\n"
      "  live       S seconds (default 8) of playback read once per 60 Hz frame: the clock\n"
      "             against the wall clock (offset, drift, worst deviation), its steps from\n"
      "             frame to frame, and the clock at which each click shows in the spectrum\n"
      "\n"
      "--driver   SDL audio driver to ask for (\"dummy\" tests the device path without a sound\n"
      "           card); by default the music system picks, as the demo does, and falls back\n"
      "           to its silent timer output when there is no device\n"
      "--volume   playback volume 0..1 (default 1)\n"
      "--load     also time Load of a file this many seconds long (default 180, the demo's\n"
      "           length; 0 skips it)");
}

// Stops the tool with one line and exit code 2 on anything it cannot take.
void Parse(int argc, char** argv, Options* options) {
  std::string problem;
  // Every known option takes the next argument as its value, so the loop skips that argument with
  // ++i.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      std::exit(0);
    }
    // An unknown word, or a known option with nothing after it, ends the tool before any value is
    // read.
    const bool known = arg == "--seconds" || arg == "--driver" || arg == "--volume" || arg == "--load" || arg == "--calls";
    if (!known) args::FailCommandLine("music_bench", "unknown argument " + arg + " (try --help)");
    if (i + 1 >= argc) args::FailCommandLine("music_bench", arg + " needs a value");
    const char* value = argv[++i];
    double real = 0.0;
    long whole = 0;
    bool ok = true;
    if (arg == "--seconds") {
      ok = args::ParseReal(arg, value, 0.1, 600.0, &options->seconds, &problem);
    } else if (arg == "--driver") {
      options->driver = value;
    } else if (arg == "--volume") {
      ok = args::ParseReal(arg, value, 0.0, 1.0, &real, &problem);
      options->volume = float(real);
    } else if (arg == "--load") {
      ok = args::ParseReal(arg, value, 0.0, 600.0, &options->loadSeconds, &problem);
    } else if (arg == "--calls") {
      ok = args::ParseWhole(arg, value, 1, 10000000, &whole, &problem);
      options->spectrumCalls = int(whole);
    }
    if (!ok) args::FailCommandLine("music_bench", problem);
  }
}

double Energy(const float* values) {
  double sum = 0.0;
  // The sum of the squared spectrum values: one number for how loud the spectrum is at this
  // moment.
  for (int k = 0; k < MusicSystem::kSpectrumSize; ++k) sum += double(values[k]) * values[k];
  return sum;
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  // Sorts a copy and takes index p * size rounded down, clamped to the last: with 20 values p =
  // 0.5 picks the 11th smallest, p = 0 the smallest and p = 1 the largest.
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// A click "shows" once the spectrum holds a tenth of the energy it has right after a click.
double OnsetThreshold() {
  float values[MusicSystem::kSpectrumSize];
  // 253 ms is 3 ms after the click at 250 ms, so the reference energy is the one just after a
  // click.
  MusicSystem::SetOfflineTime(kClickPeriodMs + 3);
  MusicSystem::GetSpectrum(values);
  return 0.1 * Energy(values);
}

// --- Offline: where each click shows on the clock ---

void MeasureOffline() {
  MusicSystem::UseOfflineClock(true);
  MusicSystem::Init();
  MusicSystem::Load("clicks.mp3");
  const double threshold = OnsetThreshold();
  std::vector<double> offsets;
  float values[MusicSystem::kSpectrumSize];
  // Each click from 250 ms to 4750 ms, 19 of them; the one at 0 ms is not searched.
  for (int click = kClickPeriodMs; click < int(kTrackSeconds * 1000); click += kClickPeriodMs) {
    // search from well before the click: a coder's pre-echo would show as a negative offset
    for (int ms = click - 40; ms < click + 40; ++ms) {
      MusicSystem::SetOfflineTime(uint32_t(ms));
      MusicSystem::GetSpectrum(values);
      // The first millisecond at or over the threshold gives the offset; a click that never
      // reaches it within the 80 ms window adds no offset and lowers the found count.
      if (Energy(values) >= threshold) {
        offsets.push_back(ms - click);
        break;
      }
    }
  }
  // The count searched is 5000 / 250 - 1 = 19.
  std::printf("offline: %zu of %d clicks found; first shows at click %+.0f .. %+.0f ms (median %+.0f)\n",
              offsets.size(), int(kTrackSeconds * 1000) / kClickPeriodMs - 1,
              offsets.empty() ? 0.0 : *std::min_element(offsets.begin(), offsets.end()),
              offsets.empty() ? 0.0 : *std::max_element(offsets.begin(), offsets.end()),
              offsets.empty() ? 0.0 : Percentile(offsets, 0.5));
  // Released and put back on the live clock, so the next measurement starts again from Init.
  MusicSystem::Release();
  MusicSystem::UseOfflineClock(false);
}

// --- GetSpectrum cost ---

void MeasureSpectrumCost(int calls) {
  MusicSystem::UseOfflineClock(true);
  MusicSystem::Init();
  MusicSystem::Load("clicks.mp3");
  std::vector<double> micros;
  micros.reserve(size_t(calls));
  float values[MusicSystem::kSpectrumSize];
  double sink = 0.0;
  for (int i = 0; i < calls; ++i) {
    // i * 7 % 5000 walks the clock through the whole track in 7 ms steps, wrapping, so consecutive
    // calls never read the same position.
    MusicSystem::SetOfflineTime(uint32_t(i * 7 % 5000));
    const Clock::time_point start = Clock::now();
    MusicSystem::GetSpectrum(values);
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    // Sums read values into the printed checksum, so every call's result is used.
    sink += values[i % MusicSystem::kSpectrumSize];
  }
  double mean = 0.0;
  for (double m : micros) mean += m;
  mean /= double(micros.size());
  std::printf("spectrum: %d calls, mean %.1f us, median %.1f us, p99 %.1f us, max %.1f us (checksum %.3f)\n",
              calls, mean, Percentile(micros, 0.5), Percentile(micros, 0.99), Percentile(micros, 1.0), sink);
  MusicSystem::Release();
  MusicSystem::UseOfflineClock(false);
}

// --- Decoding a whole file at Load ---

void MeasureLoad(double seconds) {
  std::printf("load: encoding %.0f s of stereo noise and clicks (takes a while)...\n", seconds);
  std::fflush(stdout);
  // noise keeps every frame busy, as music does; silence would decode unfairly fast
  std::vector<float> left = mp3fixture::Clicks(seconds, kClickPeriodMs);
  std::vector<float> right = left;
  unsigned noise = 12345;
  for (size_t i = 0; i < left.size(); ++i) {
    // A linear congruential step; noise >> 8 over 2^24 and noise >> 9 over 2^23 both give a
    // fraction in [0, 1), so each sample moves by at most 0.15 * 0.5 = 0.075, added on the left
    // and subtracted on the right.
    noise = noise * 1664525u + 1013904223u;
    left[i] += 0.15f * (float(noise >> 8) / float(1 << 24) - 0.5f);
    right[i] -= 0.15f * (float(noise >> 9) / float(1 << 23) - 0.5f);
  }
  if (!mp3fixture::WriteMp3("data/long.mp3", left, &right)) {
    std::printf("load: LAME could not encode the file\n");
    return;
  }
  MusicSystem::UseOfflineClock(true);
  MusicSystem::Init();
  // Only Load is timed; the encoding above and Init stay outside the measured span.
  const Clock::time_point start = Clock::now();
  const bool loaded = MusicSystem::Load("long.mp3");
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("load: %s %.1f MB of MP3 in %.0f ms\n", loaded ? "decoded" : "FAILED to decode",
              double(std::filesystem::file_size("data/long.mp3")) / 1e6, ms);
  MusicSystem::Release();
  MusicSystem::UseOfflineClock(false);
  // The long file goes right away; the rest of the folder is removed at the end of main.
  std::filesystem::remove("data/long.mp3");
}

// --- Live playback ---

struct Reading {
  double wallMs;      // since Play returned
  double clockMs;     // position, counted on past each loop
  double onsetLagMs;  // clock minus the latest click time, when a click just showed; else NaN
};

void MeasureLive(const Options& options) {
  const Clock::time_point initStart = Clock::now();
  MusicSystem::Init();
  std::printf("live: Init took %.1f ms\n",
              std::chrono::duration<double, std::milli>(Clock::now() - initStart).count());
  MusicSystem::UseOfflineClock(true);  // the threshold is measured on the offline clock first
  MusicSystem::Load("clicks.mp3");
  const double threshold = OnsetThreshold();
  // Back on the live clock before Play, so the readings below come from playback.
  MusicSystem::UseOfflineClock(false);

  const Clock::time_point playStart = Clock::now();
  MusicSystem::Play(options.volume);
  // Readings count wall time from after Play returns, so Play's own duration is not in wallMs.
  const Clock::time_point start = Clock::now();
  std::printf("live: Play took %.1f ms\n", std::chrono::duration<double, std::milli>(start - playStart).count());
  std::printf("live: playing on \"%s\" at volume %.2f for %.1f s\n", music::CurrentOutputName(),
              double(options.volume), options.seconds);

  std::vector<Reading> readings;
  const double trackMs = kTrackSeconds * 1000.0;
  double loopsMs = 0.0;
  uint32_t previous = 0;
  bool wasLoud = true;  // the first click sits at 0 ms, before the first reading
  int backwards = 0;
  int nextReport = 1;
  float values[MusicSystem::kSpectrumSize];
  unsigned jitter = 1;
  for (int frame = 1;; ++frame) {
    // up to 8 ms late, as a renderer's frames are: readings then fall at every phase of a click
    jitter = jitter * 1103515245u + 12345u;
    // The high bits modulo 8000 give 0 .. 7999 microseconds, taken as 0 .. 7.999 ms once in
    // seconds.
    const double late = double((jitter >> 16) % 8000) * 1e-6;
    // Frame f is due at f / 60 s after start plus its lateness; sleeping until an absolute time
    // keeps late frames from adding up.
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(frame * kFrameSeconds + late)));
    const uint32_t position = MusicSystem::GetPosition();
    MusicSystem::GetSpectrum(values);
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // A backward step from above 4500 ms into the first 500 ms counts as the loop and adds 5000 ms
    // to the running clock; any other backward step is counted in backwards.
    if (position < previous) {
      if (previous > trackMs - 500.0 && position < 500) {
        loopsMs += trackMs;
      } else {
        ++backwards;
      }
    }
    previous = position;
    const bool loud = Energy(values) >= threshold;
    // Only the reading where loudness turns on gets a lag: the position's distance past the latest
    // 250 ms mark, so 1263 ms gives 13 ms.
    const double lag = loud && !wasLoud ? double(position % kClickPeriodMs) : std::nan("");
    wasLoud = loud;
    readings.push_back({wallMs, position + loopsMs, lag});
    if (wallMs >= nextReport * 1000.0) {
      std::printf("  %d s: clock %u ms\n", nextReport, position);
      std::fflush(stdout);
      ++nextReport;
    }
    // Ends on the first reading at or past the asked seconds, so the run lasts a little over them.
    if (wallMs >= options.seconds * 1000.0) break;
  }

  // Least-squares line of clock against wall time: its slope is the drift, its offset the
  // start-up latency, the residuals the jitter a viewer could see.
  double sw = 0, sc = 0, sww = 0, swc = 0;
  const double n = double(readings.size());
  for (const Reading& r : readings) {
    sw += r.wallMs;
    sc += r.clockMs;
    sww += r.wallMs * r.wallMs;
    swc += r.wallMs * r.clockMs;
  }
  // slope = (n Σwc − Σw Σc) / (n Σww − (Σw)²) and offset = (Σc − slope Σw) / n; a slope of 1.001
  // prints as drift +0.100 %.
  const double slope = (n * swc - sw * sc) / (n * sww - sw * sw);
  const double offset = (sc - slope * sw) / n;
  double worstResidual = 0.0;
  double worstLag = 0.0;
  std::vector<double> steps, lags;
  for (size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    // Distance from the fitted line: the jitter with drift and latency taken out, unlike the raw
    // distance from the wall clock below.
    worstResidual = std::max(worstResidual, std::abs(r.clockMs - (offset + slope * r.wallMs)));
    worstLag = std::max(worstLag, std::abs(r.clockMs - r.wallMs));
    // About 16.7 ms each when the clock follows the wall; the loops' 5000 ms is already added, so
    // a wrap shows no negative step.
    if (i > 0) steps.push_back(r.clockMs - readings[i - 1].clockMs);
    if (!std::isnan(r.onsetLagMs)) lags.push_back(r.onsetLagMs);
  }
  std::printf("live: %zu readings; clock = %.5f * wall %+.1f ms (drift %+.3f %%), worst |clock - fit| %.1f ms, "
              "worst |clock - wall| %.1f ms\n",
              readings.size(), slope, offset, (slope - 1.0) * 100.0, worstResidual, worstLag);
  std::printf("live: steps per 60 Hz frame: min %.0f, median %.0f, max %.0f ms; %d backward steps outside the loop; "
              "%.0f ms looped\n",
              Percentile(steps, 0.0), Percentile(steps, 0.5), Percentile(steps, 1.0), backwards, loopsMs);
  if (!lags.empty()) {
    std::printf("live: %zu clicks seen in the spectrum, at clock - click time %.0f .. %.0f ms (median %.0f)\n",
                lags.size(), Percentile(lags, 0.0), Percentile(lags, 1.0), Percentile(lags, 0.5));
  }
  MusicSystem::Release();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  Parse(argc, argv, &options);

  // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder's real name.
  char pattern[] = "/tmp/music-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("music_bench: mkdtemp");
    return 1;
  }
  const std::filesystem::path folder = pattern;
  std::filesystem::create_directory(folder / "data");
  // Working in the folder makes the relative names data/clicks.mp3 and demo.log land in it.
  std::filesystem::current_path(folder);
  OpenLog("demo.log");
  std::printf("music_bench: encoding a %.0f s click track in %s\n", kTrackSeconds, folder.c_str());
  if (!mp3fixture::WriteMp3("data/clicks.mp3", mp3fixture::Clicks(kTrackSeconds, kClickPeriodMs))) {
    std::fprintf(stderr, "music_bench: LAME could not encode the click track\n");
    return 1;
  }
  // The driver is chosen before any measurement calls Init.
  music::ChooseAudioDriver(options.driver);

  // Offline, spectrum cost, live, then Load last, since encoding its long file takes a while.
  MeasureOffline();
  MeasureSpectrumCost(options.spectrumCalls);
  MeasureLive(options);
  if (options.loadSeconds > 0.0) MeasureLoad(options.loadSeconds);

  // The log is closed before it is read back, so everything written is in the file.
  CloseLog();
  std::printf("demo.log:\n");
  std::FILE* log = std::fopen("demo.log", "r");
  char line[512];
  while (log && std::fgets(line, sizeof(line), log)) std::printf("  %s", line);
  if (log) std::fclose(log);
  // Leaves the folder before deleting it, so the process does not stay inside what remove_all
  // takes away.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  return 0;
}
