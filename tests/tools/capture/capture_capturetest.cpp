// The capture tool as a person runs it: short captures on the (virtual) display, read back with
// FFmpeg's libraries here, never by a player or probe program. Frames that matter are kept as
// PNG in build/test-artifacts for a person to look at.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/system.h"
#include "capture_plan.h"
#include "core/fixed_steps.h"
#include "core/messages.h"
#include "music/audio_output.h"
#include "offline/frame_image.h"
#include "resources/config_manager.h"
#include "support/child_process.h"
#include "support/small_disk.h"
#include "test_util.h"
#include "tools/capture/mp4_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFps = 30.0;
constexpr int kWidth = 640, kHeight = 360;  // display row 0's band

// --- Running the tool ---

struct Result {
  int status;
  std::string output;
};

Result Capture(const std::vector<std::string>& args, const fs::path& folder) {
  const fs::path log = folder / "capture.log";
  const int status = testutil::Wait(testutil::Spawn(CAPTURE_TOOL, args, log));
  return {status, testutil::ReadText(log)};
}

struct Scratch : testutil::TempFolder {
  Scratch() : TempFolder("capture-test") {}
};

// --- What the demo and its music say ---

const Event& ReleaseEvent(const char* name) {
  static bool loaded = ConfigManager::Load(DEMO_RELEASE_DIR "/config.dat");
  EXPECT_TRUE(loaded);
  const Event* event = System::GetEvent(name);
  if (!event) ADD_FAILURE() << "config.dat has no event " << name;
  static const Event none{0, 0};
  return event ? *event : none;
}

const music::Track& Music() {
  static music::Track track;
  if (track.Frames() == 0) {
    music::StartDecoderLibrary();
    EXPECT_TRUE(music::DecodeMp3(DEMO_RELEASE_DIR "/data/music.mp3", &track));
  }
  return track;
}

// Where the presentation of a stream ends, in s.
double AudioEnd(const mp4test::Contents& c) { return c.audioStart + c.audioDuration; }

void SavePicture(const mp4test::Contents& c, size_t index, const std::string& name) {
  const Image image = mp4test::ToImage(c.pictures[index], c.width, c.height);
  const fs::path folder = fs::path(DEMO_RELEASE_DIR).parent_path() / "test-artifacts";
  fs::create_directories(folder);
  EXPECT_TRUE(WritePng(image, (folder / name).string()));
}

// --- Two seconds around the tunnel's flash, at row 0 and 30 fps ---

// The flash and the music's hit under it land where the clock says. One capture serves three
// checks; ctest runs every test in a process of its own.
class FlashCapture : public ::testing::Test {
 protected:
  static constexpr uint32_t kFrom = 44000, kTo = 46000;

  void SetUp() override {
    const std::string out = scratch_ / "flash.mp4";
    const Result run = Capture({"--mode", "0", "--fps", "30", "--from", std::to_string(kFrom), "--to",
                                std::to_string(kTo), "--out", out},
                               scratch_.path());
    ASSERT_EQ(run.status, 0) << run.output;
    contents_ = mp4test::ReadMp4(out);
    ASSERT_EQ(contents_.error, "");
  }
  static int64_t FirstFrame() { return FrameGrid::FirstAtOrAfter(kFrom, kFps); }
  static uint32_t ClockOf(size_t picture) { return FrameGrid::TimeOf(FirstFrame() + int64_t(picture), kFps); }

  void ExpectStreamsOfTheStretchWithTheFlashWhereTheClockSaysItIs();
  void ExpectThePictureIsTheBandOfTheWindowUpright();
  void ExpectTheSoundLinesUpWithTheMusicAndTheHitWithTheFlash();

  Scratch scratch_;
  mp4test::Contents contents_;
};

