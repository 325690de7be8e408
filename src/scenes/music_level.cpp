/*
 * Sends spectrum reads to a source installed by tests, or to the music system while none is set,
 * and averages a band of bins.
 */
#include "scenes/music_level.h"

namespace {
SpectrumSource source = nullptr;
}

void SetSpectrumSource(SpectrumSource replacement) { source = replacement; }

void ReadSpectrum(uint32_t time, float* values) {
  if (source) {
    source(time, values);
  } else {
    MusicSystem::GetSpectrumAt(time, values);
  }
}

float SpectrumLevel(const float* spectrum, int first, int last, float factor) {
  float sum = 0.0f;
  for (int bin = first; bin <= last; ++bin) sum += spectrum[bin];
  // Bins 2..4 holding 1, 2 and 3 sum to 6, so the mean is 6 / 3 = 2, then times factor.
  return sum / float(last - first + 1) * factor;
}
