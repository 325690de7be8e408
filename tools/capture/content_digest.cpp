/*
 * Hashes every sample a capture writes with SHA-256, turns those digests into a text record kept
 * in room reserved inside the MP4 moov, and checks samples read back against that record. On the
 * writing side, ContentDigest gathers one digest per sample and track, and Format turns them into
 * the record. ContentRecordRoom and ContentPlaceholder size and fill the room before any sample
 * exists. WriteContentRecord later overwrites that placeholder, in place, with the FillRoom'd
 * record of exactly the same length. On the reading side, ParseContentRecord rebuilds a
 * ContentRecord, ContentCheck::Add compares each sample's first four digest bytes, and
 * ContentCheck::Finish compares the counts and the whole digest.
 */
#include "content_digest.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string_view>

namespace capture {

namespace {

// The first word of every record; ParseContentRecord rejects any other.
constexpr char kRecordVersion[] = "content-v1";
// The placeholder's prefix, trailing space included; ParseContentRecord tests for it first so that
// an unfinished file gets its own message.
constexpr char kUnfinished[] = "content-v1 unfinished ";
constexpr size_t kSumDigits = 8;  // 4 bytes of a sample's digest, in hex
// a capture's moov is a few kilobytes and its record at most a few MB (the whole demo at 240 fps)
constexpr uint64_t kMostMoov = uint64_t(64) << 20;

using Sha = std::array<uint8_t, 32>;

// One SHA-256 run: call Update any number of times, then Final once. The AVSHA is released with
// av_free when the context ends.
struct ShaContext {
  AVSHA* sha = av_sha_alloc();
  ShaContext() { av_sha_init(sha, 256); }
  ~ShaContext() { av_free(sha); }
  void Update(const uint8_t* data, size_t size) { av_sha_update(sha, data, size); }
  Sha Final() {
    Sha digest;
    av_sha_final(sha, digest.data());
    return digest;
  }
};

Sha Digest(const uint8_t* data, size_t size) {
  ShaContext context;
  context.Update(data, size);
  return context.Final();
}

// The first four digest bytes read big-endian: a digest starting ab cd 01 23 gives 0xabcd0123.
// This is the same value ParseContentRecord builds from the hex "abcd0123" that Format writes.
uint32_t SumOf(const Sha& digest) {
  return uint32_t(digest[0]) << 24 | uint32_t(digest[1]) << 16 | uint32_t(digest[2]) << 8 | digest[3];
}

// Lowercase, two digits per byte with the high nibble first: 0x3f becomes "3f".
std::string Hex(const uint8_t* bytes, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 15];
  }
  return text;
}

// Only lowercase is accepted, matching Hex; 'A' gives -1, so uppercase sums fail to parse.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads `digits` characters from `at`, two per byte, into digits/2 bytes. The caller checks
// beforehand that the text holds them.
bool ParseHex(const std::string& text, size_t at, size_t digits, uint8_t* bytes) {
  for (size_t i = 0; i < digits; i += 2) {
    const int high = HexDigit(text[at + i]), low = HexDigit(text[at + i + 1]);
    if (high < 0 || low < 0) return false;
    bytes[i / 2] = uint8_t(high << 4 | low);
  }
  return true;
}

// SHA-256 of the samples' SHA-256s, the video's then the audio's.
Sha WholeDigest(const std::vector<Sha>& video, const std::vector<Sha>& audio) {
  ShaContext context;
  for (const Sha& sample : video) context.Update(sample.data(), sample.size());
  for (const Sha& sample : audio) context.Update(sample.data(), sample.size());
  return context.Final();
}

// Where the start code at or after `p` begins, `end` when there is none: a zero byte just before
// "00 00 01" belongs to the start code (the 4-byte form), as the MP4 muxer reads them.
const uint8_t* StartCode(const uint8_t* from, const uint8_t* end) {
  // Trace for 00 00 00 01 67: the scan stops at index 1 (00 00 01), then steps back over the zero
  // at index 0, so index 0 is returned.
  const uint8_t* p = from;
  while (p + 3 <= end && !(p[0] == 0 && p[1] == 0 && p[2] == 1)) ++p;
  // Fewer than three bytes are left and no match was found.
  if (p + 3 > end) return end;
  if (p > from && p[-1] == 0) --p;
  return p;
}

}  // namespace

// --- Writing ---

void ContentDigest::Add(Track track, const uint8_t* data, size_t size) {
  (track == Track::kVideo ? video_ : audio_).push_back(Digest(data, size));
}

