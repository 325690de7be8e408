// Where a captured frame's time goes: the wall time of every step of the capture on the thread
// that runs it, and the CPU time of the capture's two threads and of the whole process (the
// renderer's and the encoder's own threads are the rest). Run one step after the other on one
// thread (capture --serial), each step also gets the CPU time the whole process spent in it, its
// own threads included: what the step costs alone. One instance per thread; Merge adds them up
// once the threads are done. It does NOT decide anything: capture --steps prints it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace capture {

class StepTimes {
 public:
  enum Step {
    kDraw,      // the frame's passes submitted (and, measured alone, rasterized: glFinish)
    kReadBack,  // the picture read back from the GL into memory
    kSound,     // the music of the frame read
    kWait,      // the renderer waiting for a free slot: the encoder is behind
    kConvert,   // BGRA to yuv420p
    kEncode,    // H.264 and AAC
    kWrite,     // packets into the file
    kStepCount
  };

  // Times the code between its making and its end into `step` (nothing when `times` is null).
  class Scope {
   public:
    Scope(StepTimes* times, Step step)
        : times_(times), step_(step), start_(Clock::now()), cpu_(times ? ProcessCpu() : 0.0) {}
    ~Scope() {
      if (times_) {
        times_->Add(step_, std::chrono::duration<double>(Clock::now() - start_).count(), ProcessCpu() - cpu_);
      }
    }

   private:
    StepTimes* times_;
    Step step_;
    std::chrono::steady_clock::time_point start_;
    double cpu_;
  };

  void Add(Step step, double seconds, double processCpu) {
    seconds_[step] += seconds;
    cpu_[step] += processCpu;
  }
  double Seconds(Step step) const { return seconds_[step]; }
  double Cpu(Step step) const { return cpu_[step]; }
  // The calling thread's CPU time so far, in seconds; kept as the thread's with KeepThreadCpu.
  static double ThreadCpu();
  static double ProcessCpu();
  void KeepThreadCpu(double seconds) { threadCpu_ = seconds; }
  double KeptThreadCpu() const { return threadCpu_; }
  void Merge(const StepTimes& other);

  static const char* Name(Step step);

 private:
  using Clock = std::chrono::steady_clock;
  double seconds_[kStepCount] = {};
  double cpu_[kStepCount] = {};
  double threadCpu_ = 0;
};

// The report of `capture --steps`: every step's ms a frame and share of the steps' sum (with
// `serial`, also the process's CPU ms in it and its share), then the frame's wall time and the
// CPU time a frame of the renderer's thread, the encoder's and the rest.
std::string FormatSteps(const StepTimes& renderer, const StepTimes& encoder, double processCpu, double wallSeconds,
                        int64_t frames, bool serial);

}  // namespace capture
