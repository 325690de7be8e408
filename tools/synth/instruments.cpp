/*
 * Turns one Note into a Voice that adds its own sound into a stereo block. MakeVoice picks the
 * class from the note's instrument. Each constructor derives frequencies, envelope times and a
 * length in samples from pitch, velocity, shapeA, shapeB and seed. Render then steps oscillators,
 * noise, filters and Decay envelopes one sample at a time, always adding into left and right
 * rather than overwriting. Most voices keep a sample counter t_ across calls, and Render still
 * fills the whole block it is given in the call where it first reports false. Wherever a voice
 * reads shapeA or shapeB, a value of zero or less selects a built-in default, except BassVoice's
 * shapeB, which is used as given.
 */
#include "instruments.h"

#include <algorithm>
#include <cmath>

#include "dsp.h"

namespace synth {

// The table is indexed by the enum's value, so the names must stay in the enum's order; the
// static_assert checks only that the two counts match.
const char* InstrumentName(Instrument instrument) {
  static const char* const kNames[] = {"kick", "snare", "clap", "hat",  "openhat", "shaker",
                                       "crash", "bass", "sub", "pad", "lead",    "bell",
                                       "pluck", "stab", "riser", "impact", "air"};
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == size_t(Instrument::kCount), "one name each");
  return kNames[size_t(instrument)];
}

namespace {

// Duration of one sample in seconds; adding hz * kSeconds to a phase each sample advances it hz
// cycles per second.
constexpr float kSeconds = 1.0f / float(kSampleRate);
constexpr int kControlPeriod = 16;  // filter coefficients are refreshed every 16 samples

// Exponential decay by repeated multiplication: exp() once, not once per sample.
class Decay {
 public:
  // The per-sample factor is exp(-1 / (kSampleRate * tau)), so the value reaches 1/e of start
  // after tau seconds; at 44.1 kHz and tau 0.2 s the factor is about 0.999887. A tau below 0.1 ms,
  // including zero or a negative value, is raised to 0.1 ms so the division stays finite.
  Decay(float start, float timeConstantSeconds)
      : value_(start), coef_(std::exp(-kSeconds / std::max(1e-4f, timeConstantSeconds))) {}
  // Returns the value before scaling it, so the first call yields start exactly and the decay
  // begins on the second sample.
  float Next() {
    const float v = value_;
    value_ *= coef_;
    return v;
  }

 private:
  float value_;
  float coef_;
};

// Six detuned square waves: the inharmonic cluster of analogue cymbals and hats.
class Metal {
 public:
  // Every frequency is multiplied by scale (1.55 for the hats, 2.3 for the crash), and the six
  // start at phases 0, 0.17 … 0.85 instead of all together.
  explicit Metal(float scale) {
    static const float kFrequencies[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
    for (int i = 0; i < 6; ++i) {
      oscillators_[i].SetFrequency(kFrequencies[i] * scale);
      oscillators_[i].SetPhase(0.17f * float(i));
    }
  }
  float Next() {
    float sum = 0.0f;
    for (Oscillator& o : oscillators_) sum += o.Next(Wave::kSquare);
    return sum * (1.0f / 6.0f);
  }

 private:
  Oscillator oscillators_[6];
};

// --- Drums ---

class KickVoice : public Voice {
 public:
  // Pitch is 43 Hz plus two decaying offsets, 120 Hz over 30 ms and 420 Hz over 4 ms, so the hit
  // starts near 583 Hz and drops toward 43 Hz. shapeA stretches only the body's 0.2 s decay, not
  // the 1.5 s length.
  explicit KickVoice(const Note& n)
      : velocity_(n.velocity),
        body_(1.0f, 0.20f * (n.shapeA > 0.0f ? n.shapeA : 1.0f)),
        sweep_(120.0f, 0.030f),
        snap_(420.0f, 0.004f),
        click_(0.35f, 0.0018f),
        noise_(n.seed) {
    // The click is noise through a 6 kHz one-pole filter, fading over 1.8 ms from a level of 0.35.
    clickFilter_.Set(6000.0f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      const float hz = 43.0f + sweep_.Next() + snap_.Next();
      phase_ += hz * kSeconds;
      // Even at the 583 Hz start the phase step is a small fraction of a cycle, so a single
      // subtraction always wraps it back below 1.
      if (phase_ >= 1.0f) phase_ -= 1.0f;
      const float body = std::sin(kTwoPi * phase_) * body_.Next();
      const float click = clickFilter_.Process(noise_.Next()) * click_.Next();
      // tanh soft-clips the sum of body and click; 0.78 trims the saturated level before velocity
      // scales it.
      const float out = std::tanh(1.8f * (body + click)) * 0.78f * velocity_;
      left[i] += out;
      right[i] += out;
    }
    // The kick ends after 1.5 s of samples, whatever shapeA did to its decay.
    return t_ < kSampleRate * 3 / 2;
  }

