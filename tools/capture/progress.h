// Progress of a long run on stderr: a bar redrawn in place when stderr is a terminal (frames done
// of all, frames per second, time left), a plain line every few seconds when it is a file or a
// pipe, so logs stay readable. It does NOT decide what the frames are.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace capture {

std::string FormatDuration(double seconds);  // "42 s", "3:05", "1:02:03"

class Progress {
 public:
  Progress(std::string label, int64_t total);
  void Update(int64_t done);  // cheap to call every frame
  void Finish(int64_t done);  // the last state; ends the terminal line

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(int64_t done, bool last);

  std::string label_;
  int64_t total_;
  bool terminal_;
  Clock::time_point start_;
  Clock::time_point lastDrawn_;
};

}  // namespace capture
