/*
 * Encodes interleaved stereo floats to constant-bit-rate MP3 bytes with LAME, and decodes an MP3
 * file back to interleaved floats with libmpg123. Encoding configures LAME, feeds the audio one
 * second at a time, flushes, and then writes the finished info frame over the placeholder frame at
 * the start. Decoding accepts only 32-bit float stereo at kSampleRate with gapless trimming, and
 * reads until the stream ends.
 */
#include "mp3.h"

#include <lame/lame.h>
#include <mpg123.h>

#include <algorithm>

#include "dsp.h"

namespace synth {

std::vector<uint8_t> EncodeMp3(const std::vector<float>& interleaved, int bitrateKbps, std::string* error) {
  std::vector<uint8_t> mp3;
  lame_global_flags* lame = lame_init();
  if (!lame) {
    *error = "lame_init failed";
    return mp3;
  }
  lame_set_in_samplerate(lame, kSampleRate);
  lame_set_out_samplerate(lame, kSampleRate);
  lame_set_num_channels(lame, 2);
  lame_set_mode(lame, JOINT_STEREO);
  lame_set_brate(lame, bitrateKbps);
  lame_set_quality(lame, 2);
  lame_set_bWriteVbrTag(lame, 1);             // the info frame: delay and padding for gapless decoding
  lame_set_write_id3tag_automatic(lame, 0);  // no tag: nothing but audio frames and that frame
  if (lame_init_params(lame) < 0) {
    *error = "lame_init_params rejected the settings";
    lame_close(lame);
    return mp3;
  }

  // Frames are stereo pairs, so an odd trailing float is ignored.
  const int frames = int(interleaved.size() / 2);
  const int chunk = kSampleRate;  // one second per call
  // LAME's worst case per call is 1.25 times the samples plus 7200 bytes; at 44.1 kHz that is
  // 55125 + 7200 = 62325 bytes, which also covers the flush.
  std::vector<unsigned char> buffer(size_t(chunk) * 5 / 4 + 7200);
  for (int done = 0; done < frames; done += chunk) {
    // The last chunk is shorter: 100000 frames go in as 44100, 44100 and 11800.
    const int count = std::min(chunk, frames - done);
    const int bytes = lame_encode_buffer_interleaved_ieee_float(lame, &interleaved[size_t(done) * 2], count,
                                                                buffer.data(), int(buffer.size()));
    if (bytes < 0) {
      *error = "lame_encode_buffer failed with code " + std::to_string(bytes);
      lame_close(lame);
      // Bytes already encoded are dropped, so a failure always returns an empty vector.
      return {};
    }
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
  }
  const int tail = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
  if (tail < 0) {
    *error = "lame_encode_flush failed";
    lame_close(lame);
    return {};
  }
  mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + tail);

  // LAME left an empty frame at the very start; the finished info frame replaces it
  unsigned char tag[2880];
  const size_t tagBytes = lame_get_lametag_frame(lame, tag, sizeof(tag));
  // The tag is copied only if it fits both the stack buffer and the output; otherwise the first
  // frame stays as LAME wrote it.
  if (tagBytes > 0 && tagBytes <= sizeof(tag) && tagBytes <= mp3.size())
    std::copy(tag, tag + tagBytes, mp3.begin());
  lame_close(lame);
  return mp3;
}

bool DecodeMp3(const std::string& path, DecodedAudio* audio, std::string* error) {
  int err = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &err);
  if (!handle) {
    *error = std::string("mpg123_new: ") + mpg123_plain_strerror(err);
    return false;
  }
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  // Clearing every accepted format first means the decoder may output only the single format
  // allowed on the next line.
  mpg123_format_none(handle);
  mpg123_format(handle, kSampleRate, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
    *error = "cannot open " + path + ": " + mpg123_strerror(handle);
    mpg123_delete(handle);
    return false;
  }
  long rate = 0;
  int channels = 0, encoding = 0;
  mpg123_getformat(handle, &rate, &channels, &encoding);
  audio->sampleRate = int(rate);
  audio->channels = channels;
  audio->samples.clear();
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    size_t got = 0;
    const int r = mpg123_read(handle, buffer.data(), buffer.size(), &got);
    const float* f = reinterpret_cast<const float*>(buffer.data());
    // The read size is in bytes, and samples are appended before the status check, so audio
    // returned together with MPG123_DONE is kept.
    audio->samples.insert(audio->samples.end(), f, f + got / sizeof(float));
    if (r == MPG123_DONE) break;
    // MPG123_NEW_FORMAT is treated like success, so reading continues.
    if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
      *error = std::string("decoding ") + path + ": " + mpg123_strerror(handle);
      mpg123_close(handle);
      mpg123_delete(handle);
      return false;
    }
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  return true;
}

}  // namespace synth
