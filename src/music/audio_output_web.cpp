// The web build's sound: Web Audio. The page makes the AudioContext when the viewer clicks Go (a
// browser lets sound start only from a click); the track goes into one AudioBuffer, played
// looping through a gain node at the chosen volume. The clock is the play position: the
// context's time since the buffer started, less the output's latency, in frames of the track,
// counted on past every loop as the desktop's device clock is.
#include <emscripten.h>

#include <algorithm>

#include "music/audio_output.h"

// clang-format off
EM_JS(int, web_audio_ready, (), {
  const audio = Module["morvaneAudio"];
  return audio && audio.ctx && audio.ctx.state !== "closed" ? 1 : 0;
});

// The track's 16-bit frames into an AudioBuffer at its own rate; the context resamples.
EM_JS(int, web_audio_open, (const int16_t* samples, int frames, int rate, float volume), {
  const audio = Module["morvaneAudio"];
  try {
    const buffer = audio.ctx.createBuffer(2, frames, rate);
    const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + 2 * frames);
    for (let i = 0, j = 0; i < frames; ++i, j += 2) {
      left[i] = pcm[j] / 32768;
      right[i] = pcm[j + 1] / 32768;
    }
    audio.buffer = buffer;
    audio.rate = rate;
    audio.gain = audio.ctx.createGain();
    audio.gain.gain.value = volume;
    audio.gain.connect(audio.ctx.destination);
    audio.source = null;
    return 1;
  } catch (e) {
    audio.error = String(e);
    return 0;
  }
});

// Plays from track frame `frame` (counted on past every loop) now; records the context time it
// starts at. The previous source, if any, stops.
EM_JS(void, web_audio_start, (double frame), {
  const audio = Module["morvaneAudio"];
  if (audio.source) { audio.source.onended = null; audio.source.stop(); audio.source.disconnect(); }
  const source = audio.ctx.createBufferSource();
  source.buffer = audio.buffer;
  source.loop = true;
  source.connect(audio.gain);
  const offset = (frame % audio.buffer.length) / audio.rate;
  audio.startTime = audio.ctx.currentTime;
  audio.startFrame = frame;
  source.start(0, offset);
  audio.source = source;
});

EM_JS(void, web_audio_stop, (), {
  const audio = Module["morvaneAudio"];
  if (audio.source) { audio.source.stop(); audio.source.disconnect(); audio.source = null; }
});

// Frames since the start at the context's time (`heard`: less the output's latency, what reaches
// the ear; otherwise what the graph renders next).
EM_JS(double, web_audio_frames, (int heard), {
  const audio = Module["morvaneAudio"];
  const latency = heard ? (audio.ctx.outputLatency || 0) + (audio.ctx.baseLatency || 0) : 0;
  return audio.startFrame + (audio.ctx.currentTime - latency - audio.startTime) * audio.rate;
});

EM_JS(void, web_audio_close, (), {
  const audio = Module["morvaneAudio"];
  if (!audio) return;
  if (audio.source) { audio.source.stop(); audio.source.disconnect(); }
  if (audio.gain) audio.gain.disconnect();
  audio.source = null; audio.gain = null; audio.buffer = null;
});
// clang-format on

namespace music {

namespace {

class WebAudioOutput : public AudioOutput {
 public:
  WebAudioOutput() = default;
  ~WebAudioOutput() override { web_audio_close(); }

  bool Open(const Track& track, float volume) {
    if (!web_audio_open(track.samples.data(), int(track.Frames()), track.rate, volume)) return false;
    web_audio_start(0);
    return true;
  }

  // Never before the frame the play started from, never back: the latency the browser reports
  // may change as the output settles.
  int64_t HeardFrames() override {
    if (paused_) return pausedAt_;
    const int64_t now = int64_t(web_audio_frames(1));
    lastHeard_ = std::max(lastHeard_, std::max(now, startFrame_));
    return lastHeard_;
  }

  void Pause(bool paused) override {
    if (paused == paused_) return;
    if (paused) {
      pausedAt_ = HeardFrames();
      paused_ = true;
      web_audio_stop();
    } else {
      paused_ = false;
      Seek(pausedAt_);
    }
  }

  void Seek(int64_t frame) override {
    startFrame_ = frame;
    lastHeard_ = frame;
    pausedAt_ = frame;
    if (!paused_) web_audio_start(double(frame));
  }

  int64_t HandedFrames() override {
    if (paused_) return pausedAt_;
    return std::max(int64_t(web_audio_frames(0)), startFrame_);
  }

  const char* Name() const override { return "webaudio"; }

 private:
  int64_t startFrame_ = 0;
  int64_t lastHeard_ = 0;
  bool paused_ = false;
  int64_t pausedAt_ = 0;
};

}  // namespace

bool DeviceLibraryUsable() { return true; }

// The page's AudioContext is the device; without one (no Web Audio, or the page made none) the
// music plays on the silent timer, as on a desktop without a sound card.
bool StartAudioDevices(const char*, std::string* error) {
  if (web_audio_ready()) return true;
  *error = "no Web Audio context";
  return false;
}

void StopAudioDevices() {}

std::unique_ptr<AudioOutput> OpenDeviceOutput(const Track& track, float volume, std::string* error) {
  auto output = std::make_unique<WebAudioOutput>();
  if (!output->Open(track, volume)) {
    *error = "Web Audio could not take the track";
    return nullptr;
  }
  return output;
}

}  // namespace music
