// A capture's file cut anywhere, as a full disk or a killed process leaves it: the fragments that
// are whole are found and counted, and the file is cut after the last of them.
#include "mp4_fragments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Most significant byte first, as MP4 box fields are stored.
void Put32(Bytes* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(uint8_t(value >> shift));
}

// The size field counts the 8-byte header as well, so an 8-byte body makes a 16-byte box.
Bytes Box(const char* type, const Bytes& body) {
  Bytes box;
  Put32(&box, uint32_t(8 + body.size()));
  box.insert(box.end(), type, type + 4);
  box.insert(box.end(), body.begin(), body.end());
  return box;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// version/flags, then the 32-bit fields given
Bytes Full(std::initializer_list<uint32_t> fields) {
  Bytes body(4, 0);
  for (uint32_t field : fields) Put32(&body, field);
  return body;
}

// The hdlr body is version/flags, a zero pre_defined field, the four-letter handler type, then 12
// reserved zero bytes. The type, soun or vide, is what tells the two tracks apart.
Bytes Handler(const char* kind) {
  Bytes body = Full({0});
  body.insert(body.end(), kind, kind + 4);
  return Join({body, Bytes(12, 0)});
}

// A track: tkhd (creation, modification, id) and mdia > hdlr.
Bytes Track(uint32_t id, const char* kind) {
  return Box("trak", Join({Box("tkhd", Full({0, 0, id, 0})), Box("mdia", Box("hdlr", Handler(kind)))}));
}

// moof with the audio track's run first and the video track's after, then its mdat.
Bytes Fragment(uint32_t videoSamples, size_t mediaBytes) {
  // tfhd's field is the track id and trun's is the sample count, so each fragment holds 43 audio
  // samples on track 1 and videoSamples on track 2. The expected counts add only the video ones:
  // 30 + 30 + 17 = 77.
  const Bytes audio = Box("traf", Join({Box("tfhd", Full({1})), Box("trun", Full({43}))}));
  const Bytes video = Box("traf", Join({Box("tfhd", Full({2})), Box("trun", Full({videoSamples}))}));
  return Join({Box("moof", Join({Box("mfhd", Full({1})), audio, video})), Box("mdat", Bytes(mediaBytes, 0x5a))});
}

Bytes Header() {
  // The mvhd has timescale 1000, and the track ids 1 for sound and 2 for video match the ones the
  // fragments use.
  return Join({Box("ftyp", Bytes{'i', 's', 'o', 'm', 0, 0, 2, 0}),
               Box("moov", Join({Box("mvhd", Full({0, 0, 1000, 0})), Track(1, "soun"), Track(2, "vide")}))});
}

Bytes Cut(Bytes bytes, size_t size) {
  // Shrinking drops the tail, leaving the same prefix that an interrupted write would.
  bytes.resize(size);
  return bytes;
}

TEST(Mp4Fragments, WholeFragmentsAreFoundAndTheRestIsCut) {
  const Bytes header = Header();
  const Bytes first = Fragment(30, 5000), second = Fragment(30, 4000), third = Fragment(17, 3000);
  const Bytes finished = Join({header, first, second, third, Box("mfra", Bytes(16, 0))});
  // This is where the third fragment begins; any cut after this point keeps exactly this many
  // bytes and 60 frames.
  const size_t twoFragments = header.size() + first.size() + second.size();
  struct Case {
    const char* what;
    Bytes file;
    int fragments;
    uint64_t frames;
    uint64_t kept;  // bytes left; 0: the file is removed
  };
  // A file with no whole fragment, even one with an intact header, is removed rather than left as
  // a header alone. A file that is not an MP4 still scans without error, as zero fragments.
  const Case cases[] = {
      {"finished, with its index", finished, 3, 77, finished.size()},
      {"three fragments, no index", Join({header, first, second, third}), 3, 77,
       twoFragments + third.size()},
      {"cut inside the third media data", Cut(finished, twoFragments + third.size() - 100), 2, 60, twoFragments},
      {"cut inside the third fragment's index", Cut(finished, twoFragments + 20), 2, 60, twoFragments},
      {"cut in the third fragment's box header", Cut(finished, twoFragments + 5), 2, 60, twoFragments},
      {"cut inside the first media data", Cut(finished, header.size() + first.size() - 1), 0, 0, 0},
      {"the header alone", header, 0, 0, 0},
      {"cut inside the header", Cut(finished, header.size() - 10), 0, 0, 0},
      {"empty", Bytes(), 0, 0, 0},
      {"not an MP4", Bytes(5000, 0xff), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::ScratchDir scratch;
    testutil::WriteBytes("capture.mp4", c.file);
    capture::FragmentScan scan;
    std::string error;
    ASSERT_TRUE(capture::ScanFragments("capture.mp4", &scan, &error)) << error;
    // fileBytes counts every byte found, including a partial fragment at the end.
    EXPECT_EQ(scan.fileBytes, c.file.size());
    EXPECT_EQ(scan.fragments, c.fragments);
    EXPECT_EQ(scan.videoFrames, c.frames);

    // Works from the scan just made: it cuts the file to its whole fragments, or deletes it when
    // there are none.
    ASSERT_TRUE(capture::KeepWholeFragments("capture.mp4", &scan, &error)) << error;
    if (c.kept == 0) {
      EXPECT_FALSE(std::filesystem::exists("capture.mp4"));
      continue;
    }
    ASSERT_EQ(std::filesystem::file_size("capture.mp4"), c.kept);
    // what is left is a prefix of what was written, and reads whole
    const std::string left = testutil::ReadText("capture.mp4");
    EXPECT_EQ(Bytes(left.begin(), left.end()), Cut(c.file, left.size()));
    capture::FragmentScan again;
    // A second scan of the cut file must find nothing partial and the same frame count.
    ASSERT_TRUE(capture::ScanFragments("capture.mp4", &again, &error));
    EXPECT_EQ(again.wholeBytes, again.fileBytes);
    EXPECT_EQ(again.videoFrames, c.frames);
  }
}

TEST(Mp4Fragments, AMissingFileIsSaid) {
  testutil::ScratchDir scratch;
  capture::FragmentScan scan;
  std::string error;
  EXPECT_FALSE(capture::ScanFragments("none.mp4", &scan, &error));
  // The error gives the path and the system's reason the file could not be read.
  EXPECT_EQ(error, "cannot read none.mp4: No such file or directory");
}

}  // namespace
