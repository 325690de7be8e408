#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/system.h"
#include "scenes/process_state.h"
#include "scenes/tunnel/tunnel_scene.h"
#include "support/steady_frames.h"
#include "test_util.h"

namespace {

class TunnelSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System::ResetTimeline();
    System::AddEvent("TunnelEnd", Event{53000, 3500});
    processState = ProcessState();
    scene_.startTime = 34623;
    scene_.Init();
  }
  void TearDown() override { System::ResetTimeline(); }
  void Frame(uint32_t t) { testutil::StepScene(scene_, t); }
  testutil::ScratchDir scratch_;
  TunnelScene scene_;
};

TEST_F(TunnelSceneTest, InitBuildsFiftyOneRingsOfFortyAndFourHundredStreaks) {
  ASSERT_EQ(scene_.tetras.size(), 2040u);
  EXPECT_EQ(scene_.streaks.size(), 400u);
  const TunnelTetra& first = scene_.tetras[0];
  EXPECT_EQ(first.position.x, 5.0f);
  EXPECT_EQ(first.position.y, 0.0f);
  EXPECT_EQ(first.position.z, -30.0f);
  std::set<float> rings;
  for (const TunnelTetra& tetra : scene_.tetras) {
    rings.insert(tetra.position.z);
    EXPECT_GE(tetra.spin, 0.1f);
    EXPECT_LE(tetra.spin, 0.6f);
    EXPECT_EQ(tetra.scale, 0.5f);
  }
  EXPECT_EQ(rings.size(), 51u);
  EXPECT_GT(*rings.begin(), -70.0f);  // the last ring is just short of 40 deeper than the first
  for (const Streak& streak : scene_.streaks) {
    EXPECT_LE(std::abs(streak.position.x), 3.0f);
    EXPECT_LE(std::abs(streak.position.y), 2.0f);
    EXPECT_LE(streak.position.z, 0.0f);
    EXPECT_GE(streak.position.z, -40.0f);
  }
}

TEST_F(TunnelSceneTest, TheFirstStepWaitsMoreThanSeventeenMillisecondsThenThirtyASecond) {
  const float z = scene_.tetras[0].position.z;
  Frame(34623 + 17);
  EXPECT_EQ(scene_.tetras[0].position.z, z);
  EXPECT_EQ(scene_.lastStepTime, 34623u);
  Frame(34623 + 18);
  EXPECT_EQ(scene_.tetras[0].position.z, float(z + 0.3));
  EXPECT_EQ(scene_.lastStepTime, 34641u);
  // 144 Hz frames for a second: thirty steps more, not one for every frame 17 ms after the last
  for (int64_t n = 1; n <= 144; ++n) Frame(34641 + FrameGrid::TimeOf(n, 144.0));
  EXPECT_EQ(scene_.simulationSteps.Taken(), 31u);
  float expected = z;
  for (int i = 0; i < 31; ++i) expected = float(expected + 0.3);
  EXPECT_EQ(scene_.tetras[0].position.z, expected);
}

// Frames of a steady rate from the window's start up to and including the one `seconds` later,
// the clock rounded to the ms as the player rounds it.
void PlayFrames(TunnelScene* scene, double fps, double seconds) {
  const uint32_t start = scene->startTime;
  testutil::PlayFrames(fps, start, start + uint32_t(std::lround(seconds * 1000.0)),
                       [scene](uint32_t t) { testutil::StepScene(*scene, t); });
}

TEST_F(TunnelSceneTest, TheLightsSwaySixtyStepsASecondAtAnyFrameRate) {
  for (double seconds : {1.0, 10.0, 30.0}) {
    // a 60 fps play takes one step a frame, the first frame included
    const int steps = int(seconds * 60.0) + 1;
    float phase = 0.0f;
    for (int i = 0; i < steps; ++i) phase = float(phase + 0.01);
    for (double fps : {30.0, 60.0, 144.0}) {
      SCOPED_TRACE(std::to_string(fps) + " fps, " + std::to_string(seconds) + " s");
      processState = ProcessState();
      PlayFrames(&scene_, fps, seconds);
      EXPECT_EQ(processState.tunnelLightSteps.Taken(), uint64_t(steps));
      EXPECT_EQ(processState.tunnelLightPhase, phase);
      EXPECT_EQ(scene_.light2[0], 5.0f * std::sin(float(0.9 * phase)));
      EXPECT_EQ(scene_.light1[0], 3.0f * std::sin(float(-3.5 * phase)));
    }
  }
}

TEST_F(TunnelSceneTest, FirstRespawnFixesTheBaseTimeAndComesBackAboveHome) {
  TunnelTetra& tetra = scene_.tetras[7];
  tetra.position.z = -0.2f;  // reaches 0.1 in this step
  Frame(40000);
  EXPECT_TRUE(processState.tunnelRespawnBaseTimeSet);
  EXPECT_EQ(processState.tunnelRespawnBaseTime, 40000.0f);
  EXPECT_EQ(tetra.position.z, -40.0f);
  EXPECT_EQ(tetra.position.x, tetra.home.x);
  EXPECT_EQ(tetra.position.y, tetra.home.y);

  // later respawns are displaced along the winding path
  for (uint32_t t = 40033; t < 41000; t += 33) Frame(t);  // a step a frame
  TunnelTetra& later = scene_.tetras[8];
  later.position.z = -0.2f;
  Frame(41000);  // one step
  EXPECT_EQ(later.position.z, -40.0f);
  EXPECT_EQ(later.position.x, 4.0f * std::sin(float(1000.0f * 0.001)) + later.home.x);
  EXPECT_EQ(later.position.y, 3.0f * std::sin(float(1000.0f * 0.0005)) + later.home.y);
}

TEST_F(TunnelSceneTest, OnceTheEndBeginsTheTunnelDrains) {
  TunnelTetra& tetra = scene_.tetras[0];
  tetra.position.z = -0.2f;
  Frame(53000);  // "TunnelEnd" has begun: progress 0 exactly at its start still respawns
  EXPECT_EQ(tetra.position.z, -40.0f);
  tetra.position.z = -0.2f;
  Frame(53034);  // the next step, 30 a second
  EXPECT_GT(tetra.position.z, 0.0f);
  Frame(53067);
  EXPECT_GT(tetra.position.z, 0.3f);  // keeps flying past the camera
}

TEST_F(TunnelSceneTest, WithoutTheEndEventTheTunnelKeepsRefilling) {
  System::ResetTimeline();  // no events at all: the end never starts
  TunnelScene scene;
  scene.startTime = 34623;
  scene.Init();
  scene.tetras[0].position.z = -0.2f;
  System::time = scene.currentTime = 60000;
  scene.Update();
  EXPECT_EQ(scene.tetras[0].position.z, -40.0f);
}

TEST_F(TunnelSceneTest, StreaksWrapToTheFarEndInTheSameStep) {
  scene_.streaks[0].position.z = -0.3f;
  scene_.streaks[1].position.z = -1.0f;
  Frame(40000);
  EXPECT_EQ(scene_.streaks[0].position.z, -40.0f);
  EXPECT_EQ(scene_.streaks[1].position.z, float(-1.0f + 0.4));
}

}  // namespace
