// stb_image as the image decoder where DevIL is not built (the web build): a header-only decoder
// with its own inflate, so it needs no library. It gives DevIL's bytes for PNG and TGA, in DevIL's
// row order; the desktop's tests compare the two on every kind of file the demo may meet.
#include <cstring>
#include <vector>

#include "resources/pixel_decoder.h"

#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// stb_image turns every TGA top row first; DevIL keeps the rows in the order the file stores
// them, which is bottom row first unless bit 5 of the descriptor (byte 17) says top first.
bool TgaStoredBottomUp(const uint8_t* data, size_t size) { return size >= 18 && (data[17] & 0x20) == 0; }

void FlipRows(DecodedImage* image) {
  const size_t row = size_t(image->width) * 4;
  std::vector<uint8_t> swap(row);
  for (int y = 0, z = image->height - 1; y < z; ++y, --z) {
    uint8_t* a = image->rgba.data() + size_t(y) * row;
    uint8_t* b = image->rgba.data() + size_t(z) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
}

// A 16-bit TGA's five-bit channels: stb_image widens them to 0..255 (v * 255 / 31), DevIL shifts
// them (v << 3). Each widened value comes from one five-bit value, so it maps back exactly.
void ShiftFiveBitChannels(DecodedImage* image) {
  uint8_t shifted[256] = {};
  for (int v = 0; v < 32; ++v) shifted[v * 255 / 31] = uint8_t(v << 3);
  for (size_t i = 0; i < image->rgba.size(); i += 4) {
    for (size_t c = 0; c < 3; ++c) image->rgba[i + c] = shifted[image->rgba[i + c]];
  }
}

}  // namespace

#ifdef __EMSCRIPTEN__
void StartPixelDecoder() {}  // nothing to start: stb_image keeps no state
#endif

bool DecodePixelsStb(ImageFormat format, const uint8_t* data, size_t size, DecodedImage* image) {
  *image = DecodedImage();
  if (format == ImageFormat::kUnknown || size > size_t(INT32_MAX)) return false;
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, int(size), &width, &height, &channels, 4);
  if (!pixels) return false;
  image->width = width;
  image->height = height;
  image->rgba.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
  stbi_image_free(pixels);
  if (format == ImageFormat::kTga && TgaStoredBottomUp(data, size)) FlipRows(image);
  if (format == ImageFormat::kTga && data[16] == 16) ShiftFiveBitChannels(image);  // the header is checked: 18 bytes
  return true;
}
