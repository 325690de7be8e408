#include "core/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"

namespace {
FILE* logFile = nullptr;
bool toStderr = false;  // OpenLog failed: lines go where the viewer can still read them
std::string logPath;
int linesWritten = 0;
bool logMuted = false;

// Every distinct line since OpenLog with the times it came, and the order they first came in.
using LineKey = std::pair<std::string, std::string>;  // context, subject
std::map<LineKey, long> timesSeen;
std::vector<LineKey> firstSeen;

void WriteLine(FILE* out, const char* context, const char* subject, const char* tail) {
  std::fprintf(out, "[%d] - %s - %s%s\n", static_cast<int>(getpid()), context, subject, tail);
  std::fflush(out);
  ++linesWritten;
}

void ForgetLines() {
  timesSeen.clear();
  firstSeen.clear();
}

// demo.log, then demo-2.log ... for the instances started after the first in one folder
constexpr int kMaxInstances = 16;

std::string InstanceLogName(const std::string& path, int instance) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const size_t stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path.size() : dot;
  return path.substr(0, stem) + "-" + std::to_string(instance) + path.substr(stem);
}

// The log at `path`, emptied, once this process holds its lock (kept until it is closed or the
// process ends); null with `taken` set when another process holds it, null alone when it cannot
// be opened (errno says why). Where the file system takes no locks it is written as before.
FILE* OpenLocked(const char* path, bool* taken) {
  *taken = false;
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(fd);
    *taken = true;
    return nullptr;
  }
  if (ftruncate(fd, 0) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  FILE* file = fdopen(fd, "w");
  if (!file) close(fd);
  return file;
}

// The repeats are told on any way out of the program, once
void SummaryAtExit() {
  static const bool registered = std::atexit(LogRepeatSummary) == 0;
  (void)registered;
}
}  // namespace

bool OpenLog(const char* path) {
  CloseLog();
  linesWritten = 0;
  ForgetLines();
  SummaryAtExit();
  struct stat before;
  const bool earlierLog = stat(path, &before) == 0 && S_ISREG(before.st_mode);
  const std::string wanted = path;
  for (int instance = 1; instance <= kMaxInstances; ++instance) {
    const std::string name = instance == 1 ? wanted : InstanceLogName(wanted, instance);
    bool taken = false;
    logFile = OpenLocked(name.c_str(), &taken);
    if (taken) continue;  // another instance writes it: its lines stay
    if (!logFile) break;
    logPath = name;
    if (instance > 1) {
      const std::string said = wanted + "; this one writes " + name;
      std::fprintf(stderr, "%s%s\n", Messages::kOutLogInUse, said.c_str());
      LogError(Messages::kLogOwnLog, said.c_str());  // its first line names it
    }
    return true;
  }
  // an existing file that cannot be truncated still holds an earlier run's lines: say so
  const std::string reason = std::strerror(errno);
  std::fprintf(stderr, "%s%s%s\n", earlierLog ? Messages::kOutLogNotWritable : Messages::kOutLogNotCreated,
               reason.c_str(), Messages::kOutLogToStderr);
  toStderr = true;
  return false;
}

void CloseLog() {
  LogRepeatSummary();
  if (logFile) std::fclose(logFile);
  logFile = nullptr;
  toStderr = false;
  logPath.clear();
}

bool LogIsOpen() { return logFile != nullptr; }

const char* LogPath() { return logFile ? logPath.c_str() : nullptr; }

bool LogToStderr() { return toStderr; }

int LogLinesWritten() { return linesWritten; }

void MuteLog(bool muted) { logMuted = muted; }

void LogError(const char* context, const char* subject) {
  FILE* out = logFile ? logFile : toStderr ? stderr : nullptr;
  if (!out || logMuted) return;  // neither written nor counted
  const LineKey key(context ? context : "(null)", subject ? subject : "(null)");
  long& times = timesSeen[key];
  if (++times > 1) return;
  firstSeen.push_back(key);
  WriteLine(out, key.first.c_str(), key.second.c_str(), "");
}

void LogRepeatSummary() {
  FILE* out = logFile ? logFile : toStderr ? stderr : nullptr;
  if (out) {
    for (const LineKey& key : firstSeen) {
      const long times = timesSeen[key];
      if (times < 2) continue;
      WriteLine(out, key.first.c_str(), key.second.c_str(), (" - failed " + std::to_string(times) + " times").c_str());
    }
  }
  ForgetLines();
}

long LogTimesSeen(const char* context, const char* subject) {
  const auto found = timesSeen.find(LineKey(context ? context : "(null)", subject ? subject : "(null)"));
  return found == timesSeen.end() ? 0 : found->second;
}
