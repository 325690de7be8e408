// Reads an MP4 file back with FFmpeg's libraries, as a player would: the streams the container
// declares, every picture decoded (planes of yuv420p) with its time, and the whole audio track
// decoded to float, with the encoder's priming cut as the container's edit list says.
// It does NOT judge what it reads; the tests do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "offline/frame_image.h"

namespace mp4test {

struct Picture {
  double time = 0;           // s, presentation time from the start of the file
  std::vector<uint8_t> y;    // width x height, then the two quarter-size chroma planes
  std::vector<uint8_t> u, v;
  double MeanLuma() const;
};

struct Contents {
  std::string error;  // empty when the file was read to its end
  int streams = 0;
  // video
  std::string videoCodec, pixelFormat;
  int width = 0, height = 0;
  double frameRate = 0;       // declared, frames per second
  double videoDuration = 0;   // s, as the container declares it
  std::vector<Picture> pictures;
  // audio
  std::string audioCodec;
  int sampleRate = 0, channels = 0;
  double audioDuration = 0;   // s, as the container declares it
  double audioStart = 0;      // s, time of the first decoded sample
  std::vector<float> left, right;
};

// keepPictures false decodes every picture but keeps only their times (for long files).
Contents ReadMp4(const std::string& path, bool keepPictures = true);

// For files too long to hold: every picture, planes and time, is handed to `look` in
// presentation order as it is decoded; the contents keep only the pictures' times.
Contents ReadMp4(const std::string& path, const std::function<void(const Picture&)>& look);

// An RGB copy of a picture, row 0 its bottom row as a framebuffer read back has it.
Image ToImage(const Picture& picture, int width, int height);

}  // namespace mp4test
