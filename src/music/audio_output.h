// Inside the music system: the decoded track and where it is heard. Two outputs share one
// interface: an SDL audio device, whose clock counts the frames its callback consumed, and a
// silent output timed by a monotonic clock. The offline clock needs no output at all and lives
// in music_system.cpp. Nothing here decodes or analyses; no SDL or mpg123 header leaks out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace music {

// The whole file decoded to memory: 3 minutes of 44.1 kHz stereo is about 32 MB.
struct Track {
  std::vector<int16_t> samples;  // interleaved stereo, left first
  int rate = 0;                  // frames per second
  int64_t Frames() const { return int64_t(samples.size() / 2); }
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // The play position: frames heard since the output started, counted on past every loop. It
  // never decreases but by Seek, and holds still while paused. Main thread only, as is the rest.
  virtual int64_t HeardFrames() = 0;
  // Stops the sound and the clock where they are, or goes on from there.
  virtual void Pause(bool paused) = 0;
  // The next frame heard is `frame` (counted on past every loop, as HeardFrames counts), and the
  // clock reads it at once; what was queued for the device before is dropped. Paused stays paused.
  virtual void Seek(int64_t frame) = 0;
  // The next frame of the track the output will hand on to the speaker: where the sound is, as
  // against the clock. For tests of the sound following a seek or a pause.
  virtual int64_t HandedFrames() = 0;
  virtual const char* Name() const = 0;  // for the benchmark's report
};

// --- Decoding (mp3_decoder.cpp) ---

bool DecoderLibraryUsable();  // the linked libmpg123 can decode layer III
bool StartDecoderLibrary();
// Decodes every frame of the file, forced to 16-bit stereo; false when the file cannot be opened
// or holds no decodable audio.
bool DecodeMp3(const char* path, Track* track);

// --- Outputs (sdl_output.cpp, timer_output.cpp) ---

bool DeviceLibraryUsable();  // the linked SDL is at least the one the program was built with
// Starts SDL's audio layer: driver null lets SDL choose; false (and why) when there is no
// device layer at all, which only means the music will play on the silent output.
bool StartAudioDevices(const char* driver, std::string* error);
void StopAudioDevices();

// Plays the track from its first frame, looping, at volume 0..1 on the default device. The
// track must outlive the output. Null (and why) when no device could be opened.
std::unique_ptr<AudioOutput> OpenDeviceOutput(const Track& track, float volume, std::string* error);
// No sound: the clock is a monotonic timer started now, counting rate frames per second.
std::unique_ptr<AudioOutput> OpenTimerOutput(int rate);

// What the device callback writes: frames of the track from cursor on (wrapping at its end),
// scaled by volume, as interleaved stereo floats. Exposed for tests.
void MixFrames(const Track& track, int64_t cursor, float volume, float* out, int frames);

// --- Seams for tests and tools; the demo never calls them ---

void ChooseAudioDriver(const char* name);  // SDL driver for the next Init ("dummy"), null: SDL's pick
const char* CurrentOutputName();           // "offline", "none", "timer" or the SDL driver's name
int64_t CurrentOutputHandedFrames();       // HandedFrames of the output playing; 0 without one

}  // namespace music
