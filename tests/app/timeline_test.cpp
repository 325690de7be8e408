#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/system.h"
#include "core/messages.h"
#include "geometry/random.h"
#include "music/music_system.h"
#include "scenes/scene_windows.h"
#include "test_util.h"

namespace {

struct Call {
  std::string scene;
  std::string what;
  uint32_t time;
  float progress;
};

// Records what the System asks of it, in order, across all scenes.
class RecordingScene : public Scene {
 public:
  RecordingScene(std::string name, std::vector<Call>* calls, int initResult = 1)
      : name_(std::move(name)), calls_(calls), initResult_(initResult) {}
  int Init() override {
    calls_->push_back({name_, "Init", startTime, 0.0f});
    return initResult_;
  }
  void Update() override { calls_->push_back({name_, "Update", currentTime, progress}); }
  void Render() override { calls_->push_back({name_, "Render", currentTime, progress}); }
  void Reset() override { calls_->push_back({name_, "Reset", startTime, 0.0f}); }

 private:
  std::string name_;
  std::vector<Call>* calls_;
  int initResult_;
};

class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System::ResetTimeline();
    MusicSystem::UseOfflineClock(true);
  }
  void TearDown() override { System::ResetTimeline(); }

  // The demo's own windows (scenes/scene_windows.h), each with a scene that records its calls.
  void RegisterDemoWindows() {
    for (const SceneWindow& w : kSceneWindows) {
      scenes_.emplace_back(new RecordingScene(w.name, &calls_));
      System::AddScene(scenes_.back().get(), w.name, w.start, w.end);
    }
  }

  std::vector<Call> RunFrame(uint32_t clock) {
    calls_.clear();
    MusicSystem::SetOfflineTime(clock);
    System::Update();
    return calls_;
  }

  testutil::ScratchDir scratch_;
  std::vector<Call> calls_;
  std::vector<std::unique_ptr<RecordingScene>> scenes_;
};

TEST_F(TimelineTest, EachClockValueRunsTheSceneWhoseInclusiveWindowHoldsIt) {
  RegisterDemoWindows();
  ASSERT_TRUE(System::InitScenes());
  struct Case { uint32_t clock; const char* scene; float progress; };
  const Case cases[] = {
      {0, "tree", 0.0f},
      {34622, "tree", 1.0f},
      {34623, "tunnel", 0.0f},
      {56500, "tunnel", 1.0f},
      {56501, "octopus", 0.0f},
      {60000, "octopus", float(60000u - 56501u) / float(77700u - 56501u)},
      {101000, "tetras", 1.0f},
      {148001, "creditos", 0.0f},
      {180000, "creditos", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    const std::vector<Call> calls = RunFrame(c.clock);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].scene, c.scene);
    EXPECT_EQ(calls[0].what, "Update");
    EXPECT_EQ(calls[1].what, "Render");
    EXPECT_EQ(calls[0].time, c.clock);
    EXPECT_EQ(calls[0].progress, c.progress);  // exact: the rounding is part of the contract
    EXPECT_EQ(System::time, c.clock);
  }
}

TEST_F(TimelineTest, ClockPastTheLastWindowRunsNothing) {
  RegisterDemoWindows();
  ASSERT_TRUE(System::InitScenes());
  EXPECT_TRUE(RunFrame(180001).empty());
  EXPECT_TRUE(RunFrame(4000000000u).empty());
}

TEST_F(TimelineTest, OverlappingWindowsRunInRegistrationOrderWithTheirOwnProgress) {
  RecordingScene a("a", &calls_), b("b", &calls_);
  System::AddScene(&a, "a", 100, 300);
  System::AddScene(&b, "b", 200, 400);
  const std::vector<Call> calls = RunFrame(250);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].scene + calls[0].what + calls[1].scene + calls[1].what, "aUpdateaRender");
  EXPECT_EQ(calls[2].scene + calls[2].what + calls[3].scene + calls[3].what, "bUpdatebRender");
  EXPECT_EQ(calls[0].progress, 0.75f);
  EXPECT_EQ(calls[2].progress, 0.25f);
}

TEST_F(TimelineTest, InitScenesSetsStartTimesAndStopsAtTheFirstFailure) {
  RecordingScene tree("tree", &calls_), broken("octopus", &calls_, 0), later("tetras", &calls_);
  System::AddScene(&tree, "tree", 0, 34622);
  System::AddScene(&broken, "octopus", 56501, 77700);
  System::AddScene(&later, "tetras", 77701, 101000);

  EXPECT_FALSE(System::InitScenes());
  ASSERT_EQ(calls_.size(), 2u);  // "tetras" is never initialised
  EXPECT_EQ(calls_[0].time, 0u);
  EXPECT_EQ(calls_[1].scene, "octopus");
  EXPECT_EQ(calls_[1].time, 56501u);  // startTime was set before Init ran
  EXPECT_EQ(testutil::LogLines(),
            std::vector<std::string>{std::string(Messages::kLogInitScene) + " - " + "octopus"});
}

// A seek starts the play over (the process-wide values first, then every scene's Reset in
// registration order with its window's start) and steps every frame of the grid before the time,
// updated and never drawn; the caller runs the frame at the time itself.
TEST_F(TimelineTest, SeekRewindsThenStepsTheGridFramesBeforeTheTimeWithoutDrawing) {
  RecordingScene a("a", &calls_), b("b", &calls_);
  System::AddScene(&a, "a", 0, 49);
  System::AddScene(&b, "b", 50, 1000);
  ASSERT_TRUE(System::InitScenes());
  SetRandomState(12345);
  RuntimeRand();
  calls_.clear();

  System::SeekTo(100, 30.0);
  std::vector<std::string> seen;
  for (const Call& call : calls_) seen.push_back(call.scene + call.what + std::to_string(call.time));
  EXPECT_EQ(seen, (std::vector<std::string>{"aReset0", "bReset50", "aUpdate0", "aUpdate33", "bUpdate67"}));
  EXPECT_EQ(GetRandomState(), kRandomStartState);
  EXPECT_EQ(RuntimeRandDrawn(), 0u);
  EXPECT_EQ(System::time, 67u);

  // a frame exactly on the grid is the caller's: a seek to 0 only starts over
  calls_.clear();
  System::SeekTo(0, 60.0);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1].what, "Reset");

  calls_.clear();
  System::Step(70);
  System::RunFrame(80);
  seen.clear();
  for (const Call& call : calls_) seen.push_back(call.scene + call.what + std::to_string(call.time));
  EXPECT_EQ(seen, (std::vector<std::string>{"bUpdate70", "bUpdate80", "bRender80"}));
}

}  // namespace
