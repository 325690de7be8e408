#include "maker/file_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "test_util.h"

namespace {

namespace fs = std::filesystem;

// Polls at a made-up clock, a poll interval apart, as the maker's loop would.
class FileWatchTest : public ::testing::Test {
 protected:
  std::vector<std::string> PollOnce() {
    now_ += FileWatch::kPollSeconds;
    return watch_.Poll(now_);
  }
  // A change of content with the modification time moved on, as a save makes it.
  static void Save(const std::string& path, const std::string& text) {
    testutil::WriteText(path, text);
    static int tick = 0;
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(++tick));
  }

  testutil::ScratchDir scratch_;
  FileWatch watch_;
  double now_ = 100.0;
};

using Paths = std::vector<std::string>;

TEST_F(FileWatchTest, ASaveIsReportedOnceItHasSettledAndOnlyOnce) {
  fs::create_directory("shaders");
  Save("shaders/tv.vsh", "a");
  Save("shaders/tv.fsh", "b");
  Save("shaders/notes.txt", "c");
  Save("config.txt", "d");
  watch_.AddFolder("shaders/", ".fsh");
  watch_.AddFolder("shaders/", ".vsh");
  watch_.AddFile("config.txt");
  EXPECT_EQ(PollOnce(), Paths{});  // what was there at the start is no change
  EXPECT_EQ(PollOnce(), Paths{});

  Save("shaders/tv.fsh", "bb");
  Save("config.txt", "dd");
  Save("shaders/notes.txt", "cc");  // not watched
  EXPECT_EQ(PollOnce(), Paths{});   // seen once: it may still be being written
  EXPECT_EQ(PollOnce(), (Paths{"config.txt", "shaders/tv.fsh"}));
  EXPECT_EQ(PollOnce(), Paths{});
  EXPECT_GT(watch_.SavedAt("shaders/tv.fsh"), 0);
  EXPECT_EQ(watch_.SavedAt("shaders/notes.txt"), 0);

  // written over several polls: reported once, when it stops changing
  Save("shaders/tv.vsh", "a1");
  EXPECT_EQ(PollOnce(), Paths{});
  Save("shaders/tv.vsh", "a12");
  EXPECT_EQ(PollOnce(), Paths{});
  EXPECT_EQ(PollOnce(), Paths{"shaders/tv.vsh"});

  // polls closer together than the interval look at nothing
  Save("config.txt", "ddd");
  EXPECT_EQ(watch_.Poll(now_ + 0.01), Paths{});
  EXPECT_EQ(watch_.Poll(now_ + 0.02), Paths{});
  EXPECT_EQ(PollOnce(), Paths{});
  EXPECT_EQ(PollOnce(), Paths{"config.txt"});
}

// A new file is a change; a file renamed over the old one (an editor's safe save) is a change;
// a file gone is not, until it comes back.
TEST_F(FileWatchTest, NewFilesRenamesAndDeletions) {
  fs::create_directory("images");
  Save("images/a.png", "1");
  watch_.AddFolder("images/", ".*");
  watch_.AddFile("config.dat");  // not there yet
  EXPECT_EQ(PollOnce(), Paths{});

  Save("images/b.png", "2");
  Save("config.dat", "x");
  PollOnce();
  EXPECT_EQ(PollOnce(), (Paths{"config.dat", "images/b.png"}));

  Save("images/a.png.tmp", "3");
  fs::rename("images/a.png.tmp", "images/a.png");
  PollOnce();
  const Paths renamed = PollOnce();
  EXPECT_NE(std::find(renamed.begin(), renamed.end(), "images/a.png"), renamed.end());

  fs::remove("images/b.png");
  EXPECT_EQ(PollOnce(), Paths{});
  EXPECT_EQ(PollOnce(), Paths{});
  Save("images/b.png", "2");  // back, with the same content: still a change to read
  PollOnce();
  EXPECT_EQ(PollOnce(), Paths{"images/b.png"});
}

}  // namespace
