// The faults a damaged install or an odd machine brings, each through the real system: the frame
// renderer (or the demo itself) run on a scratch copy of the release folder with one thing
// broken. Each row states the outcome: the exit code, the line that says what is wrong, and, where
// the demo goes on, a frame that is neither black nor washed out.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "resources/config_format.h"
#include "support/crafted_images.h"
#include "test_util.h"
#include "offline/frame_image.h"

namespace {

namespace fs = std::filesystem;

constexpr char kNoDisplay[] = ":1999";  // no X server answers there
constexpr char kBrokenShader[] = "#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n";
constexpr uint32_t kTree = 20000;    // the tree, faded in, clouds behind it
constexpr uint32_t kTunnel = 40000;  // the tunnel, before its flash
constexpr uint32_t kTetrasFading = 98500;  // the golden field a sixth into its fade to black (played
                                           // up to: the field comes into view after some 16 steps)
constexpr uint32_t kMedusasStart = 101001;

enum class Tool { kRenderFrames, kDemo };

enum class Picture {
  kNone,         // the demo does not go on
  kLit,          // something is drawn in the band
  kLikeIntact,   // lit, and no brighter than the intact release at that moment (not washed out)
  kNotWhite,     // lit, and at most a little brighter than the intact release (not turned white)
  kBlack,        // a frame written, its band black: what the config's own timing asks for
};

struct Fault {
  const char* name;
  std::function<void(const fs::path&)> breakIt;
  int exitCode;
  std::vector<std::string> lines;  // each in demo.log exactly once (in the output when there is no log)
  uint32_t time = kTree;           // the frame rendered
  Picture picture = Picture::kLit;
  Tool tool = Tool::kRenderFrames;
  const char* display = nullptr;   // DISPLAY for the run; null: the test's own, "": unset
  const char* environment = "";    // variables set for the run ("NAME=value ... ")
  long playFrom = -1;              // play at `playFps` from here up to `time`; -1: that frame alone
  int maxLogLines = -1;            // demo.log holds at most this many lines; -1: not checked
  long repeatedAtLeast = 0;        // a line's count at exit ("- failed N times") reaches this
  bool frameTimeLikeIntact = false;  // a frame costs about what it costs in the intact release
  int playFps = 60;  // a scene's simulation catches up at most 8 steps a frame: a low rate gets far quickly
};

struct Outcome {
  int exitCode = -1;
  std::string output;  // standard output and error
  bool hasLog = false;
  std::string log;
  double bandMean = -1.0;  // 0..255 over the picture band, -1 without a frame
  int brightest = 0;
  double litShare = 0.0;   // share of the band brighter than 24 on some channel
  double msPerFrame = -1.0;  // the play's time over the frames drawn, as render-frames reports them
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

// --- Breaking the copy ---

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  const std::string text = testutil::ReadText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

void Remove(const fs::path& path) { ASSERT_TRUE(fs::remove(path)) << path; }

void CutTo(const fs::path& path, double share) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  bytes.resize(size_t(double(bytes.size()) * share));
  testutil::WriteBytes(path, bytes);
}

// The release's records with one claiming a 2 GB string put after the first two.
void HugeStringAfterTwoRecords(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  std::vector<ConfigRecord> records;
  ASSERT_EQ(ParseConfig(bytes.data(), bytes.size(), &records), ConfigParse::kComplete);
  ASSERT_GT(records.size(), 2u);
  std::vector<uint8_t> out = EncodeConfig({records[0], records[1]});
  const uint8_t huge[] = {0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0, 'S', 0, 'a', 'b', 'c'};
  out.insert(out.end(), std::begin(huge), std::end(huge));
  const std::vector<uint8_t> rest = EncodeConfig(std::vector<ConfigRecord>(records.begin() + 2, records.end()));
  out.insert(out.end(), rest.begin(), rest.end());
  testutil::WriteBytes(path, out);
}

// The release's config.dat with one record changed.
void SetConfig(const fs::path& path, const std::function<void(ConfigRecord*)>& change, const char* name) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  std::vector<ConfigRecord> records;
  ASSERT_EQ(ParseConfig(bytes.data(), bytes.size(), &records), ConfigParse::kComplete);
  int changed = 0;
  for (ConfigRecord& record : records) {
    if (record.name != name) continue;
    change(&record);
    ++changed;
  }
  ASSERT_EQ(changed, 1) << name;
  testutil::WriteBytes(path, EncodeConfig(records));
}

