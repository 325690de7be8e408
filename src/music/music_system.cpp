// The music system's state: the decoded track, the output it plays on (or the offline clock)
// and the spectrum taken from the track at the position being heard.
#include "music/music_system.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/messages.h"
#include "music/audio_output.h"

namespace {

constexpr char kDataFolder[] = "data/";
constexpr int kWindow = 2 * MusicSystem::kSpectrumSize;  // samples per spectrum
constexpr int kMillisecondRate = 1000;  // without a track the timer counts milliseconds

bool offline = false;
uint32_t offlineTime = 0;
bool paused = false;

bool driverPinned = false;
std::string pinnedDriver;
bool devicesStarted = false;
std::string deviceError = "MusicSystem::Init was not called";

music::Track track;  // empty when nothing is loaded
std::string loadedPath;
// Declared after the track: both write or read it from threads of their own and must go first.
music::TrackDecoder decoder;
std::unique_ptr<music::AudioOutput> output;

kiss_fftr_cfg fft = nullptr;

void StopOutput() {
  output.reset();
  paused = false;
}

// Frames per second of the clock the output counts: the track's rate, or milliseconds for the
// timer that runs without a track.
int64_t ClockRate() { return track.Frames() == 0 ? kMillisecondRate : track.rate; }

// The frame just after the latest one heard, counted on past every loop.
bool HeardEnd(int64_t* end) {
  if (offline) {
    *end = int64_t(offlineTime) * track.rate / 1000;
    return true;
  }
  if (!output) return false;
  *end = output->HeardFrames();
  return true;
}

// The spectrum of the kWindow frames before `end`, frames counted on past every loop.
void SpectrumEndingAt(int64_t end, float* values);

}  // namespace

namespace MusicSystem {

bool Init() {
  // The libraries found at run time must offer what the program was built for: an SDL no older
  // than the headers it was compiled with, a libmpg123 that decodes layer III.
  if (!music::DecoderLibraryUsable() || !music::DeviceLibraryUsable()) {
    LogError(Messages::kLogMusicVersion, nullptr);
    return false;
  }
  if (!music::StartDecoderLibrary()) {
    LogError(Messages::kLogMusicInit, nullptr);
    return false;
  }
  if (!fft) fft = kiss_fftr_alloc(kWindow, 0, nullptr, nullptr);
  if (!fft) {
    LogError(Messages::kLogMusicInit, nullptr);
    return false;
  }
  // No device layer is not a failure: Play falls back to the silent output and says so.
  if (!offline && !devicesStarted) {
    devicesStarted = music::StartAudioDevices(driverPinned ? pinnedDriver.c_str() : nullptr, &deviceError);
  }
  return true;
}

bool Load(const char* name) {
  assert(name && "MusicSystem::Load needs a file name");
  StopOutput();
  decoder.Stop();
  track = music::Track();
  // the music sits in the data folder under the working folder; '/' is this platform's separator
  loadedPath = std::string(kDataFolder) + name;
  // most of the file is decoded while the start-up goes on; whoever reads frames waits for them
  return decoder.Start(loadedPath.c_str(), &track);
}

void Play(float volume) {
  StopOutput();
  if (track.Frames() == 0) {
    // a file that could not be read says why; one that did not decode is named alone
    const std::string why = decoder.NotRead().empty() ? "" : " (" + decoder.NotRead() + ")";
    LogError(Messages::kLogMusicNotLoaded, loadedPath.empty() ? nullptr : (loadedPath + why).c_str());
    if (!offline) output = music::OpenTimerOutput(kMillisecondRate);
    return;
  }
  if (offline) return;
  if (devicesStarted) output = music::OpenDeviceOutput(track, std::clamp(volume, 0.0f, 1.0f), &deviceError);
  if (!output) {
    LogError(Messages::kLogMusicSilentOutput, deviceError.c_str());
    output = music::OpenTimerOutput(track.rate);
  }
}

uint32_t GetPosition() {
  if (offline) return offlineTime;
  if (!output) return 0;
  const int64_t heard = output->HeardFrames();
  const int64_t rate = ClockRate();
  // past every loop: a demo clock that went back to 0 with a short file would never end
  return uint32_t(std::min<int64_t>(heard * 1000 / rate, UINT32_MAX));
}

uint32_t GetLength() {
  if (track.Frames() == 0) return 0;
  return uint32_t(std::min<int64_t>(track.Frames() * 1000 / track.rate, UINT32_MAX));
}

void GetSpectrum(float* values) {
  int64_t end = 0;
  if (track.Frames() == 0 || !HeardEnd(&end)) {
    std::fill(values, values + kSpectrumSize, 0.0f);
    return;
  }
  SpectrumEndingAt(end, values);
}

void GetSpectrumAt(uint32_t ms, float* values) {
  if (track.Frames() == 0) {
    std::fill(values, values + kSpectrumSize, 0.0f);
    return;
  }
  SpectrumEndingAt(int64_t(ms) * track.rate / 1000, values);
}

}  // namespace MusicSystem

