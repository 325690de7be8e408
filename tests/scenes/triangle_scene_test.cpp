#include "scenes/triangle/triangle_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/system.h"
#include "geometry/random.h"
#include "scenes/process_state.h"
#include "support/steady_frames.h"
#include "test_util.h"

namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

constexpr uint32_t kStart = 77701;
constexpr uint32_t kSeed = 3141592653u;

class TriangleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    System::ResetTimeline();
    System::AddEvent("TetrasFade", Event{97982, 3000});
    processState = ProcessState();
    SetRandomState(kSeed);
    scene_.startTime = kStart;
    scene_.Init();
  }
  void TearDown() override {
    System::ResetTimeline();
    processState = ProcessState();
    SetRandomState(kRandomStartState);
  }
  void Frame(uint32_t t) { testutil::StepScene(scene_, t); }
  testutil::ScratchDir scratch_;  // the missing programs and images log here
  TriangleScene scene_;
};

// The field from generator state 3141592653, worked out independently in Python: the wrapped
// generator on unbounded integers, every float operation rounded to single precision with
// struct.pack, seven draws a tetrahedron (home z, y, x, angle, size, speed, pulse):
//   tetra 0:   home (0xc10696ea, 0x40e50910, 0xc14fc64b) = (-8.41184, 7.15736, -12.9859),
//              angle 0x432361ef (163.383), size 0x3da90600, speed 0x4008de10 (2.13855),
//              pulse 0x3d81b8e6
//   tetra 1:   home (0xc0b8d33e, 0xbef09180, 0xc151d870), angle 0x426c3fac, size 0x3f4c82b7,
//              speed 0x3f68895f, pulse 0x3f210209
//   tetra 999: home (0xc11f5d2c, 0x40956880, 0xc138b9a5), angle 0x4241a0ff, size 0x3df74b1a,
//              speed 0x3fcabc89, pulse 0x3f34b59a
//   state after the 7000 draws: 3031800276
TEST_F(TriangleSceneTest, InitSpawnsAThousandTetrahedraFromTheSharedSequence) {
  ASSERT_EQ(scene_.tetras.size(), 1000u);
  EXPECT_EQ(GetRandomState(), 3031800276u);
  struct Expected {
    size_t index;
    uint32_t home[3], angle, size, speed, pulse;
  };
  const Expected expected[] = {
      {0, {0xc10696ea, 0x40e50910, 0xc14fc64b}, 0x432361ef, 0x3da90600, 0x4008de10, 0x3d81b8e6},
      {1, {0xc0b8d33e, 0xbef09180, 0xc151d870}, 0x426c3fac, 0x3f4c82b7, 0x3f68895f, 0x3f210209},
      {999, {0xc11f5d2c, 0x40956880, 0xc138b9a5}, 0x4241a0ff, 0x3df74b1a, 0x3fcabc89, 0x3f34b59a},
  };
  for (const Expected& e : expected) {
    const Tetra& t = scene_.tetras[e.index];
    EXPECT_EQ(Bits(t.home.x), e.home[0]) << e.index;
    EXPECT_EQ(Bits(t.home.y), e.home[1]) << e.index;
    EXPECT_EQ(Bits(t.home.z), e.home[2]) << e.index;
    EXPECT_EQ(Bits(t.angle), e.angle) << e.index;
    EXPECT_EQ(Bits(t.size), e.size) << e.index;
    EXPECT_EQ(Bits(t.speed), e.speed) << e.index;
    EXPECT_EQ(Bits(t.pulse), e.pulse) << e.index;
  }
  for (const Tetra& t : scene_.tetras) {
    EXPECT_EQ(std::memcmp(&t.position, &t.home, sizeof(Float3)), 0);
    EXPECT_TRUE(t.home.x >= -12.0f && t.home.x <= 12.0f) << t.home.x;
    EXPECT_TRUE(t.home.y >= -10.0f && t.home.y <= 10.0f) << t.home.y;
    EXPECT_TRUE(t.home.z >= -15.0f && t.home.z <= -10.0f) << t.home.z;
    EXPECT_TRUE(t.angle >= 0.0f && t.angle <= 359.0f) << t.angle;
    EXPECT_TRUE(t.size >= 0.0f && t.size <= 1.0f) << t.size;
    EXPECT_TRUE(t.speed >= 0.2f && t.speed <= 3.2f) << t.speed;
    EXPECT_TRUE(t.pulse >= 0.0f && t.pulse <= 1.0f) << t.pulse;
  }
  EXPECT_EQ(scene_.flashLevel, 1.0f);
  EXPECT_EQ(scene_.light1[0], -8.0f);
  EXPECT_EQ(scene_.light2[0], 5.0f);
  EXPECT_EQ(scene_.light2[2], -15.0f);
}

