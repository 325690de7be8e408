#include "core/log.h"

#include <cstdio>
#include <unistd.h>

namespace {
FILE* logFile = nullptr;
}

bool OpenLog(const char* path) {
  CloseLog();
  logFile = std::fopen(path, "w");
  return logFile != nullptr;
}

void CloseLog() {
  if (logFile) std::fclose(logFile);
  logFile = nullptr;
}

bool LogIsOpen() { return logFile != nullptr; }

void LogError(const char* context, const char* subject) {
  if (!logFile) return;
  std::fprintf(logFile, "[%d] - %s - %s\n", static_cast<int>(getpid()), context ? context : "(null)",
               subject ? subject : "(null)");
  std::fflush(logFile);
}
