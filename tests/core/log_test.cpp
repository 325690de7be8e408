// Where the log lines go: demo.log, or standard error when it cannot be written, which is said
// once with the reason; a line that comes again is counted and told once with its count.
#include "core/log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/messages.h"
#include "test_util.h"

namespace {

TEST(LogTest, WithoutAFileTheLinesGoToStandardErrorAndTheReasonIsSaid) {
  testutil::ScratchDir scratch;
  std::filesystem::create_directory("taken");
  struct Case {
    const char* path;
    const char* said;
  };
  const Case cases[] = {
      {"no/such/folder/demo.log", "demo.log cannot be created in the working folder: No such file or directory"},
      {"taken", "demo.log cannot be created in the working folder: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenLog(c.path));
    EXPECT_FALSE(LogIsOpen());
    EXPECT_TRUE(LogToStderr());
    EXPECT_EQ(LogPath(), nullptr);
    LogError(Messages::kLogNoShader, "tv");
    EXPECT_EQ(LogLinesWritten(), 1);  // counted on standard error too
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find(std::string(c.said) + Messages::kOutLogToStderr + "\n"), 0u) << err;
    EXPECT_NE(err.find("] - ShaderManager:: Can't find shader  - tv\n"), std::string::npos) << err;
  }

  // once a file is open, lines go there and nowhere else
  testing::internal::CaptureStderr();
  ASSERT_TRUE(OpenLog("demo.log"));
  EXPECT_FALSE(LogToStderr());
  EXPECT_STREQ(LogPath(), "demo.log");
  LogError(Messages::kLogNoShader, "tv");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testutil::LogLines(), std::vector<std::string>{"ShaderManager:: Can't find shader  - tv"});
  EXPECT_EQ(LogLinesWritten(), 1);  // the count starts again with every OpenLog

  // before any OpenLog (the launch's config load), nothing is written anywhere, nor counted
  CloseLog();
  testing::internal::CaptureStderr();
  LogError(Messages::kLogNoShader, "tv");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(LogLinesWritten(), 1);
}

// A frame nobody sees logs nothing: muted lines are neither written nor counted, and the same
// line comes again once the log is unmuted.
TEST(LogTest, MutedLinesAreNeitherWrittenNorCounted) {
  testutil::ScratchDir scratch;  // opens demo.log there
  LogError(Messages::kLogNoBind, "clouds.jpg");
  MuteLog(true);
  LogError(Messages::kLogNoBind, "clouds.jpg");
  LogError(Messages::kLogNoShader, "tv");
  EXPECT_EQ(LogLinesWritten(), 1);
  MuteLog(false);
  LogError(Messages::kLogNoShader, "tv");
  EXPECT_EQ(LogLinesWritten(), 2);
  EXPECT_EQ(testutil::LogLines(), (std::vector<std::string>{std::string(Messages::kLogNoBind) + " - clouds.jpg",
                                                            std::string(Messages::kLogNoShader) + " - tv"}));
  // nor counted as repeats: the unseen frame's lines are not told as failures at the end
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoBind, "clouds.jpg"), 1);
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoShader, "tv"), 1);
}

