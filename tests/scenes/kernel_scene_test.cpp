#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/fixed_steps.h"
#include "geometry/random.h"
#include "scenes/kernel/kernel_scene.h"
#include "scenes/process_state.h"
#include "test_util.h"
#include "support/steady_frames.h"

namespace {

constexpr uint32_t kStart = 125001;
constexpr uint32_t kSeed = 777001;

// Stand-ins for the generator: always one half, or a fixed sequence.
float Half() { return 0.5f; }
std::vector<float> sequence;
size_t drawn = 0;
float FromSequence() { return sequence.at(drawn++); }

class KernelSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRandomState(kSeed);
    processState = ProcessState();
    scene_.startTime = kStart;
    scene_.Init();
  }
  void Frame(uint32_t t) { testutil::StepScene(scene_, t); }
  testutil::ScratchDir scratch_;  // the program lookups log into its demo.log
  KernelScene scene_;
};

TEST_F(KernelSceneTest, InitBuildsFourRingsTenSmokesAndTwoHundredSparksFromTheSharedSequence) {
  ASSERT_EQ(scene_.rings.size(), 4u);
  ASSERT_EQ(scene_.smokes.size(), 10u);
  ASSERT_EQ(scene_.sparks.size(), 200u);

  struct Shape {
    float radius, baseTilt, spinSpeed;
  };
  const Shape shapes[4] = {{13, 0, 1.0f}, {9, 45, -2.0f}, {11, -60, 1.8f}, {16, -45, -1.8f}};
  for (int i = 0; i < 4; ++i) {
    const Ring& ring = scene_.rings[i];
    EXPECT_EQ(ring.radius, shapes[i].radius) << i;
    EXPECT_EQ(ring.baseTilt, shapes[i].baseTilt) << i;
    EXPECT_EQ(ring.spinSpeed, shapes[i].spinSpeed) << i;
    EXPECT_EQ(ring.tiltRate, 5.0f) << i;
    EXPECT_EQ(ring.bursting, 0.0f) << i;
    EXPECT_GE(ring.phase, 0.0f);
    EXPECT_LE(ring.phase, 360.0f);
    for (float unit : {ring.axisX, ring.axisZ, ring.burstTimer}) {
      EXPECT_GE(unit, 0.0f);
      EXPECT_LE(unit, 1.0f);
    }
  }
  const std::set<std::string> images = {"smoke1.png", "smoke2.png", "smoke3.png", "smoke4.png"};
  for (const Smoke& smoke : scene_.smokes) {
    EXPECT_LE(std::abs(smoke.freqX), 0.1f);
    EXPECT_LE(std::abs(smoke.freqY), 0.1f);
    EXPECT_EQ(images.count(smoke.textureName), 1u) << smoke.textureName;
  }
  for (const Spark& spark : scene_.sparks) {
    for (float c : {spark.direction.x, spark.direction.y, spark.direction.z}) {
      EXPECT_GE(c, -1.0f);
      EXPECT_LE(c, 1.0f);
    }
    EXPECT_EQ(spark.position.x, 0.0f);
    EXPECT_EQ(spark.position.y, 0.0f);
    EXPECT_EQ(spark.position.z, 0.0f);
    EXPECT_GE(spark.life, 0.0f);
    EXPECT_LE(spark.life, 2.0f);
  }
  EXPECT_EQ(scene_.lastStepTime, kStart);
  EXPECT_EQ(scene_.light[0], 2.0f);
  EXPECT_EQ(scene_.light[3], 1.0f);

  // the draws in their order: four per ring, two per smoke sprite, five per spark
  SetRandomState(kSeed);
  std::vector<float> r(4 * 4 + 10 * 2 + 200 * 5);
  for (float& value : r) value = RandomFloat();
  const uint32_t after = GetRandomState();
  SetRandomState(kSeed);
  KernelScene again;
  again.startTime = kStart;
  again.Init();
  EXPECT_EQ(GetRandomState(), after);  // the sequence goes on from here for later scenes
  EXPECT_EQ(again.rings[0].phase, 360.0f * r[0]);
  EXPECT_EQ(again.rings[0].axisX, r[1]);
  EXPECT_EQ(again.rings[0].axisZ, r[2]);
  EXPECT_EQ(again.rings[0].burstTimer, r[3]);
  EXPECT_EQ(again.rings[3].burstTimer, r[15]);
  EXPECT_EQ(again.smokes[0].freqX, (2.0f * r[16] - 1.0f) * 0.1f);
  EXPECT_EQ(again.smokes[9].freqY, (2.0f * r[35] - 1.0f) * 0.1f);
  const Spark& first = again.sparks[0];  // r[36] .. r[40]: z first, x last, one unused
  EXPECT_EQ(first.direction.z, 2.0f * r[36] - 1.0f);
  EXPECT_EQ(first.direction.y, 2.0f * r[37] - 1.0f);
  EXPECT_EQ(first.direction.x, 2.0f * r[38] - 1.0f);
  EXPECT_EQ(first.life, 2.0f * r[40]);
  EXPECT_EQ(again.sparks[199].life, 2.0f * r.back());
}