 private:
  float velocity_;
  Decay body_, sweep_, snap_, click_;
  Rng noise_;
  OnePole clickFilter_;
  float phase_ = 0.0f;
  int t_ = 0;
};

class SnareVoice : public Voice {
 public:
  // Two sine tones at 188 and 331 Hz plus filtered noise. Scale stretches every decay and the 0.9
  // s length together, so shapeA 2 gives a 1.8 s snare with decays twice as long.
  explicit SnareVoice(const Note& n)
      : velocity_(n.velocity),
        tone1_(0.55f, 0.085f * Scale(n)),
        tone2_(0.30f, 0.055f * Scale(n)),
        noiseEnv_(0.75f, 0.15f * Scale(n)),
        noise_(n.seed),
        length_(int(0.9f * Scale(n) * float(kSampleRate))) {
    o1_.SetFrequency(188.0f);
    o2_.SetFrequency(331.0f);
    high_.Set(1100.0f, 0.1f);
    low_.Set(9000.0f, 0.0f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      const float tone = o1_.Next(Wave::kSine) * tone1_.Next() + o2_.Next(Wave::kSine) * tone2_.Next();
      // Only the high-pass's high output reaches the low-pass, leaving the noise band between 1100
      // and 9000 Hz.
      const float n = low_.Process(high_.Process(noise_.Next()).high).low;
      const float out = (tone + n * noiseEnv_.Next()) * velocity_;
      left[i] += out;
      right[i] += out;
    }
    return t_ < length_;
  }

 private:
  // A shapeA above zero stretches the snare; anything else means 1.
  static float Scale(const Note& n) { return n.shapeA > 0.0f ? n.shapeA : 1.0f; }
  float velocity_;
  Oscillator o1_, o2_;
  Decay tone1_, tone2_, noiseEnv_;
  Rng noise_;
  Svf high_, low_;
  int length_;
  int t_ = 0;
};

class ClapVoice : public Voice {
 public:
  // Two band-passes, at 1500 and 4200 Hz, both take the same noise sample, and their outputs are
  // summed with weights 1.6 and 0.6.
  explicit ClapVoice(const Note& n) : velocity_(n.velocity), noise_(n.seed) {
    band_.Set(1500.0f, 0.35f);
    air_.Set(4200.0f, 0.2f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      const float time = float(t_) * kSeconds;
      // three quick hands then the room: the bursts 11 ms apart are what makes it a clap
      float env = std::exp(-time / 0.14f) * 0.7f;
      // Burst b starts 11 * b ms in and decays over 5.5 ms. The envelope is the largest of the
      // bursts and the 0.14 s room tail: at 11 ms burst 1 gives 1.0 while the room gives about
      // 0.65.
      for (int b = 0; b < 3; ++b) {
        const float since = time - 0.011f * float(b);
        if (since >= 0.0f) env = std::max(env, std::exp(-since / 0.0055f));
      }
      const float raw = noise_.Next();
      const float out = (band_.Process(raw).band * 1.6f + air_.Process(raw).band * 0.6f) * env * velocity_;
      left[i] += out;
      right[i] += out;
    }
    // The clap ends after one second of samples.
    return t_ < kSampleRate;
  }

