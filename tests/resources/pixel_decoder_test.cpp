// The web build decodes images with stb_image, the desktop with DevIL: for every kind of PNG and
// TGA the demo may meet, the two must give the same bytes in the same row order; JPEG, decoded by
// two different IDCTs, stays within a small tolerance.
#include "resources/pixel_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/image_file.h"
#include "support/crafted_images.h"

namespace {

constexpr int kWidth = 37;  // odd sides: row padding and the last pixel of a run show
constexpr int kHeight = 23;

// A value that changes along both axes and with the channel, so that a swapped channel, a row
// turned over or a pixel out of place changes the bytes.
uint8_t Pattern(int x, int y, int c) { return uint8_t(x * 7 + y * (11 + 4 * c) + c * 61); }

// A PNG of colour type `colourType` at `bits` bits a sample, of the given rows (each with its
// filter byte), with `extra` chunks before the image data; `interlaced` asks for Adam7
// (the rows then hold the seven passes one after the other).
std::vector<uint8_t> MakePng(int colourType, int bits, const std::vector<std::vector<uint8_t>>& rows,
                             const std::vector<std::pair<std::string, std::vector<uint8_t>>>& extra = {},
                             bool interlaced = false) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  testutil::PutBigEndian32(&header, kWidth);
  testutil::PutBigEndian32(&header, kHeight);
  header.insert(header.end(), {uint8_t(bits), uint8_t(colourType), 0, 0, uint8_t(interlaced ? 1 : 0)});
  testutil::PutPngChunk(&png, "IHDR", header);
  for (const auto& [type, data] : extra) testutil::PutPngChunk(&png, type.c_str(), data);
  std::vector<uint8_t> raw;
  for (const std::vector<uint8_t>& row : rows) raw.insert(raw.end(), row.begin(), row.end());
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6);
  packed.resize(packedSize);
  testutil::PutPngChunk(&png, "IDAT", packed);
  testutil::PutPngChunk(&png, "IEND", {});
  return png;
}

