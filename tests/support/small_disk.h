// A folder that fills up after a few hundred kilobytes, for the writers' full-disk tests: a tmpfs
// of that size mounted over it in a mount namespace of the command's own (root may mount there;
// nothing is left mounted when the command ends), its contents copied back into the folder
// afterwards. Where mounting is not allowed, a limit on the size of every file the command writes
// stands in for it (ulimit -f, with SIGXFSZ ignored: a write past the limit fails with EFBIG where
// a full disk fails with ENOSPC).
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_util.h"

namespace testutil {

struct SmallDiskRun {
  int status = -1;     // the command's exit code, or 128 + the signal that ended it
  bool tmpfs = false;  // false: the file-size limit stood in
  std::string output;  // standard output and error
};

inline int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// DEMO_TEST_NO_TMPFS=1 takes the stand-in even where mounting works, to check it.
inline bool CanMountTmpfs(const std::filesystem::path& folder) {
  const char* noTmpfs = std::getenv("DEMO_TEST_NO_TMPFS");
  if (noTmpfs && std::string(noTmpfs) == "1") return false;
  const std::string probe = "unshare -m --propagation private sh -c " +
                            ShellQuote("mount -t tmpfs -o size=64k tmpfs " + ShellQuote(folder.string())) +
                            " > /dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// Runs `command` (one shell command line) with `folder` (existing, empty) full after `kilobytes`.
inline SmallDiskRun RunOnSmallDisk(const std::filesystem::path& folder, int kilobytes, const std::string& command) {
  namespace fs = std::filesystem;
  SmallDiskRun run;
  const fs::path output = folder.string() + ".out";
  const fs::path kept = folder.string() + ".kept";
  std::string script;
  run.tmpfs = CanMountTmpfs(folder);
  if (run.tmpfs) {
    fs::create_directories(kept);
    script = "mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k tmpfs " + ShellQuote(folder.string()) +
             " || exit 97; " + command + "; status=$?; cp -a " + ShellQuote(folder.string() + "/.") + " " +
             ShellQuote(kept.string()) + "; exit $status";
    script = "unshare -m --propagation private sh -c " + ShellQuote(script);
  } else {
    // bash counts ulimit -f in blocks of 1024 bytes
    script = "bash -c " + ShellQuote("trap '' XFSZ; ulimit -f " + std::to_string(kilobytes) + "; " + command);
  }
  run.status = ExitCode(std::system((script + " > " + ShellQuote(output.string()) + " 2>&1").c_str()));
  run.output = ReadText(output);
  fs::remove(output);
  if (run.tmpfs) {
    for (const fs::directory_entry& entry : fs::directory_iterator(kept)) {
      fs::rename(entry.path(), folder / entry.path().filename());
    }
    fs::remove_all(kept);
  }
  return run;
}

}  // namespace testutil
