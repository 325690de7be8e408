// What a capture's file proves about its own content: every video and audio sample it holds,
// digested (SHA-256) as the sample is written, and a record of those digests kept in the file's
// metadata beside the segment record. Reading the file back checks each sample against it and
// names the first one that differs. It does NOT read or write files, except to put the finished
// record in place of the room kept for it (WriteContentRecord).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// The metadata key of the content record (written with the capture's own-keys flag).
constexpr char kContentKey[] = "capture_content";

enum class Track { kVideo, kAudio };

// The digests of the samples written so far, in the order each track's samples are written.
class ContentDigest {
 public:
  // One sample, its bytes as the file stores them.
  void Add(Track track, const uint8_t* data, size_t size);
  // An H.264 access unit in start-code form, digested as the MP4 muxer stores it: each NAL unit
  // behind its 4-byte length (the muxer's own rewriting, byte for byte).
  void AddStartCoded(const uint8_t* data, size_t size);
  int64_t Count(Track track) const { return int64_t(track == Track::kVideo ? video_.size() : audio_.size()); }
  // The digest of the track's last sample (there is one), and of the whole content.
  const std::array<uint8_t, 32>& Last(Track track) const { return track == Track::kVideo ? video_.back() : audio_.back(); }
  std::array<uint8_t, 32> Whole() const;
  // The record: "content-v1 video=V audio=A sha256=H sums=S", H the SHA-256 of the samples'
  // SHA-256s (the video's in order, then the audio's), S each sample's first 4 digest bytes in hex.
  std::string Format() const;

 private:
  std::vector<std::array<uint8_t, 32>> video_, audio_;
};

// The record is written where the file opens (the moov goes first), before its samples are: the
// room for it is kept then and filled in at the end. A capture of `videoFrames` frames at `fps`
// with sound at `sampleRate` has at most this many audio samples (AAC frames of 1024 samples, the
// encoder's priming and its short last frame included) and needs this many bytes.
int64_t MostAudioSamples(int64_t videoFrames, double fps, int sampleRate);
size_t ContentRecordRoom(int64_t videoFrames, double fps, int sampleRate);
// What stands in the room until the file is finished: a file left without its end keeps it.
std::string ContentPlaceholder(size_t room);
// `record` padded with spaces to `room` bytes; false when it does not fit.
bool FillRoom(std::string* record, size_t room);

// A record read back; false with the reason when `text` is not one (the placeholder included).
struct ContentRecord {
  int64_t video = 0, audio = 0;
  std::array<uint8_t, 32> digest{};
  std::vector<uint32_t> sums;  // the video's, then the audio's
};
bool ParseContentRecord(const std::string& text, ContentRecord* record, std::string* problem);

// Reading a file's samples back, in each track's order, against its record.
class ContentCheck {
 public:
  explicit ContentCheck(const ContentRecord& record) : record_(record) {}
  // False at the first sample that differs or is one too many; `problem` names it ("video sample
  // 17 of 40 differs from the file's content digest").
  bool Add(Track track, const uint8_t* data, size_t size, std::string* problem);
  // After the last sample: every one there, and the whole digest the same.
  bool Finish(std::string* problem);

 private:
  const ContentRecord& record_;
  ContentDigest read_;
};

// Puts `record` (FillRoom'd to the placeholder's size) over `placeholder` in the file's moov, in
// place. False with the reason when the file has no moov holding the placeholder.
bool WriteContentRecord(const std::string& path, const std::string& placeholder, const std::string& record,
                        std::string* error);

}  // namespace capture