TEST_F(FlashCapture, TwoSecondsAroundTheTunnelFlash) {
  ExpectStreamsOfTheStretchWithTheFlashWhereTheClockSaysItIs();
  if (HasFatalFailure()) return;
  ExpectThePictureIsTheBandOfTheWindowUpright();
  ExpectTheSoundLinesUpWithTheMusicAndTheHitWithTheFlash();
}

// H.264 and AAC of the band for the whole stretch, white exactly where the clock is in the flash.
void FlashCapture::ExpectStreamsOfTheStretchWithTheFlashWhereTheClockSaysItIs() {
  const mp4test::Contents& c = contents_;
  EXPECT_EQ(c.streams, 2);
  EXPECT_EQ(c.videoCodec, "h264");
  EXPECT_EQ(c.pixelFormat, "yuv420p");
  EXPECT_EQ(c.width, kWidth);
  EXPECT_EQ(c.height, kHeight);
  EXPECT_DOUBLE_EQ(c.frameRate, kFps);
  EXPECT_EQ(c.audioCodec, "aac");
  EXPECT_EQ(c.sampleRate, Music().rate);
  EXPECT_EQ(c.channels, 2);

  // 60 frames, one every 1/30 s from 0, and both streams end at 2 s
  ASSERT_EQ(c.pictures.size(), 60u);
  for (size_t i = 0; i < c.pictures.size(); ++i) ASSERT_NEAR(c.pictures[i].time, double(i) / kFps, 1e-6) << i;
  EXPECT_NEAR(c.videoDuration, 2.0, 1e-6);
  EXPECT_NEAR(c.audioStart, 0.0, 0.025);  // up to the encoder's priming, cut by the edit list
  EXPECT_NEAR(AudioEnd(c), 2.0, 0.001);
  EXPECT_GE(double(c.left.size()) / c.sampleRate + c.audioStart, 2.0);

  // white exactly on the frames whose clock lies inside the event, and not one frame more
  const Event& flash = ReleaseEvent("TunnelFlash");
  int white = 0;
  for (size_t i = 0; i < c.pictures.size(); ++i) {
    const int32_t clock = int32_t(ClockOf(i));
    const bool inFlash = clock > flash.start && clock < flash.start + flash.duration;
    const double luma = c.pictures[i].MeanLuma();
    if (inFlash) {
      ++white;
      EXPECT_GT(luma, 230.0) << "frame " << i << " at " << clock << " ms should be white";
      if (white == 1) {
        SavePicture(c, i - 1, "capture_before_flash.png");
        SavePicture(c, i, "capture_flash.png");
      }
    } else {
      EXPECT_LT(luma, 120.0) << "frame " << i << " at " << clock << " ms should not be white";
    }
  }
  EXPECT_GE(white, 5);  // 200 ms at 30 fps
}

// The picture is the window's 16:9 band, upright, without the bars: the first frame matches the
// frame renderer's picture of the same moment of a 30 fps play inside the bars, up to what the
// encoding loses; the same picture upside down, or the band shifted, would not.
void FlashCapture::ExpectThePictureIsTheBandOfTheWindowUpright() {
  const fs::path log = scratch_.path() / "render-frames.log";
  ASSERT_EQ(testutil::Wait(testutil::Spawn(
                RENDER_FRAMES_TOOL, {"--fps", "30", "--out", scratch_.path().string(), std::to_string(kFrom)}, log)),
            0)
      << testutil::ReadText(log);
  const std::string png = (scratch_.path() / ("frame_" + std::to_string(kFrom) + ".png")).string();
  const Image window = LoadImageFile(png);  // rows as the file holds them: the top row first
  ASSERT_EQ(window.width, kWidth) << png;
  ASSERT_EQ(window.height, 480);
  const Image picture = mp4test::ToImage(contents_.pictures[0], kWidth, kHeight);  // the bottom row first

  // the band sits between 60-row bars: its row y from the bottom is the file's row 419 - y
  auto difference = [&](bool flipped, int shift) {
    double sum = 0;
    for (int y = 0; y < kHeight; ++y) {
      const int row = 419 - shift - (flipped ? kHeight - 1 - y : y);
      for (int x = 0; x < kWidth; ++x) {
        const Pixel a = picture.At(x, y), b = window.At(x, row);
        sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      }
    }
    return sum / (double(kWidth) * kHeight * 3);
  };
  const double upright = difference(false, 0);
  EXPECT_LT(upright, 2.0);
  EXPECT_GT(difference(true, 0), 3.0 * upright);
  EXPECT_GT(difference(false, 8), 2.0 * upright);
}