namespace {

void SpectrumEndingAt(int64_t end, float* values) {
  using MusicSystem::kSpectrumSize;
  std::fill(values, values + kSpectrumSize, 0.0f);
  if (!fft) fft = kiss_fftr_alloc(kWindow, 0, nullptr, nullptr);
  if (!fft) return;

  // Left channel of the window ending at the frame heard; before the first frame ever played
  // there was silence, after a loop the window reaches back into the end of the file.
  static kiss_fft_scalar window[kWindow];
  static kiss_fft_cpx bins[kWindow / 2 + 1];
  const int64_t length = track.Frames();
  decoder.WaitFor(std::min(end, length));  // the same samples at this clock, however early it is
  for (int i = 0; i < kWindow; ++i) {
    const int64_t frame = end - kWindow + i;
    window[i] = frame < 0 ? 0.0f : float(track.samples[size_t(2 * (frame % length))]) / 32768.0f;
  }
  kiss_fftr(fft, window, bins);

  // A sine of amplitude A centred on bin k puts A * N / 2 into bin k (N / 2 on each side of
  // the spectrum); a constant A puts A * N into bin 0.
  for (int k = 0; k < kSpectrumSize; ++k) {
    const float magnitude = std::hypot(bins[k].r, bins[k].i);
    values[k] = magnitude * (k == 0 ? 1.0f : 2.0f) / float(kWindow);
  }
}

}  // namespace

namespace MusicSystem {

void Release() {
  StopOutput();
  decoder.Stop();
  track = music::Track();
  loadedPath.clear();
  if (devicesStarted) music::StopAudioDevices();
  devicesStarted = false;
  deviceError = "MusicSystem::Init was not called";
  if (fft) kiss_fftr_free(fft);
  fft = nullptr;
}

void Pause(bool pause) {
  if (!output) return;
  output->Pause(pause);
  paused = pause;
}

bool Paused() { return paused; }

void Seek(uint32_t ms) {
  if (offline) {
    offlineTime = ms;
    return;
  }
  if (!output) return;
  // the first frame at or after `ms`: GetPosition, which rounds frames down to whole ms, then
  // reads `ms` itself and never the millisecond before
  const int64_t rate = ClockRate();
  output->Seek((int64_t(ms) * rate + 999) / 1000);
}

void UseOfflineClock(bool enabled) { offline = enabled; }
void SetOfflineTime(uint32_t ms) { offlineTime = ms; }

int SampleRate() { return track.Frames() > 0 ? track.rate : 0; }

void ReadFrames(int64_t first, int count, int16_t* out) {
  const int64_t length = track.Frames();
  decoder.WaitFor(std::min(first + count, length));
  for (int i = 0; i < count; ++i) {
    const int64_t frame = first + i;
    if (length == 0 || frame < 0) {
      out[2 * i] = out[2 * i + 1] = 0;
      continue;
    }
    const size_t at = size_t(2 * (frame % length));
    out[2 * i] = track.samples[at];
    out[2 * i + 1] = track.samples[at + 1];
  }
}

}  // namespace MusicSystem

namespace music {

void ChooseAudioDriver(const char* name) {
  driverPinned = name != nullptr;
  pinnedDriver = name ? name : "";
}

int64_t CurrentOutputHandedFrames() { return output ? output->HandedFrames() : 0; }

const char* CurrentOutputName() {
  if (offline) return "offline";
  if (!output) return "none";
  return output->Name();
}

}  // namespace music
