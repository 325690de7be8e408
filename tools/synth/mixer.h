// The mixing desk: plays a note list through one track per instrument (gain, pan, sends to a
// ping-pong delay and a reverb, ducking under the kick), sums, and limits the master below its
// ceiling. Renders in fixed blocks, single-threaded, so the output depends only on the notes.
// It does NOT encode or write files.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "instruments.h"

namespace synth {

constexpr float kCeiling = 0.77f;  // -2.27 dBFS: leaves room for the MP3 encoder's overshoot

struct RenderRange {
  int64_t firstSample = 0;
  int64_t sampleCount = 0;
  int64_t fadeOutSamples = 0;  // the last samples of the range fade to silence
};

// Before each of these samples the whole mix ducks for a moment (tails and reverb included) and
// comes back at full level on the sample itself: the breath before a drop that makes the hit on
// a cue stand out against what rang before it.
struct Gates {
  std::vector<int64_t> samples;  // ascending
  int64_t length = 0;            // how long before the sample the dip starts
  float depth = 1.0f;            // gain at the bottom of the dip
};

struct RenderStats {
  float peakBeforeLimiter = 0.0f;
  double peakBeforeLimiterMs = 0.0;  // where it is: the moment the limiter works hardest
  float peakAfterLimiter = 0.0f;
  float deepestGainReduction = 1.0f;  // smallest limiter gain, 1 = never limited
  int mostVoices = 0;
};

// Interleaved stereo floats. `notes` must be sorted by start; notes starting before the range
// are skipped. `progress` (may be empty) is told the fraction done now and then.
std::vector<float> RenderMix(const std::vector<Note>& notes, const Gates& gates, const RenderRange& range,
                             RenderStats* stats, const std::function<void(double)>& progress);

}  // namespace synth
