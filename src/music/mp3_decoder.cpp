// MP3 decoding with libmpg123: the whole file at once, into 16-bit stereo frames.
#include <mpg123.h>

#include "music/audio_output.h"

namespace music {

bool DecoderLibraryUsable() { return mpg123_feature(MPG123_FEATURE_DECODE_LAYER3) != 0; }

bool StartDecoderLibrary() { return mpg123_init() == MPG123_OK; }

namespace {

// Closes the handle on every way out of DecodeMp3.
struct Handle {
  mpg123_handle* mh = nullptr;
  bool opened = false;
  ~Handle() {
    if (opened) mpg123_close(mh);
    if (mh) mpg123_delete(mh);
  }
};

}  // namespace

bool DecodeMp3(const char* path, Track* track) {
  Handle handle;
  int error = MPG123_OK;
  handle.mh = mpg123_new(nullptr, &error);
  if (!handle.mh) return false;
  mpg123_handle* mh = handle.mh;

  // Quiet: damaged input is an ordinary outcome here, not something to print. Gapless decoding
  // (on by default) drops the encoder's delay and padding, so the clock matches the source.
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  // Stereo only: mono files are duplicated into both channels by the decoder.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);

  if (mpg123_open(mh, path) != MPG123_OK) return false;
  handle.opened = true;
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return false;
  if (channels != 2 || encoding != MPG123_ENC_SIGNED_16 || rate <= 0) return false;

  Track decoded;
  decoded.rate = int(rate);
  const off_t expected = mpg123_length(mh);  // exact with a LAME tag, an estimate without
  if (expected > 0) decoded.samples.reserve(size_t(expected) * 2);

  // A decoding error part-way keeps what came before it, as a player would play a damaged tail
  // as silence; a change of sample rate part-way ends the track there too.
  int16_t buffer[16384];
  for (;;) {
    size_t bytes = 0;
    const int result = mpg123_read(mh, buffer, sizeof(buffer), &bytes);
    decoded.samples.insert(decoded.samples.end(), buffer, buffer + bytes / sizeof(int16_t));
    if (result == MPG123_OK) continue;
    if (result == MPG123_NEW_FORMAT) {
      long newRate = 0;
      mpg123_getformat(mh, &newRate, &channels, &encoding);
      if (newRate == rate) continue;
    }
    break;
  }
  if (decoded.samples.size() % 2) decoded.samples.pop_back();
  if (decoded.Frames() == 0) return false;
  decoded.samples.shrink_to_fit();
  *track = std::move(decoded);
  return true;
}

}  // namespace music
