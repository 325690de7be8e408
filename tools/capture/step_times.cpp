/*
 * Reads the thread and process CPU clocks through clock_gettime, adds one thread's step totals
 * into another's, and builds the text report of capture --steps from a renderer's and an encoder's
 * totals. Every total becomes milliseconds a frame and a share of the steps' sum, and a last line
 * splits the process's CPU time between the two threads and everything else.
 */
#include "step_times.h"

#include <time.h>

#include <cstdio>

namespace capture {

namespace {

double CpuClock(clockid_t clock) {
  timespec now = {};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

}  // namespace

double StepTimes::ThreadCpu() { return CpuClock(CLOCK_THREAD_CPUTIME_ID); }
double StepTimes::ProcessCpu() { return CpuClock(CLOCK_PROCESS_CPUTIME_ID); }

void StepTimes::Merge(const StepTimes& other) {
  for (int i = 0; i < kStepCount; ++i) {
    seconds_[i] += other.seconds_[i];
    cpu_[i] += other.cpu_[i];
  }
  threadCpu_ += other.threadCpu_;
}

const char* StepTimes::Name(Step step) {
  // Indexed by Step, so the names must stay in the enum's order, one for each of its kStepCount
  // values.
  static const char* const kNames[kStepCount] = {"draw",    "read back", "sound", "wait for the encoder",
                                                 "convert", "encode",    "write"};
  return kNames[step];
}

std::string FormatSteps(const StepTimes& renderer, const StepTimes& encoder, double processCpu, double wallSeconds,
                        int64_t frames, bool serial) {
  // A total in seconds times this is milliseconds a frame: 2 s over 100 frames is 2 * 10 = 20 ms;
  // with no frames every figure becomes 0.
  const double perFrame = frames > 0 ? 1000.0 / double(frames) : 0.0;
  StepTimes all = renderer;
  all.Merge(encoder);
  double sum = 0, cpuSum = 0;
  for (int i = 0; i < StepTimes::kStepCount; ++i) {
    sum += all.Seconds(StepTimes::Step(i));
    cpuSum += all.Cpu(StepTimes::Step(i));
  }
  std::string text;
  char line[240];
  for (int i = 0; i < StepTimes::kStepCount; ++i) {
    const auto step = StepTimes::Step(i);
    int at = std::snprintf(line, sizeof line, "capture: step %-20s %7.1f ms a frame %5.1f %%", StepTimes::Name(step),
                           all.Seconds(step) * perFrame, sum > 0 ? 100.0 * all.Seconds(step) / sum : 0.0);
    if (serial) {
      std::snprintf(line + at, sizeof line - size_t(at), ", CPU %7.1f ms %5.1f %%", all.Cpu(step) * perFrame,
                    cpuSum > 0 ? 100.0 * all.Cpu(step) / cpuSum : 0.0);
    }
    text += line;
    text += "\n";
  }
  // The process CPU time that neither thread's kept total covers: the process's other threads.
  const double rest = processCpu - renderer.KeptThreadCpu() - encoder.KeptThreadCpu();
  std::snprintf(line, sizeof line,
                "capture: steps %.1f ms a frame in all, frames %.1f ms apart; CPU a frame %.1f ms: the renderer's "
                "thread %.1f, the encoder's %.1f, the others (rasterizers, x264) %.1f; %.2f cores busy\n",
                sum * perFrame, wallSeconds * perFrame, processCpu * perFrame, renderer.KeptThreadCpu() * perFrame,
                encoder.KeptThreadCpu() * perFrame, rest * perFrame, wallSeconds > 0 ? processCpu / wallSeconds : 0.0);
  text += line;
  return text;
}

}  // namespace capture
