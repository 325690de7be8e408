#include "geometry/tentacle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/random.h"

namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float FromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

void ExpectBits(const Float3& v, uint32_t x, uint32_t y, uint32_t z) {
  EXPECT_EQ(Bits(v.x), x) << v.x;
  EXPECT_EQ(Bits(v.y), y) << v.y;
  EXPECT_EQ(Bits(v.z), z) << v.z;
}

struct TentacleTest : ::testing::Test {
  void TearDown() override { SetRandomState(kRandomStartState); }
};

// The octopus's first tentacle, worked out independently in Python: the generator's wrapped
// step on unbounded integers, every float operation rounded to single precision with
// struct.pack, in the order of the build (seed 2537077822, six unused draws, then the tentacle).
TEST_F(TentacleTest, FirstOctopusTentacleBitForBit) {
  SetRandomState(2537077822u);
  for (int i = 0; i < 6; ++i) RandomFloat();
  const Tentacle t = BuildOctopusTentacle();
  EXPECT_EQ(GetRandomState(), 2981231712u);  // 14 draws
  ExpectBits(t.base, 0, 0, 0);
  EXPECT_EQ(t.length, 1.0f);
  ExpectBits(t.tip, 0x3f4fbbf6, 0x3e6c10c0, 0xbf2e90c3);
  ExpectBits(t.frequency, 0x3fb942e4, 0x3f9c8a2a, 0x3fe07636);
  ExpectBits(t.control0, 0x3ef10252, 0x3f3a103a, 0xbf34ff35);
  ExpectBits(t.control1, 0x3ed59644, 0xbf0e61ba, 0xbfdfb9fc);
  ASSERT_EQ(t.path.count, 2);
  ExpectBits(t.path.points[0], 0, 0, 0);
  ExpectBits(t.path.points[1], 0x3f4fbbf6, 0x3e6c10c0, 0xbf2e90c3);
  ExpectBits(t.path.controls[0], 0x3ef10252, 0x3f3a103a, 0xbf34ff35);
  ExpectBits(t.path.controls[1], 0x3ed59644, 0xbf0e61ba, 0xbfdfb9fc);
  ExpectBits(t.path.Evaluate(0.25f), 0x3e8a33fc, 0x3e6d94ad, 0xbf0e023d);
  ExpectBits(t.path.Evaluate(0.3f), 0x3e9ddedf, 0x3e62f2ef, 0xbf2919fd);

  const Tentacle second = BuildOctopusTentacle();  // draws on where the first stopped
  ExpectBits(second.tip, 0x3ed83234, 0xbf2f6a64, 0x3f57129a);
}

TEST_F(TentacleTest, RebuildingFromTheSameSeedGivesIdenticalTentacles) {
  auto build = [] {
    SetRandomState(2537077822u);
    std::vector<Tentacle> list;
    for (int i = 0; i < 12; ++i) list.push_back(BuildOctopusTentacle());
    return list;
  };
  const std::vector<Tentacle> a = build(), b = build();
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(std::memcmp(&a[i].control1, &b[i].control1, sizeof(Float3)), 0);
    EXPECT_EQ(std::memcmp(&a[i].frequency, &b[i].frequency, sizeof(Float3)), 0);
    // every octopus frequency lies in [1, 2], every tip in [-1, 1]
    for (float f : {a[i].frequency.x, a[i].frequency.y, a[i].frequency.z}) {
      EXPECT_GE(f, 1.0f);
      EXPECT_LE(f, 2.0f);
    }
    for (float c : {a[i].tip.x, a[i].tip.y, a[i].tip.z}) EXPECT_LE(std::fabs(c), 1.0f);
  }
}

