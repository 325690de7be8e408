// MP3 in and out: encodes the mix with LAME (constant bit rate, with the info frame that tells a
// decoder the encoder delay and padding, so decoded time matches the mix to the sample), and
// decodes an MP3 back with libmpg123 for the checks. It does NOT resample: 44.1 kHz stereo only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

// Interleaved stereo floats in [-1, 1] to MP3 bytes; empty and a reason on failure.
std::vector<uint8_t> EncodeMp3(const std::vector<float>& interleaved, int bitrateKbps, std::string* error);

struct DecodedAudio {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved
  int64_t Frames() const { return channels ? int64_t(samples.size()) / channels : 0; }
};

bool DecodeMp3(const std::string& path, DecodedAudio* audio, std::string* error);

}  // namespace synth