// --- Running it ---

fs::path MakeCopy() {
  char pattern[] = "/tmp/demo-fault-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  fs::copy(DEMO_RELEASE_DIR, folder, fs::copy_options::recursive);
  fs::remove(folder / "demo.log");
  return folder;  // no "frames" folder: render-frames makes its own
}

std::string Quote(const std::string& text) { return "'" + text + "'"; }

Outcome RunTool(const fs::path& folder, Tool tool, uint32_t time, const char* display, const std::string& prefix = "",
                long playFrom = -1, int playFps = 60) {
  std::string command = "cd " + Quote(folder) + " && ";
  if (display) command += *display ? std::string("DISPLAY=") + display + " " : "env -u DISPLAY ";
  command += prefix;
  command += "timeout -k 5 300 ";  // a start-up that never ends is a failed row (exit 124), not a stalled run
  if (tool == Tool::kDemo) {
    command += Quote(DEMO_PROGRAM);
  } else {
    const std::string play =
        playFrom < 0 ? "--fps 0" : "--fps " + std::to_string(playFps) + " --from " + std::to_string(playFrom);
    command += Quote(DEMO_RENDER_FRAMES) + " --release . " + play + " --out frames " + std::to_string(time);
  }
  command += " > out.txt 2>&1 < /dev/null";
  const int status = std::system(command.c_str());

  Outcome outcome;
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.output = testutil::ReadText(folder / "out.txt");
  outcome.hasLog = fs::exists(folder / "demo.log");
  outcome.log = testutil::ReadText(folder / "demo.log");
  // "render-frames: N frames run, M drawn, in S s; ...": the time of a drawn frame
  const size_t report = outcome.output.rfind("render-frames: ");
  unsigned long long run = 0, drawn = 0;
  double seconds = 0;
  if (report != std::string::npos &&
      std::sscanf(outcome.output.c_str() + report, "render-frames: %llu frames run, %llu drawn, in %lf s", &run, &drawn,
                  &seconds) == 3 &&
      drawn > 0) {
    outcome.msPerFrame = 1000.0 * seconds / double(drawn);
  }
  const fs::path frame = folder / "frames" / ("frame_" + std::to_string(time) + ".png");
  if (fs::exists(frame)) {
    const Image image = LoadImageFile(frame.string());
    EXPECT_GT(image.width, 0);
    const int bar = (image.height - image.width * 9 / 16) / 2;  // the band between the black bars
    double sum = 0;
    long lit = 0;
    for (int y = bar; y < image.height - bar; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const Pixel p = image.At(x, y);
        sum += p.r + p.g + p.b;
        outcome.brightest = std::max(outcome.brightest, image.At(x, y).Brightest());
        if (image.At(x, y).Brightest() > 24) ++lit;
      }
    }
    const double pixels = double(image.width) * (image.height - 2 * bar);
    outcome.bandMean = sum / (3.0 * pixels);
    outcome.litShare = double(lit) / pixels;
  }
  return outcome;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The untouched release at a moment, played the same way, rendered once per test run: what "not
// washed out" and a frame's cost compare with.
const Outcome& Intact(const Fault& fault) {
  static std::map<std::tuple<uint32_t, long, int>, Outcome> intact;
  const auto key = std::make_tuple(fault.time, fault.playFrom, fault.playFps);
  auto found = intact.find(key);
  if (found == intact.end()) {
    const fs::path folder = MakeCopy();
    found = intact
                .emplace(key, RunTool(folder, Tool::kRenderFrames, fault.time, nullptr, "", fault.playFrom,
                                      fault.playFps))
                .first;
    fs::remove_all(folder);
  }
  return found->second;
}

// --- The table ---

