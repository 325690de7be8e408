// Image files made in memory with a header that lies about the size, as a hostile file would:
// a PNG that states any width and height and then holds megabytes of zero rows deflated into a
// few kilobytes, and the size fields of a JPEG frame or a TGA header rewritten.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testutil {

inline void PutBigEndian32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(uint8_t(value >> shift));
}

// One chunk: length, type, data, CRC over type and data.
inline void PutPngChunk(std::vector<uint8_t>* out, const char type[4], const std::vector<uint8_t>& data) {
  PutBigEndian32(out, uint32_t(data.size()));
  const size_t typeAt = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  PutBigEndian32(out, uint32_t(crc32(0, out->data() + typeAt, uInt(4 + data.size()))));
}

// An 8-bit RGB PNG stating width x height, its image data `zeroBytes` of zeros (filter byte 0,
// black pixels) deflated at the best ratio: 8 MB of rows take about 8 kB of file.
inline std::vector<uint8_t> CraftedPng(uint32_t width, uint32_t height, size_t zeroBytes) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian32(&header, width);
  PutBigEndian32(&header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  PutPngChunk(&png, "IHDR", header);
  const std::vector<uint8_t> rows(zeroBytes, 0);
  uLongf packedSize = compressBound(uLong(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), Z_BEST_COMPRESSION);
  packed.resize(packedSize);
  PutPngChunk(&png, "IDAT", packed);
  PutPngChunk(&png, "IEND", {});
  return png;
}

// The first start-of-frame marker's height and width rewritten; empty when there is none.
inline std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
  for (size_t at = 2; at + 9 < jpeg.size();) {
    if (jpeg[at] != 0xff) return {};
    const uint8_t marker = jpeg[at + 1];
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    if (marker >= 0xc0 && marker <= 0xc3) {
      jpeg[at + 5] = uint8_t(height >> 8);
      jpeg[at + 6] = uint8_t(height);
      jpeg[at + 7] = uint8_t(width >> 8);
      jpeg[at + 8] = uint8_t(width);
      return jpeg;
    }
    at += 2 + length;
  }
  return {};
}

// A TGA header's width and height (little-endian at bytes 12 and 14) rewritten.
inline std::vector<uint8_t> WithTgaSize(std::vector<uint8_t> tga, uint16_t width, uint16_t height) {
  if (tga.size() < 18) return {};
  tga[12] = uint8_t(width);
  tga[13] = uint8_t(width >> 8);
  tga[14] = uint8_t(height);
  tga[15] = uint8_t(height >> 8);
  return tga;
}

}  // namespace testutil