// The track is the music of the same stretch: it lines up with the decoded music file (as the
// clock plays it) to within a millisecond, and the hit under the flash sounds within one frame of
// the first white frame.
void FlashCapture::ExpectTheSoundLinesUpWithTheMusicAndTheHitWithTheFlash() {
  const mp4test::Contents& c = contents_;
  const music::Track& track = Music();
  ASSERT_GT(track.Frames(), 0);
  const int rate = c.sampleRate;
  const int64_t musicStart = capture::AudioFrameOf(FirstFrame(), kFps, rate);  // music frame at time 0
  const int64_t zero = std::llround(-c.audioStart * rate);                    // decoded sample at time 0
  auto captured = [&](int64_t i) { return double(c.left[size_t(zero + i)]); };
  auto music = [&](int64_t i) { return double(track.samples[size_t(2 * (musicStart + i))]) / 32768.0; };

  // cross-correlation over 1.6 s, lags up to 10 ms either way
  const int64_t from = rate / 5, to = rate * 9 / 5, maxLag = rate / 100;
  ASSERT_LT(size_t(zero + to + maxLag), c.left.size());
  int64_t bestLag = 0;
  double best = -1.0;
  for (int64_t lag = -maxLag; lag <= maxLag; ++lag) {
    double sum = 0, a = 0, b = 0;
    for (int64_t i = from; i < to; ++i) {
      sum += captured(i) * music(i + lag);
      a += captured(i) * captured(i);
      b += music(i + lag) * music(i + lag);
    }
    const double r = sum / std::sqrt(a * b);
    if (r > best) {
      best = r;
      bestLag = lag;
    }
  }
  EXPECT_GT(best, 0.9) << "the track does not resemble the music at all";
  EXPECT_LE(std::abs(double(bestLag)) * 1000.0 / rate, 1.0) << "lag " << bestLag << " samples";

  // the onset: the 2 ms window whose loudness jumps most over the 20 ms before it, within 150 ms
  // of the event's time
  const Event& flash = ReleaseEvent("TunnelFlash");
  const double eventTime = double(flash.start - int32_t(ClockOf(0))) / 1000.0;
  const int64_t window = rate / 500;
  auto loudness = [&](int64_t start) {
    double sum = 0;
    for (int64_t i = start; i < start + window; ++i) {
      const size_t at = size_t(zero + i);
      sum += double(c.left[at]) * c.left[at] + double(c.right[at]) * c.right[at];
    }
    return std::sqrt(sum / double(2 * window));
  };
  double onset = -1, strongest = 0;
  for (int64_t start = std::llround((eventTime - 0.15) * rate); start < std::llround((eventTime + 0.15) * rate);
       start += window) {
    double before = 0;
    for (int w = 1; w <= 10; ++w) before += loudness(start - w * window);
    const double jump = loudness(start) / (before / 10.0 + 1e-6);
    if (jump > strongest) {
      strongest = jump;
      onset = double(start) / rate;
    }
  }
  EXPECT_GT(strongest, 3.0) << "no hit near the flash";
  const auto firstWhite = std::find_if(c.pictures.begin(), c.pictures.end(),
                                       [](const mp4test::Picture& p) { return p.MeanLuma() > 230.0; });
  ASSERT_NE(firstWhite, c.pictures.end());
  EXPECT_LE(std::abs(firstWhite->time - onset), 1.0 / kFps)
      << "flash at " << firstWhite->time << " s, hit at " << onset << " s";
}