const std::string kBlurX = "Error loading BlurX - (null)";
constexpr char kTooLarge[] = "TextureManager::Load - Image larger than a texture can hold, skipped:  - ";
constexpr char kOutOfRange[] = "ConfigManager::Load - Value out of range  - config.dat: ";
constexpr char kUnusual[] = "ConfigManager::Load - Unusual value kept  - config.dat: ";
const std::string kMusicShort =
    "MusicSystem::Load - Music shorter than the demo: it loops, the clock runs on - data/music.mp3 lasts ";
const std::string kNoMusic = "MusicSystem::Play - No music loaded, the clock runs silently - data/music.mp3";

const Fault kFaults[] = {
    {"Intact", [](const fs::path&) {}, 0, {}, kTree, Picture::kLikeIntact},
    // config.dat: one line naming the file and what was kept; each missing event once. Without
    // "TreeIFade" the tree stays black behind its fade-in, so the tunnel is looked at.
    {"ConfigMissing", [](const fs::path& f) { Remove(f / "config.dat"); }, 0,
     {"ConfigManager::Load - Can't open  - config.dat (No such file or directory)",
      "System::GetEvent - Can't find  - TreeIFade", "System::GetEvent - Can't find  - TunnelFlash"},
     kTunnel},
    {"ConfigTruncated", [](const fs::path& f) { CutTo(f / "config.dat", 0.5); }, 0,
     {"ConfigManager::Load - Damaged file  - config.dat: damaged after ",
      " records (the file ends inside a record); the rest is ignored"},
     kTree},
    {"ConfigRandom", [](const fs::path& f) { testutil::WriteBytes(f / "config.dat", Noise(400, 3)); }, 0,
     {"ConfigManager::Load - Damaged file  - config.dat: damaged after 0 records (name length "},
     kTunnel},
    {"ConfigHugeStringLength", [](const fs::path& f) { HugeStringAfterTwoRecords(f / "config.dat"); }, 0,
     {"ConfigManager::Load - Damaged file  - config.dat: damaged after 2 records (string length 2147483645 "
      "outside 0..149); the rest is ignored"},
     kTunnel},
    // images: the pass adds nothing instead of another picture (the tree turned washed-out grey)
    {"ImageMissing", [](const fs::path& f) { Remove(f / "data/images/clouds.jpg"); }, 0,
     {"TextureManager:: Can't bind texture  - clouds.jpg"}, kTree, Picture::kLikeIntact},
    {"ImageUndecodable",
     [](const fs::path& f) { testutil::WriteBytes(f / "data/images/clouds.jpg", Noise(3000, 5)); }, 0,
     {"Error loading file:  - data/images/clouds.jpg", "TextureManager:: Can't bind texture  - clouds.jpg"},
     kTree, Picture::kLikeIntact},
    // a JPEG ending inside a segment its decoder skips (found by fuzzing): the start-up waited on
    // it for ever; now it is refused, named, and the demo plays without it
    {"ImageJpegEndingInsideASegment",
     [](const fs::path& f) {
       const std::vector<uint8_t> found =
           testutil::ReadHexFile(DEMO_SOURCE_DIR "/tests/fuzz/found/image/jpeg_app0_past_the_end.hex");
       ASSERT_EQ(found.size(), 202u);
       testutil::WriteBytes(f / "data/images/zzfound.jpg", found);
     },
     0, {"Error loading file:  - data/images/zzfound.jpg"}, kTree, Picture::kLikeIntact},
    // headers stating sizes no texture holds, deflated rows behind them (7.8 kB: 65536 x 21846 x 3
    // wraps in 32 bits inside the decoder and overruns its heap): refused undecoded, one line
    // each, and the glyph stream goes without its picture
    {"ImagesCraftedPng",
     [](const fs::path& f) {
       testutil::WriteBytes(f / "data/images/letras2.png", testutil::CraftedPng(65536, 21846, 8000000));
       testutil::WriteBytes(f / "data/images/zzsquare.png", testutil::CraftedPng(65535, 65535, 8000000));
     },
     0,
     {std::string(kTooLarge) + "data/images/letras2.png (65536 x 21846; ",
      std::string(kTooLarge) + "data/images/zzsquare.png (65535 x 65535; ",
      "TextureManager:: Can't bind texture  - letras2.png\n"},
     kTree, Picture::kLikeIntact},
    // a texture missing over 5 s of the jellyfish at 60 fps: its line once, then its count at exit
    {"ImageMissingOverFiveSecondsOfPlay", [](const fs::path& f) { Remove(f / "data/images/round2.png"); }, 0,
     {"TextureManager:: Can't bind texture  - round2.png\n", "TextureManager:: Can't bind texture  - round2.png - failed "},
     kMedusasStart + 5000, Picture::kLit, Tool::kRenderFrames, nullptr, "", kMedusasStart, 2, 300},
    // shaders: a scene's pair missing or broken draws without it; post-processing's missing stops
    // the start, broken it is the fixed pipeline
    {"SceneShaderPairMissing",
     [](const fs::path& f) {
       Remove(f / "data/shaders/dist.vsh");
       Remove(f / "data/shaders/dist.fsh");
     },
     0, {"ShaderManager:: Can't find shader  - dist"}, kTree},
    {"SceneShaderSyntaxError",
     [](const fs::path& f) { testutil::WriteText(f / "data/shaders/tunnel2.fsh", kBrokenShader); }, 0,
     {"Pixel Shader error - ", "Shader link error - data/shaders/tunnel2.vsh: "}, kTunnel},
    {"PostProcessShaderPairMissing",
     [](const fs::path& f) {
       Remove(f / "data/shaders/blur_x.vsh");
       Remove(f / "data/shaders/blur_x.fsh");
     },
     1, {"ShaderManager:: Can't find shader  - blur_x", kBlurX}, kTree, Picture::kNone},
    {"PostProcessShaderSyntaxError",
     [](const fs::path& f) { testutil::WriteText(f / "data/shaders/blur_y.fsh", kBrokenShader); }, 0,
     {"Pixel Shader error - ", "Shader link error - data/shaders/blur_y.vsh: "}, kTree},
    {"ShaderHalfPairMissing", [](const fs::path& f) { Remove(f / "data/shaders/combine.fsh"); }, 1,
     {"File not found - data/shaders/combine.fsh"}, kTree, Picture::kNone},
    // a vertex file of a program nobody fetches, without its pixel file: said and skipped
    {"StrayVertexShader",
     [](const fs::path& f) { testutil::WriteText(f / "data/shaders/zzextra.vsh", "void main() { gl_Position = ftransform(); }\n"); },
     0, {"ShaderManager::Load - Unpaired shader skipped, missing  - data/shaders/zzextra.fsh"}, kTree,
     Picture::kLikeIntact},
    // config values: the blur's out of range said once and mended, the frame as cheap and as
    // bright as the release's (100000 blur pass pairs made one frame take minutes, a power of 1e30
    // turned it white); an unusual event said once and kept as written: a fade in starting past
    // the end never fires, so the tree stays covered, and a fade out lasting less than nothing is
    // done at its start, so the golden field is black at once.
    {"ConfigBlurPassesHuge",
     [](const fs::path& f) { SetConfig(f / "config.dat", [](ConfigRecord* r) { r->integer = 100000; }, "BlurPasses"); },
     0, {std::string(kOutOfRange) + "BlurPasses 100000 outside 0..16; 16 is used"}, kTree, Picture::kNotWhite,
     Tool::kRenderFrames, nullptr, "", -1, -1, 0, true},
    {"ConfigBlurPowerHuge",
     [](const fs::path& f) { SetConfig(f / "config.dat", [](ConfigRecord* r) { r->real = 1e30f; }, "BlurPower"); }, 0,
     {std::string(kOutOfRange) + "BlurPower 1e+30 outside 0..1; 1 is used"}, kTree, Picture::kNotWhite,
     Tool::kRenderFrames, nullptr, "", -1, -1, 0, true},
    {"ConfigEventStartPastTheEnd",
     [](const fs::path& f) { SetConfig(f / "config.dat", [](ConfigRecord* r) { r->event.start = 200000; }, "TreeIFade"); },
     0, {std::string(kUnusual) + "TreeIFade start 200000 outside 0..180000; kept: it never fires"}, kTree,
     Picture::kBlack},
    {"ConfigEventDurationNegative",
     [](const fs::path& f) {
       SetConfig(f / "config.dat", [](ConfigRecord* r) { r->event.duration = -3000; }, "TetrasFade");
     },
     0, {std::string(kUnusual) + "TetrasFade duration -3000 outside 1..180000; kept: its progress steps from 0 to 1 at 97982"},
     kTetrasFading, Picture::kBlack, Tool::kRenderFrames, nullptr, "", kTetrasFading - 1000, -1, 0, false, 4},
    // music: the clock runs without it, and never wraps with a short file
    {"MusicMissing", [](const fs::path& f) { Remove(f / "data/music.mp3"); }, 0, {kNoMusic}, kTunnel},
    {"MusicRandom", [](const fs::path& f) { testutil::WriteBytes(f / "data/music.mp3", Noise(200000, 7)); }, 0,
     {kNoMusic}, kTunnel},
    {"MusicCutShort", [](const fs::path& f) { CutTo(f / "data/music.mp3", 0.1); }, 0, {kMusicShort}, kTunnel},
    // no display: nothing starts, no demo.log, and the line names the display tried
    {"NoDisplayDemo", [](const fs::path&) {}, 1,
     {std::string("Tarrowin DemoSystem: no display to show the launch settings on: cannot open display '") +
      kNoDisplay + "'"},
     0, Picture::kNone, Tool::kDemo, kNoDisplay},
    {"NoDisplaySetDemo", [](const fs::path&) {}, 1,
     {"Tarrowin DemoSystem: no display to show the launch settings on: DISPLAY is not set"}, 0, Picture::kNone,
     Tool::kDemo, ""},
    {"NoDisplayRenderFrames", [](const fs::path&) {}, 1,
     {std::string("render-frames: the demo did not start: no window could be opened on display '") + kNoDisplay +
      "'; no demo.log was written"},
     kTree, Picture::kNone, Tool::kRenderFrames, kNoDisplay},
    // the GL the driver offers (Mesa told to offer less): exactly 2.0 is enough; below it, or
    // without framebuffer objects, one line names what is missing and the start-up ends
    {"OpenGl20", [](const fs::path&) {}, 0, {}, kTree, Picture::kLikeIntact, Tool::kRenderFrames, nullptr,
     "MESA_GL_VERSION_OVERRIDE=2.0 MESA_GLSL_VERSION_OVERRIDE=110 "},
    {"OpenGl15", [](const fs::path&) {}, 1,
     {"System::Init - The OpenGL driver lacks  - OpenGL 2.0 (it offers OpenGL 1.5 "},
     kTree, Picture::kNone, Tool::kRenderFrames, nullptr, "MESA_GL_VERSION_OVERRIDE=1.5 "},
    {"NoFramebufferObjects", [](const fs::path&) {}, 1,
     {"System::Init - The OpenGL driver lacks  - GL_EXT_framebuffer_object (it offers OpenGL "},
     kTree, Picture::kNone, Tool::kRenderFrames, nullptr, "MESA_EXTENSION_OVERRIDE=-GL_EXT_framebuffer_object "},
};

class FaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(FaultTest, OutcomeAsStated) {
  const Fault& fault = GetParam();
  const fs::path folder = MakeCopy();
  fault.breakIt(folder);
  const Outcome outcome =
      RunTool(folder, fault.tool, fault.time, fault.display, fault.environment, fault.playFrom, fault.playFps);
  SCOPED_TRACE("output:\n" + outcome.output + "demo.log:\n" + outcome.log);

  EXPECT_EQ(outcome.exitCode, fault.exitCode);
  const bool logged = outcome.hasLog;
  for (const std::string& line : fault.lines) {
    EXPECT_EQ(Count(logged ? outcome.log : outcome.output, line), 1) << line;
  }
  if (fault.lines.empty()) {
    EXPECT_EQ(outcome.log, "");
  }
  if (fault.maxLogLines >= 0) {
    EXPECT_LE(Count(outcome.log, "\n"), fault.maxLogLines) << "demo.log floods";
  }
  if (fault.repeatedAtLeast > 0) {
    const size_t at = outcome.log.find(" - failed ");
    ASSERT_NE(at, std::string::npos) << "no count of the repeats";
    EXPECT_GE(std::atol(outcome.log.c_str() + at + 10), fault.repeatedAtLeast);
  }
  if (fault.display) {
    EXPECT_FALSE(logged) << "demo.log was created";
    EXPECT_EQ(outcome.output.find("see "), std::string::npos) << "points to a log that is not there";
  }

