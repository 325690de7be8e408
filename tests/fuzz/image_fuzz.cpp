// Fuzz target for image loading as the texture loader does it: the header read and size check,
// then DevIL decoding the same bytes (PNG and JPEG known by their signatures; anything else is
// taken for a TGA, the input being named "input.tga") into the RGBA copy that goes to the GL.
// Every eighth input (by size) also goes through a file in a scratch folder, which must agree.
// Beyond the sanitizers it checks what the loader promises: a decoded picture has the header's
// size, within the limit, and width x height x 4 bytes; anything refused leaves no picture.
#include <IL/il.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "resources/image_file.h"

namespace {

// Far below the GL's limit, so that a few kilobytes of deflated rows cannot make every input
// decode megabytes; the size check itself does not depend on the value.
constexpr int kMaxSide = 512;

std::filesystem::path scratch;

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

bool Start() {
  ilInit();
  char pattern[] = "/tmp/image-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) return false;
  scratch = pattern;
  std::atexit(RemoveScratch);
  std::filesystem::current_path(scratch);
  return true;
}

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

// DevIL leaves a row buffer or two behind when a PNG ends inside its data (its error path jumps
// over the frees): a few kB per damaged file, in a library this project does not build. The leak
// checker is told to let those pass; any other leak still fails.
extern "C" const char* __lsan_default_suppressions() { return "leak:libIL.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Start();
  Check(ready);

  DecodedImage image;
  ImageHeader header;
  const ImageDecode result = DecodeImageBytes(data, size, "input.tga", kMaxSide, &image, &header);
  if (result == ImageDecode::kDecoded) {
    Check(header.format != ImageFormat::kUnknown);
    Check(image.width == header.width && image.height == header.height);
    Check(image.width >= 1 && image.width <= kMaxSide && image.height >= 1 && image.height <= kMaxSide);
    Check(image.rgba.size() == size_t(image.width) * size_t(image.height) * 4);
  } else {
    Check(image.width == 0 && image.height == 0 && image.rgba.empty());
    if (result == ImageDecode::kTooLarge) Check(!ImageSizeAllowed(header.width, header.height, kMaxSide));
  }

  if (size % 8 == 0) {
    std::FILE* file = std::fopen("input.tga", "wb");
    Check(file != nullptr);
    Check(std::fwrite(data, 1, size, file) == size);
    Check(std::fclose(file) == 0);
    std::vector<uint8_t> bytes;
    bool tooLarge = true;
    Check(ReadImageFile("input.tga", &bytes, &tooLarge) && !tooLarge);
    Check(bytes.size() == size && std::equal(bytes.begin(), bytes.end(), data));
    DecodedImage fromFile;
    Check(DecodeImageBytes(bytes.data(), bytes.size(), "input.tga", kMaxSide, &fromFile, &header) == result);
    Check(fromFile.rgba == image.rgba);
  }
  return 0;
}
