// The instruments: one voice per note, built from the blocks in dsp.h (drums from pitched sines,
// metallic square clusters and filtered noise; bass, pad, lead, pluck and stab from detuned
// band-limited oscillators through envelope-driven filters; bells from two-operator FM).
// A voice only adds its own sound into a stereo block; it does NOT pan, mix or add effects.
#pragma once

#include <cstdint>
#include <memory>

namespace synth {

enum class Instrument : uint8_t {
  kKick,
  kSnare,
  kClap,
  kHat,      // closed hi-hat
  kOpenHat,
  kShaker,   // band-passed noise tick around 3.5 kHz
  kCrash,
  kBass,     // saw + sub square through a resonant lowpass with an envelope
  kSub,      // near-sine low end
  kPad,      // five detuned saws, stereo, filter swept across the note
  kLead,
  kBell,     // FM
  kPluck,
  kStab,
  kRiser,    // noise sweep: up when shapeA < shapeB, down (falling level) otherwise
  kImpact,   // low boom with a noise burst
  kAir,      // a breath of noise above 6 kHz: lifts the whole spectrum's mean with little tone
  kCount
};

const char* InstrumentName(Instrument instrument);

struct Note {
  int64_t start = 0;   // sample of the attack
  int64_t length = 0;  // samples the key is held; the release follows
  Instrument instrument = Instrument::kKick;
  float pitch = 69.0f;    // MIDI note number
  float velocity = 1.0f;  // 0..1, scales the level (and the brightness where it says so)
  float shapeA = 0.0f;    // per instrument: filter cutoff start, sweep start, decay scale
  float shapeB = 0.0f;    // per instrument: filter envelope depth, sweep end
  uint32_t seed = 1;      // noise and phase seed, so two hits of one drum are not identical
};

class Voice {
 public:
  virtual ~Voice() = default;
  // Adds the next `count` frames into left and right; false once the voice has gone silent.
  virtual bool Render(float* left, float* right, int count) = 0;
};

std::unique_ptr<Voice> MakeVoice(const Note& note);

}  // namespace synth
