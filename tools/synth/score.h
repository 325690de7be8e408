// The score: turns the cue table into sections and the sections into notes. Every cue that opens
// a section starts a new beat grid at about 140 BPM, stretched so a whole number of beats fits
// before the next cue (a short last bar takes the remainder), so each cue lands on a downbeat
// with a hit. It does NOT render sound; instruments.h and mixer.h do.
#pragma once

#include <string>
#include <vector>

#include "cues.h"
#include "instruments.h"
#include "mixer.h"

namespace synth {

struct Section {
  std::string cue;   // the cue name(s) that open it
  std::string role;  // "intro", "groove", ... what the score plays there
  int32_t startMs;
  int32_t endMs;     // the next section's start (the demo's end for the last one)
  int beats;
  double beatMs;
  double Bpm() const { return 60000.0 / beatMs; }
};

struct Score {
  std::vector<Section> sections;
  std::vector<Note> notes;          // sorted by start sample
  std::vector<int64_t> cueSamples;  // every cue after the very start, ascending: the mix breathes before them
};

Score Compose(const CueTable& cues);

// The dip before each cue: the last 50 ms fall to half the level.
Gates CueGates(const Score& score);

int64_t MsToSample(double ms);

}  // namespace synth
