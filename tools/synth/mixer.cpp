/*
 * Renders notes, sorted by start sample, into one interleaved stereo float buffer of
 * range.sampleCount frames. Time advances in blocks of 256 samples, and each instrument owns a
 * block-sized stripe in left and right where its voices add their output. New voices start at
 * their offset inside the block, and voices that report silence are dropped. Then, sample by
 * sample, each stripe is ducked after kicks, panned, and summed into dry, delay and reverb buses;
 * the echo also feeds the reverb. The sum passes the gates, the end fade and the look-ahead
 * limiter before it is stored. Limiter, delay, reverb and duck state carry from block to block, so
 * blocks must run in order.
 */
#include "mixer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "dsp.h"

namespace synth {

namespace {

constexpr int kBlock = 256;
constexpr int kTracks = int(Instrument::kCount);

struct Track {
  float gain;
  // Pan turns down only the opposite side: left gain is min(1, 1 - pan) and right gain is min(1, 1
  // + pan), so 0.25 keeps the right at full and the left at 0.75.
  float pan;     // -1 left .. 1 right
  // The reverb and delay sends are fractions of the track's panned and ducked signal.
  float reverb;  // send levels
  float delay;
  // The track's gain falls by duck times the kick's shaped velocity; at the peak of a
  // full-velocity kick, the bass's 0.75 leaves about 27 % of its gain.
  float duck;    // how deep the kick pushes the track down
};

// One row per instrument, in the order of the Instrument enum.
const Track kMix[kTracks] = {
    /* kick    */ {0.90f, 0.00f, 0.02f, 0.00f, 0.00f},
    /* snare   */ {0.65f, 0.05f, 0.25f, 0.00f, 0.00f},
    /* clap    */ {0.70f, -0.05f, 0.30f, 0.05f, 0.00f},
    /* hat     */ {0.55f, 0.25f, 0.05f, 0.00f, 0.30f},
    /* openhat */ {0.45f, -0.25f, 0.10f, 0.05f, 0.40f},
    /* shaker  */ {0.60f, -0.35f, 0.15f, 0.15f, 0.30f},
    /* crash   */ {0.45f, 0.00f, 0.30f, 0.00f, 0.00f},
    /* bass    */ {0.50f, 0.00f, 0.00f, 0.00f, 0.75f},
    /* sub     */ {0.45f, 0.00f, 0.00f, 0.00f, 0.60f},
    /* pad     */ {0.40f, 0.00f, 0.45f, 0.10f, 0.60f},
    /* lead    */ {0.48f, 0.10f, 0.30f, 0.30f, 0.35f},
    /* bell    */ {0.38f, -0.20f, 0.50f, 0.45f, 0.20f},
    /* pluck   */ {0.45f, 0.30f, 0.25f, 0.35f, 0.45f},
    /* stab    */ {0.45f, 0.00f, 0.40f, 0.25f, 0.00f},
    /* riser   */ {0.35f, 0.00f, 0.35f, 0.10f, 0.00f},
    /* impact  */ {0.80f, 0.00f, 0.25f, 0.00f, 0.00f},
    /* air     */ {0.60f, 0.00f, 0.12f, 0.00f, 0.00f},
};

constexpr float kDelayReturn = 0.55f;
constexpr float kReverbReturn = 0.6f;
// The delay and reverb returns are added to the dry sum, then everything is scaled by kMasterGain
// before the gates, fade and limiter.
constexpr float kMasterGain = 0.75f;

struct Playing {
  std::unique_ptr<Voice> voice;
  // The instrument index, which selects the stripe the voice renders into.
  int track;
};

}  // namespace

std::vector<float> RenderMix(const std::vector<Note>& notes, const Gates& gates, const RenderRange& range,
                             RenderStats* stats, const std::function<void(double)>& progress) {
  RenderStats local;
  // With stats null, a local copy collects the figures; either way they start from zero.
  RenderStats& st = stats ? *stats : local;
  st = RenderStats();

  Limiter limiter(kCeiling, 132, 0.12f);  // 3 ms look-ahead
  // echoes a dotted eighth apart at 140 BPM; sections differ from 140 by under 2 %
  StereoDelay delay(int(0.75 * 60.0 / 140.0 * kSampleRate), 0.38f, 3500.0f);
  Reverb reverb(3.0f, 5200.0f, 1100);

  // the kick's push on the other tracks: 3 ms down, then back over about 100 ms
  std::vector<float> duckShape(size_t(0.6 * kSampleRate));
  for (size_t k = 0; k < duckShape.size(); ++k) {
    const float seconds = float(k) / float(kSampleRate);
    // At 1.5 ms the shape is 0.5 * e^-0.015, about 0.49; near 3 ms it peaks at about 0.97; at 0.3
    // s it is about 0.05.
    duckShape[k] = std::min(1.0f, seconds / 0.003f) * std::exp(-seconds / 0.1f);
  }
  // Starting past the end of the shape means nothing is ducked before the first kick.
  int64_t sinceKick = int64_t(duckShape.size());
  float kickVelocity = 0.0f;

  // The limiter's output lags its input by this many samples; the output index j subtracts it, so
  // the first latency outputs are dropped.
  const int64_t latency = limiter.Latency();
  const int64_t first = range.firstSample;
  const int64_t end = first + range.sampleCount + latency;  // the limiter's delay is rendered past the end
  std::vector<float> out(size_t(range.sampleCount) * 2, 0.0f);

  std::vector<float> left(size_t(kTracks * kBlock)), right(size_t(kTracks * kBlock));
  std::vector<Playing> playing;
  std::vector<std::pair<int, float>> kicks;  // offset in the block, velocity
  // Binary search over notes sorted by start; notes starting before firstSample are skipped, so an
  // excerpt never contains a voice already sounding.
  size_t next = size_t(std::lower_bound(notes.begin(), notes.end(), first,
                                        [](const Note& n, int64_t s) { return n.start < s; }) -
                       notes.begin());
  double reported = 0.0;
  size_t gate = 0;
  // The ramp is clamped to at least one sample so the division stays finite when gates.length is
  // 0; 176 samples is 4 ms at 44.1 kHz.
  const int64_t gateRamp = std::max<int64_t>(1, std::min<int64_t>(gates.length, 176));  // 4 ms down

  for (int64_t b0 = first; b0 < end; b0 += kBlock) {
    const int n = int(std::min<int64_t>(kBlock, end - b0));
    std::fill(left.begin(), left.end(), 0.0f);
    std::fill(right.begin(), right.end(), 0.0f);

    // voices already sounding, then the ones that start inside this block
    for (size_t v = 0; v < playing.size();) {
      Playing& p = playing[v];
      if (p.voice->Render(&left[size_t(p.track * kBlock)], &right[size_t(p.track * kBlock)], n)) {
        ++v;
      } else {
        // Swap-and-pop removal changes the order, which does not matter because each voice only
        // adds into its track's stripe.
        playing[v] = std::move(playing.back());
        playing.pop_back();
      }
    }
    kicks.clear();
    for (; next < notes.size() && notes[next].start < b0 + n; ++next) {
      const Note& note = notes[next];
      const int offset = int(note.start - b0);
      const int track = int(note.instrument);
      std::unique_ptr<Voice> voice = MakeVoice(note);
      const size_t base = size_t(track * kBlock + offset);
      // A new voice renders from its offset to the end of the block, and is kept only if it
      // reports it is still sounding.
      if (voice->Render(&left[base], &right[base], n - offset)) playing.push_back({std::move(voice), track});
      // Kick velocity is capped at 1 so the duck can never push a gain below 1 - duck.
      if (note.instrument == Instrument::kKick) kicks.emplace_back(offset, std::min(1.0f, note.velocity));
    }
    st.mostVoices = std::max(st.mostVoices, int(playing.size()));

    size_t kick = 0;
    for (int i = 0; i < n; ++i) {
      // When several kicks share an offset, the last one's velocity wins.
      while (kick < kicks.size() && kicks[kick].first == i) {
        sinceKick = 0;
        kickVelocity = kicks[kick++].second;
      }
      const float duck = sinceKick < int64_t(duckShape.size()) ? duckShape[size_t(sinceKick)] * kickVelocity : 0.0f;
      ++sinceKick;

      float dryL = 0.0f, dryR = 0.0f, revL = 0.0f, revR = 0.0f, delL = 0.0f, delR = 0.0f;
      for (int t = 0; t < kTracks; ++t) {
        const Track& m = kMix[t];
        const float g = m.gain * (1.0f - m.duck * duck);
        const float l = left[size_t(t * kBlock + i)] * g * std::min(1.0f, 1.0f - m.pan);
        const float r = right[size_t(t * kBlock + i)] * g * std::min(1.0f, 1.0f + m.pan);
        dryL += l;
        dryR += r;
        revL += l * m.reverb;
        revR += r * m.reverb;
        delL += l * m.delay;
        delR += r * m.delay;
      }
      float echoL, echoR, roomL, roomR;
      delay.Process(delL, delR, &echoL, &echoR);
      // A quarter of the echo goes on into the reverb, so echoes get the room as well.
      reverb.Process(revL + 0.25f * echoL, revR + 0.25f * echoR, &roomL, &roomR);
      float mixL = (dryL + kDelayReturn * echoL + kReverbReturn * roomL) * kMasterGain;
      float mixR = (dryR + kDelayReturn * echoR + kReverbReturn * roomR) * kMasterGain;

      const int64_t s = b0 + i;
      while (gate < gates.samples.size() && gates.samples[gate] <= s) ++gate;
      // gates.samples must be ascending. Within gates.length samples before each gate sample, the
      // gain moves from 1 to depth over gateRamp samples and holds there, then returns to 1 at the
      // gate sample itself. Example: with length 441 and depth 0.2, the gain is 1 at 441 samples
      // before the gate and 0.2 from 265 samples before.
      if (gate < gates.samples.size() && gates.samples[gate] - s <= gates.length) {
        const int64_t into = gates.length - (gates.samples[gate] - s);
        const float x = std::min(1.0f, float(into) / float(gateRamp));
        const float g = 1.0f + (gates.depth - 1.0f) * x;
        mixL *= g;
        mixR *= g;
      }
      const int64_t untilEnd = first + range.sampleCount - s;
      if (range.fadeOutSamples > 0 && untilEnd < range.fadeOutSamples) {
        // During the latency tail untilEnd is negative and clamps to 0; halfway through the fade
        // the gain is 0.25.
        const float x = std::max(0.0f, float(untilEnd) / float(range.fadeOutSamples));
        mixL *= x * x;
        mixR *= x * x;
      }
      if (std::max(std::fabs(mixL), std::fabs(mixR)) > st.peakBeforeLimiter) {
        st.peakBeforeLimiter = std::max(std::fabs(mixL), std::fabs(mixR));
        // The time is in milliseconds of the output track, e.g. sample 44100 gives 1000 ms.
        st.peakBeforeLimiterMs = double(s) * 1000.0 / double(kSampleRate);
      }

      float outL, outR;
      limiter.Process(mixL, mixR, &outL, &outR);
      const int64_t j = s - latency - first;
      // Only outputs that land inside the requested range are stored and counted toward the
      // after-limiter peak.
      if (j >= 0 && j < range.sampleCount) {
        out[size_t(2 * j)] = outL;
        out[size_t(2 * j + 1)] = outR;
        st.peakAfterLimiter = std::max({st.peakAfterLimiter, std::fabs(outL), std::fabs(outR)});
      }
    }
    // The fraction includes the latency tail; progress is reported at most once per 5 % step.
    const double done = double(b0 + n - first) / double(end - first);
    if (progress && done - reported >= 0.05) {
      progress(done);
      reported = done;
    }
  }
  // The limiter's lowest gain over the whole render is reported as the deepest gain reduction.
  st.deepestGainReduction = limiter.MinimumGain();
  return out;
}

}  // namespace synth
