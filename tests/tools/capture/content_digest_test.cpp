#include "content_digest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;
using capture::Track;

struct Sample {
  Track track;
  Bytes bytes;
};

// Three pictures and four sound frames, interleaved as a capture writes them.
std::vector<Sample> Samples() {
  return {{Track::kVideo, {0, 0, 0, 9, 0x65, 1, 2, 3, 4, 5, 6, 7, 8}},
          {Track::kAudio, {0x21, 0x10, 0x04}},
          {Track::kAudio, {0x21, 0x10, 0x05}},
          {Track::kVideo, {0, 0, 0, 3, 0x41, 9, 9}},
          {Track::kAudio, {0x21, 0x10, 0x06, 0x60}},
          {Track::kVideo, {0, 0, 0, 3, 0x41, 9, 8}},
          {Track::kAudio, {0x21}}};
}

std::string RecordOf(const std::vector<Sample>& samples) {
  capture::ContentDigest digest;
  for (const Sample& s : samples) digest.Add(s.track, s.bytes.data(), s.bytes.size());
  return digest.Format();
}

// The samples read back against the record; empty when they pass, else the check's words.
std::string Check(const std::string& record, const std::vector<Sample>& samples) {
  capture::ContentRecord read;
  std::string problem;
  if (!capture::ParseContentRecord(record, &read, &problem)) return problem;
  capture::ContentCheck check(read);
  for (const Sample& s : samples) {
    if (!check.Add(s.track, s.bytes.data(), s.bytes.size(), &problem)) return problem;
  }
  return check.Finish(&problem) ? "" : problem;
}

// The samples as written pass; any change to them is named at the first sample it touches.
TEST(ContentDigestTest, ReadBackSamplesPassAndTheFirstThatDiffersIsNamed) {
  struct Case {
    const char* what;
    std::function<void(std::vector<Sample>*)> change;
    std::string says;  // empty: they pass
  };
  const Case cases[] = {
      {"as written", [](std::vector<Sample>*) {}, ""},
      {"a byte of the second picture", [](std::vector<Sample>* s) { (*s)[3].bytes[5] ^= 1; },
       "video sample 2 of 3 differs from the file's content digest"},
      {"a byte of the third sound frame", [](std::vector<Sample>* s) { (*s)[4].bytes[3] = 0; },
       "audio sample 3 of 4 differs from the file's content digest"},
      {"the last picture cut short", [](std::vector<Sample>* s) { (*s)[5].bytes.pop_back(); },
       "video sample 3 of 3 differs"},
      {"the last picture missing", [](std::vector<Sample>* s) { s->erase(s->begin() + 5); },
       "it holds 2 of the 3 video samples its content digest counts (cut short?)"},
      {"a sound frame too many", [](std::vector<Sample>* s) { s->push_back({Track::kAudio, {1}}); },
       "it holds more audio samples than the 4 its content digest counts"},
      // the sums of 4 bytes each could agree by chance; the whole digest cannot
      {"two pictures swapped", [](std::vector<Sample>* s) { std::swap((*s)[3], (*s)[5]); },
       "video sample 2 of 3 differs"},
      {"the tracks read in another interleaving", [](std::vector<Sample>* s) { std::swap((*s)[0], (*s)[1]); }, ""},
  };
  const std::string record = RecordOf(Samples());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Sample> samples = Samples();
    c.change(&samples);
    const std::string said = Check(record, samples);
    if (c.says.empty()) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
  }
}

