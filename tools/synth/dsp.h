// The synthesizer's building blocks: band-limited oscillators, envelopes, a resonant filter,
// noise, a stereo delay, a reverb and a look-ahead limiter, all at one fixed sample rate.
// It does NOT know about notes, instruments, tracks or files; and nothing here reads a clock or
// a system random source, so the same calls give the same samples on every run.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

float MidiToHz(float note);  // 69 = A4 = 440 Hz

// xorshift32: the same noise everywhere, independent of the C library's rand().
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  uint32_t NextU32();
  float Next();  // uniform in [-1, 1)

 private:
  uint32_t state_;
};

enum class Wave { kSine, kSaw, kSquare, kTriangle };

// Phase-accumulator oscillator; saw and square get a polyBLEP correction at their steps so the
// high notes do not fold back as audible aliases.
class Oscillator {
 public:
  void SetFrequency(float hz) { increment_ = hz / float(kSampleRate); }
  void SetPhase(float phase) { phase_ = phase - float(int(phase)); }
  // Phase modulation in cycles, added to the sine only (for FM voices); the running phase stays.
  void SetPhaseOffset(float cycles) { offset_ = cycles; }
  float Next(Wave wave);

 private:
  float phase_ = 0.0f;
  float offset_ = 0.0f;
  float increment_ = 0.0f;
  float triangle_ = 0.0f;  // leaky integral of the square
};

// Linear attack, exponential decay to the sustain level, exponential release after the gate.
// Times in seconds; the curves reach within 0.1 % of their target after the stated time.
class Adsr {
 public:
  Adsr(float attack, float decay, float sustain, float release, int64_t gateSamples);
  float Next();
  bool Done() const { return stage_ == kDone; }

 private:
  enum Stage { kAttack, kDecay, kRelease, kDone };
  Stage stage_ = kAttack;
  float level_ = 0.0f;
  float attackStep_;
  float decayCoef_;
  float sustain_;
  float releaseCoef_;
  int64_t gate_;
  int64_t position_ = 0;
};

// Trapezoidal state-variable filter: low, band and high outputs of one 12 dB/octave section.
// resonance 0 is flat, towards 1 it rings.
class Svf {
 public:
  void Set(float cutoffHz, float resonance);
  struct Out {
    float low, band, high;
  };
  Out Process(float in);

 private:
  float g_ = 0.1f, k_ = 1.4f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f;
  float ic1_ = 0.0f, ic2_ = 0.0f;
};

// One-pole lowpass for damping and smoothing.
class OnePole {
 public:
  void Set(float cutoffHz);
  float Process(float in) {
    state_ += coef_ * (in - state_);
    return state_;
  }

 private:
  float coef_ = 1.0f;
  float state_ = 0.0f;
};

// Ping-pong delay: the left input echoes right, then left, each echo darker than the last.
class StereoDelay {
 public:
  StereoDelay(int delaySamples, float feedback, float dampingHz);
  void Process(float inLeft, float inRight, float* outLeft, float* outRight);

 private:
  std::vector<float> left_, right_;
  int position_ = 0;
  float feedback_;
  OnePole dampLeft_, dampRight_;
};

// Feedback delay network of eight lines mixed by a Householder matrix, with input diffusion and
// damping in the loop: a smooth hall without the metallic ring of a few combs.
class Reverb {
 public:
  Reverb(float decaySeconds, float dampingHz, int preDelaySamples);
  void Process(float inLeft, float inRight, float* outLeft, float* outRight);

 private:
  static constexpr int kLines = 8;
  std::vector<float> lines_[kLines];
  int positions_[kLines] = {};
  float gains_[kLines];
  OnePole damping_[kLines];
  std::vector<float> preDelay_;
  int preDelayPosition_ = 0;
  struct Allpass {
    std::vector<float> buffer;
    int position = 0;
    float Process(float in, float gain);
  };
  Allpass diffusers_[4];
};

// Look-ahead peak limiter: the signal leaves `lookahead` samples late, and the gain has already
// ramped down to what the coming peak needs, so no output sample exceeds the ceiling.
class Limiter {
 public:
  Limiter(float ceiling, int lookahead, float releaseSeconds);
  // Takes one stereo frame, returns the frame from `lookahead` samples ago, limited.
  void Process(float inLeft, float inRight, float* outLeft, float* outRight);
  int Latency() const { return lookahead_; }
  float MinimumGain() const { return minimumGain_; }  // the deepest reduction so far

 private:
  float ceiling_;
  int lookahead_;
  float releaseCoef_;
  std::vector<float> delayLeft_, delayRight_;
  std::vector<float> smoothed_;  // ring of the released gains the box filter averages
  std::deque<std::pair<int64_t, float>> window_;  // sliding minimum of required gains
  int64_t frame_ = 0;
  float released_ = 1.0f;
  double boxSum_ = 0.0;
  float minimumGain_ = 1.0f;
};

}  // namespace synth
