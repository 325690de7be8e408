#include "maker/file_watch.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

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

// What comes and goes is told once each, in words, once it has held over two polls; nothing is
// reported to be read while a file is no plain file, and it is read again once it is one.
TEST_F(FileWatchTest, GoneAndNotAFileAreToldOnceAndSoIsTheReturn) {
  fs::create_directories("data/shaders");
  Save("data/shaders/tv.fsh", "a");
  Save("data/shaders/tv.vsh", "b");
  Save("data/config.txt", "c");
  watch_.AddFolder("data/shaders/", ".fsh");
  watch_.AddFolder("data/shaders/", ".vsh");
  watch_.AddFile("data/config.txt");
  std::vector<std::string> notices{"stale"};
  auto poll = [&] {
    now_ += FileWatch::kPollSeconds;
    return watch_.Poll(now_, &notices);
  };
  EXPECT_EQ(poll(), Paths{});
  EXPECT_EQ(notices, Paths{});

  struct Step {
    const char* what;
    std::function<void()> change;
    Paths told;     // over the two polls after the change
    Paths changed;  // reported to be read, over the same two polls
  };
  const Step steps[] = {
      {"a FIFO in the shader's place",
       [] {
         fs::remove("data/shaders/tv.fsh");
         ASSERT_EQ(mkfifo("data/shaders/tv.fsh", 0644), 0);
       },
       {"data/shaders/tv.fsh: a FIFO, not a plain file"}, {}},
      {"a link to /dev/zero instead", [] {
         fs::remove("data/shaders/tv.fsh");
         fs::create_symlink("/dev/zero", "data/shaders/tv.fsh");
       },
       {"data/shaders/tv.fsh: a character device, not a plain file"}, {}},
      {"a file again", [] {
         fs::remove("data/shaders/tv.fsh");
         Save("data/shaders/tv.fsh", "again");
       },
       {"data/shaders/tv.fsh is back"}, {"data/shaders/tv.fsh"}},
      {"the config turned into a folder", [] {
         fs::remove("data/config.txt");
         fs::create_directory("data/config.txt");
       },
       {"data/config.txt: a folder, not a plain file"}, {}},
      {"the config gone", [] { fs::remove("data/config.txt"); }, {}, {}},  // it was no file before
      {"the config back", [] { Save("data/config.txt", "d"); }, {"data/config.txt is back"}, {"data/config.txt"}},
      {"the config gone again", [] { fs::remove("data/config.txt"); }, {"data/config.txt is gone"}, {}},
      // the folder alone is told, not each of its files
      {"the shaders' folder gone", [] { fs::rename("data/shaders", "shaders.away"); }, {"data/shaders/ is gone"}, {}},
      // its files are read again: they may have changed while it was away
      {"the folder back as it was", [] { fs::rename("shaders.away", "data/shaders"); }, {"data/shaders/ is back"},
       {"data/shaders/tv.fsh", "data/shaders/tv.vsh"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    Paths told, changed;
    for (int i = 0; i < 2; ++i) {
      const Paths read = poll();
      changed.insert(changed.end(), read.begin(), read.end());
      told.insert(told.end(), notices.begin(), notices.end());
    }
    EXPECT_EQ(told, step.told);
    EXPECT_EQ(changed, step.changed);
    // and nothing more while it stays as it is
    EXPECT_EQ(poll(), Paths{});
    EXPECT_EQ(notices, Paths{});
  }
}

}  // namespace