// The record as the file holds it: padded into its room, or never written, or damaged.
TEST(ContentDigestTest, RecordsReadBackOrAreRefused) {
  const std::string record = RecordOf(Samples());
  std::string padded = record;
  ASSERT_TRUE(capture::FillRoom(&padded, record.size() + 40));
  std::string tooSmall = record;
  EXPECT_FALSE(capture::FillRoom(&tooSmall, record.size() - 1));
  const std::string placeholder = capture::ContentPlaceholder(record.size() + 40);
  EXPECT_EQ(placeholder.size(), record.size() + 40);
  struct Case {
    const char* what;
    std::string text;
    std::string says;  // empty: it reads back
  };
  std::string badHex = record;
  badHex[record.size() - 3] = 'g';
  const Case cases[] = {
      {"as formatted", record, ""},
      {"padded with spaces", padded, ""},
      {"the placeholder of a file never finished", placeholder, "its content digest was never written"},
      {"a sum that is not hex", badHex, "its content record is damaged"},
      {"a sum short", record.substr(0, record.size() - 1), "its content record is damaged"},
      {"another version", "content-v0" + record.substr(10), "its content record is damaged"},
      {"a word after the sums", record + " more", "its content record is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture::ContentRecord read;
    std::string problem;
    const bool ok = capture::ParseContentRecord(c.text, &read, &problem);
    EXPECT_EQ(ok, c.says.empty()) << problem;
    if (ok) {
      EXPECT_EQ(read.video, 3);
      EXPECT_EQ(read.audio, 4);
      EXPECT_EQ(read.sums.size(), 7u);
    } else {
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
  }
}

// x264's start-code form is digested as the MP4 muxer stores it: each NAL unit behind its 4-byte
// length, a 4-byte start code's leading zero not part of the unit before it.
TEST(ContentDigestTest, StartCodedPicturesAreDigestedAsTheMuxerStoresThem) {
  struct Case {
    const char* what;
    Bytes startCoded, stored;
  };
  const Case cases[] = {
      {"one unit, 4-byte start code", {0, 0, 0, 1, 0x65, 7, 8}, {0, 0, 0, 3, 0x65, 7, 8}},
      {"one unit, 3-byte start code", {0, 0, 1, 0x65, 7}, {0, 0, 0, 2, 0x65, 7}},
      {"three units, both forms",
       {0, 0, 0, 1, 0x06, 5, 0, 0, 1, 0x65, 1, 2, 0, 0, 0, 1, 0x41, 3},
       {0, 0, 0, 2, 0x06, 5, 0, 0, 0, 3, 0x65, 1, 2, 0, 0, 0, 2, 0x41, 3}},
      {"zeros inside a unit", {0, 0, 0, 1, 0x65, 0, 0, 3, 0, 9}, {0, 0, 0, 6, 0x65, 0, 0, 3, 0, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture::ContentDigest a, b;
    a.AddStartCoded(c.startCoded.data(), c.startCoded.size());
    b.Add(Track::kVideo, c.stored.data(), c.stored.size());
    EXPECT_EQ(a.Format(), b.Format());
  }
}

// A second of sound has 44100 / 1024 AAC frames, with the encoder's priming one and a short last
// one (a part of 75 frames at 30 fps holds 109); the room kept for a capture holds its record.
TEST(ContentDigestTest, TheRoomHoldsACapturesRecord) {
  struct Case {
    int64_t frames;
    double fps;
    int rate;
    int64_t audio;  // AAC frames a capture of it writes
  };
  const Case cases[] = {{75, 30, 44100, 109}, {1, 240, 48000, 3}, {10800, 60, 44100, 7753}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    EXPECT_GE(capture::MostAudioSamples(c.frames, c.fps, c.rate), c.audio);
    capture::ContentDigest digest;
    const uint8_t byte = 1;
    for (int64_t i = 0; i < c.frames; ++i) digest.Add(Track::kVideo, &byte, 1);
    for (int64_t i = 0; i < c.audio; ++i) digest.Add(Track::kAudio, &byte, 1);
    std::string record = digest.Format();
    EXPECT_TRUE(capture::FillRoom(&record, capture::ContentRecordRoom(c.frames, c.fps, c.rate)));
  }
}

// The finished record goes over its placeholder inside the moov, and nowhere else.
TEST(ContentDigestTest, TheRecordIsWrittenOverItsPlaceholderInTheMoov) {
  testutil::TempFolder folder("content-digest-test");
  const std::string record = RecordOf(Samples());
  const std::string placeholder = capture::ContentPlaceholder(record.size() + 10);
  std::string filled = record;
  ASSERT_TRUE(capture::FillRoom(&filled, placeholder.size()));
  auto box = [](const char* type, const std::string& body) {
    const uint32_t size = uint32_t(body.size() + 8);
    std::string out = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return out + type + body;
  };
  // the same text in the mdat (a sample could hold anything) is left alone
  const std::string ftyp = box("ftyp", "isom"), moov = box("moov", "udta" + placeholder + "end"),
                    mdat = box("mdat", placeholder);
  const std::string path = folder / "part.mp4";
  std::ofstream(path, std::ios::binary) << ftyp << moov << mdat;

  std::string error;
  ASSERT_TRUE(capture::WriteContentRecord(path, placeholder, filled, &error)) << error;
  EXPECT_EQ(testutil::ReadText(path), ftyp + box("moov", "udta" + filled + "end") + mdat);
  // not twice: the placeholder is gone
  EXPECT_FALSE(capture::WriteContentRecord(path, placeholder, filled, &error));
  EXPECT_NE(error.find("has no room for its content record"), std::string::npos) << error;
  // a record of another size never goes in
  std::ofstream(path, std::ios::binary) << ftyp << moov << mdat;
  EXPECT_FALSE(capture::WriteContentRecord(path, placeholder, record, &error));
  EXPECT_EQ(testutil::ReadText(path), ftyp + moov + mdat);
}

}  // namespace
