// The captured picture read back from the GL a frame late: right after a frame is drawn, its
// band of the back buffer is read into one of two pixel buffer objects, and its bytes are taken
// out only after the next frame has been submitted, so the renderer's threads finish the one
// frame while the next is being drawn. Where the GL has no pixel buffer objects it reads at once.
// It does NOT draw; the GL context must be current on the calling thread.
#pragma once

#include <cstdint>
#include <vector>

namespace capture {

class FrameReader {
 public:
  // The band (x, y from the bottom, width x height) read from every frame; makes the buffers.
  void Start(int x, int y, int width, int height);
  // Starts reading the frame just drawn into the back buffer. At most Depth() frames wait.
  void Queue();
  // The oldest queued picture, BGRA rows bottom to top, width * 4 bytes each, into `pixels`
  // (waiting for the GL to finish it); false when none is queued, or when the GL lost the
  // buffer's bytes (the picture is not to be used).
  bool Take(uint8_t* pixels);
  int Queued() const { return queued_; }
  int Depth() const { return buffered_ ? kBuffers : 1; }
  bool Buffered() const { return buffered_; }
  // Frees the buffers; the context must still be current (nothing is freed without a call).
  void Stop();

 private:
  static constexpr int kBuffers = 2;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  bool buffered_ = false;
  unsigned int buffers_[kBuffers] = {};
  int next_ = 0;    // the buffer the next Queue reads into
  int queued_ = 0;
  std::vector<uint8_t> direct_;  // without buffer objects: the picture read at once
};

}  // namespace capture
