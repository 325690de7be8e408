#include "geometry/random.h"

namespace {
uint32_t randomState = kRandomStartState;

// The C library's additive feedback generator as srand(1) leaves it: r[i] = r[i - 31] + r[i - 3]
// (mod 2^32), each value r >> 1, the table filled from the seed by 16807 x mod (2^31 - 1) and
// the first 310 values thrown away.
struct RuntimeRandState {
  uint32_t table[34];  // the last 34 values of r, as a ring
  int next = 0;        // where r[i] goes
  uint64_t drawn = 0;

  RuntimeRandState() { Reset(); }

  void Reset() {
    int64_t r[34];
    r[0] = 1;
    for (int i = 1; i < 31; ++i) {
      r[i] = (16807 * r[i - 1]) % 2147483647;
      if (r[i] < 0) r[i] += 2147483647;
    }
    for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
    for (int i = 0; i < 34; ++i) table[i] = uint32_t(r[i]);
    next = 0;  // r[34] overwrites r[0]
    for (int i = 0; i < 310; ++i) Next();
    drawn = 0;
  }

  uint32_t Next() {
    const uint32_t value = table[(next + 34 - 31) % 34] + table[(next + 34 - 3) % 34];
    table[next] = value;
    next = (next + 1) % 34;
    ++drawn;
    return value >> 1;
  }
};

RuntimeRandState runtimeRand;
}  // namespace

// Schrage's step for x' = 1588635695 x mod 4294967291 (q = 2, r = 1117695901), but a negative
// intermediate wraps modulo 2^32 instead of getting the modulus added: the demo's shapes are
// defined by this wrapped sequence, so it must stay exactly as it is.
float RandomFloat() {
  const uint32_t q = randomState / 2;
  const uint32_t b = randomState % 2;
  randomState = b * 1588635695u - q * 1117695901u;
  return float(double(randomState) / 4294967291.0);
}

void SetRandomState(uint32_t state) { randomState = state; }

uint32_t GetRandomState() { return randomState; }

int RuntimeRand() { return int(runtimeRand.Next()); }

void ResetRuntimeRand() { runtimeRand.Reset(); }

uint64_t RuntimeRandDrawn() { return runtimeRand.drawn; }