// Same Python run: at the first step 109 tetrahedra rise above 11 (tetra 0 first: 7.15736 +
// 2.13855 x 1.8 = 11.0061), and tetra 0's two draws give the new home x 0x3ea46e00 and z
// 0xc1368ee2.
TEST_F(TriangleSceneTest, ATetrahedronAboveElevenMovesToTheBottomAndKeepsDrawingWhereItWas) {
  const Tetra before = scene_.tetras[0];
  Frame(kStart);  // lastStepTime is 0: the first frame steps
  const Tetra& t = scene_.tetras[0];
  EXPECT_EQ(Bits(t.home.x), 0x3ea46e00u);
  EXPECT_EQ(t.home.y, -11.0f);
  EXPECT_EQ(Bits(t.home.z), 0xc1368ee2u);
  EXPECT_EQ(t.position.x, before.position.x);
  EXPECT_EQ(t.position.y, before.home.y + before.speed * 1.8f);
  EXPECT_EQ(t.position.z, before.position.z + 0.01f);
  EXPECT_EQ(t.angle, before.angle + before.speed);
  int moved = 0;
  for (const Tetra& each : scene_.tetras) moved += each.home.y == -11.0f;
  EXPECT_EQ(moved, 109);

  // the case of a hand-made tetrahedron: home y 9 and speed 2 reach 12.6 and move
  Tetra& hand = scene_.tetras[1];
  hand.home = hand.position = Float3{3.0f, 9.0f, -12.0f};
  hand.speed = 2.0f;
  Frame(kStart + 34);  // the next step, 30 a second
  EXPECT_FLOAT_EQ(hand.position.y, 12.6f);
  EXPECT_EQ(hand.position.x, 3.0f);
  EXPECT_EQ(hand.home.y, -11.0f);
  Frame(kStart + 67);
  EXPECT_FLOAT_EQ(hand.position.y, -7.4f);
  EXPECT_EQ(hand.position.x, 3.0f);  // the new home x arrives only with the second flash
}

// After the first frame the field steps on a grid of 30 a second, each step taken from a quarter
// step before its place (8 ms, half a frame of a 60 fps play); a long gap is caught up, at most
// eight steps a frame.
TEST_F(TriangleSceneTest, StepsThirtyTimesASecondWhateverTheFrames) {
  struct Case {
    uint32_t at;  // ms since the first frame
    int steps;
  };
  const Case cases[] = {{10, 0}, {24, 0}, {25, 1}, {58, 0}, {59, 1}, {5000, GatedSteps::kMaxPerFrame}};
  Frame(kStart);
  for (const Case& c : cases) {
    float angle = scene_.tetras[5].angle;
    const float last = scene_.lastStepTime;
    Frame(kStart + c.at);
    for (int i = 0; i < c.steps; ++i) angle += scene_.tetras[5].speed;
    EXPECT_EQ(scene_.tetras[5].angle, angle) << c.at;
    EXPECT_EQ(scene_.lastStepTime, c.steps > 0 ? float(kStart + c.at) : last) << c.at;
  }
}

TEST_F(TriangleSceneTest, LightsAndWobbleFollowSceneTime) {
  Frame(kStart + 785);  // scene time 785 ms: the light reaches the middle, sin(1.57) = 1
  EXPECT_NEAR(scene_.light1[0], 0.0f, 1e-5);
  EXPECT_NEAR(scene_.wobbleX, 0.243399f, 1e-5);
  EXPECT_NEAR(scene_.wobbleY, 0.139718f, 1e-5);
  EXPECT_EQ(scene_.light2[0], 5.0f);
}

TEST_F(TriangleSceneTest, OpeningFlashFadesOverTenSteps) {
  Frame(kStart);
  EXPECT_FLOAT_EQ(scene_.flashLevel, 0.9f);  // the first picture carries 0.9
  for (int i = 1; i <= 9; ++i) Frame(kStart + 34 * i);  // a step a frame
  // ten decrements of 0.1f in single precision end just below 0: no overlay from then on
  EXPECT_LT(scene_.flashLevel, 0.0f);
  EXPECT_GT(scene_.flashLevel, -1e-6f);
  const float ended = scene_.flashLevel;
  Frame(kStart + 34 * 10);
  EXPECT_EQ(scene_.flashLevel, ended);
}