// --- Starting inside a scene ---

// Lossless captures decode to exactly the pictures rendered. A stretch that starts inside the
// tunnel reaches its first frame by stepping every frame before it without drawing: its frames
// are those of a capture that drew the frames before them.
TEST(CaptureSeek, StretchInsideASceneHoldsTheFramesOfACaptureThatDrewTheFramesBefore) {
  Scratch scratch;
  auto run = [&](const char* name, const char* from) {
    const std::vector<std::string> args = {"--mode", "0", "--fps", "30", "--quality", "0", "--from", from,
                                           "--to",   "35100", "--out", scratch / name};
    const Result result = Capture(args, scratch.path());
    EXPECT_EQ(result.status, 0) << result.output;
    return mp4test::ReadMp4(scratch / name);
  };
  const mp4test::Contents drawn = run("tunnel.mp4", "34623");
  const mp4test::Contents seeked = run("seeked.mp4", "34900");
  const size_t offset = size_t(FrameGrid::FirstAtOrAfter(34900, kFps) - FrameGrid::FirstAtOrAfter(34623, kFps));
  ASSERT_EQ(drawn.pictures.size(), 14u);
  ASSERT_EQ(seeked.pictures.size(), 6u);
  for (size_t i = 0; i < seeked.pictures.size(); ++i) {
    const mp4test::Picture& expected = drawn.pictures[offset + i];
    EXPECT_TRUE(seeked.pictures[i].y == expected.y && seeked.pictures[i].u == expected.u &&
                seeked.pictures[i].v == expected.v)
        << "frame " << i;
  }
  // the tunnel's rings moved between the pictures compared: the stepped frames did something
  EXPECT_NE(drawn.pictures[offset].y, drawn.pictures[offset + 5].y);
}

// --- Interrupting ---

// The file plays while it grows, and Ctrl-C ends it with every frame done: the file then holds
// exactly that many pictures and sound to the same time, and nothing else is left behind.
// At 10 fps a fragment (a keyframe every second) holds 10 frames; the stretch is long enough
// that a fast machine is still capturing when the first fragment can be read.
TEST(CaptureInterrupt, CtrlCLeavesAFileThatReadsToTheFrameReached) {
  Scratch scratch;
  const std::string out = scratch / "cut.mp4";
  const fs::path log = scratch.path() / "capture.log";
  const pid_t pid = testutil::Spawn(
      CAPTURE_TOOL, {"--mode", "0", "--fps", "10", "--from", "36000", "--to", "56000", "--out", out}, log);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  mp4test::Contents growing;
  int early = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    growing = mp4test::ReadMp4(out, false);
    if (growing.pictures.size() >= 10) break;
    if (waitpid(pid, &early, WNOHANG) == pid) FAIL() << "the capture ended early:\n" << testutil::ReadText(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  kill(pid, SIGINT);
  const int status = testutil::Wait(pid);
  const std::string output = testutil::ReadText(log);
  ASSERT_GE(growing.pictures.size(), 10u) << "nothing playable while the file was written";
  ASSERT_EQ(status, 128 + SIGINT) << output;

  std::smatch match;
  ASSERT_TRUE(std::regex_search(output, match, std::regex("interrupted after (\\d+) of 200 frames"))) << output;
  const size_t reached = size_t(std::stoul(match[1]));
  EXPECT_GE(reached, growing.pictures.size());
  EXPECT_LT(reached, 200u);

  const mp4test::Contents c = mp4test::ReadMp4(out);
  EXPECT_EQ(c.error, "");
  EXPECT_EQ(c.pictures.size(), reached);
  EXPECT_NEAR(AudioEnd(c), double(reached) / 10.0, 0.001);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(scratch.path())) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"capture.log", "cut.mp4"}));
}

// --- A full disk ---

