// An MP4 file of H.264 video (yuv420p, constant quality) and AAC audio, written through
// FFmpeg's libraries as fragments of about a second: the file plays while it is being written,
// and whatever was flushed stays playable if the writer never gets to Finish.
// It does NOT render, and it is used from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace capture {

struct VideoFormat {
  int width = 640;
  int height = 360;
  double fps = 60.0;
  int quality = 18;         // x264's constant rate factor: 0 lossless, 18 near transparent, 51 worst
  int sampleRate = 44100;   // of the stereo audio
};

class Mp4Writer {
 public:
  Mp4Writer();
  ~Mp4Writer();  // closes the file as Finish would if Finish was not called
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // Creates (or truncates) the file and writes nothing else yet; false with the reason.
  bool Open(const std::string& path, const VideoFormat& format, std::string* error);
  // One picture of width x height BGRA pixels, rows bottom to top as GL reads them, `stride`
  // bytes apart; shown for 1 / fps seconds after the previous one.
  bool AddVideoFrame(const uint8_t* bgra, int stride, std::string* error);
  // Interleaved 16-bit stereo, continuing the audio track.
  bool AddAudio(const int16_t* frames, int count, std::string* error);
  // Drains both encoders and writes the last fragment; the file is closed after it, also when
  // that fails.
  bool Finish(std::string* error);
  // Closes the file as it stands, without draining the encoders: after a failed write. What was
  // flushed stays; the caller decides what of it to keep (mp4_fragments.h).
  void Close();

  uint64_t VideoFramesAdded() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace capture
