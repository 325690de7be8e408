// The decoder behind DecodeImageBytes (image_file.h): bytes whose header, size and chunks were
// already checked, into RGBA rows in the order DevIL holds them (a TGA stored bottom-up keeps its
// rows bottom-up). Two decoders give the same bytes for PNG and TGA: DevIL, the desktop's, and
// stb_image, which builds for WebAssembly where DevIL and its libraries are not to be had; JPEG
// differs within the tolerance the web tests state (the two IDCTs and chroma upsamplers round
// differently). The web build uses stb_image, the desktop DevIL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resources/image_file.h"

// Starts the decoder's library once per process (DevIL's ilInit); before the first decode.
void StartPixelDecoder();

// False when the bytes do not decode; `image` then holds nothing.
bool DecodePixelsDevil(ImageFormat format, const uint8_t* data, size_t size, DecodedImage* image);
bool DecodePixelsStb(ImageFormat format, const uint8_t* data, size_t size, DecodedImage* image);

inline bool DecodePixels(ImageFormat format, const uint8_t* data, size_t size, DecodedImage* image) {
#ifdef __EMSCRIPTEN__
  return DecodePixelsStb(format, data, size, image);
#else
  return DecodePixelsDevil(format, data, size, image);
#endif
}