// The disk fills during the capture: the run ends with 1 and says so, the file is cut after its
// last whole fragment and holds what the line says, every frame of it decodes; a disk that takes
// no whole fragment leaves no file. At 10 fps a fragment (a keyframe every second at most) is
// 300 to 400 kB at row 0.
TEST(CaptureFullDisk, TheFileIsCutToItsLastWholeFragmentAndSaysWhatItHolds) {
  Scratch scratch;
  struct Case {
    int kilobytes;
    bool kept;
  };
  for (const Case& c : {Case{1000, true}, Case{64, false}}) {
    SCOPED_TRACE(std::to_string(c.kilobytes) + " kB");
    const fs::path small = scratch.path() / ("small" + std::to_string(c.kilobytes));
    fs::create_directories(small);
    const std::string out = (small / "cut.mp4").string();
    const std::string command = testutil::ShellQuote(CAPTURE_TOOL) +
                                " --mode 0 --fps 10 --from 36000 --to 40000 --out " +
                                testutil::ShellQuote(out);
    const testutil::SmallDiskRun run = testutil::RunOnSmallDisk(small, c.kilobytes, command);
    std::printf("  %d kB, %s: exit %d\n", c.kilobytes, run.tmpfs ? "a tmpfs" : "a file-size limit", run.status);
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.status, 1);
    const std::string reason = run.tmpfs ? "No space left on device" : "File too large";
    const std::regex said("capture: writing " + out + " failed after \\d+ frames: cannot write the file: " + reason +
                          "; (.*)\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(run.output, match, said));
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(small)) files.push_back(entry.path().filename());
    if (!c.kept) {
      EXPECT_EQ(match[1], "nothing playable was written, the file was removed");
      EXPECT_TRUE(files.empty());
      continue;
    }
    EXPECT_EQ(files, std::vector<std::string>{"cut.mp4"});
    std::smatch held;
    const std::string rest = match[1];
    ASSERT_TRUE(std::regex_match(rest, held,
                                 std::regex("the file was cut to its last whole fragment and holds (\\d+) frames "
                                            "\\((\\d+\\.\\d\\d) s\\)")));
    const size_t frames = std::stoul(held[1]);
    EXPECT_GT(frames, 0u);
    EXPECT_LT(frames, 40u);
    EXPECT_LE(fs::file_size(out), size_t(c.kilobytes) * 1024);
    // a player reads it to the end: every frame said, and the sound under them (the muxer
    // interleaves sound up to a few AAC frames behind the pictures: the sound of the last kept
    // moment may have gone out with the lost fragment)
    const mp4test::Contents contents = mp4test::ReadMp4(out, false);
    EXPECT_EQ(contents.error, "");
    EXPECT_EQ(contents.pictures.size(), frames);
    EXPECT_GT(AudioEnd(contents), double(frames) / 10.0 - 0.25);
    EXPECT_LT(AudioEnd(contents), double(frames) / 10.0 + 0.05);
  }
}

// --- Without music ---

TEST(CaptureWithoutMusic, WritesASilentTrackAndSaysSo) {
  Scratch scratch;
  // a release folder with everything but the music
  const fs::path release = scratch.path() / "release";
  fs::create_directories(release / "data");
  for (const fs::path& item : {fs::path("config.dat"), fs::path("data/images"), fs::path("data/shaders"),
                               fs::path("data/ico.q3d")}) {
    fs::create_symlink(fs::path(DEMO_RELEASE_DIR) / item, release / item);
  }
  const std::string out = scratch / "silent.mp4";
  const Result run = Capture({"--release", release.string(), "--mode", "0", "--fps", "30", "--to", "200", "--out", out},
                             scratch.path());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("the audio track is silent"), std::string::npos) << run.output;
  EXPECT_NE(testutil::ReadText(release / "demo.log").find(Messages::kLogMusicNotLoaded), std::string::npos);

  const mp4test::Contents c = mp4test::ReadMp4(out);
  EXPECT_EQ(c.pictures.size(), 6u);
  EXPECT_EQ(c.audioCodec, "aac");
  EXPECT_NEAR(AudioEnd(c), 0.2, 0.001);
  ASSERT_FALSE(c.left.empty());
  float loudest = 0;
  for (size_t i = 0; i < c.left.size(); ++i) loudest = std::max({loudest, std::abs(c.left[i]), std::abs(c.right[i])});
  EXPECT_LT(loudest, 1e-4f);
}