  if (fault.picture == Picture::kNone) {
    EXPECT_LT(outcome.bandMean, 0.0) << "a frame was written";
  } else if (fault.picture == Picture::kBlack) {
    ASSERT_GE(outcome.bandMean, 0.0) << "no frame written";
    EXPECT_LE(outcome.brightest, 8) << "not black";
  } else {
    ASSERT_GE(outcome.bandMean, 0.0) << "no frame written";
    EXPECT_GT(outcome.brightest, 60) << "black";
    EXPECT_GT(outcome.litShare, 0.005) << "black";
    if (fault.picture == Picture::kLikeIntact) {
      const Outcome& intact = Intact(fault);
      ASSERT_GE(intact.bandMean, 0.0);
      EXPECT_LE(outcome.bandMean, intact.bandMean + 3.0) << "washed out: mean " << outcome.bandMean
                                                         << " against " << intact.bandMean << " intact";
    }
    if (fault.picture == Picture::kNotWhite) {
      const Outcome& intact = Intact(fault);
      ASSERT_GE(intact.bandMean, 0.0);
      EXPECT_LE(outcome.bandMean, intact.bandMean * 1.5 + 10.0) << "turned white: mean " << outcome.bandMean
                                                                << " against " << intact.bandMean << " intact";
    }
  }
  if (fault.frameTimeLikeIntact) {
    // one frame of the intact release against the broken one, in the same run: several times
    // over is noise on a shared machine, a frame of minutes is the fault
    const Outcome& intact = Intact(fault);
    ASSERT_GT(intact.msPerFrame, 0.0);
    ASSERT_GT(outcome.msPerFrame, 0.0) << "no frame time reported";
    EXPECT_LE(outcome.msPerFrame, 4.0 * intact.msPerFrame + 500.0) << "against " << intact.msPerFrame << " ms intact";
  }
  std::printf("  %s: exit %d, band mean %.1f of 255, brightest %d, %.1f %% lit, %.0f ms a frame, %d log lines\n",
              fault.name, outcome.exitCode, outcome.bandMean, outcome.brightest, 100.0 * outcome.litShare,
              outcome.msPerFrame, Count(outcome.log, "\n"));
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });

// A demo.log that cannot be written: the run says so, its lines and its boxes point to standard
// error, and the earlier run's file is left as it was. Root writes through file modes, so the
// run drops to the "nobody" user there.
TEST(FaultLogTest, ReadOnlyDemoLogIsNamedAndTheDetailsGoToStandardError) {
  const fs::path folder = MakeCopy();
  Remove(folder / "data/shaders/combine.fsh");
  testutil::WriteText(folder / "demo.log", "[1] - an earlier run\n");
  fs::permissions(folder / "demo.log", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::string prefix;
  if (geteuid() == 0) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.path().filename() != "demo.log") fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    }
    fs::permissions(folder, fs::perms::all, fs::perm_options::add);
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  const Outcome outcome = RunTool(folder, Tool::kRenderFrames, kTree, nullptr, prefix);
  SCOPED_TRACE("output:\n" + outcome.output);

  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.log, "[1] - an earlier run\n");
  for (const char* line :
       {"demo.log cannot be written, it still holds an earlier run's lines: Permission denied; this run's log "
        "lines go to standard error",
        "File not found - data/shaders/combine.fsh",
        "Pew Pew!: Ouch!. Shaders loading error. demo.log could not be written: the details went to standard error.",
        "render-frames: the demo did not start; demo.log could not be written, its lines are above"}) {
    EXPECT_EQ(Count(outcome.output, line), 1) << line;
  }
  EXPECT_EQ(Count(outcome.output, "Read demo.log"), 0);
  fs::remove_all(folder);
}

}  // namespace
