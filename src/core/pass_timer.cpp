#include "core/pass_timer.h"

#include <GL/glew.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

bool running = false;
std::string target = "window";
std::string program = "fixed pipeline";
Clock::time_point since;
std::vector<PassTimer::Pass> passes;

// Charges the time since the last boundary to the pass that ran until now.
void Charge() {
  glFinish();
  const Clock::time_point now = Clock::now();
  const std::string name = target + " / " + program;
  PassTimer::Pass* pass = nullptr;
  for (PassTimer::Pass& p : passes) {
    if (p.name == name) pass = &p;
  }
  if (!pass) {
    passes.push_back(PassTimer::Pass{name, 0.0, 0});
    pass = &passes.back();
  }
  pass->ms += std::chrono::duration<double, std::milli>(now - since).count();
  ++pass->runs;
  since = now;
}

void MoveTo(std::string* field, const char* name, const char* none) {
  if (!running) return;
  const std::string next = name ? name : none;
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
}

std::vector<Pass> Stop() {
  if (!running) return {};
  Charge();
  running = false;
  return std::move(passes);
}

void SetTarget(const char* name) { MoveTo(&target, name, "window"); }
void SetProgram(const char* name) { MoveTo(&program, name, "fixed pipeline"); }

}  // namespace PassTimer
