/*
 * Reads a band of the back buffer into two pixel pack buffers in turn and copies the oldest one
 * out later, or reads straight into a vector when the GL lacks such buffers. Start must come
 * first; each Queue adds one waiting picture, each Take copies out and drops the oldest, and Stop
 * frees the buffers.
 */
#include "frame_reader.h"

#include <GL/glew.h>

#include <cstring>

namespace capture {

void FrameReader::Start(int x, int y, int width, int height) {
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  next_ = queued_ = 0;
  // Pixel buffer objects are core from GL 2.1 or come with ARB_pixel_buffer_object; without
  // either, every read waits for the GL.
  buffered_ = GLEW_VERSION_2_1 || GLEW_ARB_pixel_buffer_object;
  if (!buffered_) return;
  glGenBuffers(kBuffers, buffers_);
  for (unsigned int buffer : buffers_) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    // Each buffer holds one BGRA picture, width * height * 4 bytes: 1920x1080 gives 8294400.
    glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(width) * height * 4, nullptr, GL_STREAM_READ);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void FrameReader::Queue() {
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadBuffer(GL_BACK);
  if (!buffered_) {
    direct_.resize(size_t(width_) * size_t(height_) * 4);
    glReadPixels(x_, y_, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, direct_.data());
    queued_ = 1;
    return;
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[next_]);
  glReadPixels(x_, y_, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);  // into the buffer
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  next_ = (next_ + 1) % kBuffers;
  ++queued_;
}

bool FrameReader::Take(uint8_t* pixels) {
  if (queued_ == 0) return false;  // nothing to take: a caller's mistake
  const size_t size = size_t(width_) * size_t(height_) * 4;
  if (!buffered_) {
    std::memcpy(pixels, direct_.data(), size);
    queued_ = 0;
    return true;
  }
  // The oldest waiting buffer sits queued_ places behind next_: with next_ = 0 and queued_ = 2 it
  // is (0 - 2 + 2) % 2 = 0, the one filled first.
  const int oldest = (next_ - queued_ + kBuffers) % kBuffers;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers_[oldest]);
  const void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
  bool ok = mapped != nullptr;
  if (ok) {
    std::memcpy(pixels, mapped, size);
    ok = glUnmapBuffer(GL_PIXEL_PACK_BUFFER) == GL_TRUE;  // false: the data was lost (a mode change)
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  // The picture counts as taken even when mapping or unmapping failed.
  --queued_;
  return ok;
}

void FrameReader::Stop() {
  if (buffered_ && buffers_[0]) glDeleteBuffers(kBuffers, buffers_);
  buffers_[0] = buffers_[1] = 0;
  queued_ = 0;
}

}  // namespace capture
