// Encoding beside rendering: the GL thread fills a slot with a frame's pixels and the music that
// sounds while it shows, and hands it over; a worker thread converts, encodes and writes it
// while the next frame renders. Only the worker touches the encoders and the file until Finish.
// Started `serial`, there is no worker: Submit converts, encodes and writes the slot on the
// calling thread before it returns (to measure each step alone). It does NOT call GL.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mp4_writer.h"

namespace capture {

class EncodeThread {
 public:
  struct Slot {
    std::vector<uint8_t> pixels;  // BGRA, rows bottom to top, width * 4 bytes each
    std::vector<int16_t> audio;   // interleaved stereo
    int audioFrames = 0;
  };

  ~EncodeThread();

  // Opens the file on the calling thread (so a failure is known at once), then starts the worker.
  bool Start(const std::string& path, const VideoFormat& format, std::string* error, bool serial = false);
  // A free slot, waiting while every slot is queued or being encoded; null once writing failed.
  Slot* Acquire();
  void Submit(Slot* slot);
  // Encodes what was submitted, drains the encoders and closes the file; false with the reason
  // when anything failed on the way (the file is closed then too).
  bool Finish(std::string* error);
  uint64_t FramesEncoded();
  // Where the encoding's time went (the worker's CPU time with it); read after Finish.
  const StepTimes& Times() const { return times_; }

 private:
  void Run();
  bool Encode(Slot* slot, std::string* error);

  static constexpr int kSlots = 3;  // one filling, one encoding, one waiting
  Mp4Writer writer_;
  VideoFormat format_;
  std::vector<Slot> slots_;
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slot*> free_;
  std::deque<Slot*> queued_;
  bool closing_ = false;
  bool failed_ = false;
  bool serial_ = false;
  bool started_ = false;
  StepTimes times_;
  std::string error_;
  uint64_t encoded_ = 0;
};

}  // namespace capture
