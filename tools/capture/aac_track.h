// The sound of a capture's MP4: AAC stereo at the music's own rate in a stream of the file being
// muxed. 16-bit interleaved frames go in as they come; whole AAC frames go out, and a short last
// one at the end, so the sound ends where the pictures end. Both the capture's writer and the
// join of segments write their sound through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "step_times.h"

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
}

namespace capture {

class ContentDigest;

// The FFmpeg error `code` as its text.
std::string AvError(int code);

// Sets `error` to `what`, with FFmpeg's text for `code` when there is one; returns false.
bool Fail(std::string* error, const std::string& what, int code = 0);

// Adds `packet`, about to be written into `stream`, to `digest` as the file will store it.
void DigestPacket(ContentDigest* digest, const AVStream* stream, const AVPacket* packet);

// Sends one frame to `codec` (null: drain) and writes every packet it hands back into `stream`
// of `format`. A failed write, or one the muxer flushed and did not pass on (a full disk), ends it.
// The encoding and the writing are timed into `times` when it is given; each packet is digested
// into `digest` when it is given.
bool EncodeInto(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVPacket* packet,
                const AVFrame* frame, std::string* error, StepTimes* times = nullptr, ContentDigest* digest = nullptr);

class AacTrack {
 public:
  ~AacTrack();

  // Starts the encoder and adds its stream to `format` (after the streams made before it).
  bool Open(AVFormatContext* format, int sampleRate, std::string* error);
  // Interleaved 16-bit stereo, continuing the track.
  bool Add(const int16_t* frames, int count, std::string* error);
  // The short last frame and what the encoder still holds.
  bool Finish(std::string* error);
  void TimeInto(StepTimes* times) { times_ = times; }
  // Every packet written from now on is digested into `digest` (null: none).
  void DigestInto(ContentDigest* digest) { digest_ = digest; }

 private:
  bool EncodePending(int samples, std::string* error);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* sound_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::vector<float> left_, right_;  // audio short of a whole AAC frame
  int64_t pts_ = 0;
  StepTimes* times_ = nullptr;
  ContentDigest* digest_ = nullptr;
};

}  // namespace capture