TEST_F(KernelSceneTest, TheFirstStepWaitsMoreThanSeventeenMillisecondsThenThirtyASecond) {
  struct Case {
    uint32_t frame;  // ms after the window's start
    int steps;
  };
  // the first frames of the window, then frames 10 ms apart (steps due 33 ms apart, each taken
  // from 8 ms before), then a long gap caught up at most eight steps a frame
  const Case cases[] = {{0, 0},  {17, 0},  {18, 1}, {28, 0},  {38, 0},  {43, 1},
                        {58, 0}, {77, 1},  {558, 8}, {559, 6}, {560, 0}};
  uint32_t lastStep = kStart;
  for (Ring& ring : scene_.rings) ring.burstTimer = 1.0f;  // no burst on the way
  for (const Case& c : cases) {
    const float phase = scene_.rings[0].phase;
    Frame(kStart + c.frame);
    if (c.steps > 0) lastStep = kStart + c.frame;
    // the ring moves by one spin a step
    EXPECT_EQ(scene_.rings[0].phase, phase + float(c.steps)) << c.frame;
    EXPECT_EQ(scene_.lastStepTime, lastStep) << c.frame;
  }
}

TEST_F(KernelSceneTest, ABurstSpinsAndTumblesFasterThenCalmsDownAgain) {
  Ring ring = scene_.rings[0];
  ring.phase = 10.0f;
  ring.burstTimer = 0.001f;  // falls to exactly 0 in this step: that counts as expired
  ring.Step(Half);
  EXPECT_EQ(ring.phase, 11.0f);  // spun at the calm speed before the toggle
  EXPECT_EQ(ring.bursting, 1.0f);
  EXPECT_EQ(ring.tiltRate, 15.0f);
  EXPECT_EQ(ring.spinSpeed, 5.0f);
  EXPECT_EQ(ring.burstTimer, 0.25f);

  // the burst lasts 0.25 / 0.001 steps, give or take the rounding of the timer
  int steps = 0;
  while (ring.bursting == 1.0f && steps < 1000) {
    ring.Step(Half);
    ++steps;
  }
  EXPECT_NEAR(steps, 250, 1);
  EXPECT_EQ(ring.tiltRate, 5.0f);
  EXPECT_EQ(ring.spinSpeed, 1.0f);
  EXPECT_EQ(ring.burstTimer, 0.5f);  // the calm period takes the whole draw

  // the tumble follows the clock: 0.05 degrees a ms calm, 0.15 bursting
  EXPECT_FLOAT_EQ(ring.TiltAt(2000.0f) - ring.TiltAt(1000.0f), 50.0f);
  ring.burstTimer = 0.0005f;
  ring.Step(Half);
  EXPECT_FLOAT_EQ(ring.TiltAt(2000.0f) - ring.TiltAt(1000.0f), 150.0f);
}

TEST_F(KernelSceneTest, RingBurstsComeFromTheSharedGeneratorThroughUpdate) {
  for (Ring& ring : scene_.rings) ring.burstTimer = 0.5f;
  scene_.rings[2].burstTimer = 0.001f;
  for (Spark& spark : scene_.sparks) spark.life = 1.5f;  // no respawn draws this step
  const uint32_t state = GetRandomState();
  SetRandomState(state);
  const float r = RandomFloat();
  SetRandomState(state);
  Frame(kStart + 20);
  EXPECT_EQ(scene_.rings[2].bursting, 1.0f);
  EXPECT_EQ(scene_.rings[2].burstTimer, 0.5f * r);
  EXPECT_EQ(scene_.rings[0].bursting, 0.0f);
}

