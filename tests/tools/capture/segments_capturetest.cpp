// A stretch captured in segments and joined: the joined file is the whole capture's, picture for
// picture and sample for sample (lossless video, the same AAC encoding of the same music), and
// parts that are not one capture's are refused. The files are read back with FFmpeg's libraries.
#include <gtest/gtest.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "test_util.h"
#include "tools/capture/mp4_reader.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string output;
};

struct Scratch : testutil::TempFolder {
  Scratch() : TempFolder("segments-test") {}
};

bool SamePicture(const mp4test::Picture& a, const mp4test::Picture& b) { return a.y == b.y && a.u == b.u && a.v == b.v; }

// Where each sample of the file's video or audio track lies: its offset and size.
std::vector<std::pair<int64_t, int>> SamplePlaces(const std::string& path, AVMediaType type) {
  std::vector<std::pair<int64_t, int>> places;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return places;
  const int stream = avformat_find_stream_info(format, nullptr) >= 0
                         ? av_find_best_stream(format, type, -1, -1, nullptr, 0) : -1;
  AVPacket* packet = av_packet_alloc();
  while (stream >= 0 && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) places.emplace_back(packet->pos, packet->size);
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return places;
}

// A copy of `from` with `change` made to its bytes.
void Altered(const std::string& from, const std::string& to, const std::function<void(std::string*)>& change) {
  std::string bytes = testutil::ReadText(from);
  change(&bytes);
  testutil::WriteText(to, bytes);
}

