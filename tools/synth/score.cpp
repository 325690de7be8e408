// The composition, in A minor at about 140 BPM. Sections follow the picture:
//   tree     night intro (pad, bells, a riser) -> first groove at the first hit -> the theme at
//            the second hit -> a snare-roll build under the logo, one dropped beat, then
//   tunnel   the drop: rolling bass, sixteenth hats, plucks; the theme on the flash; a drain
//   octopus  a deep half-time intro, the drop when the squares appear, a riser and a snare roll
//            under the strobe into
//   tetras   a golden section on F - G - Am - Em with bells in the 1 - 5 kHz band
//   medusas  the breakdown: pads, bells, a slow line, then the build into
//   kernel   the climax with every part, a two-beat break halfway
//   credits  one last hit, then a calm outro that thins out and rings out past the demo's end.
#include "score.h"

#include <algorithm>
#include <cmath>

#include "dsp.h"

namespace synth {

int64_t MsToSample(double ms) { return int64_t(std::llround(ms * double(kSampleRate) / 1000.0)); }

namespace {

using I = Instrument;

// --- Harmony and themes ---

struct Chord {
  int root;      // bass note, MIDI (A1 = 33)
  int tones[4];  // pad voicing around middle C
};
constexpr Chord kAm{33, {57, 60, 64, 67}};
constexpr Chord kAm9{33, {57, 60, 64, 71}};
constexpr Chord kF{29, {53, 57, 60, 64}};
constexpr Chord kC{36, {55, 60, 64, 67}};
constexpr Chord kCmaj7{36, {55, 59, 60, 64}};
constexpr Chord kG{31, {55, 59, 62, 67}};
constexpr Chord kG6{31, {55, 59, 62, 64}};
constexpr Chord kEm{28, {55, 59, 64, 67}};
constexpr Chord kDm{38, {53, 57, 62, 65}};
constexpr Chord kDm9{38, {53, 57, 62, 64}};
constexpr Chord kE{28, {56, 59, 64, 68}};  // the major dominant pulls back to A minor
constexpr Chord kEsus{28, {57, 59, 64, 69}};
using Progression = std::vector<Chord>;

const Progression kMain = {kAm, kF, kC, kG};
const Progression kNight = {kAm9, kF};
const Progression kDeep = {kAm, kAm, kF, kE};
const Progression kCreature = {kAm, kF, kDm, kE};
const Progression kGoldenChords = {kF, kG, kAm, kEm};
const Progression kSpace = {kF, kEm, kDm, kAm9, kF, kG, kAm9};
const Progression kOutro = {kAm9, kF, kCmaj7, kG6, kAm9, kF, kDm9, kEsus};

struct MelodyNote {
  double beat, length;
  int pitch;
};
using Phrase = std::vector<MelodyNote>;

// the main theme over Am - F - C - G, and its answer
const Phrase kThemeA = {{0, 1.5, 76}, {1.5, 0.5, 74}, {2, 1, 72},    {3, 1, 69},   {4, 1.5, 72},
                        {5.5, 0.5, 74}, {6, 1, 76},   {7, 1, 77},    {8, 1.5, 79}, {9.5, 0.5, 76},
                        {10, 1, 72},   {11, 1, 76},   {12, 2, 74},   {14, 1, 71},  {15, 0.5, 74}};
const Phrase kThemeB = {{0, 1, 81},   {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 1.5, 76}, {3.5, 0.5, 74},
                        {4, 1, 72},   {5, 1, 77},   {6, 1.5, 81},   {7.5, 0.5, 79}, {8, 1, 79},
                        {9, 1, 76},   {10, 1, 72},  {11, 1, 79},    {12, 3, 71},  {15, 0.5, 74}};
// over F - G - Am - Em
const Phrase kGolden = {{0, 2, 81},  {2, 1, 79},  {3, 1, 77},  {4, 2, 79},  {6, 1, 74},   {7, 1, 71},
                        {8, 3, 76},  {11, 1, 72}, {12, 2, 71}, {14, 1, 74}, {15, 0.75, 76}};
// the medusas' slow line over F - G - Am, from the fifth chord of kSpace on
const Phrase kSpaceLine = {{0, 3, 72},  {3, 1, 74},  {4, 4, 76},  {8, 3, 74},
                           {11, 1, 71}, {12, 4, 74}, {16, 4, 76}, {20, 2, 79}, {22, 1.5, 81}};
// the credits' bell line over kOutro, two beats per note on average
const Phrase kOutroLine = {{0, 3, 76},  {3, 1, 74},  {4, 4, 72},  {8, 3, 69},  {11, 1, 72}, {12, 4, 76},
                           {16, 3, 79}, {19, 1, 76}, {20, 4, 71}, {24, 4, 74}, {28, 4, 76}, {32, 3, 76},
                           {35, 1, 79}, {36, 4, 81}, {40, 3, 77}, {43, 1, 76}, {44, 4, 72}, {48, 4, 74},
                           {52, 4, 69}, {56, 8, 71}};

// --- Writing notes on a section's beat grid ---

class Writer {
 public:
  Writer(const Section& section, std::vector<Note>* out, uint32_t seed)
      : section_(section), out_(out), seed_(seed) {}

