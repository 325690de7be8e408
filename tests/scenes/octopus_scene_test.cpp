#include "scenes/octopus/octopus_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/system.h"
#include "geometry/random.h"
#include "scenes/octopus/credits_roll.h"
#include "scenes/process_state.h"
#include "support/steady_frames.h"
#include "test_util.h"

namespace {

bool SameBits(const Float3& a, const Float3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class OctopusSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System::ResetTimeline();
    System::AddEvent("OctopusCh", Event{63423, 1000});
    System::AddEvent("OctopusDel", Event{75538, 2163});
    System::AddEvent("OctopusLogo", Event{73807, 3000});
    scene_.startTime = 56501;
    scene_.Init();
  }
  void TearDown() override {
    System::ResetTimeline();
    SetRandomState(kRandomStartState);
    processState = ProcessState();  // the roll as at program start
  }
  void Frame(OctopusScene& scene, uint32_t t) { testutil::StepScene(scene, t); }
  testutil::ScratchDir scratch_;
  OctopusScene scene_;
};

TEST_F(OctopusSceneTest, BothObjectsBuildTheSameOctopusAndSquaresWhateverCameBefore) {
  ASSERT_EQ(scene_.creature.tentacles.size(), 12u);
  ASSERT_EQ(scene_.squares.size(), 100u);

  // the generator is reseeded: draws made before the second Init change nothing
  for (int i = 0; i < 777; ++i) RandomFloat();
  OctopusScene credits;
  credits.startTime = 148001;
  credits.Init();
  for (size_t i = 0; i < 12; ++i) {
    const Tentacle& a = scene_.creature.tentacles[i];
    const Tentacle& b = credits.creature.tentacles[i];
    EXPECT_TRUE(SameBits(a.tip, b.tip) && SameBits(a.control0, b.control0) && SameBits(a.control1, b.control1) &&
                SameBits(a.frequency, b.frequency))
        << "tentacle " << i;
  }
  // the first tentacle follows six unused draws of the seed
  SetRandomState(OctopusScene::kSeed);
  for (int i = 0; i < 6; ++i) RandomFloat();
  EXPECT_TRUE(SameBits(scene_.creature.tentacles[0].tip, BuildOctopusTentacle().tip));

  for (size_t i = 0; i < 100; ++i) {
    const FloatingSquare& s = credits.squares[i];
    EXPECT_TRUE(SameBits(s.position, scene_.squares[i].position)) << "square " << i;
    EXPECT_GE(s.position.x, -20.0f);
    EXPECT_LE(s.position.x, 20.0f);
    EXPECT_GE(s.position.y, 0.0f);
    EXPECT_LE(s.position.y, 8.0f);
    EXPECT_GE(s.position.z, -30.0f);
    EXPECT_LE(s.position.z, -10.0f);
    EXPECT_GE(s.spin, 0.0f);
    EXPECT_LE(s.spin, 360.0f);
    EXPECT_GE(s.pulse, 0.0f);
    EXPECT_LE(s.pulse, 1.0f);
  }
  // 6 + 12 x 14 + 100 x 6 draws from the seed
  SetRandomState(OctopusScene::kSeed);
  for (int i = 0; i < 6 + 12 * 14 + 100 * 6; ++i) RandomFloat();
  const uint32_t expected = GetRandomState();
  SetRandomState(12345);
  credits.Init();
  EXPECT_EQ(GetRandomState(), expected);
}

