/*
 * Checks the text side of the maker's overlay. FormatClock turns milliseconds into a clock string.
 * RunningEvents picks the named events whose interval holds a given time and reports how far
 * through each one is. OverlayLines builds the three lines (status, events and last reload) from
 * an OverlayState, each cut to a column count and given a tone. Each test is a table of inputs and
 * the exact strings expected.
 */
#include "maker/overlay_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Minutes are not folded into hours. For example, 4294967295 ms is 4294967 s and 295 ms, and
// 4294967 s is 71582 minutes and 47 s, which gives 71582:47.295.
TEST(OverlayTextTest, ClockReadsMinutesSecondsAndMilliseconds) {
  struct Case {
    uint32_t ms;
    const char* text;
  };
  const Case cases[] = {{0, "0:00.000"},      {1, "0:00.001"},       {999, "0:00.999"},     {1000, "0:01.000"},
                        {34623, "0:34.623"},  {59999, "0:59.999"},   {60000, "1:00.000"},   {101001, "1:41.001"},
                        {180000, "3:00.000"}, {600000, "10:00.000"}, {4294967295u, "71582:47.295"}};
  for (const Case& c : cases) EXPECT_EQ(FormatClock(c.ms), c.text) << c.ms;
}

// An event runs over [start, start + duration): from its first millisecond to the one before its
// end. Events that never run (duration 0, or the "never" of a removed one) are not listed.
TEST(OverlayTextTest, RunningEventsAreThoseWhoseIntervalHoldsTheClockInOrderOfStart) {
  // The intervals are half-open. flash runs from 44919 to 45118, tie from 44919 to 44968 and early
  // from 44900 to 44999. instant and never have duration 0, so they never run, and the "Absent"
  // entry with no event is skipped.
  const Event flash{44919, 200}, end{53498, 3000}, early{44900, 100}, instant{44950, 0}, never{INT32_MAX, 0},
      tie{44919, 50};
  const std::vector<System::NamedEvent> events = {
      {"TunnelEnd", &end}, {"TunnelFlash", &flash}, {"Early", &early}, {"Instant", &instant},
      {"Never", &never},   {"Absent", nullptr},     {"ATie", &tie},
  };
  struct Case {
    uint32_t time;
    std::vector<std::string> names;
  };
  // Each row is a boundary: the first millisecond of an event, its last, and the one just after
  // it.
  const Case cases[] = {
      {44899, {}},
      {44900, {"Early"}},
      {44918, {"Early"}},
      {44919, {"Early", "ATie", "TunnelFlash"}},  // same start: by name
      {44968, {"Early", "ATie", "TunnelFlash"}},
      {44969, {"Early", "TunnelFlash"}},
      {44999, {"Early", "TunnelFlash"}},
      {45000, {"TunnelFlash"}},
      {45118, {"TunnelFlash"}},
      {45119, {}},
      {53498, {"TunnelEnd"}},
      {56497, {"TunnelEnd"}},
      {56498, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    std::vector<std::string> names;
    for (const OverlayEvent& e : RunningEvents(events, c.time)) names.push_back(e.name);
    EXPECT_EQ(names, c.names);
  }
  // At 45019, flash is (45019 - 44919) / 200 = 0.5 of the way through, and early has already ended
  // at 45000.
  const std::vector<OverlayEvent> half = RunningEvents(events, 45019);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_FLOAT_EQ(half[0].progress, 0.5f);
}

TEST(OverlayTextTest, LinesForAGivenState) {
  OverlayState playing;
  playing.time = 44969;
  playing.scene = "tunnel";
  playing.sceneProgress = 0.4729f;
  playing.frameMs = 16.66;
  playing.fps = 59.6;
  // The events are given with their progress already set, so this test checks only their
  // formatting: 0.25 shows as 25%.
  playing.events = {{"TunnelFlash", 0.25f}, {"TunnelEnd", 0.0f}};

  // A copy of playing, changed so the status line shows "paused" in place of fps, adds "loop
  // tunnel", and the events line falls back to "none".
  OverlayState paused = playing;
  paused.paused = true;
  paused.loopScene = "tunnel";
  paused.events.clear();
  paused.reload = "tv.fsh: 0:3(1): error: syntax error, unexpected '}'";
  paused.reloadFailed = true;

  // The end of the timeline: progress 1.0 shows as 100%, and frameMs 41.26 rounds to 41.3 ms.
  OverlayState ended;
  ended.time = 180000;
  ended.scene = "creditos";
  ended.sceneProgress = 1.0f;
  ended.paused = true;
  ended.frameMs = 41.26;
  ended.reload = "tv: rebuilt";

  // No scene is set, so the status line shows "no scene" with 0.0 ms and 0 fps. Every byte outside
  // printable ASCII, the tab included, must come out as '?'.
  OverlayState nowhere;
  nowhere.time = 0;
  nowhere.reload = "odd \xe2\x80\x98quotes\xe2\x80\x99 and a\ttab";

  struct Case {
    const char* what;
    const OverlayState* state;
    int columns;
    std::vector<std::string> lines;
    std::vector<OverlayLine::Tone> tones;
  };
  using T = OverlayLine::Tone;
  // Numbers are rounded for display: 0.4729 becomes 47%, 16.66 becomes 16.7 ms and 59.6 becomes 60
  // fps. Only a failed reload gets the kError tone. At 40 columns a long line is cut to 37
  // characters followed by "...", exactly 40 in all.
  const Case cases[] = {
      {"playing", &playing, 80,
       {"0:44.969  tunnel 47%  16.7 ms  60 fps", "events: TunnelFlash 25%  TunnelEnd 0%", "reload: nothing yet"},
       {T::kPlain, T::kQuiet, T::kQuiet}},
      {"paused, looping, a failed reload", &paused, 80,
       {"0:44.969  tunnel 47%  16.7 ms  paused  loop tunnel", "events: none",
        "reload: tv.fsh: 0:3(1): error: syntax error, unexpected '}'"},
       {T::kPlain, T::kQuiet, T::kError}},
      {"cut to 40 columns", &paused, 40,
       {"0:44.969  tunnel 47%  16.7 ms  paused...", "events: none", "reload: tv.fsh: 0:3(1): error: syntax..."},
       {T::kPlain, T::kQuiet, T::kError}},
      {"the end", &ended, 80, {"3:00.000  creditos 100%  41.3 ms  paused", "events: none", "reload: tv: rebuilt"},
       {T::kPlain, T::kQuiet, T::kQuiet}},
      {"no scene, only ASCII shown", &nowhere, 80,
       {"0:00.000  no scene  0.0 ms  0 fps", "events: none", "reload: odd ???quotes??? and a?tab"},
       {T::kPlain, T::kQuiet, T::kQuiet}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<OverlayLine> lines = OverlayLines(*c.state, c.columns);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, c.lines[i]);
      EXPECT_EQ(lines[i].tone, c.tones[i]) << i;
      // No line may be longer than the columns asked for, in any case.
      EXPECT_LE(int(lines[i].text.size()), c.columns);
    }
  }
}

}  // namespace
