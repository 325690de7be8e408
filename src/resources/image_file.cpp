// The header is read here, not by the decoder: a size the decoder would multiply out of range
// (DevIL's byte counts are 32-bit) never reaches it. The same bytes are then decoded from memory,
// so the file cannot change between the check and the decode. The decoder itself sits behind
// pixel_decoder.h: DevIL on the desktop, stb_image in the web build.
#include "resources/image_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>

#include "resources/pixel_decoder.h"

namespace {

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint32_t BigEndian16(const uint8_t* p) { return uint32_t(p[0]) << 8 | uint32_t(p[1]); }
uint32_t LittleEndian16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

bool EndsWithTga(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".tga";
}

// Signature, then the IHDR chunk first, as every PNG has it: width and height big-endian.
bool ReadPng(const uint8_t* data, size_t size, ImageHeader* header) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 8) return false;
  for (int i = 0; i < 8; ++i) {
    if (data[i] != kSignature[i]) return false;
  }
  header->format = ImageFormat::kPng;
  if (size < 24 || BigEndian32(data + 8) != 13 || data[12] != 'I' || data[13] != 'H' || data[14] != 'D' ||
      data[15] != 'R') {
    return false;
  }
  header->width = BigEndian32(data + 16);
  header->height = BigEndian32(data + 20);
  return header->width > 0 && header->height > 0;
}

// Markers from the start of image up to the first start of frame (SOF0..SOF15 but for DHT, JPG and
// DAC), which holds the size. Bytes that are not a marker where one is due, a scan or the end of
// the image before any frame, or a frame of height 0 (given later in a DNL marker) are refused:
// the decoder reads the same markers in the same order, so the frame found here is the one it
// decodes.
bool ReadJpeg(const uint8_t* data, size_t size, ImageHeader* header) {
  if (size < 2 || data[0] != 0xff || data[1] != 0xd8) return false;
  header->format = ImageFormat::kJpeg;
  size_t at = 2;
  for (;;) {
    if (at >= size || data[at] != 0xff) return false;
    while (at < size && data[at] == 0xff) ++at;  // fill bytes before a marker
    if (at >= size) return false;
    const uint8_t marker = data[at++];
    if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) continue;  // no length follows
    if (marker == 0xd9 || marker == 0xda || marker == 0x00) return false;
    if (at + 2 > size) return false;
    const size_t length = BigEndian16(data + at);
    if (length < 2 || at + length > size) return false;
    const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame) {
      if (length < 8) return false;
      header->height = BigEndian16(data + at + 3);
      header->width = BigEndian16(data + at + 5);
      return header->width > 0 && header->height > 0;
    }
    at += length;
  }
}

// The 18-byte header: id length, colour-map type, image type, colour-map spec (5 bytes), origin
// (4 bytes), width and height little-endian, bits per pixel, descriptor. Only true colour and
// grey, raw or run-length, are taken: colour-mapped files (which nothing here uses, and whose
// indices DevIL does not check against the map) are refused.
bool ReadTga(const uint8_t* data, size_t size, const std::string& name, ImageHeader* header) {
  if (!EndsWithTga(name)) return false;
  header->format = ImageFormat::kTga;
  if (size < 18) return false;
  const uint8_t mapType = data[1], imageType = data[2], depth = data[16];
  header->width = LittleEndian16(data + 12);
  header->height = LittleEndian16(data + 14);
  if (header->width == 0 || header->height == 0 || mapType != 0) return false;
  const bool grey = imageType == 3 || imageType == 11;
  const bool colour = imageType == 2 || imageType == 10;
  return (grey && depth == 8) || (colour && (depth == 16 || depth == 24 || depth == 32));
}

// DevIL's TGA reader trusts the pixel data after the header: it must hold every pixel, raw or in
// run-length packets that end on the last one.
bool TgaPixelsComplete(const uint8_t* data, size_t size, const ImageHeader& header) {
  const size_t pixelBytes = data[16] / 8;
  const uint64_t pixels = uint64_t(header.width) * uint64_t(header.height);
  size_t at = 18 + size_t(data[0]);  // after the image id
  if (data[2] == 2 || data[2] == 3) return at <= size && (size - at) / pixelBytes >= pixels;
  for (uint64_t done = 0; done < pixels;) {  // a count byte, then one pixel repeated or count pixels
    if (at >= size) return false;
    const uint8_t packet = data[at++];
    const uint64_t count = uint64_t(packet & 0x7f) + 1;
    const size_t bytes = (packet & 0x80) ? pixelBytes : size_t(count) * pixelBytes;
    if (done + count > pixels || bytes > size - at) return false;
    done += count;
    at += bytes;
  }
  return true;
}

