/*
 * Builds the overlay's three lines from an OverlayState: the clock, scene and timing; the running
 * events; and the last reload. Each line is made printable and cut to the column count.
 * RunningEvents picks the events live at a time and orders them.
 */
#include "maker/overlay_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string FormatClock(uint32_t ms) {
  char text[32];
  // 34623 ms gives "0:34.623".
  std::snprintf(text, sizeof text, "%u:%02u.%03u", ms / 60000, ms / 1000 % 60, ms % 1000);
  return text;
}

std::vector<OverlayEvent> RunningEvents(const std::vector<System::NamedEvent>& events, uint32_t time) {
  struct Running {
    int32_t start;
    OverlayEvent shown;
  };
  std::vector<Running> running;
  // Widened to 64 bits so that start + duration cannot overflow.
  const int64_t t = time;
  for (const System::NamedEvent& named : events) {
    const Event* event = named.event;
    // Missing events and events with zero or negative length are never shown.
    if (!event || event->duration <= 0) continue;
    if (t < event->start || t >= int64_t(event->start) + event->duration) continue;
    running.push_back({event->start, {named.name, event->Progress(int32_t(time))}});
  }
  // A stable sort, so events with equal start and name keep their input order.
  std::stable_sort(running.begin(), running.end(), [](const Running& a, const Running& b) {
    return a.start != b.start ? a.start < b.start : a.shown.name < b.shown.name;
  });
  std::vector<OverlayEvent> shown;
  for (const Running& r : running) shown.push_back(r.shown);
  return shown;
}

namespace {

// Whole percent, rounded down so that 100% means the very end.
int Percent(float progress) { return int(std::floor(std::clamp(progress, 0.0f, 1.0f) * 100.0f)); }

std::string Fit(std::string text, int columns) {
  if (columns <= 0) return "";
  if (int(text.size()) <= columns) return text;
  // A width too narrow for "..." gets a plain cut. Otherwise, with 10 columns, a 15-character text
  // keeps 7 characters plus "...".
  if (columns <= 3) return text.substr(0, size_t(columns));
  return text.substr(0, size_t(columns - 3)) + "...";
}

// Only what the font has: printable ASCII; anything else (a compiler's quote marks) becomes '?'.
std::string Printable(std::string text) {
  for (char& c : text) {
    // Bytes above 127 land outside 32..126 whether char is signed or not, so they also become '?'.
    if (c < 32 || c > 126) c = '?';
  }
  return text;
}

}  // namespace

std::vector<OverlayLine> OverlayLines(const OverlayState& state, int columns) {
  char number[64];
  std::string first = FormatClock(state.time) + "  ";
  if (state.scene.empty()) {
    first += "no scene";
  } else {
    first += state.scene + " " + std::to_string(Percent(state.sceneProgress)) + "%";
  }
  std::snprintf(number, sizeof number, "  %.1f ms", state.frameMs);
  first += number;
  if (state.paused) {
    first += "  paused";
  } else {
    std::snprintf(number, sizeof number, "  %.0f fps", state.fps);
    first += number;
  }
  if (!state.loopScene.empty()) first += "  loop " + state.loopScene;

  std::string second = "events:";
  if (state.events.empty()) second += " none";
  for (size_t i = 0; i < state.events.size(); ++i) {
    // The first event follows a single space, and later events are separated by two.
    second += (i ? "  " : " ") + state.events[i].name + " " + std::to_string(Percent(state.events[i].progress)) + "%";
  }

  const std::string third = "reload: " + (state.reload.empty() ? std::string("nothing yet") : state.reload);
  // Only the reload line changes tone, drawn as an error when reloadFailed is set.
  return {
      {Fit(Printable(first), columns), OverlayLine::kPlain},
      {Fit(Printable(second), columns), OverlayLine::kQuiet},
      {Fit(Printable(third), columns), state.reloadFailed ? OverlayLine::kError : OverlayLine::kQuiet},
  };
}
