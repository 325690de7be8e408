#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace capture {

namespace {
constexpr double kTerminalInterval = 0.25;  // s between redraws of the bar
constexpr double kPlainInterval = 5.0;      // s between plain lines
constexpr int kBarWidth = 30;
}  // namespace

std::string FormatDuration(double seconds) {
  const long total = long(seconds + 0.5);
  char text[32];
  if (total < 60) {
    std::snprintf(text, sizeof(text), "%ld s", total);
  } else if (total < 3600) {
    std::snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
  } else {
    std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  }
  return text;
}

Progress::Progress(std::string label, int64_t total)
    : label_(std::move(label)), total_(total), terminal_(isatty(STDERR_FILENO) == 1),
      start_(Clock::now()), lastDrawn_(start_) {}

void Progress::Update(int64_t done) {
  const double sinceDrawn = std::chrono::duration<double>(Clock::now() - lastDrawn_).count();
  if (sinceDrawn >= (terminal_ ? kTerminalInterval : kPlainInterval)) Draw(done, false);
}

void Progress::Finish(int64_t done) { Draw(done, true); }

void Progress::Draw(int64_t done, bool last) {
  lastDrawn_ = Clock::now();
  const double elapsed = std::chrono::duration<double>(lastDrawn_ - start_).count();
  const double rate = elapsed > 0.0 ? double(done) / elapsed : 0.0;
  const std::string left = rate > 0.0 ? FormatDuration(double(total_ - done) / rate) : "?";
  if (terminal_) {
    const int filled = total_ > 0 ? int(kBarWidth * done / total_) : kBarWidth;
    std::string bar(size_t(filled), '#');
    bar.resize(kBarWidth, '.');
    std::fprintf(stderr, "\r%s [%s] %lld/%lld frames  %.1f fps  %s left\033[K", label_.c_str(), bar.c_str(),
                 (long long)done, (long long)total_, rate, left.c_str());
    if (last) std::fputc('\n', stderr);
  } else if (!last || done > 0) {
    std::fprintf(stderr, "%s: %lld/%lld frames, %.1f fps, %s left\n", label_.c_str(), (long long)done,
                 (long long)total_, rate, left.c_str());
  }
  std::fflush(stderr);
}

}  // namespace capture