 private:
  float velocity_;
  Rng noise_;
  Svf band_, air_;
  int t_ = 0;
};

class HatVoice : public Voice {
 public:
  // The length is eight of the unscaled decay times, where the envelope has fallen to e^-8 (about
  // 0.03 %): 0.28 s for the closed hat's 35 ms and 1.6 s for the open hat's 0.2 s. shapeA
  // stretches the envelope but not this length.
  HatVoice(const Note& n, float decaySeconds)
      : velocity_(n.velocity),
        metal_(1.55f),
        env_(1.0f, decaySeconds * (n.shapeA > 0.0f ? n.shapeA : 1.0f)),
        noise_(n.seed),
        length_(int(decaySeconds * 8.0f * float(kSampleRate))) {
    high_.Set(7200.0f, 0.15f);
    body_.Set(4300.0f, 0.35f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      // The metal cluster and noise are mixed 55/45, then split into a 7200 Hz high-pass and a
      // 4300 Hz band-pass that are summed with weights 0.8 and 0.7.
      const float raw = 0.55f * metal_.Next() + 0.45f * noise_.Next();
      const float out = (high_.Process(raw).high * 0.8f + body_.Process(raw).band * 0.7f) * env_.Next() * velocity_;
      left[i] += out;
      right[i] += out;
    }
    return t_ < length_;
  }

 private:
  float velocity_;
  Metal metal_;
  Decay env_;
  Rng noise_;
  Svf high_, body_;
  int length_;
  int t_ = 0;
};

class ShakerVoice : public Voice {
 public:
  explicit ShakerVoice(const Note& n) : velocity_(n.velocity), env_(1.0f, 0.055f), noise_(n.seed) {
    band_.Set(3500.0f, 0.45f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      // A linear 4 ms fade-in (about 176 samples at 44.1 kHz) under the 55 ms decay; the voice
      // ends at half a second.
      const float attack = std::min(1.0f, float(t_) / (0.004f * float(kSampleRate)));
      const float out = band_.Process(noise_.Next()).band * 1.4f * attack * env_.Next() * velocity_;
      left[i] += out;
      right[i] += out;
    }
    return t_ < kSampleRate / 2;
  }

 private:
  float velocity_;
  Decay env_;
  Rng noise_;
  Svf band_;
  int t_ = 0;
};

class CrashVoice : public Voice {
 public:
  // The right noise seed is derived from the left one with wrapping unsigned arithmetic, so the
  // channels get different noise while sharing one Metal cluster. shapeA scales both the 0.95 s
  // decay and the 6 s length.
  explicit CrashVoice(const Note& n)
      : velocity_(n.velocity),
        metal_(2.3f),
        env_(1.0f, 0.95f * (n.shapeA > 0.0f ? n.shapeA : 1.0f)),
        burst_(1.0f, 0.03f),
        noiseLeft_(n.seed),
        noiseRight_(n.seed * 7919u + 17u),
        length_(int(6.0f * (n.shapeA > 0.0f ? n.shapeA : 1.0f) * float(kSampleRate))) {
    // Both channels use the same 3200 Hz high-pass settings, so the channels differ only in their
    // noise.
    for (Svf* f : {&highLeft_, &highRight_}) f->Set(3200.0f, 0.1f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      const float m = metal_.Next();
      // 55 % long tail plus 45 % 30 ms burst: the sum is 1 at the start, and after 0.15 s it is
      // about 0.47, nearly all tail.
      const float env = env_.Next() * 0.55f + burst_.Next() * 0.45f;
      const float l = highLeft_.Process(0.4f * m + noiseLeft_.Next()).high;
      const float r = highRight_.Process(0.4f * m + noiseRight_.Next()).high;
      left[i] += l * env * velocity_;
      right[i] += r * env * velocity_;
    }
    return t_ < length_;
  }

