// The silent output: no device, the clock is a monotonic timer started when the output opens.
// Pausing keeps the frames counted so far; a seek restarts the timer from the frame asked for.
#include <chrono>

#include "music/audio_output.h"

namespace music {

namespace {

using Clock = std::chrono::steady_clock;

class TimerOutput : public AudioOutput {
 public:
  explicit TimerOutput(int rate) : rate_(rate), start_(Clock::now()) {}

  int64_t HeardFrames() override {
    if (paused_) return base_;
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
    // whole seconds and the remainder apart: ns * rate alone overflows after about two days
    const int64_t kBillion = 1000000000;
    return base_ + ns / kBillion * rate_ + ns % kBillion * rate_ / kBillion;
  }

  void Pause(bool paused) override {
    if (paused == paused_) return;
    if (paused) {
      base_ = HeardFrames();
    } else {
      start_ = Clock::now();
    }
    paused_ = paused;
  }

  void Seek(int64_t frame) override {
    base_ = frame;
    start_ = Clock::now();
  }

  int64_t HandedFrames() override { return HeardFrames(); }

  const char* Name() const override { return "timer"; }

 private:
  const int64_t rate_;
  int64_t base_ = 0;           // frames counted when the timer last started
  Clock::time_point start_;    // when it last started
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenTimerOutput(int rate) { return std::make_unique<TimerOutput>(rate); }

}  // namespace music
