// The silent output: no device, the clock is a monotonic timer started when the output opens.
#include <chrono>

#include "music/audio_output.h"

namespace music {

namespace {

using Clock = std::chrono::steady_clock;

class TimerOutput : public AudioOutput {
 public:
  explicit TimerOutput(int rate) : rate_(rate), start_(Clock::now()) {}

  int64_t HeardFrames() override {
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
    // whole seconds and the remainder apart: ns * rate alone overflows after about two days
    const int64_t kBillion = 1000000000;
    return ns / kBillion * rate_ + ns % kBillion * rate_ / kBillion;
  }

  const char* Name() const override { return "timer"; }

 private:
  const int64_t rate_;
  const Clock::time_point start_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenTimerOutput(int rate) { return std::make_unique<TimerOutput>(rate); }

}  // namespace music