// Hashes the access unit as the length-prefixed form without building that buffer. A 300-byte NAL
// unit is hashed as 00 00 01 2c followed by its 300 bytes.
void ContentDigest::AddStartCoded(const uint8_t* data, size_t size) {
  ShaContext context;
  const uint8_t* end = data + size;
  const uint8_t* start = StartCode(data, end);
  for (;;) {
    // Consumes zeros until the first nonzero byte, the start code's 1, has been read too.
    while (start < end && *start++ == 0) {}  // the start code's zeros and its 1
    if (start == end) break;
    // The NAL unit ends where the next start code begins, including that code's leading zero in
    // the 4-byte form.
    const uint8_t* next = StartCode(start, end);
    const uint32_t length = uint32_t(next - start);
    const uint8_t prefix[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    context.Update(prefix, 4);
    context.Update(start, length);
    start = next;
  }
  video_.push_back(context.Final());
}

Sha ContentDigest::Whole() const { return WholeDigest(video_, audio_); }

// For 2 video and 1 audio samples: "content-v1 video=2 audio=1 sha256=" followed by 64 hex digits,
// then "sums=" followed by 24 hex digits.
std::string ContentDigest::Format() const {
  const Sha whole = Whole();
  std::string text = std::string(kRecordVersion) + " video=" + std::to_string(video_.size()) +
                     " audio=" + std::to_string(audio_.size()) + " sha256=" + Hex(whole.data(), whole.size()) + " sums=";
  text.reserve(text.size() + (video_.size() + audio_.size()) * kSumDigits);
  // Video sums come before audio sums, the order ContentCheck::Add indexes them in.
  for (const auto* track : {&video_, &audio_}) {
    for (const Sha& sample : *track) text += Hex(sample.data(), 4);
  }
  return text;
}

// For 60 frames at 60 fps and 48000 Hz: 1 s, 48000/1024 = 46.875, rounded up to 47, plus 4 gives
// 51.
int64_t MostAudioSamples(int64_t videoFrames, double fps, int sampleRate) {
  const double seconds = double(videoFrames) / fps;
  // the frames' sound rounded up, the encoder's 1024 priming samples and a short last frame
  return int64_t(std::ceil(seconds * sampleRate / 1024.0)) + 4;
}

// Continuing that example: 120 + (60 + 51) * 8 = 1008 bytes.
size_t ContentRecordRoom(int64_t videoFrames, double fps, int sampleRate) {
  const int64_t audio = MostAudioSamples(videoFrames, fps, sampleRate);
  // version, two counts of up to 20 digits, the digest and the names between them
  return 120 + size_t(videoFrames + audio) * kSumDigits;
}

// Dots pad the text to exactly `room` when room is longer than the 22-character prefix; for 1008
// that is 986 dots. WriteContentRecord needs this text to occur exactly once in the moov.
std::string ContentPlaceholder(size_t room) {
  std::string text = kUnfinished;
  if (text.size() < room) text.append(room - text.size(), '.');
  return text;
}

// The trailing spaces are harmless to ParseContentRecord, whose stream extraction skips
// whitespace.
bool FillRoom(std::string* record, size_t room) {
  if (record->size() > room) return false;
  record->append(room - record->size(), ' ');
  return true;
}

// --- Reading back ---

bool ParseContentRecord(const std::string& text, ContentRecord* record, std::string* problem) {
  // rfind at position 0 is a starts-with test.
  if (text.rfind(kUnfinished, 0) == 0) {
    *problem = "its content digest was never written (a capture that did not finish)";
    return false;
  }
  *problem = "its content record is damaged";
  std::istringstream in(text);
  std::string version, video, audio, digest, sums;
  if (!(in >> version >> video >> audio >> digest >> sums) || version != kRecordVersion) return false;
  std::string rest;
  // Anything but whitespace after the fifth word makes the record damaged.
  if (in >> rest) return false;  // only the padding's spaces after the sums
  ContentRecord read;
  // Accepts the key followed by 1 to 12 decimal digits: "video=40" gives 40, while "video=" and
  // "video=4x" fail. The 12-digit bound keeps stoll in range.
  auto count = [](const std::string& word, const char* key, int64_t* value) {
    const size_t n = std::strlen(key);
    if (word.compare(0, n, key) != 0 || word.size() == n || word.size() > n + 12) return false;
    for (size_t i = n; i < word.size(); ++i) {
      if (word[i] < '0' || word[i] > '9') return false;
    }
    *value = std::stoll(word.substr(n));
    return true;
  };
  if (!count(video, "video=", &read.video) || !count(audio, "audio=", &read.audio)) return false;
  // 7 is the length of "sha256=", and 64 hex digits encode the 32 digest bytes.
  if (digest.size() != 7 + 64 || digest.compare(0, 7, "sha256=") != 0 || !ParseHex(digest, 7, 64, read.digest.data())) {
    return false;
  }
  const size_t samples = size_t(read.video + read.audio);
  // The length must be exact: video=2 audio=1 needs 5 + 3 * 8 = 29 characters.
  if (sums.compare(0, 5, "sums=") != 0 || sums.size() != 5 + samples * kSumDigits) return false;
  read.sums.resize(samples);
  for (size_t i = 0; i < samples; ++i) {
    uint8_t bytes[4];
    if (!ParseHex(sums, 5 + i * kSumDigits, kSumDigits, bytes)) return false;
    read.sums[i] = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  }
  *record = std::move(read);
  problem->clear();
  return true;
}

// record_ is held by reference, so the parsed record must outlive the check. The count is tested
// before the sample is added, which keeps the sums index in range.
bool ContentCheck::Add(Track track, const uint8_t* data, size_t size, std::string* problem) {
  const bool video = track == Track::kVideo;
  const char* name = video ? "video" : "audio";
  const int64_t recorded = video ? record_.video : record_.audio;
  const int64_t index = read_.Count(track);  // of this sample, from 0
  if (index >= recorded) {
    *problem = std::string("it holds more ") + name + " samples than the " + std::to_string(recorded) +
               " its content digest counts";
    return false;
  }
  read_.Add(track, data, size);
  const Sha& digest = read_.Last(track);
  // Audio sums sit after all video sums: with video=40, the third audio sample (index 2) is
  // compared with sums[42].
  if (SumOf(digest) != record_.sums[size_t(video ? index : record_.video + index)]) {
    *problem = std::string(name) + " sample " + std::to_string(index + 1) + " of " + std::to_string(recorded) +
               " differs from the file's content digest";
    return false;
  }
  return true;
}

// Counts are compared first, so a short file is reported as cut short rather than as a digest
// mismatch. The whole digest covers all 32 bytes of every sample, while Add compared only 4.
bool ContentCheck::Finish(std::string* problem) {
  for (const Track track : {Track::kVideo, Track::kAudio}) {
    const bool video = track == Track::kVideo;
    const int64_t recorded = video ? record_.video : record_.audio, held = read_.Count(track);
    if (held != recorded) {
      *problem = "it holds " + std::to_string(held) + " of the " + std::to_string(recorded) + (video ? " video" : " audio") +
                 " samples its content digest counts (cut short?)";
      return false;
    }
  }
  if (read_.Whole() != record_.digest) {
    *problem = "its samples do not make the content digest it was written with";
    return false;
  }
  return true;
}

// --- Filling the room in the file ---

bool WriteContentRecord(const std::string& path, const std::string& placeholder, const std::string& record,
                        std::string* error) {
  // Equal sizes mean the write covers exactly the placeholder's bytes and no box size changes.
  if (record.size() != placeholder.size()) {
    *error = "the content record does not fit the room kept for it";
    return false;
  }
  // "r+b" opens the existing file for update without truncating it.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r+b"), std::fclose);
  if (!file) {
    *error = "cannot open " + path + " again: " + std::strerror(errno);
    return false;
  }
  // the top-level boxes up to the moov (ftyp, maybe free)
  uint64_t at = 0;
  // Walks the top-level boxes from offset 0; every break ends at the no-room error below.
  for (;;) {
    uint8_t header[16];
    if (std::fseek(file.get(), long(at), SEEK_SET) != 0 || std::fread(header, 1, 8, file.get()) != 8) break;
    // A 32-bit big-endian size; the value 1 means a 64-bit size follows the type.
    uint64_t size = uint64_t(header[0]) << 24 | uint64_t(header[1]) << 16 | uint64_t(header[2]) << 8 | header[3];
    uint64_t headerSize = 8;
    if (size == 1) {
      if (std::fread(header + 8, 1, 8, file.get()) != 8) break;
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | header[i];
      headerSize = 16;
    }
    // Also stops on size 0, which would otherwise leave `at` unchanged and loop forever.
    if (size < headerSize) break;
    if (std::memcmp(header + 4, "moov", 4) != 0) {
      at += size;
      continue;
    }
    // The bound is checked before allocating the whole box in memory.
    if (size > kMostMoov) break;
    std::vector<char> moov(size);
    if (std::fseek(file.get(), long(at), SEEK_SET) != 0 || std::fread(moov.data(), 1, size, file.get()) != size) break;
    const std::string_view body(moov.data(), moov.size());
    const size_t found = body.find(placeholder);
    // The placeholder must occur exactly once, so the overwritten bytes are unambiguous.
    if (found == std::string_view::npos || body.find(placeholder, found + 1) != std::string_view::npos) break;
    // fflush then fsync make the record reach the disk before success is reported.
    if (std::fseek(file.get(), long(at + found), SEEK_SET) != 0 ||
        std::fwrite(record.data(), 1, record.size(), file.get()) != record.size() || std::fflush(file.get()) != 0 ||
        fsync(fileno(file.get())) != 0) {
      *error = "cannot write the content record into " + path + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  *error = path + " has no room for its content record where it opens";
  return false;
}

}  // namespace capture
