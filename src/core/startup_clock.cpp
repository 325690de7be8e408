#include "core/startup_clock.h"

#include <time.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::vector<StartupClock::Step> steps;

#ifndef __EMSCRIPTEN__
// The process's start on the boot-time clock, in ms: field 22 of /proc/self/stat counts clock
// ticks since boot (10 ms apart). -1 when it cannot be read.
double ProcessStartMs() {
  std::ifstream in("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // the command name in brackets may hold spaces: count the fields after its closing bracket
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return double(std::stoull(field)) * 1000.0 / double(sysconf(_SC_CLK_TCK));
  }
  return -1.0;
}

double BootClockMs() {
  timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}
#endif

}  // namespace

namespace StartupClock {

#ifdef __EMSCRIPTEN__
// In a page: since the page began to load (the browser's performance.now()).
double SinceProcessStartMs() { return emscripten_get_now(); }
#else
double SinceProcessStartMs() {
  static const double start = ProcessStartMs();
  return start < 0.0 ? 0.0 : BootClockMs() - start;
}
#endif

void Mark(const std::string& step) { steps.push_back(Step{step, SinceProcessStartMs()}); }

void Clear() { steps.clear(); }

const std::vector<Step>& Steps() { return steps; }

std::string Report() {
  std::string text;
  double last = 0.0;
  for (const Step& step : steps) {
    char line[160];
    std::snprintf(line, sizeof line, "%s%s %.0f (+%.0f)", text.empty() ? "" : ", ", step.name.c_str(), step.endMs,
                  step.endMs - last);
    text += line;
    last = step.endMs;
  }
  return text;
}

}  // namespace StartupClock
