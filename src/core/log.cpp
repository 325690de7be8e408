#include "core/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/messages.h"

namespace {
FILE* logFile = nullptr;
bool toStderr = false;  // OpenLog failed: lines go where the viewer can still read them
std::string logPath;
int linesWritten = 0;
bool logMuted = false;
}  // namespace

bool OpenLog(const char* path) {
  CloseLog();
  linesWritten = 0;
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
  if (!out || logMuted) return;
  std::fprintf(out, "[%d] - %s - %s\n", static_cast<int>(getpid()), context ? context : "(null)",
               subject ? subject : "(null)");
  std::fflush(out);
  ++linesWritten;
}
