// Progress of a long run on stderr: a bar redrawn in place when stderr is a terminal (frames done
// of all, frames per second, time left), a plain line every few seconds when it is a file or a
// pipe, so logs stay readable; or, for a program that drives the run, one line of key=value words
// an event ("event=frames done=12 total=40 fps=3.5"). It does NOT decide what the frames are.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace capture {

std::string FormatDuration(double seconds);  // "42 s", "3:05", "1:02:03"

enum class ProgressFor { kPeople, kMachine };

// One event as a line of "key=value" words, "event=NAME" first. Values lose their spaces and '='
// ('_' instead), except `why`, which goes last as it is (to the end of the line); no newline in it.
std::string FormatEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                        const std::string& why = "");

class Progress {
 public:
  Progress(std::string label, int64_t total, ProgressFor style = ProgressFor::kPeople);
  void Update(int64_t done);  // cheap to call every frame
  void Finish(int64_t done);  // the last state; ends the terminal line

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(int64_t done, bool last);

  std::string label_;
  int64_t total_;
  ProgressFor style_;
  bool terminal_;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
};

}  // namespace capture
