// render-frames reports the start-up step by step: every step the demo's start-up runs, in its
// order, each ending no earlier than the one before, up to the first frame.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

TEST(StartupReport, NamesEveryStepInOrderUpToTheFirstFrame) {
  char pattern[] = "/tmp/demo-startup-XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  const std::string command = "cd '" + folder.string() + "' && '" + DEMO_RENDER_FRAMES + "' --release '" +
                              DEMO_RELEASE_DIR + "' --fps 0 --out frames 0 > out.txt 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = testutil::ReadText(folder / "out.txt");
  fs::remove_all(folder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

  std::smatch line;
  ASSERT_TRUE(std::regex_search(output, line, std::regex("render-frames: start-up, [^:]*: ([^\\n]*)"))) << output;
  const std::vector<std::string> expected = {
      "launch", "window", "GL and log", "images", "shaders", "sound device", "music", "post-processing",
      "tree", "tunnel", "octopus", "tetras", "medusas", "kernel", "creditos", "warm-up", "first frame"};
  const std::regex step(R"(([a-zA-Z -]+?) (\d+) \(\+(\d+)\)(, |$))");
  std::vector<std::string> names;
  long last = 0;
  const std::string steps = line[1];
  for (std::sregex_iterator it(steps.begin(), steps.end(), step), end; it != end; ++it) {
    names.push_back((*it)[1]);
    const long at = std::stol((*it)[2]);
    EXPECT_GE(at, last) << (*it)[1];
    EXPECT_NEAR(std::stol((*it)[3]), at - last, 1) << (*it)[1];  // each rounded on its own
    last = at;
  }
  EXPECT_EQ(names, expected) << steps;
  std::printf("  %s\n", steps.c_str());
}

}  // namespace
