// The one reader every file goes through: plain files within their bound are read whole; a FIFO,
// a device, a folder, a link to either and a file over its bound are refused at once with the
// words the log line uses, and nothing waits on a FIFO that nobody writes.
#include "core/file_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

TEST(FileReadTest, PlainFilesAreReadAndAnythingElseIsRefusedWithItsReason) {
  testutil::ScratchDir scratch;
  testutil::WriteText("plain.txt", "twelve bytes");
  fs::create_symlink("plain.txt", "link.txt");
  ASSERT_EQ(mkfifo("fifo", 0644), 0);
  fs::create_symlink("fifo", "link-to-fifo");
  fs::create_symlink("/dev/zero", "zero");
  fs::create_directory("folder");
  fs::create_symlink("nowhere", "dangling");
  // sparse: its size says 5 MB, nothing is written
  testutil::WriteText("large.txt", "");
  fs::resize_file("large.txt", size_t(5) << 20);

  struct Case {
    const char* path;
    FileRead result;
    const char* why;  // the reason's words; "" for a file read
  };
  const Case cases[] = {
      {"plain.txt", FileRead::kRead, ""},
      {"link.txt", FileRead::kRead, ""},  // a link to a plain file is one
      {"fifo", FileRead::kNotAPlainFile, "a FIFO, not a plain file"},
      {"link-to-fifo", FileRead::kNotAPlainFile, "a FIFO, not a plain file"},
      {"zero", FileRead::kNotAPlainFile, "a character device, not a plain file"},
      {"folder", FileRead::kNotAPlainFile, "a folder, not a plain file"},
      {"large.txt", FileRead::kOverTheBound, "5.0 MB, over the bound of 4 MB"},
      {"missing", FileRead::kMissing, "No such file or directory"},
      {"dangling", FileRead::kMissing, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string text = "stale", why = "stale";
    EXPECT_EQ(ReadPlainFile(c.path, kMaxTextFileBytes, &text, &why), c.result);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(text, c.result == FileRead::kRead ? "twelve bytes" : "");
    EXPECT_EQ(NotAPlainFile(c.path), c.result == FileRead::kNotAPlainFile || c.result == FileRead::kMissing ? c.why : "");

    std::vector<uint8_t> bytes(3);
    EXPECT_EQ(ReadPlainFile(c.path, kMaxTextFileBytes, &bytes, &why), c.result);
    EXPECT_EQ(bytes.size(), c.result == FileRead::kRead ? 12u : 0u);
  }
}

TEST(FileReadTest, TheBoundHoldsToTheByteAndAnOpenFileIsTheOneChecked) {
  testutil::ScratchDir scratch;
  testutil::WriteText("ten.txt", "0123456789");
  std::string text, why;
  EXPECT_EQ(ReadPlainFile("ten.txt", 10, &text, &why), FileRead::kRead);
  EXPECT_EQ(ReadPlainFile("ten.txt", 9, &text, &why), FileRead::kOverTheBound);

  size_t size = 0;
  FileRead result = FileRead::kMissing;
  const int fd = OpenPlainFile("ten.txt", 10, &why, &size, &result);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(result, FileRead::kRead);
  EXPECT_EQ(size, 10u);
  char first = 0;
  EXPECT_EQ(read(fd, &first, 1), 1);  // the descriptor reads the file
  EXPECT_EQ(first, '0');
  close(fd);
  EXPECT_EQ(OpenPlainFile("ten.txt", 9, &why, &size, &result), -1);
  EXPECT_EQ(result, FileRead::kOverTheBound);
}

}  // namespace
