// The demo's music and its clock: plays one looping stream, reports the play position in ms and
// the spectrum of what is being heard. It does NOT mix other sounds, seek or change speed.
#pragma once

#include <cstdint>

namespace MusicSystem {

constexpr int kSpectrumSize = 512;

bool Init();                  // false (and one log line) when the audio layer cannot start
bool Load(const char* name);  // opens "data/" + name; false, nothing logged, when it cannot
void Play(float volume);      // starts the loaded stream; 0.0 plays silently, the clock still runs
uint32_t GetPosition();       // ms since the start of the file, of what is being heard
void GetSpectrum(float* values);  // kSpectrumSize magnitudes, lowest frequency first
void Release();

// Offline clock: no output device at all. Position is whatever the caller set; the spectrum is
// taken from the decoded samples ending at that moment. Choose it before Init.
void UseOfflineClock(bool enabled);
void SetOfflineTime(uint32_t ms);

}  // namespace MusicSystem
