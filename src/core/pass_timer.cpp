/*
 * Adds up each pass's wall and CPU time between boundaries. Start clears the account and starts
 * counting. SetTarget and SetProgram go through MoveTo, which charges the time so far to the
 * current "target / program" name before switching. Stop charges the last stretch and hands the
 * list over. Boundaries outside a Start/Stop pair are ignored.
 */
#include "core/pass_timer.h"

#include "core/gl_api.h"

#include <time.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

bool running = false;
std::string target = "window";
std::string program = "fixed pipeline";
Clock::time_point since;
double cpuSince = 0.0;
std::vector<PassTimer::Pass> passes;

// CPU time of the whole process, every thread included, in milliseconds.
double CpuMillis() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Charges the time since the last boundary to the pass that ran until now.
void Charge() {
  // Waiting here charges GL work to the pass that issued it, not to whichever pass waits next.
  glFinish();
  const Clock::time_point now = Clock::now();
  const double cpuNow = CpuMillis();
  const std::string name = target + " / " + program;
  PassTimer::Pass* pass = nullptr;
  // Looked up by name, so a pass entered again adds to its first entry: two runs of "FBO512 /
  // radial" give one entry with runs 2.
  for (PassTimer::Pass& p : passes) {
    if (p.name == name) pass = &p;
  }
  if (!pass) {
    passes.push_back(PassTimer::Pass{name, 0.0, 0.0, 0});
    pass = &passes.back();
  }
  pass->ms += std::chrono::duration<double, std::milli>(now - since).count();
  pass->cpuMs += cpuNow - cpuSince;
  ++pass->runs;
  since = now;
  cpuSince = cpuNow;
}

void MoveTo(std::string* field, const char* name, const char* none) {
  if (!running) return;
  const std::string next = name ? name : none;
  // Setting the current name again is no boundary: no wait, no charge, no extra run.
  if (next == *field) return;
  Charge();
  *field = next;
}

}  // namespace

namespace PassTimer {

bool Running() { return running; }

void Start() {
  glFinish();
  running = true;
  target = "window";
  program = "fixed pipeline";
  passes.clear();
  since = Clock::now();
  cpuSince = CpuMillis();
}

std::vector<Pass> Stop() {
  if (!running) return {};
  Charge();
  running = false;
  // The list is moved out; Start clears it before the next account.
  return std::move(passes);
}

void SetTarget(const char* name) { MoveTo(&target, name, "window"); }
void SetProgram(const char* name) { MoveTo(&program, name, "fixed pipeline"); }

}  // namespace PassTimer
