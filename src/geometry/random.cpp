#include "geometry/random.h"

namespace {
uint32_t randomState = kRandomStartState;
}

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