// Four seconds across the tunnel's flash (the picture changes fast and the music hits), 640x360 at
// 30 fps, lossless: whole, and as 3 segments of 40 frames each, the later two starting inside the
// tunnel. Every capture runs at once; the joins need no display.
TEST(SegmentedCapture, ThreeSegmentsJoinedAreTheWholeCaptureAndMismatchedPartsAreRefused) {
  Scratch scratch;
  const std::vector<std::string> common = {"--mode", "0", "--fps", "30", "--from", "44000", "--to", "48000"};
  auto args = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = common;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  struct Job {
    std::string name;
    std::vector<std::string> args;
    pid_t pid;
  };
  std::vector<Job> jobs = {
      {"whole", args({"--quality", "0", "--out", scratch / "whole.mp4"}), 0},
      {"part 1", args({"--quality", "0", "--segment", "1/3", "--out", scratch / "part-1.mp4"}), 0},
      {"part 2", args({"--quality", "0", "--segment", "2/3", "--out", scratch / "part-2.mp4"}), 0},
      {"part 3", args({"--quality", "0", "--segment", "3/3", "--out", scratch / "part-3.mp4"}), 0},
      // the same segment at another quality: a part of another capture
      {"part 2 lossy", args({"--quality", "1", "--segment", "2/3", "--out", scratch / "lossy-2.mp4"}), 0},
  };
  for (Job& job : jobs) job.pid = testutil::Spawn(CAPTURE_TOOL, job.args, scratch / (job.name + ".log"));
  for (const Job& job : jobs) {
    ASSERT_EQ(testutil::Wait(job.pid), 0) << job.name << ":\n" << testutil::ReadText(scratch / (job.name + ".log"));
  }
  auto join = [&](const std::string& out, const std::vector<std::string>& parts) {
    std::vector<std::string> all = {"--join", out};
    all.insert(all.end(), parts.begin(), parts.end());
    const std::string log = scratch / "join.log";
    const int status = testutil::Wait(testutil::Spawn(CAPTURE_TOOL, all, log));
    return Outcome{status, testutil::ReadText(log)};
  };

  // --- Joined, the parts given out of order ---
  const std::string joinedPath = scratch / "joined.mp4";
  const Outcome joined = join(joinedPath, {scratch / "part-3.mp4", scratch / "part-1.mp4", scratch / "part-2.mp4"});
  ASSERT_EQ(joined.status, 0) << joined.output;
  const mp4test::Contents whole = mp4test::ReadMp4(scratch / "whole.mp4");
  const mp4test::Contents c = mp4test::ReadMp4(joinedPath);
  ASSERT_EQ(whole.error, "");
  ASSERT_EQ(c.error, "");

  // the streams of the whole capture, continuous timestamps, one picture every 1/30 s from 0
  EXPECT_EQ(c.streams, 2);
  EXPECT_EQ(c.videoCodec, "h264");
  EXPECT_EQ(c.width, whole.width);
  EXPECT_EQ(c.height, whole.height);
  EXPECT_DOUBLE_EQ(c.frameRate, 30.0);
  EXPECT_NEAR(c.videoDuration, whole.videoDuration, 1e-9);
  ASSERT_EQ(whole.pictures.size(), 120u);
  ASSERT_EQ(c.pictures.size(), 120u);
  for (size_t i = 0; i < c.pictures.size(); ++i) {
    ASSERT_NEAR(c.pictures[i].time, double(i) / 30.0, 1e-6) << "picture " << i;
    ASSERT_NEAR(c.pictures[i].time, whole.pictures[i].time, 1e-9) << "picture " << i;
  }
  // the same decoded pictures, at the joins too
  int different = 0;
  for (size_t i = 0; i < c.pictures.size(); ++i) {
    if (!SamePicture(c.pictures[i], whole.pictures[i])) {
      ADD_FAILURE() << "picture " << i << " differs from the whole capture's";
      if (++different == 5) break;
    }
  }
  // the pictures do change across the joins: equal files of a still picture would prove nothing
  EXPECT_FALSE(SamePicture(c.pictures[39], c.pictures[40]));
  EXPECT_FALSE(SamePicture(c.pictures[79], c.pictures[80]));

  // the same sound, sample for sample, starting and ending where the whole capture's does
  EXPECT_EQ(c.audioCodec, "aac");
  EXPECT_EQ(c.sampleRate, whole.sampleRate);
  EXPECT_NEAR(c.audioStart, whole.audioStart, 1e-9);
  EXPECT_NEAR(c.audioDuration, whole.audioDuration, 1e-9);
  ASSERT_EQ(c.left.size(), whole.left.size());
  ASSERT_GT(c.left.size(), size_t(4 * 44100));
  EXPECT_TRUE(c.left == whole.left);
  EXPECT_TRUE(c.right == whole.right);
  float loudest = 0;
  for (float sample : c.left) loudest = std::max(loudest, std::abs(sample));
  EXPECT_GT(loudest, 0.1f);  // the music, not silence

  // --- Parts that are not one capture's: one line, and no file ---
  struct Case {
    const char* what;
    std::vector<std::string> parts;
    std::string says;
  };
  const Case cases[] = {
      {"a part at another quality",
       {scratch / "part-1.mp4", scratch / "lossy-2.mp4", scratch / "part-3.mp4"},
       scratch / "lossy-2.mp4" + " was captured with --quality 1 and " + scratch / "part-1.mp4" +
           " with --quality 0: they are not parts of one capture"},
      {"a segment missing", {scratch / "part-1.mp4", scratch / "part-3.mp4"}, "segment 2 of 3 is missing"},
      {"a segment twice",
       {scratch / "part-1.mp4", scratch / "part-2.mp4", scratch / "part-2.mp4", scratch / "part-3.mp4"},
       "segment 2/3 is given twice"},
      {"a whole capture as a part",
       {scratch / "part-1.mp4", scratch / "whole.mp4", scratch / "part-3.mp4"},
       scratch / "whole.mp4" + " is not a segment of a capture"},
      {"not a video", {scratch / "part-1.mp4", scratch / "notes"}, "cannot read " + scratch / "notes"},
  };
  // a file of fixed text: what a capture's log holds changes from run to run, and now and then
  // such text probes as a container with no video in it, which is refused in other words
  {
    std::ofstream notes(scratch / "notes");
    notes << "Segments of one capture, joined in order.\n";
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string out = scratch / "refused.mp4";
    const Outcome run = join(out, k.parts);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.rfind("capture: cannot join: ", 0), 0u) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find(k.says), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out));
  }

  // --- Parts whose samples are not the ones they were written with: refused before anything is
  // written, naming the part and the first sample that differs; --verify says the same ---
  const std::string part2 = scratch / "part-2.mp4";
  const auto video = SamplePlaces(part2, AVMEDIA_TYPE_VIDEO), audio = SamplePlaces(part2, AVMEDIA_TYPE_AUDIO);
  ASSERT_EQ(video.size(), 40u);
  ASSERT_GT(audio.size(), 50u);
  auto flip = [](std::pair<int64_t, int> sample) {
    return [sample](std::string* bytes) {
      for (int i = sample.second / 2; i < std::min(sample.second, sample.second / 2 + 16); ++i) {
        (*bytes)[size_t(sample.first + i)] ^= char(0xff);
      }
    };
  };
  struct Damage {
    const char* what;
    std::function<void(std::string*)> change;
    std::string says;
  };
  const Damage damages[] = {
      {"bytes of a picture changed", flip(video[17]), "video sample 18 of 40 differs from the file's content digest"},
      {"bytes of a sound frame changed", flip(audio[30]),
       "audio sample 31 of " + std::to_string(audio.size()) + " differs from the file's content digest"},
      {"cut inside its last picture",
       [&](std::string* bytes) { bytes->resize(size_t(video.back().first + video.back().second / 2)); },
       "video sample 40 of 40 differs from the file's content digest"},
      {"no content digest",
       [](std::string* bytes) {
         const size_t key = bytes->find("capture_content");
         ASSERT_NE(key, std::string::npos);
         (*bytes)[key + 14] = 'x';  // another key: the record is not there
       },
       " has no content digest"},
  };
  {
    const std::string log = scratch / "verify.log";
    const int status = testutil::Wait(testutil::Spawn(CAPTURE_TOOL, {"--verify", scratch / "part-1.mp4", part2, joinedPath}, log));
    const std::string said = testutil::ReadText(log);
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find(part2 + ": ok, segment 2/3, 40 frames (1.33 s) and " + std::to_string(audio.size()) + " audio samples"),
              std::string::npos) << said;
    EXPECT_NE(said.find(joinedPath + ": ok, 120 frames (4.00 s) and "), std::string::npos) << said;
  }
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    const std::string damaged = scratch / "damaged-2.mp4";
    Altered(part2, damaged, d.change);
    const std::string out = scratch / "refused.mp4";
    const Outcome run = join(out, {scratch / "part-1.mp4", damaged, scratch / "part-3.mp4"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.rfind("capture: cannot join: " + damaged, 0), 0u) << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_NE(run.output.find(d.says), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out));
    const std::string log = scratch / "verify.log";
    const int status = testutil::Wait(testutil::Spawn(CAPTURE_TOOL, {"--verify", scratch / "part-1.mp4", damaged}, log));
    const std::string said = testutil::ReadText(log);
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find(scratch / "part-1.mp4" + ": ok, segment 1/3"), std::string::npos) << said;
    EXPECT_NE(said.find(damaged + (d.says[0] == ' ' ? "" : ": ") + d.says), std::string::npos) << said;
  }

  // --- Parts rendered from another release's timings than the one whose music the join encodes ---
  // (the join reads no more of a release than its config.dat and music)
  const fs::path other = scratch / "other-release";
  fs::create_directories(other / "data");
  fs::create_symlink(fs::path(DEMO_RELEASE_DIR) / "data/music.mp3", other / "data/music.mp3");
  fs::copy_file(fs::path(DEMO_RELEASE_DIR) / "config.dat", other / "config.dat");
  {
    FILE* config = std::fopen((other / "config.dat").c_str(), "ab");
    ASSERT_NE(config, nullptr);
    std::fputc(0, config);  // one byte more: another file
    std::fclose(config);
  }
  const std::string out = scratch / "other.mp4";
  const Outcome run = join(out, {scratch / "part-1.mp4", scratch / "part-2.mp4", scratch / "part-3.mp4", "--release",
                                 other.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("capture: cannot join: the parts were rendered from another config.dat or music than " +
                            other.string() + "'s"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(out));
}

// Bad segment and join options: one line, exit status 2, no file, before any start-up.
TEST(SegmentedCapture, BadSegmentAndJoinOptionsGetOneLine) {
  Scratch scratch;
  const std::string out = scratch / "never.mp4";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const Case cases[] = {
      {{"--segment", "0/3", "--out", out}, "--segment's K 0 is outside 1..3"},
      {{"--segment", "2/x", "--out", out}, "--segment's N takes a whole number, not 'x'"},
      {{"--segment", "2", "--out", out}, "--segment 2 is not K/N (segment K of N, 1 <= K <= N)"},
      {{"--segment", "1/7", "--fps", "10", "--from", "1000", "--to", "1500", "--out", out},
       "the stretch has 5 frames, too few for 7 segments"},
      {{"--join"}, "--join needs the output file and at least one part"},
      {{"--join", out}, "--join needs the output file and at least one part"},
      {{"--join", out, "--quality", "0"}, "'--quality' is not an option of --join"},
      {{"--join", out, scratch / "a.mp4", out}, "--join would write over its own part " + out},
      {{"--join", out, "--release"}, "--release needs a value"},
      // the join writes no more into the demo's own files than a capture does
      {{"--join", std::string(DEMO_RELEASE_DIR) + "/data/joined.mp4", scratch / "a.mp4"},
       "--join's OUT " + std::string(DEMO_RELEASE_DIR) + "/data/joined.mp4 is inside the release folder's data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const std::string log = scratch / "options.log";
    const int status = testutil::Wait(testutil::Spawn(CAPTURE_TOOL, c.args, log));
    const std::string output = testutil::ReadText(log);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_EQ(output.rfind("capture: ", 0), 0u) << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out));
  }
  const std::string log = scratch / "help.log";
  EXPECT_EQ(testutil::Wait(testutil::Spawn(CAPTURE_TOOL, {"--join", "--help"}, log)), 0);
  EXPECT_NE(testutil::ReadText(log).find("usage: capture --join OUT PART..."), std::string::npos);
}

// A driver asks another machine's tool whether it is this build: the answer is an event, the
// difference named after why=, and the exit status says the same.
TEST(SegmentedCapture, BuildIdAnswersADriverWithAnEvent) {
  Scratch scratch;
  auto run = [&](const std::vector<std::string>& args) {
    const std::string log = scratch / "build-id.log";
    const int status = testutil::Wait(testutil::Spawn(CAPTURE_TOOL, args, log));
    return Outcome{status, testutil::ReadText(log)};
  };
  const Outcome own = run({"--build-id"});
  ASSERT_EQ(own.status, 0) << own.output;
  const std::string line = own.output.substr(0, own.output.find('\n'));
  const size_t program = line.find("program=");
  ASSERT_NE(program, std::string::npos) << line;
  const std::string other = line.substr(0, program) + "program=0123456789abcdef";
  struct Case {
    std::string like;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {line, 0, "event=build same=1\n"},
      {other, 1, "event=build same=0 why=its program differs\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.like);
    const Outcome answer = run({"--build-id", "--progress=machine", "--like", c.like});
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.output, c.says);
  }
}

}  // namespace
