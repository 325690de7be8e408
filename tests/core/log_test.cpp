// Where the log lines go: demo.log, or standard error when it cannot be written, which is said
// once with the reason.
#include "core/log.h"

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
}

}  // namespace