 private:
  float velocity_;
  Metal metal_;
  Decay env_, burst_;
  Rng noiseLeft_, noiseRight_;
  Svf highLeft_, highRight_;
  int length_;
  int t_ = 0;
};

class ImpactVoice : public Voice {
 public:
  // Pitch starts at 127 Hz (32 Hz plus a 95 Hz offset decaying over 140 ms) and falls toward 32
  // Hz. Noise through a 1800 Hz one-pole filter adds the hit. shapeA scales the 0.75 s body decay
  // and the 4 s length.
  explicit ImpactVoice(const Note& n)
      : velocity_(n.velocity),
        body_(1.0f, 0.75f * (n.shapeA > 0.0f ? n.shapeA : 1.0f)),
        sweep_(95.0f, 0.14f),
        burst_(0.6f, 0.06f),
        noise_(n.seed),
        length_(int(4.0f * (n.shapeA > 0.0f ? n.shapeA : 1.0f) * float(kSampleRate))) {
    burstFilter_.Set(1800.0f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      phase_ += (32.0f + sweep_.Next()) * kSeconds;
      if (phase_ >= 1.0f) phase_ -= 1.0f;
      const float boom = std::sin(kTwoPi * phase_) * body_.Next();
      const float n = burstFilter_.Process(noise_.Next()) * burst_.Next();
      // tanh soft-clips boom and burst together, and 0.75 trims the result.
      const float out = std::tanh(1.4f * (boom + n)) * 0.75f * velocity_;
      left[i] += out;
      right[i] += out;
    }
    return t_ < length_;
  }

 private:
  float velocity_;
  Decay body_, sweep_, burst_;
  Rng noise_;
  OnePole burstFilter_;
  float phase_ = 0.0f;
  int t_ = 0;
  int length_;
};

// Stereo noise through two high-pass sections: a soft "tss" with no pitch and almost nothing
// below 5 kHz, which the ear takes as air on the beat and a spectrum's mean over every bin takes
// as a loud hit (the high bins are four fifths of them).
class AirVoice : public Voice {
 public:
  // The right seed comes from the left one by wrapping unsigned arithmetic, so the channels hiss
  // differently. shapeA scales both the 0.14 s decay and the 1.2 s length.
  explicit AirVoice(const Note& n)
      : velocity_(n.velocity),
        env_(1.0f, 0.14f * (n.shapeA > 0.0f ? n.shapeA : 1.0f)),
        noiseLeft_(n.seed),
        noiseRight_(n.seed * 2654435761u + 7u),
        length_(int(1.2f * (n.shapeA > 0.0f ? n.shapeA : 1.0f) * float(kSampleRate))) {
    for (Svf* f : {&leftA_, &leftB_, &rightA_, &rightB_}) f->Set(6000.0f, 0.05f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      // A 6 ms linear fade-in (about 265 samples at 44.1 kHz) before the decay dominates.
      const float attack = std::min(1.0f, float(t_) / (0.006f * float(kSampleRate)));
      const float env = attack * env_.Next() * velocity_;
      left[i] += leftB_.Process(leftA_.Process(noiseLeft_.Next()).high).high * env;
      right[i] += rightB_.Process(rightA_.Process(noiseRight_.Next()).high).high * env;
    }
    return t_ < length_;
  }

 private:
  float velocity_;
  Decay env_;
  Rng noiseLeft_, noiseRight_;
  Svf leftA_, leftB_, rightA_, rightB_;
  int length_;
  int t_ = 0;
};

// --- Tonal voices ---

class BassVoice : public Voice {
 public:
  // The cutoff defaults to 260 Hz. shapeB is the envelope depth as given, so 0 leaves the filter
  // fixed. With shapeB 1000 the filter starts at 1260 Hz and is near 628 Hz after 0.11 s.
  explicit BassVoice(const Note& n)
      : velocity_(n.velocity),
        hz_(MidiToHz(n.pitch)),
        cutoff_(n.shapeA > 0.0f ? n.shapeA : 260.0f),
        depth_(n.shapeB),
        envFilter_(1.0f, 0.11f),
        amp_(0.002f, 0.12f, 0.75f, 0.025f, n.length) {
    saw_.SetFrequency(hz_);
    // A square one octave below the saw.
    sub_.SetFrequency(hz_ * 0.5f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      const float env = envFilter_.Next();
      // Coefficients change only every kControlPeriod samples; since t_ starts at 0, the filter is
      // set before its first Process call.
      if (t_ % kControlPeriod == 0) filter_.Set(cutoff_ + depth_ * env, 0.45f);
      const float raw = saw_.Next(Wave::kSaw) * 0.7f + sub_.Next(Wave::kSquare) * 0.45f;
      // The low-pass output is soft-clipped by tanh before the Adsr level is applied.
      const float out = std::tanh(1.6f * filter_.Process(raw).low) * amp_.Next() * 0.8f * velocity_;
      left[i] += out;
      right[i] += out;
    }
    // The voice ends when the Adsr reports done, not at a fixed length.
    return !amp_.Done();
  }