// --- Bad options ---

TEST(CaptureOptions, BadOptionsGetOneClearLineAndNoFile) {
  Scratch scratch;
  const std::string out = scratch / "never.mp4";
  const std::string release = DEMO_RELEASE_DIR;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--mode", "10"}, "--mode 10 is not a display-mode row (0..9)"},
      {{"--mode", "-1"}, "--mode -1 is not a display-mode row"},
      {{"--mode", "eight"}, "--mode eight is not a display-mode row"},
      {{"--mode", "6"}, "1680x945 picture; H.264 in yuv420p needs an even width and height"},
      {{"--fsaa", "4"}, "--fsaa 4 is not an anti-aliasing row (0..3)"},
      {{"--fps", "0"}, "--fps 0 is not a frame rate"},
      {{"--fps", "-30"}, "--fps -30 is not a frame rate"},
      {{"--fps", "thirty"}, "--fps thirty is not a frame rate"},
      {{"--fps", "1000"}, "--fps 1000 is not a frame rate"},
      {{"--from", "-1"}, "the range -1..180000 ms is not a stretch of the demo"},
      {{"--to", "180001"}, "the range 0..180001 ms is not a stretch of the demo"},
      {{"--from", "5000", "--to", "5000"}, "the range 5000..5000 ms is not a stretch of the demo"},
      {{"--from", "1.5"}, "--from takes whole milliseconds, not '1.5'"},
      {{"--fps", "1", "--from", "100", "--to", "900"}, "no frame of a 1 fps grid falls in 100..900 ms"},
      {{"--quality", "52"}, "--quality 52 is not a constant rate factor (0..51)"},
      {{"--out", "/no/such/folder/x.mp4"}, "cannot write /no/such/folder/x.mp4: No such file or directory"},
      {{"--out", scratch.path().string()}, "it is a folder"},
      {{"--speed", "2"}, "'--speed' is not an option (see --help)"},
      {{"--mode"}, "--mode needs a value"},
      {{"--mode", " 8"}, "--mode  8 is not a display-mode row"},
      {{"--quality", "18.0"}, "--quality 18.0 is not a constant rate factor"},
      // the release folder's data and its own files are never written over
      {{"--out", release + "/data/music.mp3"}, "is inside the release folder's data"},
      {{"--out", release + "/data/../data/images/new.mp4"}, "is inside the release folder's data"},
      {{"--out", (scratch.path() / "data-link" / "music.mp3").string()}, "is inside the release folder's data"},
      {{"--out", release + "/config.dat"}, "is the release folder's own config.dat"},
      {{"--out", release + "/demo.log"}, "is the release folder's own demo.log"},
  };
  fs::create_directory_symlink(fs::path(release) / "data", scratch.path() / "data-link");
  const auto music = fs::last_write_time(release + "/data/music.mp3");
  const auto musicSize = fs::file_size(release + "/data/music.mp3");
  const auto config = fs::last_write_time(release + "/config.dat");
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--out", out};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.says);
    const Result run = Capture(args, scratch.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_EQ(run.output.rfind("capture: ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(out));
  }
  EXPECT_TRUE(fs::last_write_time(release + "/data/music.mp3") == music);
  EXPECT_EQ(fs::file_size(release + "/data/music.mp3"), musicSize);
  EXPECT_TRUE(fs::last_write_time(release + "/config.dat") == config);
  EXPECT_FALSE(fs::exists(release + "/data/images/new.mp4"));
  const Result help = Capture({"--help"}, scratch.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: capture"), std::string::npos);
}

}  // namespace
