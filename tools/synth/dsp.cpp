#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace synth {

float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// --- Noise ---

uint32_t Rng::NextU32() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

float Rng::Next() { return float(NextU32() >> 8) * (2.0f / 16777216.0f) - 1.0f; }

// --- Oscillators ---

namespace {
// Residual of a unit step smoothed over one sample on each side (polyBLEP).
float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}
}  // namespace

float Oscillator::Next(Wave wave) {
  const float t = phase_;
  const float dt = increment_;
  float out = 0.0f;
  switch (wave) {
    case Wave::kSine:
      out = std::sin(kTwoPi * (t + offset_));
      break;
    case Wave::kSaw:
      out = 2.0f * t - 1.0f - PolyBlep(t, dt);
      break;
    case Wave::kSquare:
    case Wave::kTriangle: {
      float t2 = t + 0.5f;
      if (t2 >= 1.0f) t2 -= 1.0f;
      out = (t < 0.5f ? 1.0f : -1.0f) + PolyBlep(t, dt) - PolyBlep(t2, dt);
      if (wave == Wave::kTriangle) {
        // integrating the band-limited square gives a band-limited triangle; the leak keeps it
        // centred when the frequency changes
        triangle_ = 0.999f * triangle_ + 4.0f * dt * out;
        out = triangle_;
      }
      break;
    }
  }
  phase_ += dt;
  if (phase_ >= 1.0f) phase_ -= 1.0f;
  return out;
}

// --- Envelope ---

namespace {
// Per-sample factor that brings an exponential within 0.1 % of its target after `seconds`.
float ExpCoef(float seconds) {
  const float samples = std::max(1.0f, seconds * float(kSampleRate));
  return std::exp(std::log(0.001f) / samples);
}
}  // namespace

Adsr::Adsr(float attack, float decay, float sustain, float release, int64_t gateSamples)
    : attackStep_(1.0f / std::max(1.0f, attack * float(kSampleRate))),
      decayCoef_(ExpCoef(decay)),
      sustain_(sustain),
      releaseCoef_(ExpCoef(release)),
      gate_(gateSamples) {}

float Adsr::Next() {
  if (position_++ >= gate_ && stage_ != kDone) stage_ = kRelease;
  switch (stage_) {
    case kAttack:
      level_ += attackStep_;
      if (level_ >= 1.0f) {
        level_ = 1.0f;
        stage_ = kDecay;
      }
      break;
    case kDecay:
      level_ = sustain_ + (level_ - sustain_) * decayCoef_;
      break;
    case kRelease:
      level_ *= releaseCoef_;
      if (level_ < 1e-5f) {
        level_ = 0.0f;
        stage_ = kDone;
      }
      break;
    case kDone:
      break;
  }
  return level_;
}

// --- Filters ---