  int Beats() const { return section_.beats; }

  // The last sixteenth before the next cue stays clear of new notes, so the cue's hit rises out
  // of a small gap instead of out of a busy bar.
  void Play(I instrument, double beat, double length, float pitch, float velocity, float shapeA = 0.0f,
            float shapeB = 0.0f) {
    if (beat < 0.0 || beat > Beats() - 0.25 - 1e-6) return;
    Note n;
    n.start = At(beat);
    n.length = std::max<int64_t>(1, At(beat + length) - n.start);
    n.instrument = instrument;
    n.pitch = pitch;
    n.velocity = velocity;
    n.shapeA = shapeA;
    n.shapeB = shapeB;
    n.seed = seed_ + 0x9E3779B9u * ++count_;
    out_->push_back(n);
  }

  const Chord& ChordAt(const Progression& p, double beat, int beatsPerChord) const {
    return p[size_t(int(beat + 1e-9) / beatsPerChord) % p.size()];
  }

 private:
  int64_t At(double beat) const { return MsToSample(section_.startMs + beat * section_.beatMs); }

  const Section& section_;
  std::vector<Note>* out_;
  uint32_t seed_;
  uint32_t count_ = 0;
};

float Lerp(float a, float b, double x) { return a + (b - a) * float(std::clamp(x, 0.0, 1.0)); }

// --- Parts ---

// The cue's mark: kick, crash and a low boom together (plus a chord stab when given).
void Hit(Writer& w, double beat, float strength, const Chord* stab) {
  w.Play(I::kKick, beat, 0.25, 0, strength);
  w.Play(I::kCrash, beat, 0.25, 0, 0.8f * strength);
  w.Play(I::kImpact, beat, 0.25, 0, 0.4f * strength);
  if (stab)
    for (int t : stab->tones) w.Play(I::kStab, beat, 0.5, float(t + 12), 0.4f * strength);
}

void Kicks(Writer& w, double from, double to, float velocity, double every = 1.0) {
  for (double b = from; b < to - 1e-9; b += every) w.Play(I::kKick, b, 0.25, 0, velocity);
}

// A breath of air on every `every` beats, the bar's first a little stronger: the octopus glows
// with the mean of the whole spectrum, which the high bins (four fifths of them) decide, so this
// is what makes its glow pulse on the beat without a louder low end.
void Air(Writer& w, double from, double to, float velocity, double every = 1.0, float decayScale = 1.0f) {
  for (double b = from; b < to - 1e-9; b += every) {
    const bool downbeat = std::fmod(b + 1e-9, 4.0) < 1e-6;
    w.Play(I::kAir, b, 0.25, 0, downbeat ? velocity : velocity * 0.8f, decayScale);
  }
}

void Hats(Writer& w, int from, int to, float velocity, bool sixteenths, bool open) {
  for (int b = from; b < to; ++b) {
    if (open)
      w.Play(I::kOpenHat, b + 0.5, 0.25, 0, velocity * 0.8f);
    else
      w.Play(I::kHat, b + 0.5, 0.25, 0, velocity);
    if (sixteenths) {
      w.Play(I::kHat, b + 0.25, 0.25, 0, velocity * 0.45f);
      w.Play(I::kHat, b + 0.75, 0.25, 0, velocity * 0.6f);
      if (open) w.Play(I::kHat, b, 0.25, 0, velocity * 0.35f);
    }
  }
}

void Claps(Writer& w, int from, int to, float velocity) {
  for (int b = from; b < to; ++b)
    if (b % 2 == 1) w.Play(I::kClap, b, 0.25, 0, velocity);
}

void Shakers(Writer& w, int from, int to, float velocityFrom, float velocityTo) {
  for (int s = from * 4; s < to * 4; ++s) {
    const float v = Lerp(velocityFrom, velocityTo, double(s - from * 4) / double(std::max(1, (to - from) * 4)));
    w.Play(I::kShaker, s * 0.25, 0.25, 0, (s % 2) ? v : v * 0.55f);
  }
}

// Three sixteenths after each kick, the last an octave up: the rolling bass of the grooves.
// The filter opens and closes over each bar so the line breathes.
void RollingBass(Writer& w, int from, int to, const Progression& p, int beatsPerChord, float cutoff,
                 float depth, float velocity) {
  for (int b = from; b < to; ++b) {
    const float root = float(w.ChordAt(p, b, beatsPerChord).root + 12);
    const float open = 1.0f + 0.6f * float(b % 4) / 3.0f;
    w.Play(I::kBass, b + 0.25, 0.2, root, velocity * 0.8f, cutoff, depth * open * 0.7f);
    w.Play(I::kBass, b + 0.5, 0.2, root, velocity, cutoff, depth * open);
    w.Play(I::kBass, b + 0.75, 0.2, root + ((b % 2) ? 12.0f : 0.0f), velocity * 0.9f, cutoff, depth * open * 1.2f);
  }
}

// Held low notes, one per chord. Before the next cue the sub lets go half a beat early: a low
// sine still ringing there would blur the hit that follows.
void Subs(Writer& w, int from, int to, const Progression& p, int beatsPerChord, float velocity) {
  for (int b = from; b < to; b += beatsPerChord) {
    double length = std::min(beatsPerChord, to - b);
    if (b + length >= w.Beats()) length -= 0.5;
    w.Play(I::kSub, b, length, float(w.ChordAt(p, b, beatsPerChord).root), velocity);
  }
}

void Pads(Writer& w, int from, int to, const Progression& p, int beatsPerChord, float cutoffFrom, float cutoffTo,
          float velocity) {
  for (int b = from; b < to; b += beatsPerChord) {
    const int length = std::min(beatsPerChord, to - b);
    const float c0 = Lerp(cutoffFrom, cutoffTo, double(b - from) / double(to - from));
    const float c1 = Lerp(cutoffFrom, cutoffTo, double(b + length - from) / double(to - from));
    for (int t : w.ChordAt(p, b, beatsPerChord).tones) w.Play(I::kPad, b, length, float(t), velocity, c0, c1);
  }
}

// Chord tones in the order 1 3 2 4 8 4 2 3 (8 = the root an octave up).
void Arp(Writer& w, I instrument, double from, double to, const Progression& p, int beatsPerChord, int transpose,
         double step, float velocity, float cutoffFrom, float cutoffTo) {
  static const int kOrder[8] = {0, 2, 1, 3, 4, 3, 1, 2};
  int i = 0;
  for (double b = from; b < to - 1e-9; b += step, ++i) {
    const Chord& c = w.ChordAt(p, b, beatsPerChord);
    const int k = kOrder[i % 8];
    const int pitch = (k == 4 ? c.tones[0] + 12 : c.tones[k]) + transpose;
    const float accent = (i % 4 == 0) ? 1.0f : 0.8f;
    w.Play(instrument, b, step * 0.8, float(pitch), velocity * accent,
           Lerp(cutoffFrom, cutoffTo, (b - from) / std::max(1e-9, to - from)));
  }
}

void Melody(Writer& w, I instrument, double at, const Phrase& phrase, int transpose, float velocity,
            double until = 1e9, float shapeA = 0.0f, float shapeB = 0.0f) {
  for (const MelodyNote& n : phrase)
    if (at + n.beat < until) w.Play(instrument, at + n.beat, n.length * 0.92, float(n.pitch + transpose), velocity, shapeA, shapeB);
}

void Stabs(Writer& w, int from, int to, const Progression& p, int beatsPerChord, float velocity) {
  // a 3-3-2 push against the four-on-the-floor kick
  static const double kSteps[4] = {0.75, 1.5, 2.5, 3.25};
  for (int bar = from; bar < to; bar += 4)
    for (double s : kSteps)
      for (int t : w.ChordAt(p, bar + s, beatsPerChord).tones) w.Play(I::kStab, bar + s, 0.3, float(t + 12), velocity, 0.22f);
}

void SnareRoll(Writer& w, double from, double to, double step, float velocityFrom, float velocityTo,
               float decayScale = 0.7f) {
  for (double b = from; b < to - 1e-9; b += step)
    w.Play(I::kSnare, b, step, 0, Lerp(velocityFrom, velocityTo, (b - from) / std::max(1e-9, to - from)), decayScale);
}

void Riser(Writer& w, double from, double to, float hzFrom, float hzTo, float velocity) {
  w.Play(I::kRiser, from, to - from, 0, velocity, hzFrom, hzTo);
}

// Three sixteenths of snare on the section's last beat, leading into the next cue.
void Fill(Writer& w) {
  const double b = w.Beats() - 1;
  w.Play(I::kSnare, b, 0.25, 0, 0.5f, 0.6f);
  w.Play(I::kSnare, b + 0.25, 0.25, 0, 0.65f, 0.6f);
  w.Play(I::kSnare, b + 0.5, 0.25, 0, 0.8f, 0.6f);
}

// --- Sections ---

void Intro(Writer& w) {
  const int n = w.Beats();
  // out of the dark: a long soft boom and a struck A
  w.Play(I::kImpact, 0, 0.25, 0, 0.6f, 1.8f);
  for (int t : {69, 76, 81}) w.Play(I::kBell, 0, 4, float(t), 0.5f);
  Pads(w, 0, n, kNight, 16, 300.0f, 2600.0f, 0.8f);
  Subs(w, 0, n, kNight, 16, 0.4f);
  for (int bar = 1; bar * 4 < n - 6; ++bar) {
    const Chord& c = w.ChordAt(kNight, bar * 4, 16);
    w.Play(I::kBell, bar * 4, 1, float(c.tones[0] + 12), 0.32f);
    w.Play(I::kBell, bar * 4 + 1.5, 1, float(c.tones[2] + 12), 0.25f);
    w.Play(I::kBell, bar * 4 + 2.5, 1, float(c.tones[3] + 12), 0.2f);
    if (bar % 2) w.Play(I::kBell, bar * 4 + 3.5, 0.5, float(c.tones[1] + 24), 0.14f);
  }
  Shakers(w, 16, n, 0.1f, 0.45f);
  Hats(w, 24, n, 0.3f, false, false);
  Riser(w, 24, n - 0.25, 250.0f, 9000.0f, 0.9f);
  SnareRoll(w, n - 8, n - 4, 1.0, 0.25f, 0.45f);
  SnareRoll(w, n - 4, n - 2, 0.5, 0.45f, 0.65f);
  SnareRoll(w, n - 2, n, 0.25, 0.65f, 0.95f);
}

void GrooveIn(Writer& w) {
  const int n = w.Beats();
  Hit(w, 0, 1.0f, &kAm);
  Kicks(w, 1, n, 0.95f);
  Hats(w, 0, n, 0.5f, true, false);
  Claps(w, 4, n, 0.8f);
  RollingBass(w, 0, n, kMain, 4, 240.0f, 1600.0f, 0.85f);
  Pads(w, 0, n, kMain, 4, 900.0f, 1400.0f, 0.5f);
  Arp(w, I::kPluck, 0, n, kMain, 4, 12, 0.5, 0.35f, 1800.0f, 2400.0f);
  Fill(w);
}

void ThemeGroove(Writer& w) {
  const int n = w.Beats();
  Hit(w, 0, 1.0f, &kAm);
  Kicks(w, 1, n, 0.95f);
  Hats(w, 0, n, 0.5f, true, true);
  Claps(w, 0, n, 0.85f);
  RollingBass(w, 0, n, kMain, 4, 300.0f, 2200.0f, 0.9f);
  Pads(w, 0, n, kMain, 4, 1200.0f, 1800.0f, 0.45f);
  Arp(w, I::kPluck, 0, n, kMain, 4, 12, 0.25, 0.3f, 2600.0f, 2600.0f);
  Melody(w, I::kLead, 0, kThemeA, 0, 0.8f);
  Melody(w, I::kLead, 16, kThemeB, 0, 0.8f);
  Fill(w);
}

void Build(Writer& w) {
  const int n = w.Beats();
  const Progression rise = {kF, kG, kG};
  Hit(w, 0, 1.0f, &kF);
  Pads(w, 0, n - 1, rise, 4, 600.0f, 5000.0f, 0.6f);
  Subs(w, 0, n - 1, rise, 4, 0.45f);
  Arp(w, I::kPluck, 0, n - 1, rise, 4, 12, 0.25, 0.28f, 600.0f, 5000.0f);
  Hats(w, 4, n - 1, 0.35f, true, false);
  SnareRoll(w, 1, 4, 1.0, 0.35f, 0.5f);
  SnareRoll(w, 4, 8, 0.5, 0.5f, 0.7f);
  SnareRoll(w, 8, n - 1, 0.25, 0.7f, 1.0f);
  Riser(w, 0, n - 1, 300.0f, 10000.0f, 1.0f);
  // the last beat is left out: the drop lands after a breath
}

void Tunnel(Writer& w, bool theme) {
  const int n = w.Beats();
  Hit(w, 0, 1.0f, theme ? &kF : &kAm);
  Kicks(w, 1, n, 0.95f);
  Hats(w, 0, n, 0.55f, true, true);
  Claps(w, 0, n, 0.85f);
  RollingBass(w, 0, n, kMain, 4, 320.0f, 2600.0f, 0.9f);
  Pads(w, 0, n, kMain, 4, 800.0f, 1600.0f, 0.35f);
  Arp(w, I::kPluck, 0, n, kMain, 4, 12, 0.25, 0.38f, 3000.0f, 3400.0f);
  if (theme) {
    Melody(w, I::kLead, 0, kThemeA, 0, 0.85f);
    Melody(w, I::kLead, 16, kThemeB, 0, 0.85f);
    Melody(w, I::kBell, 0, kThemeA, 12, 0.18f);
  } else {
    w.Play(I::kCrash, 16, 0.25, 0, 0.5f);
    Riser(w, n - 4, n - 0.25, 400.0f, 8000.0f, 0.6f);
  }
  Fill(w);
}

void Drain(Writer& w) {
  const int n = w.Beats();
  w.Play(I::kKick, 0, 0.25, 0, 1.0f);
  w.Play(I::kCrash, 0, 0.25, 0, 0.9f, 1.5f);
  w.Play(I::kImpact, 0, 0.25, 0, 0.6f, 1.5f);
  for (int t : kAm.tones) w.Play(I::kStab, 0, 0.5, float(t + 12), 0.4f);
  Riser(w, 0, 4, 9000.0f, 200.0f, 0.5f);  // falls away with the tunnel
  Pads(w, 0, n, {kAm}, n, 2200.0f, 250.0f, 0.6f);
  Subs(w, 0, n, {kAm}, n, 0.5f);
  w.Play(I::kBell, 1, 1, 76, 0.3f);
  w.Play(I::kBell, 2.5, 1, 72, 0.2f);
  Riser(w, n - 2, n - 0.25, 300.0f, 6000.0f, 0.55f);
}

void OctopusIntro(Writer& w) {
  const int n = w.Beats();
  w.Play(I::kImpact, 0, 0.25, 0, 0.6f);
  w.Play(I::kKick, 0, 0.25, 0, 0.9f);
  w.Play(I::kCrash, 0, 0.25, 0, 0.5f);
  for (int t : {69, 72, 76}) w.Play(I::kBell, 0, 2, float(t), 0.45f);
  Kicks(w, 2, std::min(12, n), 0.6f, 2.0);
  Kicks(w, 12, n, 0.8f);
  Air(w, 2, std::min(12, n), 0.55f, 2.0, 1.3f);
  Air(w, 12, n - 4, 0.6f);
  Subs(w, 0, n, kDeep, 4, 0.5f);
  Pads(w, 0, n, kDeep, 4, 400.0f, 1500.0f, 0.55f);
  Arp(w, I::kBell, 0, n, kDeep, 4, 12, 0.75, 0.2f, 0.0f, 0.0f);
  Shakers(w, 4, n, 0.15f, 0.4f);
  Hats(w, 8, n, 0.35f, false, false);
  Riser(w, n - 4, n - 0.25, 300.0f, 8000.0f, 0.8f);
  SnareRoll(w, n - 4, n - 2, 0.5, 0.4f, 0.6f);
  SnareRoll(w, n - 2, n, 0.25, 0.6f, 0.9f);
}

void OctopusDrop(Writer& w) {
  const int n = w.Beats();
  Hit(w, 0, 1.0f, &kAm);
  Kicks(w, 1, n, 0.95f);
  Hats(w, 0, n, 0.5f, true, true);
  Claps(w, 0, n, 0.85f);
  Shakers(w, 0, n, 0.25f, 0.25f);
  Air(w, 0, n, 0.75f);
  RollingBass(w, 0, n, kCreature, 4, 260.0f, 3000.0f, 0.9f);
  Pads(w, 0, n, kCreature, 4, 600.0f, 1200.0f, 0.3f);
  Stabs(w, 0, n, kCreature, 4, 0.4f);
  Arp(w, I::kBell, 0, n, kCreature, 4, 24, 0.5, 0.13f, 0.0f, 0.0f);
  w.Play(I::kCrash, 16, 0.25, 0, 0.5f);
  Fill(w);
}

void OctopusLogo(Writer& w) {
  const int n = w.Beats();
  Hit(w, 0, 0.9f, &kF);
  Kicks(w, 1, n, 0.95f);
  Hats(w, 0, n, 0.5f, true, true);
  Claps(w, 0, n, 0.85f);
  Air(w, 0, n, 0.7f);
  RollingBass(w, 0, n, {kF}, 4, 300.0f, 3200.0f, 0.9f);
  Pads(w, 0, n, {kF}, 4, 1000.0f, 3000.0f, 0.4f);
  Riser(w, 0, n, 300.0f, 3000.0f, 0.5f);
}

void Strobe(Writer& w) {
  const double n = w.Beats();
  const double stop = n - 0.5;  // half a beat of silence before the flash
  w.Play(I::kKick, 0, 0.25, 0, 1.0f);
  w.Play(I::kCrash, 0, 0.25, 0, 0.8f);
  for (int t : kE.tones) w.Play(I::kStab, 0, 0.5, float(t + 12), 0.4f);
  Kicks(w, 1, std::min(4.0, stop), 0.9f);
  SnareRoll(w, 0, std::min(2.0, stop), 0.25, 0.5f, 0.7f, 0.6f);
  SnareRoll(w, std::min(2.0, stop), stop, 0.125, 0.7f, 1.0f, 0.45f);
  Riser(w, 0, stop, 500.0f, 11000.0f, 1.0f);
  Pads(w, 0, int(stop), {kE}, 8, 1000.0f, 6000.0f, 0.4f);
  w.Play(I::kSub, 0, stop, 28, 0.5f);
  Hats(w, 0, int(stop), 0.4f, true, false);
}

void TetrasFlash(Writer& w) {
  const int n = w.Beats();
  Hit(w, 0, 1.05f, &kF);
  for (int t : {65, 69, 72, 77}) w.Play(I::kBell, 0, 2, float(t), 0.45f);
  Pads(w, 0, n, {kF}, 4, 2000.0f, 4000.0f, 0.55f);
  w.Play(I::kSub, 0, n, 29, 0.5f);
  Riser(w, 1.5, n - 0.25, 400.0f, 7000.0f, 0.6f);
}

void Tetras(Writer& w) {
  const int n = w.Beats();
  Hit(w, 0, 1.0f, &kF);
  Kicks(w, 1, n, 0.95f);
  Hats(w, 0, n, 0.55f, true, true);
  Claps(w, 0, n, 0.8f);
  Shakers(w, 0, n, 0.45f, 0.45f);
  RollingBass(w, 0, n, kGoldenChords, 4, 300.0f, 2400.0f, 0.9f);
  Pads(w, 0, n, kGoldenChords, 4, 2500.0f, 4000.0f, 0.5f);
  Melody(w, I::kLead, 0, kGolden, 0, 0.8f);
  Melody(w, I::kLead, 16, kGolden, 0, 0.8f);
  Melody(w, I::kLead, 32, kGolden, 12, 0.55f);
  Arp(w, I::kBell, 0, n, kGoldenChords, 4, 12, 0.5, 0.22f, 0.0f, 0.0f);
  Arp(w, I::kPluck, 0, n, kGoldenChords, 4, 12, 0.25, 0.3f, 2800.0f, 3600.0f);
  w.Play(I::kCrash, 16, 0.25, 0, 0.5f);
  w.Play(I::kCrash, 32, 0.25, 0, 0.6f);
  Fill(w);
}

void TetrasFade(Writer& w) {
  const int n = w.Beats();
  Hit(w, 0, 0.9f, &kF);
  Pads(w, 0, n - 1, {kF}, n, 2500.0f, 300.0f, 0.5f);
  w.Play(I::kSub, 0, 4, 29, 0.45f);
  w.Play(I::kBell, 1, 1, 81, 0.3f);
  w.Play(I::kBell, 2.5, 1, 77, 0.22f);
  w.Play(I::kBell, 4, 1, 72, 0.15f);
}

void Medusas(Writer& w) {
  const int n = w.Beats();
  w.Play(I::kImpact, 0, 0.25, 0, 0.55f, 1.4f);
  w.Play(I::kCrash, 0, 0.25, 0, 0.4f, 1.6f);
  for (int t : {69, 72, 76, 81}) w.Play(I::kBell, 0, 3, float(t), 0.45f);
  // the pads stay mostly below 1 - 5 kHz, the band the jellyfish glow reads, so the bells
  // above them make it breathe
  Pads(w, 0, n, kSpace, 8, 400.0f, 1000.0f, 0.6f);
  Subs(w, 0, n, kSpace, 8, 0.4f);
  // floating: sparse bells, then a bell every other beat (the pulse) over a quiet arp and a
  // shaker, then the slow line
  Arp(w, I::kBell, 2, 16, kSpace, 8, 12, 1.0, 0.22f, 0.0f, 0.0f);
  Arp(w, I::kBell, 16, std::min(48, n), kSpace, 8, 12, 2.0, 0.45f, 0.0f, 0.0f);
  Shakers(w, 16, n, 0.1f, 0.25f);
  Arp(w, I::kPluck, 16, std::min(48, n), kSpace, 8, 12, 0.5, 0.1f, 1000.0f, 2200.0f);
  Melody(w, I::kLead, 32, kSpaceLine, 0, 0.5f, n, 900.0f, 1200.0f);
  Hats(w, 40, n, 0.3f, false, false);
  for (int b = 43; b < n - 8; b += 4) w.Play(I::kClap, b, 0.25, 0, 0.35f);
  // the build into the kernel
  SnareRoll(w, n - 8, n - 4, 0.5, 0.3f, 0.55f);
  SnareRoll(w, n - 4, n, 0.25, 0.55f, 0.95f);
  Riser(w, n - 8, n - 0.25, 300.0f, 9000.0f, 0.9f);
  Kicks(w, n - 4, n, 0.8f);
}

void Kernel(Writer& w) {
  const int n = w.Beats();
  const int breakAt = (n / 2 / 4) * 4 - 2;  // two beats without kick before the second half
  Hit(w, 0, 1.0f, &kAm);
  Kicks(w, 1, breakAt, 0.95f);
  Kicks(w, breakAt + 3, n, 0.95f);  // the hit at breakAt + 2 carries its own kick
  Hats(w, 0, n, 0.6f, true, true);
  Claps(w, 0, breakAt, 0.9f);
  Claps(w, breakAt + 2, n, 0.9f);
  Shakers(w, 0, n, 0.45f, 0.45f);
  RollingBass(w, 0, breakAt, kMain, 4, 320.0f, 3000.0f, 0.95f);
  RollingBass(w, breakAt + 2, n, kMain, 4, 380.0f, 3600.0f, 0.95f);
  Pads(w, 0, n, kMain, 4, 2500.0f, 3500.0f, 0.45f);
  Melody(w, I::kLead, 0, kThemeA, 0, 0.9f);
  Melody(w, I::kLead, 16, kThemeB, 0, 0.9f);
  Melody(w, I::kLead, breakAt + 2, kThemeA, 12, 0.65f);
  Melody(w, I::kLead, breakAt + 18, kThemeB, 12, 0.65f);
  Melody(w, I::kBell, breakAt + 2, kThemeA, 12, 0.2f);
  Arp(w, I::kPluck, 0, n, kMain, 4, 12, 0.25, 0.32f, 3200.0f, 3800.0f);
  SnareRoll(w, breakAt, breakAt + 2, 0.25, 0.5f, 0.9f, 0.6f);
  Hit(w, breakAt + 2, 1.0f, &kAm);
  w.Play(I::kCrash, 16, 0.25, 0, 0.55f);
  if (breakAt + 18 < n) w.Play(I::kCrash, breakAt + 18, 0.25, 0, 0.55f);
  Riser(w, n - 4, n - 0.25, 400.0f, 9000.0f, 0.7f);
  Fill(w);
}

void Credits(Writer& w) {
  const int last = 72;  // the closing chord, a little before the demo's end; it rings out past it
  w.Play(I::kKick, 0, 0.25, 0, 1.0f);
  w.Play(I::kCrash, 0, 0.25, 0, 0.85f, 1.8f);
  w.Play(I::kImpact, 0, 0.25, 0, 0.55f, 1.6f);
  for (int t : kAm9.tones) w.Play(I::kStab, 0, 0.5, float(t + 12), 0.45f, 0.8f);
  Pads(w, 0, last, kOutro, 8, 700.0f, 1800.0f, 0.55f);
  Subs(w, 0, last, kOutro, 8, 0.38f);
  Melody(w, I::kBell, 0, kOutroLine, 0, 0.36f);
  Arp(w, I::kPluck, 4, 60, kOutro, 8, 12, 0.5, 0.2f, 1500.0f, 900.0f);
  Shakers(w, 8, 60, 0.16f, 0.06f);
  // a slow pulse under the roll for the octopus to glow with, thinning out after it
  for (int b = 4; b < 56; b += 2) {
    const float v = Lerp(1.0f, 0.45f, double(b - 40) / 16.0);
    w.Play(I::kKick, b, 0.25, 0, 0.5f * v);
    w.Play(I::kAir, b, 0.25, 0, (b % 4 == 0 ? 0.72f : 0.58f) * v, 1.3f);
  }
  for (int b = 19; b < 52; b += 4) w.Play(I::kClap, b, 0.25, 0, 0.22f);
  // the last chord
  for (int t : kAm9.tones) w.Play(I::kPad, last, 8, float(t), 0.5f, 1400.0f, 400.0f);
  w.Play(I::kSub, last, 6, 33, 0.35f);
  for (int t : {69, 72, 76, 83}) w.Play(I::kBell, last, 4, float(t), 0.35f);
  w.Play(I::kImpact, last, 0.25, 0, 0.35f, 1.5f);
}

// Which part plays after which cue. Scene starts and fixed hits come first in a joined cue name,
// so they decide when an event coincides with them.
struct Role {
  const char* cue;
  const char* name;
  void (*play)(Writer&);
};
const Role kRoles[] = {
    {"tree", "intro", Intro},
    {"hit1", "groove in", GrooveIn},
    {"hit2", "theme", ThemeGroove},
    {"TreeFFade", "build", Build},
    {"tunnel", "tunnel drop", [](Writer& w) { Tunnel(w, false); }},
    {"TunnelFlash", "tunnel theme", [](Writer& w) { Tunnel(w, true); }},
    {"TunnelEnd", "drain", Drain},
    {"octopus", "deep intro", OctopusIntro},
    {"OctopusCh", "octopus drop", OctopusDrop},
    {"OctopusLogo", "logo lift", OctopusLogo},
    {"OctopusDel", "strobe roll", Strobe},
    {"tetras", "flash", TetrasFlash},
    {"flash2", "golden", Tetras},
    {"TetrasFade", "fade", TetrasFade},
    {"medusas", "breakdown", Medusas},
    {"kernel", "climax", Kernel},
    {"creditos", "outro", Credits},
};

const Role* RoleOf(const std::string& joined) {
  size_t begin = 0;
  while (begin <= joined.size()) {
    size_t end = joined.find('+', begin);
    if (end == std::string::npos) end = joined.size();
    const std::string token = joined.substr(begin, end - begin);
    for (const Role& r : kRoles)
      if (token == r.cue) return &r;
    begin = end + 1;
  }
  return nullptr;
}

}  // namespace

Score Compose(const CueTable& table) {
  Score score;
  std::vector<const Role*> roles;
  std::vector<Cue> accents;  // cues that open no section (an event of its own): a hit only
  for (const Cue& c : table.Cues()) {
    const Role* role = RoleOf(c.name);
    if (!role) {
      accents.push_back(c);
      continue;
    }
    Section s;
    s.cue = c.name;
    s.role = role->name;
    s.startMs = c.ms;
    score.sections.push_back(s);
    roles.push_back(role);
  }
  for (size_t i = 0; i < score.sections.size(); ++i) {
    Section& s = score.sections[i];
    s.endMs = i + 1 < score.sections.size() ? score.sections[i + 1].startMs : kDemoEndMs;
    const double length = double(s.endMs - s.startMs);
    s.beats = std::max(1, int(std::lround(length / kNominalBeatMs)));
    s.beatMs = length / double(s.beats);
  }
  for (size_t i = 0; i < score.sections.size(); ++i) {
    Writer w(score.sections[i], &score.notes, 0x5EC7u * uint32_t(i + 1));
    roles[i]->play(w);
  }
  for (size_t i = 0; i < accents.size(); ++i) {
    Section s{accents[i].name, "accent", accents[i].ms, accents[i].ms + int32_t(kNominalBeatMs), 1, kNominalBeatMs};
    Writer w(s, &score.notes, 0xACCu * uint32_t(i + 1));
    Hit(w, 0, 0.9f, &kAm);
  }
  for (const Cue& c : table.Cues())
    if (c.ms > 0) score.cueSamples.push_back(MsToSample(c.ms));
  std::stable_sort(score.notes.begin(), score.notes.end(),
                   [](const Note& a, const Note& b) { return a.start < b.start; });
  return score;
}

Gates CueGates(const Score& score) {
  Gates g;
  g.samples = score.cueSamples;
  g.length = MsToSample(50.0);
  g.depth = 0.5f;
  return g;
}

}  // namespace synth
