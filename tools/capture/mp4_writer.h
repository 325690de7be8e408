// An MP4 file of H.264 video (yuv420p, constant quality) and AAC audio, written through
// FFmpeg's libraries as fragments of about a second: the file plays while it is being written,
// and whatever was flushed stays playable if the writer never gets to Finish.
// It does NOT render, and it is used from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "step_times.h"

namespace capture {

// Fragments start at every keyframe and the moov goes first, with no samples in it: each
// fragment is a self-contained moof + mdat, so a player can open the file while it grows and
// after an interruption. The moov waits for the first fragment (delay_moov) so that its edit
// list knows where each stream starts: the AAC encoder's priming samples and the H.264
// reordering delay are cut there, and sound and picture start together. The join writes its
// file the same way.
constexpr char kMovFlags[] = "frag_keyframe+empty_moov+default_base_moof+delay_moov";
constexpr int64_t kAudioBitRate = 192000;  // AAC, stereo
// The metadata key of a segment's record (segments.h), and the flag that lets MP4 carry a key of
// our own.
constexpr char kSegmentKey[] = "capture_segment";
constexpr char kOwnKeysFlag[] = "+use_metadata_tags";

// x264 shares the two cores with the software renderer, so its time is the capture's. At the same
// constant rate factor, "ultrafast" encodes a 1280x720 frame of the demo in a third to a half of
// "superfast"'s CPU time (about 8 ms against 20), at a PSNR as high or higher (0.4 to 2 dB), in
// files 1.3 to 2.1 times the size (the whole demo at 18: 591 MB against 402); the drawing is most
// of a frame's time, so the whole capture takes about 5 % less CPU (tools/capture/capture_steps.sh).
constexpr char kDefaultPreset[] = "ultrafast";
// x264's presets, fastest first.
constexpr const char* kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                    "medium",    "slow",      "slower",   "veryslow", "placebo"};

struct VideoFormat {
  int width = 640;
  int height = 360;
  double fps = 60.0;
  int quality = 18;         // x264's constant rate factor: 0 lossless, 18 near transparent, 51 worst
  std::string preset = kDefaultPreset;  // x264's speed against size
  int sampleRate = 44100;   // of the stereo audio
  std::string segment;      // a segment's record, kept in the file's metadata; empty for a whole capture
  int64_t frames = 0;       // the frames to come: the room the content record (content_digest.h) takes
  int encoderThreads = 0;   // x264's threads; 0: its own choice (1: every frame encoded when it is given)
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
  // that fails. The content record goes in last: a file that was not finished has none.
  bool Finish(std::string* error);
  // Closes the file as it stands, without draining the encoders: after a failed write. What was
  // flushed stays; the caller decides what of it to keep (mp4_fragments.h).
  void Close();

  uint64_t VideoFramesAdded() const;
  // Converting, encoding and writing are timed into `times` from now on (null: not timed).
  void TimeInto(StepTimes* times);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace capture