 private:
  float velocity_, hz_, cutoff_, depth_;
  Oscillator saw_, sub_;
  Svf filter_;
  Decay envFilter_;
  Adsr amp_;
  int t_ = 0;
};

class SubVoice : public Voice {
 public:
  explicit SubVoice(const Note& n) : velocity_(n.velocity), amp_(0.06f, 0.3f, 0.9f, 0.4f, n.length) {
    osc_.SetFrequency(MidiToHz(n.pitch));
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i) {
      const float s = osc_.Next(Wave::kSine);
      // s + 0.12 s^3 adds a little third harmonic and keeps the sine's zero crossings; at s = 1
      // the peak is 1.12.
      const float out = (s + 0.12f * s * s * s) * amp_.Next() * velocity_;
      left[i] += out;
      right[i] += out;
    }
    return !amp_.Done();
  }

 private:
  float velocity_;
  Oscillator osc_;
  Adsr amp_;
};

class PadVoice : public Voice {
 public:
  // to_ defaults to from_, which holds the filter still. length_ is at least 1, so the sweep
  // position never divides by zero.
  explicit PadVoice(const Note& n)
      : velocity_(n.velocity),
        from_(n.shapeA > 0.0f ? n.shapeA : 900.0f),
        to_(n.shapeB > 0.0f ? n.shapeB : from_),
        length_(std::max<int64_t>(1, n.length)),
        amp_(0.9f, 1.5f, 0.8f, 1.6f, n.length) {
    // Detune in cents becomes a ratio of 2^(c/1200), so -13 cents is about 0.9925 times the pitch.
    static const float kCents[kSaws] = {-13.0f, -6.0f, 0.0f, 6.5f, 12.5f};
    Rng phases(n.seed);
    const float hz = MidiToHz(n.pitch);
    for (int i = 0; i < kSaws; ++i) {
      saws_[i].SetFrequency(hz * std::pow(2.0f, kCents[i] / 1200.0f));
      // Start phases come from an Rng seeded by the note, mapped from -1..1 onto 0..1, so the same
      // seed repeats the same pad.
      saws_[i].SetPhase(0.5f * (phases.Next() + 1.0f));
    }
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      if (t_ % kControlPeriod == 0) {
        // exponential sweep from `from` to `to` over the held part of the note
        const float x = std::min(1.0f, float(t_) / float(length_));
        // Example: from 900 Hz to 3600 Hz gives x = 0.5 halfway through the held length, and 900 *
        // 4^0.5 = 1800 Hz. After the held length, x stays at 1 and the filter rests at to through
        // the release.
        const float hz = from_ * std::pow(to_ / from_, x);
        filterLeft_.Set(hz, 0.15f);
        filterRight_.Set(hz, 0.15f);
      }
      float l = 0.0f, r = 0.0f;
      for (int s = 0; s < kSaws; ++s) {
        const float v = saws_[s].Next(Wave::kSaw);
        // Each saw is split between the channels by kLeft and its complement, so every saw adds
        // the same total level while the unequal splits spread the five saws across the stereo
        // field.
        l += v * kLeft[s];
        r += v * (1.0f - kLeft[s]);
      }
      const float a = amp_.Next() * 0.3f * velocity_;
      left[i] += filterLeft_.Process(l).low * a;
      right[i] += filterRight_.Process(r).low * a;
    }
    return !amp_.Done();
  }

