// MP3 decoding with libmpg123: the file's length from its frame headers first, then its audio
// as 16-bit stereo frames, most of it on a thread of its own.
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>

#include "core/file_read.h"
#include "music/audio_output.h"

namespace music {

bool DecoderLibraryUsable() { return mpg123_feature(MPG123_FEATURE_DECODE_LAYER3) != 0; }

bool StartDecoderLibrary() { return mpg123_init() == MPG123_OK; }

namespace {

// About 1.5 s of 44.1 kHz audio decoded before Start returns: the first frames a clock or a
// device asks for are there at once, and a file that decodes nothing is refused by Start.
constexpr int64_t kFirstFrames = 65536;
constexpr size_t kBlockBytes = 65536;  // one read of the decoder
constexpr size_t kFrameBytes = 2 * sizeof(int16_t);

mpg123_handle* Handle(void* handle) { return static_cast<mpg123_handle*>(handle); }

void Close(void* handle) {
  if (!handle) return;
  mpg123_close(Handle(handle));
  mpg123_delete(Handle(handle));
}

// Reads the open file `fd`, forced to 16-bit stereo at its own rate; null when its first frame
// has no usable format.
mpg123_handle* Open(int fd, long* rate) {
  int error = MPG123_OK;
  mpg123_handle* mh = mpg123_new(nullptr, &error);
  if (!mh) return nullptr;
  // Quiet: damaged input is an ordinary outcome here, not something to print. Gapless decoding
  // (on by default) drops the encoder's delay and padding, so the clock matches the source.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  // Stereo only: mono files are duplicated into both channels by the decoder.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);

  if (mpg123_open_fd(mh, fd) != MPG123_OK) {
    mpg123_delete(mh);
    return nullptr;
  }
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mh, rate, &channels, &encoding) != MPG123_OK || channels != 2 ||
      encoding != MPG123_ENC_SIGNED_16 || *rate <= 0) {
    Close(mh);
    return nullptr;
  }
  return mh;
}

}  // namespace

void TrackDecoder::CloseFile() {
  Close(handle_);
  handle_ = nullptr;
  if (fd_ >= 0) close(fd_);  // the decoder leaves a descriptor it was given open
  fd_ = -1;
}

bool TrackDecoder::Start(const char* path, Track* track) {
  Stop();
  *track = Track();
  notRead_.clear();
  std::string why;
  FileRead opened = FileRead::kRead;
  fd_ = OpenPlainFile(path, kMaxMusicFileBytes, &why, nullptr, &opened);
  if (fd_ < 0) {
    if (opened != FileRead::kMissing) notRead_ = why;  // a missing file needs no reason
    return false;
  }
  long rate = 0;
  mpg123_handle* mh = Open(fd_, &rate);
  if (!mh) {
    CloseFile();
    return false;
  }

  // The exact length: every frame header read, no audio decoded; the position goes back to the
  // start. A file whose length cannot be told this way is decoded whole, here.
  mpg123_scan(mh);
  const off_t length = mpg123_length(mh);
  track->rate = int(rate);
  if (length > 0) {
    track->samples.resize(size_t(length) * 2);  // zeroed by the allocator: silence until decoded
  } else {
    track->samples.resize(size_t(kFirstFrames) * 2);  // grows as it is decoded
  }

  handle_ = mh;
  track_ = track;
  decoded_ = 0;
  stop_ = false;
  ended_ = false;
  bytes_ = 0;
  growing_ = length <= 0;
  bool more = true;
  while (more && (growing_ || Decoded() < kFirstFrames)) more = DecodeBlock();
  if (growing_) track->samples.resize(size_t(Decoded()) * 2);
  if (Decoded() == 0) {
    CloseFile();
    *track = Track();
    return false;
  }
  if (!more) {
    CloseFile();
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    return true;
  }
  track->ready = &decoded_;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void TrackDecoder::Run() {
  while (!stop_ && DecodeBlock()) {
  }
  CloseFile();
  std::lock_guard<std::mutex> lock(mutex_);
  ended_ = true;
  progress_.notify_all();
}

bool TrackDecoder::DecodeBlock() {
  std::vector<int16_t, ZeroedAllocator<int16_t>>& samples = track_->samples;
  if (growing_ && bytes_ + kBlockBytes > samples.size() * sizeof(int16_t)) {
    samples.resize(samples.size() * 2);  // only before Start returns: nobody reads yet
  }
  const size_t capacity = samples.size() * sizeof(int16_t);
  if (bytes_ >= capacity) return false;  // the length the headers announced is decoded
  unsigned char* out = reinterpret_cast<unsigned char*>(samples.data()) + bytes_;
  size_t got = 0;
  const int result = mpg123_read(Handle(handle_), out, std::min(kBlockBytes, capacity - bytes_), &got);
  bytes_ += got;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    decoded_.store(int64_t(bytes_ / kFrameBytes), std::memory_order_release);
    progress_.notify_all();
  }
  if (result == MPG123_OK) return true;
  if (result == MPG123_NEW_FORMAT) {
    // the same rate again goes on; another rate part-way ends the track there
    long newRate = 0;
    int channels = 0, encoding = 0;
    mpg123_getformat(Handle(handle_), &newRate, &channels, &encoding);
    return newRate == track_->rate;
  }
  return false;
}

void TrackDecoder::WaitFor(int64_t frames) {
  std::unique_lock<std::mutex> lock(mutex_);
  progress_.wait(lock, [&] { return ended_ || Decoded() >= frames; });
}

void TrackDecoder::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  stop_ = false;
  if (track_) track_->ready = nullptr;  // whatever is decoded is all there is
  track_ = nullptr;
}

bool DecodeMp3(const char* path, Track* track) {
  TrackDecoder decoder;
  if (!decoder.Start(path, track)) return false;
  decoder.WaitUntilDone();
  decoder.Stop();
  return true;
}

}  // namespace music
