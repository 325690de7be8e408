/*
 * Drives an Mp4Writer through a fixed pool of slots, either on a worker thread or inline. A slot
 * moves from free_ to the caller (Acquire), to queued_ (Submit), to the writer, and back to free_.
 * One mutex and condition variable guard both queues and the flags, error_ and encoded_. The first
 * failure is latched with its message; Acquire then returns null so the producer stops. Start must
 * come first; Finish stops the worker, then finishes or closes the writer.
 */
#include "encode_thread.h"

namespace capture {

// Joins the worker if the caller never called Finish; destroying a joinable std::thread would
// terminate.
EncodeThread::~EncodeThread() {
  if (started_) {
    std::string ignored;
    Finish(&ignored);
  }
}

bool EncodeThread::Start(const std::string& path, const VideoFormat& format, std::string* error, bool serial) {
  format_ = format;
  serial_ = serial;
  if (!writer_.Open(path, format, error)) return false;
  writer_.TimeInto(&times_);
  slots_.resize(kSlots);
  for (Slot& slot : slots_) {
    slot.pixels.resize(size_t(format.width) * size_t(format.height) * 4);
    free_.push_back(&slot);
  }
  started_ = true;
  if (!serial_) worker_ = std::thread(&EncodeThread::Run, this);
  return true;
}

bool EncodeThread::Encode(Slot* slot, std::string* error) {
  return writer_.AddVideoFrame(slot->pixels.data(), format_.width * 4, error) &&
         writer_.AddAudio(slot->audio.data(), slot->audioFrames, error);
}

EncodeThread::Slot* EncodeThread::Acquire() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait also ends on failure, so a producer is never left blocked on a dead worker.
  changed_.wait(lock, [&] { return failed_ || !free_.empty(); });
  if (failed_) return nullptr;
  Slot* slot = free_.front();
  free_.pop_front();
  return slot;
}

void EncodeThread::Submit(Slot* slot) {
  // Serial mode encodes outside the lock and returns the slot to free_ at once.
  if (serial_) {
    std::string error;
    const bool ok = Encode(slot, &error);
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(slot);
    if (ok) ++encoded_;
    if (!ok && !failed_) {
      failed_ = true;
      error_ = error;
    }
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(slot);
  }
  changed_.notify_all();
}

void EncodeThread::Run() {
  for (;;) {
    Slot* slot = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return closing_ || !queued_.empty(); });
      // The worker leaves only when closing and the queue is empty, so every slot submitted before
      // Finish gets encoded.
      if (queued_.empty()) {  // closing, and everything is written
        times_.KeepThreadCpu(StepTimes::ThreadCpu());
        return;
      }
      slot = queued_.front();
      queued_.pop_front();
    }
    std::string error;
    const bool ok = Encode(slot, &error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(slot);
      if (ok) ++encoded_;
      if (!ok && !failed_) {
        failed_ = true;
        error_ = error;
      }
    }
    changed_.notify_all();
    // After a failure the worker stops; slots still queued are never encoded.
    if (!ok) {
      times_.KeepThreadCpu(StepTimes::ThreadCpu());
      return;
    }
  }
}

bool EncodeThread::Finish(std::string* error) {
  if (!started_) {
    *error = "the encoder was not started";
    return false;
  }
  // Cleared first so the destructor does not call Finish again.
  started_ = false;
  if (worker_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }
  // the worker has ended: the writer is this thread's now
  if (failed_) {
    *error = error_;
    writer_.Close();
    return false;
  }
  return writer_.Finish(error);
}

uint64_t EncodeThread::FramesEncoded() {
  std::lock_guard<std::mutex> lock(mutex_);
  return encoded_;
}

}  // namespace capture