 private:
  static constexpr int kSaws = 5;
  static constexpr float kLeft[kSaws] = {0.9f, 0.25f, 0.5f, 0.75f, 0.1f};
  float velocity_, from_, to_;
  int64_t length_;
  Oscillator saws_[kSaws];
  Svf filterLeft_, filterRight_;
  Adsr amp_;
  int64_t t_ = 0;
};

class LeadVoice : public Voice {
 public:
  // The defaults are a 1400 Hz cutoff plus a 2600 Hz envelope depth, so the filter opens at 4000
  // Hz and closes back with a 0.22 s decay.
  explicit LeadVoice(const Note& n)
      : velocity_(n.velocity),
        hz_(MidiToHz(n.pitch)),
        cutoff_(n.shapeA > 0.0f ? n.shapeA : 1400.0f),
        depth_(n.shapeB > 0.0f ? n.shapeB : 2600.0f),
        envFilter_(1.0f, 0.22f),
        amp_(0.004f, 0.35f, 0.7f, 0.12f, n.length) {}
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      const float env = envFilter_.Next();
      if (t_ % kControlPeriod == 0) {
        // vibrato fades in after the attack, as a player would add it on a held note
        const float time = float(t_) * kSeconds;
        // Vibrato depth in semitones is 0 before 0.25 s and ramps to 0.12 at 0.55 s; the 5.3 Hz
        // swing is then up to 2^(0.12/12), about 0.7 % in pitch.
        const float depth = 0.12f * std::clamp((time - 0.25f) / 0.3f, 0.0f, 1.0f);
        const float hz = hz_ * std::pow(2.0f, depth * std::sin(kTwoPi * 5.3f * time) / 12.0f);
        // The constructor does not set these frequencies; they are first set here at t_ = 0. The
        // three oscillators are retuned together, so all follow the vibrato: two saws detuned by
        // ±0.35 % and a square an octave down.
        a_.SetFrequency(hz * 1.0035f);
        b_.SetFrequency(hz * 0.9965f);
        c_.SetFrequency(hz * 0.5f);
        filter_.Set(cutoff_ + depth_ * env, 0.25f);
      }
      const float raw = 0.5f * (a_.Next(Wave::kSaw) + b_.Next(Wave::kSaw)) + 0.3f * c_.Next(Wave::kSquare);
      const float out = filter_.Process(raw).low * amp_.Next() * 0.55f * velocity_;
      left[i] += out;
      right[i] += out;
    }
    return !amp_.Done();
  }

 private:
  float velocity_, hz_, cutoff_, depth_;
  Oscillator a_, b_, c_;
  Svf filter_;
  Decay envFilter_;
  Adsr amp_;
  int t_ = 0;
};

class BellVoice : public Voice {
 public:
  // body_ and shimmer_ decay from the first sample whether or not the key is held; release_ is
  // stepped only after the gate.
  explicit BellVoice(const Note& n)
      : velocity_(n.velocity),
        index_(3.2f, 0.35f),
        body_(1.0f, 1.3f),
        shimmer_(0.28f, 0.45f),
        release_(1.0f, 0.25f),
        gate_(n.length) {
    const float hz = MidiToHz(n.pitch);
    // an inharmonic modulator ratio (3.5 by default) is what makes FM sound struck, not blown
    modulator_.SetFrequency(hz * (n.shapeA > 0.0f ? n.shapeA : 3.5f));
    carrier_.SetFrequency(hz);
    // A sine partial at 2.76 times the pitch, starting at 0.28 and decaying over 0.45 s, faster
    // than the 1.3 s body.
    partial_.SetFrequency(hz * 2.76f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      const float m = modulator_.Next(Wave::kSine);
      // The modulation index starts at 3.55 (3.2 + 0.35) and settles toward a floor of 0.35 over
      // about 0.35 s. It is scaled by the modulator's output and divided by kTwoPi to form the
      // carrier's phase offset.
      carrier_.SetPhaseOffset((index_.Next() + 0.35f) * m / kTwoPi);
      const float carrier = carrier_.Next(Wave::kSine);
      const float partial = partial_.Next(Wave::kSine);
      // The 1.5 ms attack is about 66 samples at 44.1 kHz.
      const float attack = std::min(1.0f, float(t_) / (0.0015f * float(kSampleRate)));
      // Because release_ is stepped only once the key is up, it starts from 1 at that sample.
      const float gateEnv = t_ < gate_ ? 1.0f : release_.Next();
      const float out = (carrier * body_.Next() + partial * shimmer_.Next()) * attack * gateEnv * 0.5f * velocity_;
      left[i] += out;
      right[i] += out;
    }
    // The bell stops two seconds after key-up, and in any case by nine seconds after the attack.
    return t_ < gate_ + kSampleRate * 2 && t_ < kSampleRate * 9;
  }