TEST_F(TriangleSceneTest, SecondFlashOnceAfter79000SnapsHomeAndPushesTheWobbleAhead) {
  for (uint32_t t = kStart; t <= 78990; t += 30) Frame(t);
  ASSERT_LE(scene_.flashLevel, 0.0f);
  Frame(79000);  // not yet
  EXPECT_TRUE(processState.tetrasFlashArmed);
  EXPECT_LE(scene_.flashLevel, 0.0f);

  Frame(79001);  // the step of 79000 taken: the snap, no step after it
  EXPECT_FALSE(processState.tetrasFlashArmed);
  EXPECT_EQ(scene_.flashLevel, 1.0f);
  EXPECT_EQ(processState.tetrasTimeOffset, 3000.0f);
  for (const Tetra& t : scene_.tetras) ASSERT_EQ(std::memcmp(&t.position, &t.home, sizeof(Float3)), 0);

  Frame(79040);  // scene time 79040 - 77701 + 3000
  EXPECT_FLOAT_EQ(scene_.flashLevel, 0.9f);
  EXPECT_NEAR(scene_.wobbleX, -0.182665f, 1e-5);
  EXPECT_NEAR(scene_.wobbleY, 0.368194f, 1e-5);
  EXPECT_NEAR(scene_.light1[0], -1.282889f, 1e-4);

  // once per run: a clock that passes 79000 again does not flash again
  for (uint32_t t = 79060; t < 79400; t += 30) Frame(t);
  ASSERT_LE(scene_.flashLevel, 0.0f);
  scene_.simulationSteps.Reset(0);  // the clock goes back, and that frame steps
  Frame(78000);
  Frame(79500);
  EXPECT_LE(scene_.flashLevel, 0.0f);
  EXPECT_EQ(processState.tetrasTimeOffset, 3000.0f);

  // a new run: both flashes again, the same field from the same generator state
  processState = ProcessState();
  SetRandomState(kSeed);
  scene_.Init();
  EXPECT_EQ(GetRandomState(), 3031800276u);
  Frame(kStart);
  EXPECT_FLOAT_EQ(scene_.flashLevel, 0.9f);
  for (uint32_t t = kStart + 30; t <= 79000; t += 30) Frame(t);
  Frame(79000);
  EXPECT_TRUE(processState.tetrasFlashArmed);
  Frame(79001);
  EXPECT_EQ(scene_.flashLevel, 1.0f);
  EXPECT_EQ(processState.tetrasTimeOffset, 3000.0f);
}

TEST(TetraMusicLevel, MeanOfBins23To115TimesFifty) {
  struct Case {
    const char* what;
    int from, to;  // bins set to `value`, inclusive
    float value;
    float level;
  };
  const Case cases[] = {
      {"silence", 0, -1, 0.0f, 0.0f},
      {"the whole band", 23, 115, 0.01f, 0.5f},
      {"everything", 0, 511, 0.01f, 0.5f},
      {"only below the band", 0, 22, 1.0f, 0.0f},
      {"only above the band", 116, 511, 1.0f, 0.0f},
      {"its first bin", 23, 23, 0.93f, 0.5f},
      {"its last bin", 115, 115, 0.93f, 0.5f},
  };
  for (const Case& c : cases) {
    std::vector<float> spectrum(512, 0.0f);
    for (int bin = c.from; bin <= c.to; ++bin) spectrum[bin] = c.value;
    EXPECT_NEAR(TetraMusicLevel(spectrum.data()), c.level, 1e-5) << c.what;
  }
}

// A turn of 120 degrees about (1, 1, 1) carries x to y, y to z and z to x: (x, y, z) becomes
// (z, x, y), worked out without the rotation formula.
TEST(TetraBatch, TurnsScalesAndPlacesEveryVertex) {
  Tetra turned{};
  turned.position = Float3{1.0f, 2.0f, 3.0f};
  turned.angle = 120.0f;
  turned.size = 1.0f;
  turned.pulse = 0.5f;  // 0.5 x level 0.4 + 0.8 = 1
  std::vector<float> batch;
  BuildTetraBatch({turned}, 0.4f, &batch);
  ASSERT_EQ(batch.size(), size_t(kTetraVertexCount * kTetraVertexFloats));
  for (int i = 0; i < kTetraVertexCount; ++i) {
    const float* in = kTetraVertices + i * kTetraVertexFloats;
    const float* out = batch.data() + i * kTetraVertexFloats;
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1], in[1]);
    const float normal[3] = {in[4], in[2], in[3]};
    const float position[3] = {1.0f + in[7], 2.0f + in[5], 3.0f + in[6]};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(out[2 + k], normal[k], 1e-5) << "vertex " << i;
      EXPECT_NEAR(out[5 + k], position[k], 1e-5) << "vertex " << i;
    }
  }

  // silent music: every tetrahedron at 0.8 of its size, whatever its pulse
  SetRandomState(kSeed);
  std::vector<Tetra> field(50);
  for (Tetra& t : field) t.Spawn();
  BuildTetraBatch(field, 0.0f, &batch);
  ASSERT_EQ(batch.size(), field.size() * kTetraVertexCount * kTetraVertexFloats);
  for (size_t j = 0; j < field.size(); ++j) {
    for (int i = 0; i < kTetraVertexCount; ++i) {
      const float* in = kTetraVertices + i * kTetraVertexFloats;
      const float* out = batch.data() + (j * kTetraVertexCount + i) * kTetraVertexFloats;
      const double reach = std::hypot(std::hypot(double(in[5]), double(in[6])), double(in[7]));
      const double dx = out[5] - field[j].position.x, dy = out[6] - field[j].position.y,
                   dz = out[7] - field[j].position.z;
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.8 * field[j].size * reach, 1e-4);
    }
  }
  SetRandomState(kRandomStartState);
}

}  // namespace
