// Test signals encoded to MP3 with LAME at run time, so no audio is ever committed: sines centred
// on a spectrum bin, click tracks and silence. Shared by the music tests and the music benchmark.
#pragma once

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace mp3fixture {

constexpr int kRate = 44100;
constexpr int kWindow = 1024;  // samples the spectrum looks at

// Frequency whose period fits the spectrum window a whole number of times: all its energy
// lands in one bin.
inline double BinFrequency(int bin, int rate = kRate) { return double(bin) * rate / kWindow; }

inline std::vector<float> Silence(double seconds, int rate = kRate) {
  return std::vector<float>(size_t(std::lround(seconds * rate)), 0.0f);
}

inline std::vector<float> Sine(double frequency, float amplitude, double seconds, int rate = kRate) {
  std::vector<float> samples = Silence(seconds, rate);
  const double kTwoPi = 6.283185307179586;
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = float(amplitude * std::sin(kTwoPi * frequency * double(i) / rate));
  }
  return samples;
}

// Sharp clicks (a 2 ms decaying 5 kHz burst) starting exactly at every multiple of periodMs,
// the first at 0 ms.
inline std::vector<float> Clicks(double seconds, int periodMs, int rate = kRate) {
  std::vector<float> samples = Silence(seconds, rate);
  const double kTwoPi = 6.283185307179586;
  const int burst = rate / 500;
  for (int64_t ms = 0; ms < int64_t(seconds * 1000.0); ms += periodMs) {
    const int64_t start = ms * rate / 1000;
    for (int i = 0; i < burst && start + i < int64_t(samples.size()); ++i) {
      const double decay = 1.0 - double(i) / burst;
      samples[size_t(start + i)] = float(0.8 * decay * std::sin(kTwoPi * 5000.0 * i / rate));
    }
  }
  return samples;
}

inline std::vector<float> Concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Writes left (and right, when not null) as a 192 kbit/s MP3 with a LAME tag, so that a gapless
// decoder drops the encoder's delay and padding and sample n of the input is sample n of the
// decoded file. Without the tag (lameTag false) the decoder keeps them: the file starts about
// 25 ms late and has no length written in it. False when LAME or the file fails.
inline bool WriteMp3(const std::filesystem::path& path, const std::vector<float>& left,
                     const std::vector<float>* right = nullptr, int rate = kRate, bool lameTag = true) {
  lame_global_flags* lame = lame_init();
  if (!lame) return false;
  const int channels = right ? 2 : 1;
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, channels);
  lame_set_mode(lame, channels == 2 ? JOINT_STEREO : MONO);
  lame_set_brate(lame, 192);
  lame_set_quality(lame, 5);
  lame_set_bWriteVbrTag(lame, lameTag ? 1 : 0);
  bool ok = lame_init_params(lame) >= 0;

  std::vector<unsigned char> mp3;
  const int kChunk = 8192;
  std::vector<unsigned char> buffer(size_t(kChunk * 5 / 4 + 7200));
  for (size_t at = 0; ok && at < left.size(); at += kChunk) {
    const int count = int(std::min<size_t>(kChunk, left.size() - at));
    const int bytes = lame_encode_buffer_ieee_float(lame, left.data() + at,
                                                    right ? right->data() + at : left.data() + at,
                                                    count, buffer.data(), int(buffer.size()));
    ok = bytes >= 0;
    if (ok) mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
  }
  if (ok) {
    const int bytes = lame_encode_flush(lame, buffer.data(), int(buffer.size()));
    ok = bytes >= 0;
    if (ok) mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + bytes);
  }
  // The first frame was reserved for the tag, which is only known now.
  if (ok && lameTag) {
    const size_t tag = lame_get_lametag_frame(lame, buffer.data(), buffer.size());
    ok = tag > 0 && tag <= mp3.size();
    if (ok) std::copy(buffer.begin(), buffer.begin() + long(tag), mp3.begin());
  }
  lame_close(lame);
  if (!ok) return false;

  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  ok = std::fwrite(mp3.data(), 1, mp3.size(), file) == mp3.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace mp3fixture