void Svf::Set(float cutoffHz, float resonance) {
  const float fc = std::clamp(cutoffHz, 10.0f, 0.45f * float(kSampleRate));
  g_ = std::tan(kPi * fc / float(kSampleRate));
  k_ = 2.0f - 2.0f * std::clamp(resonance, 0.0f, 0.98f);
  a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

Svf::Out Svf::Process(float in) {
  const float v3 = in - ic2_;
  const float v1 = a1_ * ic1_ + a2_ * v3;
  const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  return {v2, v1, in - k_ * v1 - v2};
}

void OnePole::Set(float cutoffHz) {
  coef_ = 1.0f - std::exp(-kTwoPi * cutoffHz / float(kSampleRate));
}

// --- Delay ---

StereoDelay::StereoDelay(int delaySamples, float feedback, float dampingHz)
    : left_(size_t(delaySamples), 0.0f), right_(size_t(delaySamples), 0.0f), feedback_(feedback) {
  dampLeft_.Set(dampingHz);
  dampRight_.Set(dampingHz);
}

void StereoDelay::Process(float inLeft, float inRight, float* outLeft, float* outRight) {
  const float delayedLeft = left_[size_t(position_)];
  const float delayedRight = right_[size_t(position_)];
  // mono sum enters on the left; each line feeds the other, so echoes alternate sides
  left_[size_t(position_)] = 0.5f * (inLeft + inRight) + feedback_ * dampRight_.Process(delayedRight);
  right_[size_t(position_)] = feedback_ * dampLeft_.Process(delayedLeft);
  if (++position_ == int(left_.size())) position_ = 0;
  *outLeft = delayedLeft;
  *outRight = delayedRight;
}

// --- Reverb ---

float Reverb::Allpass::Process(float in, float gain) {
  const float delayed = buffer[size_t(position)];
  const float written = in + gain * delayed;
  buffer[size_t(position)] = written;
  if (++position == int(buffer.size())) position = 0;
  return delayed - gain * written;
}

Reverb::Reverb(float decaySeconds, float dampingHz, int preDelaySamples)
    : preDelay_(size_t(std::max(1, preDelaySamples)), 0.0f) {
  // mutually prime lengths between 26 and 70 ms spread the echoes evenly
  static const int kLengths[kLines] = {1153, 1327, 1559, 1733, 1951, 2143, 2399, 3089};
  static const int kDiffusers[4] = {142, 379, 107, 277};
  for (int i = 0; i < kLines; ++i) {
    lines_[i].assign(size_t(kLengths[i]), 0.0f);
    // each pass through a line of d samples must lose 60 dB over decaySeconds
    gains_[i] = std::pow(0.001f, float(kLengths[i]) / (decaySeconds * float(kSampleRate)));
    damping_[i].Set(dampingHz);
  }
  for (int i = 0; i < 4; ++i) diffusers_[i].buffer.assign(size_t(kDiffusers[i]), 0.0f);
}

void Reverb::Process(float inLeft, float inRight, float* outLeft, float* outRight) {
  float in = preDelay_[size_t(preDelayPosition_)];
  preDelay_[size_t(preDelayPosition_)] = 0.5f * (inLeft + inRight);
  if (++preDelayPosition_ == int(preDelay_.size())) preDelayPosition_ = 0;
  for (Allpass& a : diffusers_) in = a.Process(in, 0.6f);

  float outs[kLines];
  float sum = 0.0f;
  for (int i = 0; i < kLines; ++i) {
    outs[i] = lines_[i][size_t(positions_[i])];
    sum += outs[i];
  }
  // Householder feedback: x - 2/N * sum(x) keeps the energy and mixes every line into every other
  const float mix = sum * (2.0f / float(kLines));
  for (int i = 0; i < kLines; ++i) {
    const float fed = damping_[i].Process((outs[i] - mix) * gains_[i]);
    lines_[i][size_t(positions_[i])] = fed + ((i & 1) ? -in : in);
    if (++positions_[i] == int(lines_[i].size())) positions_[i] = 0;
  }
  *outLeft = 0.35f * (outs[0] - outs[2] + outs[4] - outs[6]);
  *outRight = 0.35f * (outs[1] - outs[3] + outs[5] - outs[7]);
}

// --- Limiter ---

Limiter::Limiter(float ceiling, int lookahead, float releaseSeconds)
    : ceiling_(ceiling),
      lookahead_(std::max(1, lookahead)),
      releaseCoef_(1.0f - ExpCoef(releaseSeconds)),
      delayLeft_(size_t(lookahead_), 0.0f),
      delayRight_(size_t(lookahead_), 0.0f),
      smoothed_(size_t(lookahead_ + 1), 1.0f) {
  boxSum_ = double(lookahead_ + 1);
}

void Limiter::Process(float inLeft, float inRight, float* outLeft, float* outRight) {
  const size_t slot = size_t(frame_ % (lookahead_ + 1));
  const float peak = std::max(std::fabs(inLeft), std::fabs(inRight));
  const float required = peak > ceiling_ ? ceiling_ / peak : 1.0f;

  // the smallest gain any frame still inside the look-ahead window needs
  while (!window_.empty() && window_.back().second >= required) window_.pop_back();
  window_.emplace_back(frame_, required);
  while (window_.front().first < frame_ - lookahead_) window_.pop_front();
  const float windowMin = window_.front().second;

  // falls at once, recovers slowly; the box average over lookahead+1 frames then turns the fall
  // into a ramp that is complete when the loud frame leaves the delay line
  released_ = std::min(windowMin, released_ + (1.0f - released_) * releaseCoef_);
  boxSum_ += double(released_) - double(smoothed_[slot]);
  smoothed_[slot] = released_;
  const float gain = std::min(1.0f, float(boxSum_ / double(lookahead_ + 1)));
  minimumGain_ = std::min(minimumGain_, gain);

  const size_t delaySlot = size_t(frame_ % int64_t(delayLeft_.size()));
  const float delayedLeft = delayLeft_[delaySlot];
  const float delayedRight = delayRight_[delaySlot];
  delayLeft_[delaySlot] = inLeft;
  delayRight_[delaySlot] = inRight;
  ++frame_;
  *outLeft = delayedLeft * gain;
  *outRight = delayedRight * gain;
}

}  // namespace synth
