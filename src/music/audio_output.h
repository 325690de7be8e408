// Inside the music system: the decoded track and where it is heard. Two outputs share one
// interface: an SDL audio device, whose clock counts the frames its callback consumed, and a
// silent output timed by a monotonic clock. The offline clock needs no output at all and lives
// in music_system.cpp. Nothing here decodes or analyses; no SDL or mpg123 header leaks out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace music {

// Hands out memory the system has zeroed (calloc) without writing it again: a track's 32 MB are
// silence from the start, and its pages are only touched as the decoder fills them.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t n) {
    if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
    throw std::bad_alloc();
  }
  void deallocate(T* p, size_t) { std::free(p); }
  template <typename U>
  void construct(U* p) { ::new (static_cast<void*>(p)) U; }  // already zero: left as it is
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
  bool operator==(const ZeroedAllocator&) const { return true; }
  bool operator!=(const ZeroedAllocator&) const { return false; }
};

// The whole file in memory: 3 minutes of 44.1 kHz stereo is about 32 MB. Sized to the file's
// length before any audio is decoded (see TrackDecoder); what is not decoded yet is silence.
struct Track {
  std::vector<int16_t, ZeroedAllocator<int16_t>> samples;  // interleaved stereo, left first
  int rate = 0;                  // frames per second
  // Frames from the start that hold their music while a decoder still fills the rest; null when
  // the whole track is there. Readers on other threads stay below it.
  const std::atomic<int64_t>* ready = nullptr;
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

// Decodes an MP3 file, forced to 16-bit stereo, on a thread of its own: the music can start, and
// the clock run, while most of the file is still being decoded (some 500 times faster than it
// plays). The file's frame headers are scanned first (no audio decoded), so the track has its
// final length from the start and never moves; the decoded frames fill it from the start. A
// decoding error or a change of sample rate part-way ends the decoding there: the rest of the
// track stays silent, as a player would play a damaged tail.
class TrackDecoder {
 public:
  TrackDecoder() = default;
  TrackDecoder(const TrackDecoder&) = delete;
  TrackDecoder& operator=(const TrackDecoder&) = delete;
  ~TrackDecoder() { Stop(); }

  // Opens the file, sizes the track and decodes the first second or so here; false (the track
  // left empty, nothing running) when the file cannot be opened or holds no decodable audio.
  // The track must stay where it is until Stop.
  bool Start(const char* path, Track* track);
  // Why the last Start could not read the file that is there ("a FIFO, not a plain file",
  // "70.0 MB, over the bound of 64 MB"); "" when it read it or there is none.
  const std::string& NotRead() const { return notRead_; }
  // Waits until the first `frames` frames are decoded, or the decoding has ended.
  void WaitFor(int64_t frames);
  void WaitUntilDone() { WaitFor(INT64_MAX); }
  int64_t Decoded() const { return decoded_.load(std::memory_order_acquire); }
  // Ends the decoding (what is decoded stays) and waits for the thread. Again: nothing.
  void Stop();

 private:
  void Run();
  bool DecodeBlock();  // false at the end of the decoding

  void CloseFile();
  void* handle_ = nullptr;  // mpg123_handle, the thread's while it runs
  int fd_ = -1;             // the file the handle reads, opened by core/file_read.h
  std::string notRead_;
  Track* track_ = nullptr;
  size_t bytes_ = 0;        // of the track's samples written
  bool growing_ = false;    // no length in the headers: the track grows, all decoded in Start
  std::thread thread_;
  std::atomic<int64_t> decoded_{0};
  std::atomic<bool> stop_{false};
  bool ended_ = false;  // under mutex_
  std::mutex mutex_;
  std::condition_variable progress_;
};

// Decodes the whole file at once: TrackDecoder::Start, then the rest on this thread.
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
// scaled by volume, as interleaved stereo floats; frames not decoded yet are silence. Exposed for
// tests.
void MixFrames(const Track& track, int64_t cursor, float volume, float* out, int frames);

// --- Seams for tests and tools; the demo never calls them ---

void ChooseAudioDriver(const char* name);  // SDL driver for the next Init ("dummy"), null: SDL's pick
const char* CurrentOutputName();           // "offline", "none", "timer" or the SDL driver's name
int64_t CurrentOutputHandedFrames();       // HandedFrames of the output playing; 0 without one

}  // namespace music
