#include "geometry/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// A second, plain statement of the step: the full signed product, then the residue modulo 2^32.
uint32_t ReferenceStep(uint32_t state) {
  const int64_t value = int64_t(state % 2) * 1588635695 - int64_t(state / 2) * 1117695901;
  return uint32_t(uint64_t(value) & 0xFFFFFFFFu);
}

struct RandomFixture : ::testing::Test {
  void TearDown() override { SetRandomState(kRandomStartState); }
};

// States and float bit patterns worked out with Python's unbounded integers:
//   s = (b * 1588635695 - q * 1117695901) % 2**32;  struct.pack('>f', s / 4294967291)
TEST_F(RandomFixture, FirstDrawsFromTheStartStateAndBothSceneSeeds) {
  struct Case {
    uint32_t seed;
    uint32_t states[3];
    uint32_t floatBits[3];
  };
  const Case cases[] = {
      {93186752, {419357728u, 2969443376u, 4238472008u}, {0x3dc7f721, 0x3f30fe1c, 0x3f7ca1f3}},
      {2537077822u, {2812351997u, 604227689u, 3362793547u}, {0x3f27a116, 0x3e100f22, 0x3f487028}},
      {2085004802u, {1106930019u, 3844364450u, 2484171603u}, {0x3e83f4d3, 0x3f652459, 0x3f141173}},
  };
  for (const Case& c : cases) {
    SetRandomState(c.seed);
    for (int i = 0; i < 3; ++i) {
      const float r = RandomFloat();
      EXPECT_EQ(GetRandomState(), c.states[i]) << "seed " << c.seed << " draw " << i;
      EXPECT_EQ(Bits(r), c.floatBits[i]) << "seed " << c.seed << " draw " << i << " value " << r;
    }
  }
}

TEST_F(RandomFixture, TheProgramStartsAtTheFixedState) {
  // no test in this process draws before this one reads it, unless run out of order: the
  // fixture puts the start state back after every test
  EXPECT_EQ(GetRandomState(), kRandomStartState);
  EXPECT_EQ(kRandomStartState, 93186752u);
}

TEST_F(RandomFixture, FirstStepWrapsInsteadOfAddingTheModulus) {
  // 0 - 46593376 * 1117695901 is negative: wrapping gives 419357728, adding 4294967291 to the
  // residue would give 358731858
  SetRandomState(kRandomStartState);
  RandomFloat();
  EXPECT_EQ(GetRandomState(), 419357728u);
  EXPECT_NE(GetRandomState(), 358731858u);
}

TEST_F(RandomFixture, LongRunMatchesThePlainStatement) {
  for (uint32_t seed : {93186752u, 2537077822u, 2085004802u, 1u, 0xFFFFFFFFu}) {
    SetRandomState(seed);
    uint32_t expected = seed;
    for (int i = 0; i < 20000; ++i) {
      expected = ReferenceStep(expected);
      const float r = RandomFloat();
      ASSERT_EQ(GetRandomState(), expected) << "seed " << seed << " step " << i;
      ASSERT_EQ(r, float(static_cast<long double>(expected) / 4294967291.0L));
      ASSERT_GE(r, 0.0f);
      ASSERT_LE(r, 1.0f);
    }
  }
}

TEST_F(RandomFixture, EdgeStates) {
  SetRandomState(0);  // a fixed point: zero forever
  EXPECT_EQ(RandomFloat(), 0.0f);
  EXPECT_EQ(GetRandomState(), 0u);

  // predecessors of the five states at or above the modulus (found by inverting the step):
  // each lands there and draws exactly 1.0
  struct Case {
    uint32_t from, to;
  };
  const Case cases[] = {{3232598409u, 4294967291u}, {3454170536u, 4294967292u},
                        {443144254u, 4294967293u},  {2789454155u, 4294967294u},
                        {3011026282u, 4294967295u}};
  for (const Case& c : cases) {
    SetRandomState(c.from);
    EXPECT_EQ(RandomFloat(), 1.0f) << c.from;
    EXPECT_EQ(GetRandomState(), c.to);
  }
}

}  // namespace

namespace {

// The C runtime's own rand() in this process has drawn nothing yet when the test starts only if
// nothing else called it; srand(1) puts it back where a program starts, which is what the
// sequence of our own must give.
TEST(RuntimeRandTest, GivesTheSequenceOfAnUnseededRandAndStartsOverOnReset) {
  std::srand(1);
  ResetRuntimeRand();
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(RuntimeRand(), std::rand()) << "value " << i;
  EXPECT_EQ(RuntimeRandDrawn(), 100000u);

  ResetRuntimeRand();
  std::srand(1);
  EXPECT_EQ(RuntimeRandDrawn(), 0u);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(RuntimeRand(), std::rand()) << "value " << i << " after a reset";
  ResetRuntimeRand();
}

}  // namespace
