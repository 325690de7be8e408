// Every file the demo reads, put out of reach in each way a file can be that is not one to read:
// a FIFO nobody writes, a link to /dev/zero, a folder, a link to a FIFO, a file over its bound.
// Each is named at start-up in one line that says which and why, nothing waits on it and nothing
// reads it whole, and the start-up goes on where the file has a fallback (the frame renderer
// writes its frame, the maker's window opens); a shader the demo needs ends it, as a missing one.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/file_read.h"
#include "support/child_process.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A start-up that waits on a file never ends: a row's run is cut off here and fails.
constexpr double kHangSeconds = 120.0;

struct Reader {
  const char* name;
  const char* path;  // in a copy of the release folder, or of the source's data/ for config.txt
  size_t bound;
  const char* context;  // the log line's start, up to the file's name
  int exitCode;         // 0: the start-up goes on without it
  const char* overTheBoundContext = nullptr;  // where a file too large has a line of its own
};

const Reader kReaders[] = {
    {"ShaderPair", "data/shaders/tv.fsh", kMaxTextFileBytes, "ShaderManager::Load - Can't read  - ", 1},
    {"ConfigDat", "config.dat", kMaxTextFileBytes, "ConfigManager::Load - Can't open  - ", 0},
    {"ConfigTxt", "source/config.txt", kMaxTextFileBytes, "Live reload - Previous config kept - ", 0},
    {"Mesh", "data//ico.q3d", kMaxMeshFileBytes, "LoadMesh - Can't read - ", 0},
    {"Image", "data/images/clouds.jpg", kMaxImageFileBytes, "Error loading file:  - ", 0,
     "TextureManager::Load - Image larger than a texture can hold, skipped:  - "},
    {"Music", "data/music.mp3", kMaxMusicFileBytes, "MusicSystem::Play - No music loaded, the clock runs silently - ", 0},
};

struct Kind {
  const char* name;
  // `elsewhere` is a folder the demo does not read
  void (*put)(const fs::path& at, size_t bound, const fs::path& elsewhere);
  const char* why;  // null: the size over the bound
};

void Fifo(const fs::path& at, size_t, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0) << at; }
void LinkToZero(const fs::path& at, size_t, const fs::path&) { fs::create_symlink("/dev/zero", at); }
void Folder(const fs::path& at, size_t, const fs::path&) { fs::create_directory(at); }
void LinkToFifo(const fs::path& at, size_t, const fs::path& elsewhere) {
  const fs::path fifo = elsewhere / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << fifo;
  fs::create_symlink(fifo, at);
}
void OverTheBound(const fs::path& at, size_t bound, const fs::path&) {
  testutil::WriteText(at, "");
  fs::resize_file(at, bound + (size_t(1) << 20));  // sparse: nothing is written
}

const Kind kKinds[] = {
    {"Fifo", Fifo, "a FIFO, not a plain file"},
    {"LinkToDevZero", LinkToZero, "a character device, not a plain file"},
    {"Folder", Folder, "a folder, not a plain file"},
    {"LinkToFifo", LinkToFifo, "a FIFO, not a plain file"},
    {"OverTheBound", OverTheBound, nullptr},
};

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

void PrintTo(const Reader& reader, std::ostream* out) { *out << reader.name; }
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class UnreadableFileTest : public ::testing::TestWithParam<std::tuple<Reader, Kind>> {};

TEST_P(UnreadableFileTest, NamedOnceAndTheStartUpGoesOnWhereThereIsAFallback) {
  const Reader& reader = std::get<0>(GetParam());
  const Kind& kind = std::get<1>(GetParam());
  const testutil::TempFolder folder("demo-unreadable");
  fs::copy(DEMO_RELEASE_DIR, folder.path(), fs::copy_options::recursive);
  fs::remove(folder.path() / "demo.log");
  const bool maker = std::string(reader.path).rfind("source/", 0) == 0;
  if (maker) {
    fs::create_directories(folder.path() / "source");
    fs::copy(DEMO_SOURCE_DIR "/data/shaders", folder.path() / "source/shaders", fs::copy_options::recursive);
  }
  const fs::path broken = folder.path() / reader.path;
  fs::remove(broken);
  fs::create_directory(folder.path() / "elsewhere");
  kind.put(broken, reader.bound, folder.path() / "elsewhere");
  char tooLarge[80];  // a megabyte over
  std::snprintf(tooLarge, sizeof tooLarge, "%zu.0 MB, over the bound of %zu MB", (reader.bound >> 20) + 1,
                reader.bound >> 20);
  const std::string why = kind.why ? kind.why : tooLarge;
  const char* context = !kind.why && reader.overTheBoundContext ? reader.overTheBoundContext : reader.context;
  // the maker's sources are named as given on its command line
  const std::string named = maker ? std::string("source/config.txt: ") + why
                                  : std::string(reader.path) + " (" + why + ")";

  const Clock::time_point began = Clock::now();
  const fs::path output = folder.path() / "out.txt";
  const std::string tool = maker ? DEMO_PROGRAM : DEMO_RENDER_FRAMES;
  const std::vector<std::string> args =
      maker ? std::vector<std::string>{"--maker", "--mode", "0", "--paused", "--source", "source/"}
            : std::vector<std::string>{"--release", ".", "--fps", "0", "--out", "frames", "20000"};
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.path().c_str()) != 0) _exit(127);
    FILE* out = std::fopen(output.c_str(), "w");
    if (out) {
      dup2(fileno(out), STDOUT_FILENO);
      dup2(fileno(out), STDERR_FILENO);
    }
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  // the frame renderer ends by itself; the maker runs until it is closed: its window opening is
  // its start-up gone through
  int status = 0;
  bool ended = false, opened = false;
  double seconds = 0;
  while (!ended && seconds < kHangSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ended = waitpid(pid, &status, WNOHANG) == pid;
    seconds = std::chrono::duration<double>(Clock::now() - began).count();
    if (maker && !ended && testutil::ReadText(output).find("maker: open at") != std::string::npos) {
      opened = true;
      break;
    }
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  const std::string log = testutil::ReadText(folder.path() / "demo.log");
  const std::string out = testutil::ReadText(output);
  SCOPED_TRACE("output:\n" + out + "demo.log:\n" + log);
  ASSERT_TRUE(ended || opened) << "no end and no window after " << kHangSeconds << " s: it waits on the file";
  EXPECT_EQ(Count(log, std::string(context) + named), 1) << context << named;
  if (maker) {
    EXPECT_TRUE(opened);
  } else {
    EXPECT_EQ(testutil::ExitCode(status), reader.exitCode);
    EXPECT_EQ(fs::exists(folder.path() / "frames/frame_20000.png"), reader.exitCode == 0) << "a frame written";
  }
  std::printf("  %s / %s: %s in %.1f s\n", reader.name, kind.name, maker ? "window open" : "ended", seconds);
}

INSTANTIATE_TEST_SUITE_P(Readers, UnreadableFileTest,
                         ::testing::Combine(::testing::ValuesIn(kReaders), ::testing::ValuesIn(kKinds)),
                         [](const ::testing::TestParamInfo<std::tuple<Reader, Kind>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