 private:
  float velocity_;
  Oscillator modulator_, carrier_, partial_;
  Decay index_, body_, shimmer_, release_;
  int64_t gate_;
  int64_t t_ = 0;
};

class PluckVoice : public Voice {
 public:
  // amp_ decays over 0.26 s from the attack whether the key is held or not; after key-up the 40 ms
  // release multiplies on top.
  explicit PluckVoice(const Note& n)
      : velocity_(n.velocity),
        cutoff_(n.shapeA > 0.0f ? n.shapeA : 3200.0f),
        envFilter_(1.0f, 0.13f),
        amp_(1.0f, 0.26f),
        release_(1.0f, 0.04f),
        gate_(n.length) {
    const float hz = MidiToHz(n.pitch);
    a_.SetFrequency(hz);
    b_.SetFrequency(hz * 1.003f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      const float env = envFilter_.Next();
      // The 220 Hz floor plus cutoff (3200 Hz by default) scaled by a 0.13 s decay gives 3420 Hz
      // at the attack.
      if (t_ % kControlPeriod == 0) filter_.Set(220.0f + cutoff_ * env, 0.3f);
      const float raw = 0.6f * a_.Next(Wave::kSaw) + 0.4f * b_.Next(Wave::kSquare);
      const float gateEnv = t_ < gate_ ? 1.0f : release_.Next();
      const float out = filter_.Process(raw).low * amp_.Next() * gateEnv * 0.6f * velocity_;
      left[i] += out;
      right[i] += out;
    }
    // The pluck ends half a second after key-up.
    return t_ < gate_ + kSampleRate / 2;
  }

 private:
  float velocity_, cutoff_;
  Oscillator a_, b_;
  Svf filter_;
  Decay envFilter_, amp_, release_;
  int64_t gate_;
  int64_t t_ = 0;
};

class StabVoice : public Voice {
 public:
  // shapeA sets the 0.45 s default amplitude decay, and the length is seven of those decays (3.15
  // s by default). The note's length is not read.
  explicit StabVoice(const Note& n)
      : velocity_(n.velocity),
        envFilter_(1.0f, 0.16f),
        amp_(1.0f, n.shapeA > 0.0f ? n.shapeA : 0.45f),
        length_(int((n.shapeA > 0.0f ? n.shapeA : 0.45f) * 7.0f * float(kSampleRate))) {
    const float hz = MidiToHz(n.pitch);
    a_.SetFrequency(hz * 0.994f);
    b_.SetFrequency(hz);
    c_.SetFrequency(hz * 1.006f);
  }
  bool Render(float* left, float* right, int count) override {
    for (int i = 0; i < count; ++i, ++t_) {
      const float env = envFilter_.Next();
      if (t_ % kControlPeriod == 0) {
        // The two filters differ slightly, opening at 7000 Hz on the left and 6820 Hz on the
        // right, and closing over 0.16 s.
        filterLeft_.Set(500.0f + 6500.0f * env, 0.2f);
        filterRight_.Set(520.0f + 6300.0f * env, 0.2f);
      }
      const float sa = a_.Next(Wave::kSaw), sb = b_.Next(Wave::kSaw), sc = c_.Next(Wave::kSaw);
      const float a = amp_.Next() * 0.45f * velocity_;
      // The centre saw b sounds in both channels, and each outer detuned saw sounds on one side.
      left[i] += filterLeft_.Process(sa + 0.6f * sb).low * a;
      right[i] += filterRight_.Process(sc + 0.6f * sb).low * a;
    }
    return t_ < length_;
  }

