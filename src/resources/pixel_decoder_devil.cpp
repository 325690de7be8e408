// DevIL as the desktop's image decoder: the bytes loaded from memory, copied out as RGBA.
#include <IL/il.h>

#include <cstring>

#include "resources/pixel_decoder.h"

namespace {

// DevIL turns colour-indexed pictures into RGBA without checking the indices against the
// palette: an index past its end reads past the palette's memory.
bool IndicesInPalette(int width, int height) {
  if (ilGetInteger(IL_IMAGE_FORMAT) != IL_COLOUR_INDEX) return true;
  const int colours = ilGetInteger(IL_PALETTE_NUM_COLS);
  const ILubyte* index = ilGetData();
  const size_t count = size_t(width) * size_t(height);
  if (!index || ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL) != 1 || size_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) < count) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    if (index[i] >= colours) return false;
  }
  return true;
}

// The bound image's pixels as RGBA bytes into `out` (width x height). DevIL's own copy goes byte
// by byte and then converts through a buffer of its own, 0.3 s for the 2048 x 2048 credits
// picture here: the common 8-bit RGB and RGBA pictures are taken straight from its image instead,
// the same bytes in the same row order (with an opaque alpha for RGB). Every other kind goes
// through DevIL.
void CopyRgba(int width, int height, unsigned char* out) {
  const size_t count = size_t(width) * size_t(height);
  const ILint format = ilGetInteger(IL_IMAGE_FORMAT);
  const ILint channels = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
  const ILubyte* in = ilGetData();
  const bool direct = in && !ilIsEnabled(IL_ORIGIN_SET) && ilGetInteger(IL_IMAGE_TYPE) == IL_UNSIGNED_BYTE &&
                      ilGetInteger(IL_IMAGE_DEPTH) == 1 &&
                      ((format == IL_RGBA && channels == 4) || (format == IL_RGB && channels == 3)) &&
                      size_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) >= count * size_t(channels);
  if (!direct) {
    ilCopyPixels(0, 0, 0, ILuint(width), ILuint(height), 1, IL_RGBA, IL_UNSIGNED_BYTE, out);
  } else if (channels == 4) {
    std::memcpy(out, in, count * 4);
  } else {
    for (size_t i = 0; i < count; ++i, in += 3, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = 255;
    }
  }
}

ILenum DevilType(ImageFormat format) {
  switch (format) {
    case ImageFormat::kPng: return IL_PNG;
    case ImageFormat::kJpeg: return IL_JPG;
    case ImageFormat::kTga: return IL_TGA;
    case ImageFormat::kUnknown: break;
  }
  return IL_TYPE_UNKNOWN;
}

}  // namespace

void StartPixelDecoder() { ilInit(); }

// DevIL keeps global state: one caller at a time. Leaves no DevIL image bound.
bool DecodePixelsDevil(ImageFormat format, const uint8_t* data, size_t size, DecodedImage* image) {
  *image = DecodedImage();
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  bool decoded = false;
  if (ilLoadL(DevilType(format), data, ILuint(size))) {
    const int width = ilGetInteger(IL_IMAGE_WIDTH);
    const int height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (width > 0 && height > 0 && IndicesInPalette(width, height)) {
      image->width = width;
      image->height = height;
      image->rgba.assign(size_t(width) * size_t(height) * 4, 0);
      CopyRgba(width, height, image->rgba.data());
      decoded = true;
    }
  }
  ilBindImage(0);
  ilDeleteImages(1, &id);
  return decoded;
}
