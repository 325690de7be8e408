// The jellyfish window without drawing: what Init builds from the seeded generator and the body
// mesh, the simulation's 30 steps a second, the sprites' wrap, the music level and the rise's
// fixed steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/system.h"
#include "core/fixed_steps.h"
#include "core/messages.h"
#include "geometry/random.h"
#include "jellyfish_mesh.h"
#include "scenes/medusas/medusas_scene.h"
#include "support/steady_frames.h"
#include "test_util.h"

namespace {

bool SameBits(const Float3& a, const Float3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class MedusasSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System::ResetTimeline();
    System::time = 101001;
    std::filesystem::create_directories("data");
    testutil::WriteBytes("data/ico.q3d", EncodeQ3d(BuildJellyfishBody()));
  }
  void TearDown() override { System::ResetTimeline(); }
  void Start(MedusasScene& scene) {
    scene.startTime = 101001;
    ASSERT_EQ(scene.Init(), 1);
  }
  void Step(MedusasScene& scene, uint32_t t) { testutil::StepScene(scene, t); }
  testutil::ScratchDir scratch_;
};

TEST_F(MedusasSceneTest, InitBuildsFourJellyfishAndTheSpritesInTheSeededOrder) {
  MedusasScene scene;
  Start(scene);
  const size_t v = scene.mesh.vertices.size();
  ASSERT_EQ(v, BuildJellyfishBody().vertices.size());
  ASSERT_EQ(scene.medusas.size(), 4u);
  for (const Medusa& m : scene.medusas) EXPECT_EQ(m.tentacles.size(), v);
  EXPECT_EQ(scene.medusas[3].driftY, 6.0f);
  EXPECT_EQ(scene.medusas[1].position.x, -4.0f);
  ASSERT_EQ(scene.roundParticles.size(), 100u);
  ASSERT_EQ(scene.hexParticles.size(), 50u);

  // the body is shrunk before its normals: positions 0.6 of the file's
  EXPECT_FLOAT_EQ(scene.mesh.vertices[0].position.y, 0.6f * BuildJellyfishBody().vertices[0].y);

  // replay the draws: per jellyfish eight creature draws and 11 per tentacle, then 7 per sprite
  SetRandomState(MedusasScene::kRandomSeed);
  for (int k = 0; k < 8 + 11 * int(v) + 8; ++k) RandomFloat();
  const MeshVertex& first = scene.mesh.vertices[0];
  const Tentacle expected = BuildJellyfishTentacle(first.position, first.normal);
  const Tentacle& built = scene.medusas[1].tentacles[0];
  EXPECT_TRUE(SameBits(built.tip, expected.tip) && SameBits(built.control1, expected.control1) &&
              SameBits(built.frequency, expected.frequency));
  for (int k = 0; k < 2 * (8 + 11 * int(v)) + 11 * (int(v) - 1); ++k) RandomFloat();
  const float r1 = RandomFloat(), r2 = RandomFloat(), r3 = RandomFloat(), r4 = RandomFloat();
  const OverlayParticle& p = scene.roundParticles[0];
  EXPECT_EQ(p.position.x, 16.0f * r2);
  EXPECT_EQ(p.position.y, 13.0f * r1 - 2.0f);
  EXPECT_EQ(p.size, 0.1f * r3 + 0.1f);
  EXPECT_EQ(p.alpha, 0.5f * r4 + 0.5f);
  for (const OverlayParticle& h : scene.hexParticles) {
    EXPECT_GE(h.size, 0.4f);
    EXPECT_LE(h.alpha, 0.3f);
  }
}

TEST_F(MedusasSceneTest, TheSimulationStepsThirtyTimesASecond) {
  MedusasScene scene;
  Start(scene);
  Step(scene, 101001);
  const Float3 tip = scene.medusas[0].tentacles[5].path.points[1];
  const float y = scene.roundParticles[0].position.y;

  Step(scene, 101018);  // 17 ms later: nothing moves
  EXPECT_TRUE(SameBits(scene.medusas[0].tentacles[5].path.points[1], tip));
  EXPECT_EQ(scene.roundParticles[0].position.y, y);
  EXPECT_EQ(scene.lastUpdateTime, 101001u);

  Step(scene, 101025);  // 24 ms: still nothing
  EXPECT_EQ(scene.roundParticles[0].position.y, y);
  Step(scene, 101026);  // the next step, due at 101034, taken from a quarter step before
  EXPECT_FALSE(SameBits(scene.medusas[0].tentacles[5].path.points[1], tip));
  EXPECT_EQ(scene.roundParticles[0].position.y, y - scene.roundParticles[0].riseSpeed);
  EXPECT_EQ(scene.lastUpdateTime, 101026u);
}

