#include "maker/transport.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/system.h"

namespace {

// The demo's own timeline.
const std::vector<SceneSpan>& Timeline() {
  static const std::vector<SceneSpan> scenes = {
      {"tree", 0, 34622},          {"tunnel", 34623, 56500}, {"octopus", 56501, 77700},
      {"tetras", 77701, 101000},   {"medusas", 101001, 125000}, {"kernel", 125001, 148000},
      {"creditos", 148001, 180000},
  };
  return scenes;
}

constexpr uint32_t kEnd = System::kDemoEnd;

TEST(TransportTest, SceneAtTakesBothEndsOfEveryWindow) {
  struct Case {
    uint32_t time;
    int scene;
  };
  const Case cases[] = {{0, 0},       {34622, 0},  {34623, 1},  {56500, 1},  {56501, 2}, {148000, 5},
                        {148001, 6},  {180000, 6}, {180001, -1}, {4294967295u, -1}};
  for (const Case& c : cases) EXPECT_EQ(Transport::SceneAt(Timeline(), c.time), c.scene) << c.time;
}

// Seeks land inside [0, 180000] whatever the clock, scene jumps on the windows' first
// milliseconds, steps on the 60 fps grid (frame k at round(k * 1000 / 60) ms).
TEST(TransportTest, SeekTargetsAtTheEdgesOfTheTimelineAndOfItsWindows) {
  using A = MakerAction;
  struct Case {
    A action;
    uint32_t from;
    uint32_t expected;
  };
  const Case cases[] = {
      {A::kSeekForward, 0, 1000},
      {A::kSeekBack, 0, 0},
      {A::kSeekBack, 999, 0},
      {A::kSeekBack, 1000, 0},
      {A::kSeekBack, 34623, 33623},
      {A::kSeekForward, 179500, 180000},
      {A::kSeekForward, 180000, 180000},
      {A::kSeekBackFar, 180000, 170000},
      {A::kSeekBackFar, 9999, 0},
      {A::kSeekForwardFar, 175000, 180000},
      {A::kSeekForwardFar, 34622, 44622},
      {A::kSeekForward, 4000000000u, 180000},  // a clock past the end counts from the end
      {A::kNextScene, 0, 34623},
      {A::kNextScene, 34622, 34623},
      {A::kNextScene, 34623, 56501},  // on a start: the next one
      {A::kNextScene, 148000, 148001},
      {A::kNextScene, 148001, 180000},  // the last scene: its next start is the end
      {A::kNextScene, 180000, 180000},
      {A::kPreviousScene, 0, 0},
      {A::kPreviousScene, 40000, 34623},
      {A::kPreviousScene, 35623, 34623},  // 1 s into the tunnel: its own start
      {A::kPreviousScene, 35622, 0},      // within 1 s of its start: the scene before
      {A::kPreviousScene, 34623, 0},
      {A::kPreviousScene, 180000, 148001},
      {A::kPreviousScene, 149001, 148001},
      {A::kPreviousScene, 149000, 125001},
      {A::kToStart, 123456, 0},
      {A::kToStart, 0, 0},
      {A::kStepForward, 0, 17},
      {A::kStepForward, 17, 33},
      {A::kStepForward, 20, 33},  // between two frames: the later one
      {A::kStepForward, 34622, 34633},
      {A::kStepForward, 179999, 180000},
      {A::kStepForward, 180000, 180000},
      {A::kStepBack, 0, 0},
      {A::kStepBack, 17, 0},
      {A::kStepBack, 20, 17},  // between two frames: the earlier one
      {A::kStepBack, 33, 17},
      {A::kStepBack, 180000, 179983},
      {A::kTogglePause, 5000, 5000},  // no clock change
      {A::kToggleLoop, 5000, 5000},
      {A::kQuit, 5000, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(ActionName(c.action)) + " from " + std::to_string(c.from));
    EXPECT_EQ(Transport::SeekTarget(c.action, c.from, Timeline(), kEnd), c.expected);
  }
}

TEST(TransportTest, OnlySeeksAndStepsMoveTheClock) {
  using A = MakerAction;
  for (A action : {A::kSeekBack, A::kSeekForward, A::kSeekBackFar, A::kSeekForwardFar, A::kPreviousScene,
                   A::kNextScene, A::kToStart, A::kStepForward, A::kStepBack}) {
    EXPECT_TRUE(Transport::MovesClock(action)) << ActionName(action);
  }
  for (A action : {A::kNone, A::kTogglePause, A::kToggleLoop, A::kToggleOverlay, A::kQuit}) {
    EXPECT_FALSE(Transport::MovesClock(action)) << ActionName(action);
  }
}

// A looped window runs to its last millisecond and wraps once the clock is past it; without a
// loop the play runs to the end and stops there, on the end itself.
TEST(TransportTest, PlayWrapsAroundTheLoopedWindowAndStopsAtTheEnd) {
  using Step = Transport::PlayStep;
  struct Case {
    uint32_t clock;
    int loop;
    Step::Kind kind;
    uint32_t time;
  };
  const Case cases[] = {
      {1000, -1, Step::kRun, 1000},
      {179999, -1, Step::kRun, 179999},
      {180000, -1, Step::kEnd, 180000},
      {180016, -1, Step::kEnd, 180000},
      {34622, 0, Step::kRun, 34622},     // the tree's last millisecond still plays
      {34623, 0, Step::kWrap, 0},        // one past it: back to its start
      {34650, 0, Step::kWrap, 0},
      {56500, 1, Step::kRun, 56500},
      {56517, 1, Step::kWrap, 34623},
      {30000, 1, Step::kRun, 30000},     // before the loop's window: plays into it
      {180000, 6, Step::kRun, 180000},   // the credits' last millisecond is the end, drawn
      {180016, 6, Step::kWrap, 148001},  // looping the last scene goes on past the end
      {100000, 7, Step::kRun, 100000},   // no such scene: no loop
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("clock " + std::to_string(c.clock) + " loop " + std::to_string(c.loop));
    const Step step = Transport::NextPlayStep(c.clock, c.loop, Timeline(), kEnd);
    EXPECT_EQ(step.kind, c.kind);
    EXPECT_EQ(step.time, c.time);
  }
}

}  // namespace
