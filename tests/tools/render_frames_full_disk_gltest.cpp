// render-frames writing to a disk that fills up: the first picture that does not fit is named,
// the run ends with 1, and every PNG left is a whole picture (no cut file, no 0-byte sheet, no
// part file).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "offline/frame_image.h"
#include "support/small_disk.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

TEST(RenderFramesFullDisk, TheFileThatDoesNotFitIsNamedAndNoPartOfItIsLeft) {
  testutil::ScratchDir scratch;
  const bool tmpfs = testutil::CanMountTmpfs(scratch.path());
  struct Case {
    const char* what;
    int kilobytes;          // frames of the tree at 640 x 480 take 300 to 430 kB, the sheet 500 kB
    bool sheet;             // a sheet alone, to the small disk
    const char* failing;    // the file named
    size_t written;         // whole frames on the small disk
  };
  std::vector<Case> cases = {
      {"the first frame does not fit", 350, false, "frame_20000.png", 0},
      {"the sheet does not fit", 350, true, "sheet.png", 0},
  };
  // a disk that takes two frames; a file-size limit cannot stand in for that
  if (tmpfs) cases.push_back({"the third frame does not fit", 1000, false, "frame_22000.png", 2});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path small = scratch.path() / "small";
    fs::remove_all(small);
    fs::create_directories(small);
    const std::string frames = (small / "frames").string();
    const std::string command = testutil::ShellQuote(DEMO_RENDER_FRAMES) + " --fps 0 " +
                                (c.sheet ? "--sheet " + testutil::ShellQuote((small / "sheet.png").string())
                                         : "--out " + testutil::ShellQuote(frames)) +
                                " 20000 21000 22000 23000";
    const testutil::SmallDiskRun run = testutil::RunOnSmallDisk(small, c.kilobytes, command);
    std::printf("  %s: %s, exit %d\n", c.what, run.tmpfs ? "a tmpfs" : "a file-size limit", run.status);
    SCOPED_TRACE(run.output);

    EXPECT_EQ(run.status, 1);
    const std::string named = (c.sheet ? small / "sheet.png" : fs::path(frames) / c.failing).string();
    const std::string reason = run.tmpfs ? "No space left on device" : "File too large";
    const std::string said = "render-frames: cannot write " + named + ": " + reason + "; no part of it was left";
    const size_t at = run.output.find(said);
    ASSERT_NE(at, std::string::npos) << said;
    if (c.sheet) {
      EXPECT_EQ(run.output.compare(at + said.size(), 1, "\n"), 0);
    } else {
      unsigned written = 0, all = 0;
      ASSERT_EQ(std::sscanf(run.output.c_str() + at + said.size(), " (%u of %u frames written)", &written, &all), 2);
      EXPECT_EQ(written, c.written);
      EXPECT_EQ(all, 4u);
    }

    // what is on the small disk: the whole frames before the one named, nothing else
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(small)) {
      if (!entry.is_regular_file()) continue;
      left.push_back(entry.path().filename().string());
      const Image image = LoadImageFile(entry.path().string());
      EXPECT_EQ(image.width, 640) << entry.path();
      EXPECT_EQ(image.height, 480) << entry.path();
    }
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.written; ++i) expected.push_back("frame_" + std::to_string(20000 + 1000 * i) + ".png");
    EXPECT_EQ(left, expected);
  }
  if (!tmpfs) std::printf("  no tmpfs could be mounted here: a file-size limit stood in for the full disk\n");
}

}  // namespace
