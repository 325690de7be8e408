// Looks at decoded music the way the demo will: a spectrum of the 1024 most recent left-channel
// samples (rectangular window, a full-scale sine reads about 1.0), the energy rise at each cue,
// the level in the bins each scene reads; and draws it for people (spectrogram, cue close-ups).
// It does NOT judge: the data tests hold the limits.
#pragma once

#include <string>
#include <vector>

#include "cues.h"
#include "mp3.h"
#include "score.h"

namespace synth {

constexpr int kSpectrumBins = 512;
constexpr int kSpectrumWindow = 1024;

// The spectrum of the 1024 left-channel frames ending just before `endFrame` (zeros before 0).
void WindowSpectrum(const DecodedAudio& audio, int64_t endFrame, float* bins);

struct CueOnset {
  std::string name;
  int32_t ms = 0;
  int bestOffsetMs = 0;  // where the energy rise is largest, relative to the cue, within +-50 ms
  float rise = 0.0f;     // the most, within +-10 ms, of: energy of the next 23 ms over the last 23 ms
};

struct SceneLevel {
  std::string name;
  int firstBin, lastBin;  // the bins averaged (all of 0-510 for scenes that read none)
  float mean, p10, p90;   // of the per-frame bin mean, sampled every 20 ms
  float rmsDb;            // loudness of the window, both channels
};

struct Report {
  double durationMs = 0.0;
  float peak = 0.0f;
  int64_t fullScaleSamples = 0;  // |x| >= 1.0
  std::vector<CueOnset> onsets;
  std::vector<SceneLevel> scenes;
};

Report Analyse(const DecodedAudio& audio, const CueTable& cues);
void PrintReport(const Report& report);

bool DrawSpectrogram(const DecodedAudio& audio, const Score& score, const Report& report,
                     const std::string& path, std::string* error);
bool DrawCueSheet(const DecodedAudio& audio, const Report& report, const std::string& path, std::string* error);

}  // namespace synth
