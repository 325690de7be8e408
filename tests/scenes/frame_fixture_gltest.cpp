// Today's pictures, kept as text: the frames render-frames draws in every scene window, at display
// rows 0 and 7, reduced to the mean colour of each of 8 x 8 blocks of the picture band plus the
// brightest channel of the black bars, compared with tests/scenes/scene_frames_blocks.txt. A
// change of how the scenes are drawn that moves light anywhere in the band by more than the stated
// tolerance (a line drawn wider, a pass left out, a glow in the wrong place) shows here.
//
// The fixture is written by the same code: DEMO_FRAME_FIXTURE_WRITE=1 with this test rewrites the
// file in the source tree from the frames it drew (see the file's header for drawing them with
// another build).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "offline/frame_image.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(DEMO_SOURCE_DIR) / "tests" / "scenes" / "scene_frames_blocks.txt";

// The moments the reference-drawing comparisons use in the tree, tunnel, tetras, jellyfish and
// kernel windows, and three in each octopus window: before the turn, with the squares, in the
// strobe under the logo; the roll's title card, its scrolling, the picture after it.
const uint32_t kTimes[] = {6000,  14560, 21500,  31000,  36000,  44700,  54500,  58000,  66000, 76000,
                           80500, 92000, 106000, 118000, 131000, 146000, 151800, 165000, 175000};
const int kRows[] = {0, 7};

constexpr int kBlocks = 8;  // across and down the band

// Every block's mean of every channel may be off by this many levels (of 255). Frames drawn the
// same way by the same renderer agree exactly; a redrawn pass that keeps the picture moves a
// block's mean by a few tenths of a level where edges fall on other pixels. A line one pixel
// wider, or an overlay missing, moves the blocks it crosses by several levels.
constexpr double kMeanLevels = 1.5;
// The bars stay black: no channel of any bar pixel above this.
constexpr int kBarLevels = 0;

struct Blocks {
  int bars = 0;              // brightest channel of any bar pixel
  std::vector<double> rgb;   // block (row-major from the top), then red, green, blue
};

// The band of a frame as the demo shows it at that row: the mode's 16:9 band centred with bars
// of equal height above and below.
Blocks Reduce(const Image& frame) {
  Blocks out;
  const int band = frame.width * 9 / 16;
  const int top = (frame.height - band) / 2;
  for (int y = 0; y < frame.height; ++y) {
    if (y >= top && y < top + band) continue;
    for (int x = 0; x < frame.width; ++x) out.bars = std::max(out.bars, frame.At(x, y).Brightest());
  }
  for (int by = 0; by < kBlocks; ++by) {
    for (int bx = 0; bx < kBlocks; ++bx) {
      const int x0 = frame.width * bx / kBlocks, x1 = frame.width * (bx + 1) / kBlocks;
      const int y0 = top + band * by / kBlocks, y1 = top + band * (by + 1) / kBlocks;
      for (int c = 0; c < 3; ++c) out.rgb.push_back(frame.Mean(c, x0, y0, x1, y1));
    }
  }
  return out;
}

std::string Key(int row, uint32_t time) { return std::to_string(row) + " " + std::to_string(time); }

// "frame ROW TIME BARS" lines, each followed by kBlocks lines of kBlocks x 3 means.
std::map<std::string, Blocks> ReadFixture() {
  std::map<std::string, Blocks> frames;
  std::ifstream in(kFixture);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("frame ", 0) != 0) continue;
    std::istringstream head(line.substr(6));
    int row = 0;
    uint32_t time = 0;
    Blocks blocks;
    head >> row >> time >> blocks.bars;
    for (int i = 0; i < kBlocks * kBlocks * 3; ++i) {
      double value = -1;
      in >> value;
      blocks.rgb.push_back(value);
    }
    frames[Key(row, time)] = blocks;
  }
  return frames;
}