TEST_F(MedusasSceneTest, ASpritePastTheTopComesBackBelowTheBottomOnTheSameStep) {
  MedusasScene scene;
  Start(scene);
  OverlayParticle& p = scene.hexParticles[7];
  p.position.y = -1.995f;
  p.riseSpeed = 0.01f;
  Step(scene, 101001);
  EXPECT_EQ(p.position.y, 11.0f);
  EXPECT_EQ(p.position.x, p.origin.x + std::sin(p.swayRate * 11.0f));
}

TEST_F(MedusasSceneTest, ADamagedBodyLeavesTheJellyfishWithoutTentaclesAndTheSpritesIntact) {
  std::string bytes = testutil::ReadText("data/ico.q3d");
  bytes.resize(bytes.size() / 2);
  testutil::WriteText("data/ico.q3d", bytes);
  MedusasScene scene;
  Start(scene);
  EXPECT_TRUE(scene.mesh.vertices.empty());
  ASSERT_EQ(scene.medusas.size(), 4u);
  for (const Medusa& m : scene.medusas) EXPECT_TRUE(m.tentacles.empty());
  EXPECT_EQ(scene.roundParticles.size() + scene.hexParticles.size(), 150u);
  Step(scene, 101001);  // nothing to sway, nothing breaks
  const std::vector<std::string> lines = testutil::LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(Messages::kLogMeshShort) + " - data//ico.q3d"),
            lines.end());
}

TEST(MedusasPower, TheMeanOfBins23To115Times240) {
  struct Case {
    const char* name;
    int first, last;
    float value, power;
  };
  const Case cases[] = {
      {"silence", 0, -1, 0.0f, 0.0f},
      {"the whole band at 1", 23, 115, 1.0f, 240.0f},
      {"only outside the band", 0, 22, 1.0f, 0.0f},
      {"above the band", 116, 511, 1.0f, 0.0f},
      {"one bin of 0.93", 60, 60, 0.93f, 2.4f},
  };
  for (const Case& c : cases) {
    std::vector<float> spectrum(512, 0.0f);
    for (int k = c.first; k <= c.last; ++k) spectrum[size_t(k)] = c.value;
    EXPECT_NEAR(MedusasScene::PowerOf(spectrum.data()), c.power, 1e-3) << c.name;
  }
}

// --- The rise ---

// Frames of a steady rate from the window's start up to `end`, clock rounded to the ms.
float RiseAfter(double fps, uint32_t end) {
  MedusasScene scene;
  scene.ResetRise(101001);
  testutil::PlayFrames(fps, 101001, end, [&scene](uint32_t t) { scene.AdvanceRise(t); });
  return scene.medusaRise;
}

TEST(MedusasRise, SixtyFramesASecondRiseExactlyAsTwoRaisesOfAThousandthAFrame) {
  // the same sums as two passes raising a float by 0.001 on every frame
  float literal = -2.0f;
  MedusasScene scene;
  scene.ResetRise(101001);
  for (int64_t n = 0; n < 1440; ++n) {
    scene.AdvanceRise(101001 + FrameGrid::TimeOf(n, 60.0));
    ASSERT_EQ(scene.medusaRise, literal) << "frame " << n;
    literal = float(double(literal) + 0.001);
    literal = float(double(literal) + 0.001);
  }
  scene.ResetRise(101001);
  EXPECT_EQ(scene.medusaRise, -2.0f);
}

TEST(MedusasRise, EveryFrameRateReachesTheSameHeightByTheSameClock) {
  for (uint32_t end : {102001u, 111001u, 115000u, 125000u}) {  // 1, 10, 14 and 24 s in
    const float at60 = RiseAfter(60.0, end);
    // 2 fps and a single frame at the end: stalls and jumps are caught up at once
    for (double fps : {30.0, 144.0, 75.0, 2.0, 0.01}) {
      EXPECT_EQ(RiseAfter(fps, end), at60) << fps << " fps to " << end;
    }
  }
  // 14 s into the window, 840 steps of 0.002 above the start
  EXPECT_NEAR(RiseAfter(60.0, 115000), -2.0f + 840 * 0.002f, 1e-3);
  // before the window nothing moves
  MedusasScene scene;
  scene.ResetRise(101001);
  scene.AdvanceRise(100000);
  EXPECT_EQ(scene.medusaRise, -2.0f);
}

}  // namespace