// A jellyfish tentacle grows from its vertex along the normal; the draws it takes are the
// frequency (2.5 r), the two pull-ins and the two offsets: 11 in all.
TEST_F(TentacleTest, JellyfishTentacleTakesItsTipFromTheVertex) {
  const uint32_t seed = 2085004802u;
  SetRandomState(seed);
  const Tentacle t = BuildJellyfishTentacle({0.5f, 0.25f, 0}, {0, 1, 0});
  ExpectBits(t.base, Bits(0.5f), Bits(0.25f), 0);
  EXPECT_EQ(t.length, 2.0f);
  ExpectBits(t.tip, Bits(1.0f), Bits(2.5f), 0);

  SetRandomState(seed);
  float r[11];
  for (float& v : r) v = RandomFloat();
  const uint32_t afterEleven = GetRandomState();
  SetRandomState(seed);
  BuildJellyfishTentacle({0.5f, 0.25f, 0}, {0, 1, 0});
  EXPECT_EQ(GetRandomState(), afterEleven);
  EXPECT_EQ(t.frequency.z, 2.5f * r[0]);
  EXPECT_EQ(t.frequency.x, 2.5f * r[2]);
  // tip (1, 2.5, 0) normalised is (0.371, 0.928, 0): w = (0.629, 0.0715, 1)
  Float3 n = t.tip;
  normalize(n);
  const Float3 w(1.0f - n.x, 1.0f - n.y, 1.0f - n.z);
  EXPECT_EQ(t.control0.x, t.tip.x * r[3] + w.x * (2.0f * r[7] - 1.0f));
  EXPECT_EQ(t.control0.z, 0.0f * r[3] + w.z * (2.0f * r[5] - 1.0f));
  EXPECT_EQ(t.control1.y, t.tip.y * r[4] + w.y * (2.0f * r[9] - 1.0f));
}

// The random offset is weighted by 1 - the tip's direction, signed: a tip along -x doubles the
// x offset, a zero tip takes the full offset on every axis.
TEST_F(TentacleTest, ControlOffsetsAreWeightedByTheSignedTipDirection) {
  struct Case {
    Float3 position, normal;
    float wx, wy, wz;
  };
  const Case cases[] = {
      {{-0.5f, 0, 0}, {0, 0, 0}, 2.0f, 1.0f, 1.0f},  // tip (-1, 0, 0)
      {{0, 0, 0}, {0, 0, 0}, 1.0f, 1.0f, 1.0f},      // tip at the origin: no pull-in at all
      {{0, 0, 0.5f}, {0, 0, 0}, 1.0f, 1.0f, 0.0f},   // tip along +z: no offset along z
  };
  for (const Case& c : cases) {
    SetRandomState(2085004802u);
    float r[11];
    for (float& v : r) v = RandomFloat();
    SetRandomState(2085004802u);
    const Tentacle t = BuildJellyfishTentacle(c.position, c.normal);
    EXPECT_EQ(t.control0.x, t.tip.x * r[3] + c.wx * (2.0f * r[7] - 1.0f));
    EXPECT_EQ(t.control0.y, t.tip.y * r[3] + c.wy * (2.0f * r[6] - 1.0f));
    EXPECT_EQ(t.control0.z, t.tip.z * r[3] + c.wz * (2.0f * r[5] - 1.0f));
  }
}

TEST_F(TentacleTest, SwayMovesOnlyTheTipAndItsControl) {
  SetRandomState(2537077822u);
  std::vector<Tentacle> list = {BuildOctopusTentacle(), BuildOctopusTentacle()};
  AnimateTentacles(list, 0);
  for (const Tentacle& t : list) {
    ExpectBits(t.path.points[1], Bits(t.tip.x), Bits(t.tip.y), Bits(t.tip.z));
    ExpectBits(t.path.controls[1], Bits(t.control1.x), Bits(t.control1.y), Bits(t.control1.z));
  }
  AnimateTentacles(list, 1234);
  const float phi = float(1234 * 0.0009);
  for (const Tentacle& t : list) {
    const float sx = std::sin(phi * t.frequency.x), sz = std::sin(phi * t.frequency.z);
    EXPECT_EQ(t.path.points[1].x, t.tip.x + sx);
    EXPECT_EQ(t.path.points[1].z, t.tip.z + sz);
    EXPECT_EQ(t.path.controls[1].x, t.control1.x + sx);
    ExpectBits(t.path.points[0], 0, 0, 0);
    ExpectBits(t.path.controls[0], Bits(t.control0.x), Bits(t.control0.y), Bits(t.control0.z));
  }
  // the sway is a function of the time alone: going back gives the rest pose again
  AnimateTentacles(list, 0);
  EXPECT_EQ(list[0].path.points[1].x, list[0].tip.x);
  EXPECT_EQ(FromBits(Bits(list[1].path.controls[1].y)), list[1].control1.y);
}

}  // namespace