TEST_F(KernelSceneTest, SparksFlyAndAreRebornOnlyBelowZeroLife) {
  Spark spark;
  spark.direction = Float3{1.0f, -0.5f, 0.25f};
  spark.position = Float3{2.0f, 2.0f, 2.0f};
  spark.life = 0.01f;
  spark.Step(Half);  // life exactly 0: still flying
  EXPECT_EQ(spark.life, 0.0f);
  EXPECT_EQ(spark.position.x, 2.5f);
  EXPECT_EQ(spark.position.y, 1.75f);
  EXPECT_EQ(spark.position.z, 2.125f);

  sequence = {0.1f, 0.2f, 0.3f, 0.4f};
  drawn = 0;
  spark.Step(FromSequence);  // below 0: reborn at the centre with four draws
  EXPECT_EQ(drawn, 4u);
  EXPECT_EQ(spark.position.x, 0.0f);
  EXPECT_EQ(spark.position.y, 0.0f);
  EXPECT_EQ(spark.position.z, 0.0f);
  EXPECT_EQ(spark.direction.z, 2.0f * 0.1f - 1.0f);
  EXPECT_EQ(spark.direction.y, 2.0f * 0.2f - 1.0f);
  EXPECT_EQ(spark.direction.x, 2.0f * 0.3f - 1.0f);
  EXPECT_EQ(spark.life, 0.8f);

  // with every draw one half a reborn spark has no direction and waits at the centre
  spark.life = -0.001f;
  spark.Step(Half);
  EXPECT_EQ(spark.life, 1.0f);
  int steps = 0;
  float previous;
  do {
    previous = spark.life;
    spark.Step(Half);
    ++steps;
    ASSERT_EQ(spark.position.x, 0.0f);
    ASSERT_EQ(spark.position.y, 0.0f);
    ASSERT_EQ(spark.position.z, 0.0f);
  } while (spark.life < previous && steps < 1000);  // until it is reborn
  EXPECT_NEAR(steps, 100, 1);
}

TEST_F(KernelSceneTest, MusicLevelIsTheMeanOfTheLower511BinsTimesFifty) {
  struct Case {
    float everyBin;
    float topBin;
    float level;
  };
  const Case cases[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 5.0f, 0.0f}, {0.01f, 0.01f, 0.5f}, {0.002f, 9.0f, 0.1f}};
  for (const Case& c : cases) {
    std::vector<float> spectrum(512, c.everyBin);
    spectrum[511] = c.topBin;
    EXPECT_NEAR(KernelScene::MusicLevel(spectrum.data()), c.level, 1e-5) << c.everyBin << " " << c.topBin;
  }
}

// The light's swing advances 60 times a second of clock whatever the frame rate; a play that
// starts over (the process-wide angle, then the scene's Reset) starts its grid again.
TEST_F(KernelSceneTest, TheLightSwingsAtSixtyStepsASecondOfClock) {
  for (double seconds : {1.0, 10.0, 30.0}) {
    const uint32_t end = kStart + uint32_t(std::lround(seconds * 1000.0));
    float expected = 0.0f;
    for (int i = 0; i < int(seconds * 60.0) + 1; ++i) expected += 0.02f;
    for (double fps : {30.0, 60.0, 144.0}) {
      SCOPED_TRACE(std::to_string(fps) + " fps, " + std::to_string(seconds) + " s");
      processState = ProcessState();
      KernelScene scene;
      scene.startTime = kStart;
      scene.Init();
      testutil::PlayFrames(fps, kStart, end, [&scene](uint32_t t) { testutil::StepScene(scene, t); });
      EXPECT_EQ(processState.kernelLightAngle, expected);
      EXPECT_EQ(scene.light[0], 4.0f * std::sin(expected) + 2.0f);

      processState = ProcessState();
      scene.Reset();
      scene.currentTime = kStart;
      scene.Update();
      EXPECT_EQ(processState.kernelLightAngle, 0.02f);
    }
  }
}

}  // namespace
