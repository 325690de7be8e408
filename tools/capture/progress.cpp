/*
 * Shows a Progress on stderr in one of three forms, chosen at construction: key=value event lines
 * for a program that drives the run, a bar redrawn in place when stderr is a terminal, or plain
 * lines otherwise. Update draws only once its form's interval has passed since the last drawing,
 * while Finish always draws. Both go through Draw, which restarts the interval and works out the
 * rate and time left from all frames done since construction.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace capture {

namespace {
constexpr double kTerminalInterval = 0.25;  // s between redraws of the bar
constexpr double kPlainInterval = 5.0;      // s between plain lines
constexpr double kMachineInterval = 1.0;    // s between a driver's progress events
constexpr int kBarWidth = 30;
}  // namespace

std::string FormatDuration(double seconds) {
  // Rounds to the nearest second, so 59.6 s becomes 60 and prints as "1:00", not "60 s".
  const long total = long(seconds + 0.5);
  char text[32];
  if (total < 60) {
    std::snprintf(text, sizeof(text), "%ld s", total);
  } else if (total < 3600) {
    std::snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
  } else {
    // For example, 3723 s gives 3723/3600 = 1, 3723/60 % 60 = 2 and 3723 % 60 = 3, so "1:02:03".
    std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  }
  return text;
}

std::string FormatEvent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields,
                        const std::string& why) {
  // Makes each key and value one word: '=' and whitespace become '_', and an empty one becomes
  // "_". A reader that splits on spaces and then on the first '=' therefore always finds a key and
  // a value.
  auto word = [](std::string text) {
    for (char& c : text) {
      if (c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r') c = '_';
    }
    return text.empty() ? std::string("_") : text;
  };
  std::string line = "event=" + word(name);
  for (const auto& [key, value] : fields) line += " " + word(key) + "=" + word(value);
  // `why` keeps its spaces and '=' because it comes last; only line breaks are replaced, so the
  // event stays on one line.
  if (!why.empty()) {
    std::string text = why;
    for (char& c : text) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    line += " why=" + text;
  }
  return line;
}

Progress::Progress(std::string label, int64_t total, ProgressFor style)
    : label_(std::move(label)), total_(total), style_(style), terminal_(isatty(STDERR_FILENO) == 1),
      start_(Clock::now()), lastDrawn_(start_) {}

void Progress::Update(int64_t done) {
  // Timed from the last drawing, not from the last call, so calling on every frame still draws
  // once per interval.
  const double sinceDrawn = std::chrono::duration<double>(Clock::now() - lastDrawn_).count();
  const double interval = style_ == ProgressFor::kMachine ? kMachineInterval
                          : terminal_                     ? kTerminalInterval
                                                          : kPlainInterval;
  if (sinceDrawn >= interval) Draw(done, false);
}

void Progress::Finish(int64_t done) { Draw(done, true); }

void Progress::Draw(int64_t done, bool last) {
  // Reset first, so a drawing from Finish also restarts the interval.
  lastDrawn_ = Clock::now();
  const double elapsed = std::chrono::duration<double>(lastDrawn_ - start_).count();
  // Frames per second since construction. With no time elapsed or no frames done it is 0, and the
  // time left then shows "?".
  const double rate = elapsed > 0.0 ? double(done) / elapsed : 0.0;
  const std::string left = rate > 0.0 ? FormatDuration(double(total_ - done) / rate) : "?";
  if (style_ == ProgressFor::kMachine) {
    char fps[32];
    std::snprintf(fps, sizeof(fps), "%.1f", rate);
    std::fprintf(stderr, "%s\n",
                 FormatEvent("frames", {{"done", std::to_string(done)}, {"total", std::to_string(total_)}, {"fps", fps}})
                     .c_str());
  } else if (terminal_) {
    // The multiplication comes before the division, in 64 bits: 12 of 40 frames fills 30*12/40 = 9
    // cells. A total of 0 shows a full bar.
    const int filled = total_ > 0 ? int(kBarWidth * done / total_) : kBarWidth;
    std::string bar(size_t(filled), '#');
    bar.resize(kBarWidth, '.');
    // "\r" returns to the start of the line, and "\033[K" erases whatever a longer earlier drawing
    // left behind.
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