 private:
  float velocity_;
  Oscillator a_, b_, c_;
  Svf filterLeft_, filterRight_;
  Decay envFilter_, amp_;
  int length_;
  int t_ = 0;
};

class RiserVoice : public Voice {
 public:
  // The defaults sweep the band-pass from 300 Hz up to 9000 Hz. When to is not above from, Render
  // treats the sweep as falling.
  explicit RiserVoice(const Note& n)
      : velocity_(n.velocity),
        from_(n.shapeA > 0.0f ? n.shapeA : 300.0f),
        to_(n.shapeB > 0.0f ? n.shapeB : 9000.0f),
        length_(std::max<int64_t>(1, n.length)),
        noiseLeft_(n.seed),
        noiseRight_(n.seed * 48271u + 11u) {}
  bool Render(float* left, float* right, int count) override {
    const bool rising = to_ > from_;
    for (int i = 0; i < count; ++i, ++t_) {
      const float x = std::min(1.0f, float(t_) / float(length_));
      if (t_ % kControlPeriod == 0) {
        const float hz = from_ * std::pow(to_ / from_, x);
        filterLeft_.Set(hz, 0.55f);
        // The right filter sits 4 % above the left so the channels differ.
        filterRight_.Set(hz * 1.04f, 0.55f);
      }
      // The level is x^2 when rising and (1 - x)^2 when falling; x = 0.5 gives 0.25 either way.
      float level = rising ? x * x : (1.0f - x) * (1.0f - x);
      // a 3 ms fade at the end instead of a click
      const float tail = float(length_ - t_) / (0.003f * float(kSampleRate));
      // 3 ms is about 132 samples at 44.1 kHz; with 66 samples left, tail is about 0.5. Any sample
      // past the length gets 0.
      level *= std::clamp(tail, 0.0f, 1.0f);
      left[i] += filterLeft_.Process(noiseLeft_.Next()).band * level * 0.8f * velocity_;
      right[i] += filterRight_.Process(noiseRight_.Next()).band * level * 0.8f * velocity_;
    }
    return t_ < length_;
  }

 private:
  float velocity_, from_, to_;
  int64_t length_;
  Rng noiseLeft_, noiseRight_;
  Svf filterLeft_, filterRight_;
  int64_t t_ = 0;
};

}  // namespace

// Both hats use HatVoice, told apart by a 35 ms or 200 ms decay. kCount, or any value outside the
// enum, yields nullptr.
std::unique_ptr<Voice> MakeVoice(const Note& note) {
  switch (note.instrument) {
    case Instrument::kKick: return std::make_unique<KickVoice>(note);
    case Instrument::kSnare: return std::make_unique<SnareVoice>(note);
    case Instrument::kClap: return std::make_unique<ClapVoice>(note);
    case Instrument::kHat: return std::make_unique<HatVoice>(note, 0.035f);
    case Instrument::kOpenHat: return std::make_unique<HatVoice>(note, 0.2f);
    case Instrument::kShaker: return std::make_unique<ShakerVoice>(note);
    case Instrument::kCrash: return std::make_unique<CrashVoice>(note);
    case Instrument::kBass: return std::make_unique<BassVoice>(note);
    case Instrument::kSub: return std::make_unique<SubVoice>(note);
    case Instrument::kPad: return std::make_unique<PadVoice>(note);
    case Instrument::kLead: return std::make_unique<LeadVoice>(note);
    case Instrument::kBell: return std::make_unique<BellVoice>(note);
    case Instrument::kPluck: return std::make_unique<PluckVoice>(note);
    case Instrument::kStab: return std::make_unique<StabVoice>(note);
    case Instrument::kRiser: return std::make_unique<RiserVoice>(note);
    case Instrument::kImpact: return std::make_unique<ImpactVoice>(note);
    case Instrument::kAir: return std::make_unique<AirVoice>(note);
    case Instrument::kCount: break;
  }
  return nullptr;
}

}  // namespace synth