// A lookup failing every frame writes its line once; the count comes at the end, one line for
// each line that came again, in the order they first came, the first time counted in.
TEST(LogTest, ARepeatedLineIsWrittenOnceAndCountedAtTheEnd) {
  testutil::ScratchDir scratch;
  for (int frame = 0; frame < 300; ++frame) {
    LogError(Messages::kLogNoBind, "round2.png");
    if (frame % 100 == 0) LogError(Messages::kLogNoInteger, "BlurPasses");
  }
  LogError(Messages::kLogNoBind, "round.png");  // another subject is another line
  LogError(Messages::kLogNoShader, nullptr);
  LogError(Messages::kLogNoShader, nullptr);
  const std::vector<std::string> firstLines = {"TextureManager:: Can't bind texture  - round2.png",
                                               "ConfigManager:: Can't find Integer  - BlurPasses",
                                               "TextureManager:: Can't bind texture  - round.png",
                                               "ShaderManager:: Can't find shader  - (null)"};
  EXPECT_EQ(testutil::LogLines(), firstLines);
  EXPECT_EQ(LogLinesWritten(), 4);
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoBind, "round2.png"), 300);
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoBind, "round.png"), 1);
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoBind, "smoke1.png"), 0);

  LogRepeatSummary();
  std::vector<std::string> all = firstLines;
  all.push_back("TextureManager:: Can't bind texture  - round2.png - failed 300 times");
  all.push_back("ConfigManager:: Can't find Integer  - BlurPasses - failed 3 times");
  all.push_back("ShaderManager:: Can't find shader  - (null) - failed 2 times");
  EXPECT_EQ(testutil::LogLines(), all);
  EXPECT_EQ(LogLinesWritten(), 7);

  // the counts start again: a second summary adds nothing, a line after it is new
  LogRepeatSummary();
  LogError(Messages::kLogNoBind, "round2.png");
  all.push_back(firstLines[0]);
  EXPECT_EQ(testutil::LogLines(), all);

  // a new log forgets what the last one saw
  ASSERT_TRUE(OpenLog("second.log"));
  EXPECT_EQ(LogTimesSeen(Messages::kLogNoBind, "round2.png"), 0);
  LogError(Messages::kLogNoBind, "round2.png");
  LogError(Messages::kLogNoBind, "round2.png");
  CloseLog();  // closing tells the repeats
  const std::string second = testutil::ReadText("second.log");
  EXPECT_NE(second.find("] - TextureManager:: Can't bind texture  - round2.png\n"), std::string::npos) << second;
  EXPECT_NE(second.find("] - TextureManager:: Can't bind texture  - round2.png - failed 2 times\n"), std::string::npos)
      << second;
}

}  // namespace

// Two instances in one folder: the one that started first keeps demo.log and every line in it; the
// second writes demo-2.log, says so on standard error and in that log's first line. Once the first
// is gone, demo.log is the next one's again, emptied as always.
TEST(LogTest, ASecondInstanceLeavesTheFirstsLogAloneAndWritesItsOwn) {
  testutil::ScratchDir scratch;
  CloseLog();  // the scratch folder's own log: the first instance here is the child
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t first = fork();
  if (first == 0) {
    OpenLog("demo.log");
    LogError("first", "still running");
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1 || read(done[0], &byte, 1) != 1) _exit(1);
    LogError("first", "its last line");
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);

  testing::internal::CaptureStderr();
  EXPECT_TRUE(OpenLog("demo.log"));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(LogPath(), "demo-2.log");
  LogError("second", "a line of its own");
  EXPECT_EQ(said, "Another instance in this folder writes demo.log; this one writes demo-2.log\n");
  const std::string own = testutil::ReadText("demo-2.log");
  EXPECT_EQ(own.rfind("[" + std::to_string(getpid()) +
                          "] - OpenLog - Another instance in this folder writes  - demo.log; this one writes demo-2.log\n",
                      0),
            0u)
      << own;
  EXPECT_NE(own.find("second - a line of its own"), std::string::npos);
  // a third instance takes the next name
  EXPECT_TRUE(OpenLog("demo.log"));  // closes demo-2.log first: that one is free again
  EXPECT_STREQ(LogPath(), "demo-2.log");

  ASSERT_EQ(write(done[1], &byte, 1), 1);
  int status = 0;
  waitpid(first, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string firsts = testutil::ReadText("demo.log");
  EXPECT_NE(firsts.find("first - still running"), std::string::npos) << firsts;
  EXPECT_NE(firsts.find("first - its last line"), std::string::npos) << firsts;
  EXPECT_EQ(firsts.find("second"), std::string::npos) << firsts;

  testing::internal::CaptureStderr();
  EXPECT_TRUE(OpenLog("demo.log"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_STREQ(LogPath(), "demo.log");
  EXPECT_EQ(testutil::ReadText("demo.log"), "");
  CloseLog();
}
