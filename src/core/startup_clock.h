// How long start-up takes, step by step: each step's end is marked with the time since the
// process started (the loader and static set-up included), so the sum is what a viewer waits for
// the first frame. It does NOT print or log anything: tools report the steps.
#pragma once

#include <string>
#include <vector>

namespace StartupClock {

struct Step {
  std::string name;
  double endMs;  // since the process started
};

double SinceProcessStartMs();
void Mark(const std::string& step);  // the step that just ended; tools and tests may clear
void Clear();
const std::vector<Step>& Steps();

// "window 180, images 310 (+130), ..." : each step's end and, in brackets, what it took.
std::string Report();

}  // namespace StartupClock
