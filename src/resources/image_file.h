// Image files as the texture loader takes them: PNG, JPEG and TGA, read whole, their size taken
// from the header before any decoder sees the bytes, then decoded by DevIL from those same bytes
// into an RGBA copy. It does NOT touch the GL: the caller says how long a side may be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_read.h"

enum class ImageFormat { kUnknown, kPng, kJpeg, kTga };

struct ImageHeader {
  ImageFormat format = ImageFormat::kUnknown;
  int64_t width = 0;   // as the header states it, before any check
  int64_t height = 0;
};

// PNG and JPEG are known by their signatures, TGA (which has none) by a name ending in ".tga"
// and a header that holds together (true colour or grey, raw or run-length). False when the bytes
// are none of the three or the header ends early or states no size.
bool ReadImageHeader(const uint8_t* data, size_t size, const std::string& name, ImageHeader* header);

// Any side longer than `maxSide`, or a picture whose bytes at the widest pixel the decoder holds
// (four 16-bit channels) do not fit in its 32-bit byte count, is refused before decoding.
bool ImageSizeAllowed(int64_t width, int64_t height, int maxSide);

enum class ImageDecode { kDecoded, kUnreadable, kTooLarge };

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4, rows in the order DevIL holds them
};

// The bytes of one file named `name`: header read, size checked against `maxSide`, a PNG's chunks,
// a JPEG's marker segments and a TGA's pixels checked to lie within the bytes (the decoders trust
// them, and spin or read stale bytes when they do not), decoded.
// StartPixelDecoder (pixel_decoder.h) must have run. Leaves no DevIL image bound.
ImageDecode DecodeImageBytes(const uint8_t* data, size_t size, const std::string& name, int maxSide,
                             DecodedImage* image, ImageHeader* header);

// Reads the plain file at `path` whole (core/file_read.h: kMaxImageFileBytes at most); false for
// anything else, `tooLarge` set for a file over that bound and `why` (when given) saying why.
bool ReadImageFile(const std::string& path, std::vector<uint8_t>* bytes, bool* tooLarge, std::string* why = nullptr);
