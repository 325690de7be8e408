// The demo's music and its clock: plays one looping stream, reports the play position in ms and
// the spectrum of what is being heard, and pauses or seeks it for the maker's mode. It does NOT
// mix other sounds or change speed, and it never stops the demo for lack of a sound card: the
// music then plays silently on a timer.
// The music loops; the clock does not: it counts on past every loop, so a file shorter than the
// demo cannot keep the demo from reaching its end.
#pragma once

#include <cstdint>

namespace MusicSystem {

// Spectrum: 512 magnitudes of the left channel, taken through a rectangular window over the
// latest 1024 samples heard; bin k is centred on k * rate / 1024 Hz (43 Hz apart at 44.1 kHz).
// Each value is the linear amplitude of that component in full-scale units: a sine of
// amplitude A centred on bin k reads A in bin k (a full-scale sine reads 1.0), silence reads 0.
// The volume given to Play does not scale it: a silent run pulses as an audible one.
constexpr int kSpectrumSize = 512;

bool Init();                  // false (and one log line) when the audio layer cannot start
bool Load(const char* name);  // decodes "data/" + name; false, nothing logged, when it cannot
void Play(float volume);      // starts the loaded stream, looping; 0.0 plays silently, the clock still runs
uint32_t GetPosition();       // ms of music heard since Play, counted on past every loop
uint32_t GetLength();         // ms of the loaded file, 0 when nothing is loaded
void GetSpectrum(float* values);  // kSpectrumSize values as above; zeros when nothing is loaded
// The spectrum of the window ending at clock `ms` (the music heard up to then), whatever is
// playing now: what GetSpectrum gives at the moment the clock reads `ms`.
void GetSpectrumAt(uint32_t ms, float* values);
void Release();

// --- Pause and seek (the maker's mode; the demo itself never calls them) ---
// The sound and the clock stop where they are; GetPosition holds until Pause(false), when both go
// on from there. Nothing happens before Play or in the offline clock.
void Pause(bool paused);
bool Paused();
// The music heard next is the music at clock `ms` of a play from the start, and GetPosition reads
// `ms` at once, running on from there unless paused. In the offline clock it sets the time.
void Seek(uint32_t ms);

// Offline clock: no output device at all. Position is whatever the caller set; the spectrum is
// taken from the decoded samples ending at that moment. Choose it before Init.
void UseOfflineClock(bool enabled);
void SetOfflineTime(uint32_t ms);

// The decoded music as the clock counts it, for tools that write it out beside the pictures:
// clock time t ms is frame t * rate / 1000. SampleRate is 0 when nothing is loaded.
int SampleRate();
// `count` stereo frames from `first` on, interleaved 16-bit, wrapping at the end of the file as
// the clock does; silence when nothing is loaded or `first` is negative.
void ReadFrames(int64_t first, int count, int16_t* out);

}  // namespace MusicSystem