void WriteFixture(const std::map<std::string, Blocks>& frames) {
  std::ofstream out(kFixture, std::ios::trunc);
  out << "# Today's pictures of every scene window as text, for FrameFixture "
         "(tests/scenes/frame_fixture_gltest.cpp).\n"
         "# Each frame: render-frames --mode ROW --fps 60 (every frame before the time stepped), its band\n"
         "# cut into 8 x 8 blocks; 'frame ROW TIME BARS' (BARS: the brightest channel of the black bars),\n"
         "# then 8 lines, one per row of blocks from the top, of red green blue means (0..255) per block.\n"
         "# Tolerance: every mean within 1.5 levels, the bars black.\n"
         "# Made once from the build of main before the drawing moved to the GL layer (b1ad39d).\n"
         "# Rewrite: DEMO_FRAME_FIXTURE_WRITE=1 gl_tests --gtest_filter='FrameFixture.*'; to draw the frames\n"
         "# with another build, also DEMO_FRAME_FIXTURE_RENDERER=<its render-frames> and\n"
         "# DEMO_FRAME_FIXTURE_RELEASE=<its release folder>.\n";
  for (int row : kRows) {
    for (uint32_t time : kTimes) {
      const Blocks& blocks = frames.at(Key(row, time));
      out << "frame " << row << " " << time << " " << blocks.bars << "\n";
      for (int by = 0; by < kBlocks; ++by) {
        for (int i = 0; i < kBlocks * 3; ++i) {
          char value[16];
          std::snprintf(value, sizeof value, "%.1f", blocks.rgb[size_t(by * kBlocks * 3 + i)]);
          out << (i ? " " : "") << value;
        }
        out << "\n";
      }
    }
  }
}

std::string Environment(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

TEST(FrameFixture, EverySceneWindowDrawsTodaysPictures) {
  const std::string renderer = Environment("DEMO_FRAME_FIXTURE_RENDERER", DEMO_RENDER_FRAMES);
  const fs::path release = Environment("DEMO_FRAME_FIXTURE_RELEASE", DEMO_RELEASE_DIR);
  const bool write = std::getenv("DEMO_FRAME_FIXTURE_WRITE") != nullptr;

  char pattern[] = "/tmp/demo-fixture-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  fs::copy(release, folder / "release", fs::copy_options::recursive);
  fs::remove(folder / "release" / "demo.log");

  std::map<std::string, Blocks> drawn;
  for (int row : kRows) {
    const fs::path out = folder / ("row" + std::to_string(row));
    std::string command = "cd '" + folder.string() + "' && '" + renderer + "' --release release --mode " +
                          std::to_string(row) + " --fps 60 --out '" + out.string() + "'";
    for (uint32_t t : kTimes) command += " " + std::to_string(t);
    command += " > out.txt 2>&1 < /dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testutil::ReadText(folder / "out.txt");
    for (uint32_t t : kTimes) {
      const Image frame = LoadImageFile((out / ("frame_" + std::to_string(t) + ".png")).string());
      ASSERT_GT(frame.width, 0) << "row " << row << ", " << t << " ms";
      drawn[Key(row, t)] = Reduce(frame);
    }
  }
  EXPECT_EQ(testutil::ReadText(folder / "release" / "demo.log"), "") << "the demo logged while playing";
  fs::remove_all(folder);

  if (write) {
    WriteFixture(drawn);
    std::printf("wrote %s\n", kFixture.string().c_str());
    return;
  }

  const std::map<std::string, Blocks> kept = ReadFixture();
  ASSERT_EQ(kept.size(), drawn.size()) << kFixture << " holds other frames";
  double largest = 0;
  for (const auto& [key, blocks] : drawn) {
    SCOPED_TRACE("row, ms: " + key);
    ASSERT_EQ(kept.count(key), 1u);
    const Blocks& was = kept.at(key);
    EXPECT_LE(blocks.bars, kBarLevels) << "the bars are lit";
    ASSERT_EQ(was.rgb.size(), blocks.rgb.size());
    double worst = 0;
    int worstBlock = 0;
    for (size_t i = 0; i < blocks.rgb.size(); ++i) {
      const double off = std::fabs(blocks.rgb[i] - was.rgb[i]);
      if (off > worst) {
        worst = off;
        worstBlock = int(i / 3);
      }
    }
    largest = std::max(largest, worst);
    EXPECT_LE(worst, kMeanLevels) << "block " << worstBlock % kBlocks << ", " << worstBlock / kBlocks
                                  << " (across, down from the top)";
  }
  std::printf("%zu frames, largest block difference %.2f levels\n", drawn.size(), largest);
}

}  // namespace
