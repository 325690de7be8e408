#include "core/log.h"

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
  logFile = std::fopen(path, "w");
  if (logFile) {
    logPath = path;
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

void LogError(const char* context, const char* subject) {
  FILE* out = logFile ? logFile : toStderr ? stderr : nullptr;
  if (!out) return;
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