// DevIL hands libpng whatever is left when a chunk runs past the end of the bytes and does not
// say the data ended: libpng then reads stale bytes as a chunk length of gigabytes and checksums
// its way through it for minutes. Every chunk must lie within the bytes, up to the closing IEND.
bool PngChunksComplete(const uint8_t* data, size_t size) {
  for (size_t at = 8; size - at >= 12;) {  // length, type, data, CRC
    const uint32_t length = BigEndian32(data + at);
    if (length > 0x7fffffffu || length > size - at - 12) return false;
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) return true;
    at += 12 + size_t(length);
  }
  return false;
}

// DevIL's JPEG source, asked to skip a marker segment that runs past the end of the bytes, asks for
// more data for ever: its skip waits for bytes that never come, and the decoding thread (then the
// whole start-up) spins. libjpeg skips the segments it does not read (APPn, COM, DNL) wherever they
// stand: before the frame, between scans and after the last. The markers are walked as libjpeg
// finds them (bytes between markers, stuffed 0xff00 and the entropy-coded data of a scan passed
// over; restarts and the like carry no length), and every segment with a length must lie within
// the bytes, up to the end of the image or the end of the bytes.
bool JpegSegmentsComplete(const uint8_t* data, size_t size) {
  size_t at = 2;  // after the start of image, which ReadJpeg has seen
  for (;;) {
    // the next marker: 0xff, any fill 0xff, then a byte other than 0
    uint8_t marker = 0;
    while (marker == 0) {
      while (at < size && data[at] != 0xff) ++at;
      while (at < size && data[at] == 0xff) ++at;
      if (at >= size) return true;  // the data ends between markers or inside a scan
      marker = data[at++];
    }
    if (marker == 0xd9) return true;  // end of image: libjpeg reads no further
    if ((marker >= 0xd0 && marker <= 0xd8) || marker == 0x01) continue;  // no length follows
    if (size - at < 2) return false;
    const size_t length = BigEndian16(data + at);
    if (length < 2 || length > size - at) return false;
    at += length;
  }
}

}  // namespace

bool ReadImageHeader(const uint8_t* data, size_t size, const std::string& name, ImageHeader* header) {
  *header = ImageHeader();
  if (ReadPng(data, size, header)) return true;
  if (header->format != ImageFormat::kUnknown) return false;
  if (ReadJpeg(data, size, header)) return true;
  if (header->format != ImageFormat::kUnknown) return false;
  return ReadTga(data, size, name, header);
}

bool ImageSizeAllowed(int64_t width, int64_t height, int maxSide) {
  if (width < 1 || height < 1 || width > maxSide || height > maxSide) return false;
  constexpr int64_t kWidestPixel = 8;  // RGBA, 16 bits a channel
  return width * height <= int64_t(std::numeric_limits<uint32_t>::max()) / kWidestPixel;
}

ImageDecode DecodeImageBytes(const uint8_t* data, size_t size, const std::string& name, int maxSide,
                             DecodedImage* image, ImageHeader* header) {
  *image = DecodedImage();
  if (!ReadImageHeader(data, size, name, header)) return ImageDecode::kUnreadable;
  if (!ImageSizeAllowed(header->width, header->height, maxSide)) return ImageDecode::kTooLarge;
  if (size > std::numeric_limits<uint32_t>::max()) return ImageDecode::kTooLarge;  // DevIL counts bytes in 32 bits
  if (header->format == ImageFormat::kTga && !TgaPixelsComplete(data, size, *header)) return ImageDecode::kUnreadable;
  if (header->format == ImageFormat::kPng && !PngChunksComplete(data, size)) return ImageDecode::kUnreadable;
  if (header->format == ImageFormat::kJpeg && !JpegSegmentsComplete(data, size)) return ImageDecode::kUnreadable;

  // the decoder must read the size checked above; anything else is a damaged file
  if (!DecodePixels(header->format, data, size, image) || image->width != header->width ||
      image->height != header->height) {
    *image = DecodedImage();
    return ImageDecode::kUnreadable;
  }
  return ImageDecode::kDecoded;
}

bool ReadImageFile(const std::string& path, std::vector<uint8_t>* bytes, bool* tooLarge, std::string* why) {
  std::string reason;
  const FileRead result = ReadPlainFile(path, kMaxImageFileBytes, bytes, &reason);
  *tooLarge = result == FileRead::kOverTheBound;
  if (why) *why = reason;
  return result == FileRead::kRead;
}