TEST_F(OctopusSceneTest, SquaresStepThirtyTimesASecondAndWrapExactly) {
  FloatingSquare& square = scene_.squares[3];
  square.position.x = 19.95f;
  const float spin = square.spin;
  Frame(scene_, 60000);  // long after lastStepTime 0
  EXPECT_EQ(square.position.x, -20.0f);
  EXPECT_EQ(square.spin, spin + 1.0f);
  Frame(scene_, 60017);  // 17 ms: no step
  Frame(scene_, 60024);
  EXPECT_EQ(square.position.x, -20.0f);
  Frame(scene_, 60025);  // the next step (due at 60033) from a quarter step before
  EXPECT_EQ(square.position.x, -20.0f + 0.1f);
  EXPECT_EQ(scene_.lastStepTime, 60025.0f);
  EXPECT_EQ(scene_.turnPhase, 0.0f);  // before the turn no square is drawn, yet they move

  // once turned they run the other way and wrap at -20 to exactly 20
  uint32_t t = 60025;
  while (t + 16 < 63423) Frame(scene_, t += 16);  // a 60 fps play keeps up, a step a frame at most
  Frame(scene_, 63423);  // the event's first millisecond: progress 0, not begun yet
  EXPECT_EQ(scene_.turnPhase, 0.0f);
  Frame(scene_, t = 63441);
  EXPECT_EQ(scene_.turnPhase, 3.14159f);
  square.position.x = -19.95f;
  const uint64_t before = scene_.simulationSteps.Taken();
  while (scene_.simulationSteps.Taken() == before) Frame(scene_, t += 16);
  ASSERT_EQ(scene_.simulationSteps.Taken(), before + 1);
  EXPECT_EQ(square.position.x, 20.0f);
  // the turn is for good
  Frame(scene_, 70000);
  EXPECT_EQ(scene_.turnPhase, 3.14159f);
}

TEST_F(OctopusSceneTest, TheSwayFollowsTheClock) {
  Frame(scene_, 0);
  const Tentacle& t = scene_.creature.tentacles[5];
  EXPECT_TRUE(SameBits(t.path.points[1], t.tip));  // at rest at time 0
  Frame(scene_, 61234);
  const float phi = float(61234 * 0.0009);
  EXPECT_EQ(t.path.points[1].x, t.tip.x + std::sin(phi * t.frequency.x));
}

TEST_F(OctopusSceneTest, StrobeFlashesOnlyStrictlyInsideItsEvent) {
  struct Case {
    uint32_t time;
    float strobe;
  };
  // 75538 and 77701 are its first and its end; sin(t / 10) decides inside
  const Case cases[] = {{75538, 0.0f}, {77701, 0.0f}, {75400, 0.0f}};
  for (const Case& c : cases) {
    scene_.currentTime = c.time;
    EXPECT_EQ(scene_.Strobe(), c.strobe) << c.time;
  }
  int lit = 0, dark = 0;
  for (uint32_t t = 75539; t < 77701; ++t) {
    scene_.currentTime = t;
    const float strobe = scene_.Strobe();
    EXPECT_EQ(strobe, std::sin(float(t * 0.1)) > 0.0f ? 50000.0f : 0.0f) << t;
    (strobe > 0.0f ? lit : dark) += 1;
  }
  EXPECT_NEAR(double(lit) / (lit + dark), 0.5, 0.02);
}

TEST_F(OctopusSceneTest, CreditsObjectSeesTheEventsFinished) {
  OctopusScene credits;
  credits.startTime = 148001;
  credits.Init();
  Frame(credits, 148001);
  EXPECT_EQ(credits.turnPhase, 3.14159f);
  EXPECT_EQ(credits.Strobe(), 0.0f);
}

TEST(OctopusMusicPowerTest, MeanOfTheFirst511ValuesTimes100) {
  float spectrum[512] = {};
  EXPECT_EQ(OctopusScene::MusicPower(spectrum), 0.0f);  // silence: no glow, squares at scale 1
  spectrum[511] = 1000.0f;                               // the last value is left out
  EXPECT_EQ(OctopusScene::MusicPower(spectrum), 0.0f);
  for (int i = 0; i < 511; ++i) spectrum[i] = 0.01f;
  EXPECT_NEAR(OctopusScene::MusicPower(spectrum), 1.0f, 1e-5);
  spectrum[0] = 0.01f + 5.11f;
  EXPECT_NEAR(OctopusScene::MusicPower(spectrum), 2.0f, 1e-4);
}

}  // namespace
