// The SDL audio device: a callback on SDL's audio thread copies the in-memory track out, and
// the main thread turns the frames it has handed over into the position being heard.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "music/audio_output.h"

namespace music {

namespace {

using Clock = std::chrono::steady_clock;

// 512 frames is 11.6 ms at 44.1 kHz: the clock's error is bounded by about one buffer, so it
// must stay under one video frame. SDL may grant another size; the one granted is used.
constexpr Uint16 kBufferFrames = 512;

class DeviceOutput : public AudioOutput {
 public:
  DeviceOutput(const Track& track, float volume) : track_(track), volume_(volume) {}
  ~DeviceOutput() override {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for a callback in progress
  }

  bool Open(std::string* error) {
    SDL_AudioSpec want{};
    want.freq = track_.rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &DeviceOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // Rate, format and channels stay ours (SDL converts); the buffer size is the device's, so
    // the latency subtracted below is the real one.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!device_) {
      *error = SDL_GetError();
      return false;
    }
    bufferFrames_ = got.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  // Frames handed to the device up to the latest callback, plus the time since it ran, minus
  // the one buffer queued ahead of it: what the speaker plays now. Between callbacks the clock
  // runs on the monotonic timer, so it moves every video frame, not in buffer-sized steps.
  // Paused, it holds where the pause found it.
  int64_t HeardFrames() override {
    if (paused_) return pausedAt_;
    int64_t before = 0;
    int64_t handed = 0;
    Clock::time_point stamp;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!anyCallback_) return lastHeard_;  // nothing played since the start or the last seek
      before = framesBefore_;
      handed = framesHanded_;
      stamp = stamp_;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - stamp).count();
    // Never beyond what the device has been given: a late callback means the device stalled.
    const int64_t since = std::clamp<int64_t>(int64_t(seconds * track_.rate), 0, handed - before + bufferFrames_);
    const int64_t heard = std::max<int64_t>(0, before - bufferFrames_ + since);
    lastHeard_ = std::max(lastHeard_, heard);
    return lastHeard_;
  }

  // SDL stops calling back while the device is paused and plays silence; on resuming, the sound
  // starts again from the frame the clock held, not from what was queued before the pause.
  void Pause(bool paused) override {
    if (paused == paused_) return;
    if (paused) {
      pausedAt_ = HeardFrames();
      paused_ = true;
      SDL_PauseAudioDevice(device_, 1);
    } else {
      paused_ = false;
      Seek(pausedAt_);
      SDL_PauseAudioDevice(device_, 0);
    }
  }

  // The cursor belongs to the audio thread: it is moved with the device locked, between two
  // callbacks. The clock then reads `frame` until the device has played its queued buffer of the
  // new place, and runs on from there.
  void Seek(int64_t frame) override {
    SDL_LockAudioDevice(device_);
    cursor_ = frame;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      framesBefore_ = frame;
      framesHanded_ = frame;
      anyCallback_ = false;
    }
    SDL_UnlockAudioDevice(device_);
    lastHeard_ = frame;
    pausedAt_ = frame;
  }

  int64_t HandedFrames() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return framesHanded_;
  }

  const char* Name() const override { return SDL_GetCurrentAudioDriver(); }

 private:
  // SDL's audio thread: no allocation, no waiting beyond the short lock.
  static void SDLCALL Callback(void* userdata, Uint8* stream, int bytes) {
    auto* self = static_cast<DeviceOutput*>(userdata);
    const int frames = bytes / int(2 * sizeof(float));
    const Clock::time_point now = Clock::now();
    MixFrames(self->track_, self->cursor_, self->volume_, reinterpret_cast<float*>(stream), frames);
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->framesBefore_ = self->cursor_;
      self->framesHanded_ = self->cursor_ + frames;
      self->stamp_ = now;
      self->anyCallback_ = true;
    }
    self->cursor_ += frames;
  }

  const Track& track_;
  const float volume_;
  SDL_AudioDeviceID device_ = 0;
  int bufferFrames_ = kBufferFrames;  // written before the device starts

  int64_t cursor_ = 0;  // audio thread only: next frame to hand over, not wrapped

  std::mutex mutex_;  // guards the four fields below, shared with the audio thread
  int64_t framesBefore_ = 0;
  int64_t framesHanded_ = 0;
  Clock::time_point stamp_;
  bool anyCallback_ = false;

  // main thread only
  int64_t lastHeard_ = 0;
  bool paused_ = false;
  int64_t pausedAt_ = 0;  // the clock while paused
};

}  // namespace

void MixFrames(const Track& track, int64_t cursor, float volume, float* out, int frames) {
  const int64_t length = track.Frames();
  const float scale = volume / 32768.0f;
  int64_t frame = length > 0 ? cursor % length : 0;
  for (int i = 0; i < frames; ++i) {
    if (length == 0) {
      out[2 * i] = out[2 * i + 1] = 0.0f;
      continue;
    }
    out[2 * i] = float(track.samples[size_t(2 * frame)]) * scale;
    out[2 * i + 1] = float(track.samples[size_t(2 * frame + 1)]) * scale;
    if (++frame == length) frame = 0;
  }
}

bool DeviceLibraryUsable() {
  SDL_version linked;
  SDL_GetVersion(&linked);
  return SDL_VERSIONNUM(linked.major, linked.minor, linked.patch) >= SDL_COMPILEDVERSION;
}

// Drivers are tried by name, in SDL's order of preference, so that nothing in the environment
// picks the output. SDL's "dummy" and "disk" drivers are skipped unless named: they make no
// sound and their clock sleeps in whole milliseconds, so the silent timer output does better.
bool StartAudioDevices(const char* driver, std::string* error) {
  if (driver) {
    if (SDL_AudioInit(driver) == 0) return true;
    *error = SDL_GetError();
    return false;
  }
  *error = "no audio driver";
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    const std::string name = SDL_GetAudioDriver(i);
    if (name == "dummy" || name == "disk") continue;
    if (SDL_AudioInit(name.c_str()) == 0) return true;
    *error = SDL_GetError();
  }
  return false;
}

void StopAudioDevices() { SDL_AudioQuit(); }

std::unique_ptr<AudioOutput> OpenDeviceOutput(const Track& track, float volume, std::string* error) {
  auto output = std::make_unique<DeviceOutput>(track, volume);
  if (!output->Open(error)) return nullptr;
  return output;
}

}  // namespace music