// Rows of a non-interlaced picture: a filter byte, then `channels` samples of `bits` bits a pixel
// (8 or 16; 1, 2 or 4 packed for palettes and grey).
std::vector<std::vector<uint8_t>> Rows(int channels, int bits, int filter, int width = kWidth, int height = kHeight) {
  std::vector<std::vector<uint8_t>> rows;
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> row = {uint8_t(filter)};
    if (bits < 8) {
      const int perByte = 8 / bits;
      for (int x = 0; x < width; x += perByte) {
        uint8_t packed = 0;
        for (int k = 0; k < perByte; ++k) {
          const int value = x + k < width ? (x + k + y) % (1 << bits) : 0;
          packed = uint8_t(packed | value << (8 - bits * (k + 1)));
        }
        row.push_back(packed);
      }
    } else {
      for (int x = 0; x < width; ++x) {
        for (int c = 0; c < channels; ++c) {
          row.push_back(Pattern(x, y, c));
          if (bits == 16) row.push_back(Pattern(y, x, c));
        }
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Adam7 passes of an 8-bit picture of `channels` samples a pixel, each row with filter 0.
std::vector<std::vector<uint8_t>> InterlacedRows(int channels) {
  const int starts[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  const int steps[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  std::vector<std::vector<uint8_t>> rows;
  for (int pass = 0; pass < 7; ++pass) {
    for (int y = starts[pass][1]; y < kHeight; y += steps[pass][1]) {
      std::vector<uint8_t> row = {0};
      for (int x = starts[pass][0]; x < kWidth; x += steps[pass][0]) {
        for (int c = 0; c < channels; ++c) row.push_back(Pattern(x, y, c));
      }
      if (row.size() > 1) rows.push_back(row);
    }
  }
  return rows;
}

// A TGA of type `type` (2 true colour, 3 grey, 10 and 11 their run-length forms), `depth` bits a
// pixel, rows top first when `topFirst`, with an image id of `idLength` bytes.
std::vector<uint8_t> MakeTga(int type, int depth, bool topFirst, int idLength = 0, int alphaBits = -1) {
  const int bytes = depth / 8;
  if (alphaBits < 0) alphaBits = depth == 32 ? 8 : depth == 16 ? 1 : 0;
  std::vector<uint8_t> tga = {uint8_t(idLength), 0, uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              uint8_t(kWidth), 0, uint8_t(kHeight), 0, uint8_t(depth),
                              uint8_t(alphaBits | (topFirst ? 0x20 : 0))};
  for (int i = 0; i < idLength; ++i) tga.push_back(uint8_t(0xa0 + i));
  std::vector<std::vector<uint8_t>> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::vector<uint8_t> pixel;
      // runs of equal pixels along each row, so that the run-length forms use both packet kinds
      const int px = x < 12 ? 0 : x;
      for (int c = 0; c < bytes; ++c) pixel.push_back(Pattern(px, y, c));
      pixels.push_back(pixel);
    }
  }
  if (type == 2 || type == 3) {
    for (const auto& pixel : pixels) tga.insert(tga.end(), pixel.begin(), pixel.end());
    return tga;
  }
  for (size_t at = 0; at < pixels.size();) {  // packets never cross a row's end, as writers keep them
    const size_t rowEnd = (at / kWidth + 1) * kWidth;
    size_t run = 1;
    while (at + run < rowEnd && run < 128 && pixels[at + run] == pixels[at]) ++run;
    if (run > 1) {
      tga.push_back(uint8_t(0x80 | (run - 1)));
      tga.insert(tga.end(), pixels[at].begin(), pixels[at].end());
      at += run;
      continue;
    }
    size_t raw = 1;
    while (at + raw < rowEnd && raw < 128 && pixels[at + raw] != pixels[at + raw - 1]) ++raw;
    tga.push_back(uint8_t(raw - 1));
    for (size_t k = 0; k < raw; ++k) tga.insert(tga.end(), pixels[at + k].begin(), pixels[at + k].end());
    at += raw;
  }
  return tga;
}

std::vector<uint8_t> Palette(int colours) {
  std::vector<uint8_t> palette;
  for (int i = 0; i < colours; ++i) palette.insert(palette.end(), {uint8_t(i * 40), uint8_t(255 - i * 9), uint8_t(i * i)});
  return palette;
}

std::vector<uint8_t> Big32(uint32_t value) {
  std::vector<uint8_t> out;
  testutil::PutBigEndian32(&out, value);
  return out;
}

void ExpectSameAsDevil(const std::vector<uint8_t>& bytes, const std::string& name) {
  ImageHeader header;
  ASSERT_TRUE(ReadImageHeader(bytes.data(), bytes.size(), name, &header));
  StartPixelDecoder();
  DecodedImage devil, stb;
  ASSERT_TRUE(DecodePixelsDevil(header.format, bytes.data(), bytes.size(), &devil));
  ASSERT_TRUE(DecodePixelsStb(header.format, bytes.data(), bytes.size(), &stb));
  ASSERT_EQ(stb.width, devil.width);
  ASSERT_EQ(stb.height, devil.height);
  ASSERT_EQ(stb.rgba.size(), devil.rgba.size());
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < stb.rgba.size(); ++i) {
    if (stb.rgba[i] != devil.rgba[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << "first at byte " << first << " (pixel " << first / 4 << ", channel " << first % 4
                           << "): stb " << int(stb.rgba[first]) << ", DevIL " << int(devil.rgba[first]);
}

}  // namespace

TEST(PixelDecoder, PngAndTgaDecodeToDevilsBytes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* name;
  };
  const std::vector<uint8_t> trnsGrey = {0, 30};
  const std::vector<uint8_t> trnsRgb = {0, Pattern(3, 0, 0), 0, Pattern(3, 0, 1), 0, Pattern(3, 0, 2)};
  std::vector<uint8_t> trnsPalette;
  for (int i = 0; i < 16; ++i) trnsPalette.push_back(uint8_t(i * 16));
  const Case cases[] = {
      {"PNG RGB", MakePng(2, 8, Rows(3, 8, 0)), "a.png"},
      {"PNG RGBA", MakePng(6, 8, Rows(4, 8, 0)), "a.png"},
      {"PNG grey", MakePng(0, 8, Rows(1, 8, 0)), "a.png"},
      {"PNG grey and alpha", MakePng(4, 8, Rows(2, 8, 0)), "a.png"},
      {"PNG RGBA, Sub filter", MakePng(6, 8, Rows(4, 8, 1)), "a.png"},
      {"PNG RGBA, Up filter", MakePng(6, 8, Rows(4, 8, 2)), "a.png"},
      {"PNG RGBA, Average filter", MakePng(6, 8, Rows(4, 8, 3)), "a.png"},
      {"PNG RGBA, Paeth filter", MakePng(6, 8, Rows(4, 8, 4)), "a.png"},
      {"PNG RGB 16-bit", MakePng(2, 16, Rows(3, 16, 0)), "a.png"},
      {"PNG RGBA 16-bit", MakePng(6, 16, Rows(4, 16, 0)), "a.png"},
      {"PNG grey 16-bit", MakePng(0, 16, Rows(1, 16, 0)), "a.png"},
      {"PNG grey 4-bit", MakePng(0, 4, Rows(1, 4, 0)), "a.png"},
      {"PNG grey 1-bit", MakePng(0, 1, Rows(1, 1, 0)), "a.png"},
      {"PNG palette 8-bit", MakePng(3, 8, Rows(1, 8, 0), {{"PLTE", Palette(256)}}), "a.png"},
      {"PNG palette 4-bit", MakePng(3, 4, Rows(1, 4, 0), {{"PLTE", Palette(16)}}), "a.png"},
      {"PNG palette with tRNS", MakePng(3, 4, Rows(1, 4, 0), {{"PLTE", Palette(16)}, {"tRNS", trnsPalette}}),
       "a.png"},
      {"PNG grey with tRNS", MakePng(0, 8, Rows(1, 8, 0), {{"tRNS", trnsGrey}}), "a.png"},
      {"PNG RGB with tRNS", MakePng(2, 8, Rows(3, 8, 0), {{"tRNS", trnsRgb}}), "a.png"},
      {"PNG RGBA with gAMA 1/2.2", MakePng(6, 8, Rows(4, 8, 0), {{"gAMA", Big32(45455)}}), "a.png"},
      {"PNG RGB with gAMA 1.0", MakePng(2, 8, Rows(3, 8, 0), {{"gAMA", Big32(100000)}}), "a.png"},
      {"PNG RGBA interlaced", MakePng(6, 8, InterlacedRows(4), {}, true), "a.png"},
      {"TGA RGB bottom first", MakeTga(2, 24, false), "a.tga"},
      {"TGA RGB top first", MakeTga(2, 24, true), "a.tga"},
      {"TGA RGBA bottom first", MakeTga(2, 32, false), "a.tga"},
      {"TGA RGBA top first", MakeTga(2, 32, true), "a.tga"},
      {"TGA RGBA, image id", MakeTga(2, 32, false, 9), "a.tga"},
      {"TGA RGB run-length", MakeTga(10, 24, false), "a.tga"},
      {"TGA RGBA run-length top first", MakeTga(10, 32, true), "a.tga"},
      {"TGA grey", MakeTga(3, 8, false), "a.tga"},
      {"TGA grey run-length", MakeTga(11, 8, true), "a.tga"},
      {"TGA 16-bit", MakeTga(2, 16, false), "a.tga"},
      {"TGA 16-bit no alpha bit", MakeTga(2, 16, false, 0, 0), "a.tga"},
      {"TGA 32-bit, descriptor saying no alpha", MakeTga(2, 32, false, 0, 0), "a.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectSameAsDevil(c.bytes, c.name);
  }
}

// A damaged file fails in both decoders: no picture made of what the other would refuse.
TEST(PixelDecoder, DamagedBytesFailInBoth) {
  std::vector<uint8_t> png = MakePng(6, 8, Rows(4, 8, 0));
  // the image data's bytes inverted: the stream no longer inflates
  const size_t idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1) - png.begin();
  for (size_t i = idat + 4; i < idat + 24; ++i) png[i] = uint8_t(~png[i]);
  StartPixelDecoder();
  DecodedImage image;
  EXPECT_FALSE(DecodePixelsStb(ImageFormat::kPng, png.data(), png.size(), &image));
  EXPECT_TRUE(image.rgba.empty());
  EXPECT_FALSE(DecodePixelsDevil(ImageFormat::kPng, png.data(), png.size(), &image));
}
