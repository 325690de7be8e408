// Image files as the texture loader reads them: the size comes from the header, checked before
// the decoder runs, for real pictures in the three formats and for files whose header lies.
#include "resources/image_file.h"

#include <IL/il.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/crafted_images.h"
#include "test_util.h"

// DevIL leaves a row buffer or two behind when a PNG ends inside its data (its error path jumps
// over the frees): a few kB per damaged file, in a library this project does not build. The leak
// checker is told to let those pass; any other leak still fails.
extern "C" const char* __lsan_default_suppressions() { return "leak:libIL.so\n"; }

namespace {

constexpr int kMaxSide = 16384;  // llvmpipe's; the loader asks the GL for the machine's own

// `pixels` (width x height, `channels` bytes a pixel in `format`) written by DevIL in `type` and
// read back as bytes; empty when DevIL cannot write it.
std::vector<uint8_t> Saved(ILenum type, const char* fileName, int width, int height, int channels, ILenum format,
                           const std::vector<uint8_t>& pixels) {
  static const bool ready = [] {
    ilInit();
    return true;
  }();
  (void)ready;
  testutil::ScratchDir scratch;
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  ilTexImage(ILuint(width), ILuint(height), 1, ILubyte(channels), format, IL_UNSIGNED_BYTE,
             const_cast<uint8_t*>(pixels.data()));
  ilEnable(IL_FILE_OVERWRITE);
  const bool saved = ilSave(type, fileName);
  ilDeleteImages(1, &id);
  if (!saved) return {};
  const std::string text = testutil::ReadText(fileName);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A 300 x 200 picture, red growing to the right, written by DevIL in `type` and read back as bytes.
std::vector<uint8_t> SavedPicture(ILenum type, const char* fileName) {
  std::vector<uint8_t> rgb(300 * 200 * 3);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 300; ++x) rgb[size_t(y * 300 + x) * 3] = uint8_t(x * 255 / 299);
  }
  return Saved(type, fileName, 300, 200, 3, IL_RGB, rgb);
}

const std::vector<uint8_t>& Png() {
  static const std::vector<uint8_t> bytes = SavedPicture(IL_PNG, "picture.png");
  return bytes;
}
const std::vector<uint8_t>& Jpeg() {
  static const std::vector<uint8_t> bytes = SavedPicture(IL_JPG, "picture.jpg");
  return bytes;
}
const std::vector<uint8_t>& Tga() {
  static const std::vector<uint8_t> bytes = SavedPicture(IL_TGA, "picture.tga");
  return bytes;
}

// A 64 x 48 picture whose channels change along both axes, written by DevIL in `type` from
// `format` (`channels` bytes a pixel) and read back as bytes.
std::vector<uint8_t> SavedPattern(ILenum type, ILenum format, int channels, const char* fileName) {
  std::vector<uint8_t> pixels(64 * 48 * size_t(channels));
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      for (int c = 0; c < channels; ++c) pixels[size_t((y * 64 + x) * channels + c)] = uint8_t(x * 3 + y * (5 + 2 * c) + c * 60);
    }
  }
  return Saved(type, fileName, 64, 48, channels, format, pixels);
}

// DevIL's own conversion of the file to RGBA bytes, row for row as it copies them out.
std::vector<uint8_t> DevilRgba(ILenum type, const std::vector<uint8_t>& bytes) {
  ILuint id = 0;
  ilGenImages(1, &id);
  ilBindImage(id);
  std::vector<uint8_t> rgba;
  if (ilLoadL(type, bytes.data(), ILuint(bytes.size()))) {
    rgba.resize(size_t(ilGetInteger(IL_IMAGE_WIDTH)) * size_t(ilGetInteger(IL_IMAGE_HEIGHT)) * 4);
    ilCopyPixels(0, 0, 0, ILuint(ilGetInteger(IL_IMAGE_WIDTH)), ILuint(ilGetInteger(IL_IMAGE_HEIGHT)), 1, IL_RGBA,
                 IL_UNSIGNED_BYTE, rgba.data());
  }
  ilBindImage(0);
  ilDeleteImages(1, &id);
  return rgba;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(std::min(size, bytes.size()));
  return bytes;
}

// The first start of frame pushed behind a start of scan: the size is not known where the
// decoder would start decoding.
std::vector<uint8_t> ScanBeforeFrame(std::vector<uint8_t> jpeg) {
  const uint8_t scan[] = {0xff, 0xda, 0x00, 0x02};
  jpeg.insert(jpeg.begin() + 2, std::begin(scan), std::end(scan));
  return jpeg;
}

// The raw TGA as run-length packets: `run` pixels repeated from the first, then raw packets of up
// to 128 pixels. A run longer than the picture overshoots its last pixel.
std::vector<uint8_t> RunLength(const std::vector<uint8_t>& tga, int run) {
  std::vector<uint8_t> out(tga.begin(), tga.begin() + 18);
  out[2] = 10;
  const size_t pixelBytes = tga[16] / 8, pixels = size_t(tga[12] | tga[13] << 8) * size_t(tga[14] | tga[15] << 8);
  const uint8_t* data = tga.data() + 18 + tga[0];
  size_t done = 0;
  for (int left = run; left > 0; left -= 128) {
    const int count = std::min(left, 128);
    out.push_back(uint8_t(0x80 | (count - 1)));
    out.insert(out.end(), data, data + pixelBytes);
    done += size_t(count);
  }
  while (done < pixels) {
    const size_t count = std::min<size_t>(pixels - done, 128);
    out.push_back(uint8_t(count - 1));
    out.insert(out.end(), data + done * pixelBytes, data + (done + count) * pixelBytes);
    done += count;
  }
  return out;
}

std::vector<uint8_t> TextChunkPastTheEnd() {
  std::vector<uint8_t> png = Cut(testutil::CraftedPng(128, 128, 1000), 33);  // signature and header
  testutil::PutBigEndian32(&png, 63);
  const std::string text = "tEXtGenerated by";
  png.insert(png.end(), text.begin(), text.end());
  png.insert(png.end(), 40, 0xaa);
  return png;
}

std::vector<uint8_t> WithByte(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// The JPEG up to the end of its first frame segment; empty when there is none.
std::vector<uint8_t> UpToItsFrame(const std::vector<uint8_t>& jpeg) {
  for (size_t at = 2; at + 4 <= jpeg.size();) {
    if (jpeg[at] != 0xff) return {};
    const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
    at += 2 + length;
    if (jpeg[at - 2 - length + 1] == 0xc0) return Cut(jpeg, at);
  }
  return {};
}

// The JPEG with `tail` put where its end-of-image marker was.
std::vector<uint8_t> WithTail(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& tail) {
  if (jpeg.size() < 2 || jpeg[jpeg.size() - 2] != 0xff || jpeg.back() != 0xd9) return {};
  jpeg.resize(jpeg.size() - 2);
  jpeg.insert(jpeg.end(), tail.begin(), tail.end());
  return jpeg;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> bytes, const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

// DecodeImageBytes run in a child process given `seconds`: the result, or nothing when it took
// longer (the child is then killed, so a decoder that spins cannot stall the test run).
std::optional<ImageDecode> DecodeWithin(const std::vector<uint8_t>& bytes, const std::string& name, int seconds) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    DecodedImage image;
    ImageHeader header;
    const uint8_t result = uint8_t(DecodeImageBytes(bytes.data(), bytes.size(), name, kMaxSide, &image, &header));
    _exit(write(pipeEnds[1], &result, 1) == 1 ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::optional<ImageDecode> decoded;
  pollfd wait = {pipeEnds[0], POLLIN, 0};
  uint8_t result = 0;
  if (child > 0 && poll(&wait, 1, seconds * 1000) == 1 && read(pipeEnds[0], &result, 1) == 1) {
    decoded = ImageDecode(result);
  }
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(pipeEnds[0]);
  return decoded;
}

TEST(ImageFile, HeaderSizeIsCheckedBeforeTheDecoderRuns) {
  ASSERT_FALSE(Png().empty());
  ASSERT_FALSE(Jpeg().empty());
  ASSERT_FALSE(Tga().empty());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string name;
    ImageFormat format;
    int64_t width, height;  // as the header states them
    ImageDecode result;
  };
  const Case cases[] = {
      {"PNG", Png(), "a.png", ImageFormat::kPng, 300, 200, ImageDecode::kDecoded},
      {"JPEG", Jpeg(), "a.jpg", ImageFormat::kJpeg, 300, 200, ImageDecode::kDecoded},
      {"TGA", Tga(), "a.tga", ImageFormat::kTga, 300, 200, ImageDecode::kDecoded},
      {"TGA, capital extension", Tga(), "A.TGA", ImageFormat::kTga, 300, 200, ImageDecode::kDecoded},
      // a PNG is known by its signature whatever its name; a TGA, having none, only by its name
      {"PNG named .jpg", Png(), "a.jpg", ImageFormat::kPng, 300, 200, ImageDecode::kDecoded},
      {"TGA named .png", Tga(), "a.png", ImageFormat::kUnknown, 0, 0, ImageDecode::kUnreadable},
      // width x height x 3 wraps in 32 bits inside the decoder: the heap is overrun
      {"PNG 65536 x 21846", testutil::CraftedPng(65536, 21846, 8000000), "bomb.png", ImageFormat::kPng, 65536,
       21846, ImageDecode::kTooLarge},
      {"PNG 65535 x 65535", testutil::CraftedPng(65535, 65535, 1000), "bomb.png", ImageFormat::kPng, 65535, 65535,
       ImageDecode::kTooLarge},
      {"PNG one side too long", testutil::CraftedPng(16385, 1, 1000), "bomb.png", ImageFormat::kPng, 16385, 1,
       ImageDecode::kTooLarge},
      {"PNG 2^31 wide", testutil::CraftedPng(0x80000000u, 1, 1000), "bomb.png", ImageFormat::kPng, 0x80000000ll, 1,
       ImageDecode::kTooLarge},
      {"JPEG 65535 x 65535", testutil::WithJpegSize(Jpeg(), 65535, 65535), "bomb.jpg", ImageFormat::kJpeg, 65535,
       65535, ImageDecode::kTooLarge},
      {"TGA 65535 x 40000", testutil::WithTgaSize(Tga(), 65535, 40000), "bomb.tga", ImageFormat::kTga, 65535, 40000,
       ImageDecode::kTooLarge},
      // a header that states a size it does not hold
      {"PNG stating 0 rows", testutil::CraftedPng(300, 0, 1000), "a.png", ImageFormat::kPng, 300, 0,
       ImageDecode::kUnreadable},
      {"PNG cut in its header", Cut(Png(), 20), "a.png", ImageFormat::kPng, 0, 0, ImageDecode::kUnreadable},
      {"PNG cut in its data", Cut(Png(), Png().size() / 2), "a.png", ImageFormat::kPng, 300, 200,
       ImageDecode::kUnreadable},
      {"PNG without its closing chunk", Cut(Png(), Png().size() - 12), "a.png", ImageFormat::kPng, 300, 200,
       ImageDecode::kUnreadable},
      // a text chunk stating more bytes than follow: the decoder read stale bytes as the next
      // chunk's length and spent minutes checksumming
      {"PNG with a chunk past the end", TextChunkPastTheEnd(), "a.png", ImageFormat::kPng, 128, 128,
       ImageDecode::kUnreadable},
      {"JPEG scan before its frame", ScanBeforeFrame(Jpeg()), "a.jpg", ImageFormat::kJpeg, 0, 0,
       ImageDecode::kUnreadable},
      {"JPEG cut before its frame", Cut(Jpeg(), 4), "a.jpg", ImageFormat::kJpeg, 0, 0, ImageDecode::kUnreadable},
      {"TGA cut in its header", Cut(Tga(), 17), "a.tga", ImageFormat::kTga, 0, 0, ImageDecode::kUnreadable},
      {"TGA of 0 x 200", testutil::WithTgaSize(Tga(), 0, 200), "a.tga", ImageFormat::kTga, 0, 200,
       ImageDecode::kUnreadable},
      // the TGA reader trusts the pixel data: it must hold every pixel the header states
      {"TGA, run-length", RunLength(Tga(), 0), "a.tga", ImageFormat::kTga, 300, 200, ImageDecode::kDecoded},
      {"TGA cut in its pixels", Cut(Tga(), 18 + 300 * 200 * 3 - 1), "a.tga", ImageFormat::kTga, 300, 200,
       ImageDecode::kUnreadable},
      {"TGA, run-length, cut", Cut(RunLength(Tga(), 0), 5000), "a.tga", ImageFormat::kTga, 300, 200,
       ImageDecode::kUnreadable},
      {"TGA, a run past the last pixel", RunLength(Tga(), 300 * 200 + 1), "a.tga", ImageFormat::kTga, 300, 200,
       ImageDecode::kUnreadable},
      {"TGA with a colour map", WithByte(Tga(), 1, 1), "a.tga", ImageFormat::kTga, 300, 200,
       ImageDecode::kUnreadable},
      {"TGA of 12 bits a pixel", WithByte(Tga(), 16, 12), "a.tga", ImageFormat::kTga, 300, 200,
       ImageDecode::kUnreadable},
      {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, "a.png", ImageFormat::kUnknown, 0, 0,
       ImageDecode::kUnreadable},
      {"nothing", {}, "a.png", ImageFormat::kUnknown, 0, 0, ImageDecode::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.what[0] == 'J' && c.bytes.empty()) << "no frame marker to rewrite";
    ImageHeader header;
    ReadImageHeader(c.bytes.data(), c.bytes.size(), c.name, &header);
    EXPECT_EQ(header.format, c.format);
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);

    DecodedImage image;
    EXPECT_EQ(DecodeImageBytes(c.bytes.data(), c.bytes.size(), c.name, kMaxSide, &image, &header), c.result);
    if (c.result == ImageDecode::kDecoded) {
      ASSERT_EQ(image.width, 300);
      ASSERT_EQ(image.height, 200);
      ASSERT_EQ(image.rgba.size(), 300u * 200u * 4u);
      // red grows to the right, alpha opaque: the pixels are the picture's, not a blank buffer
      EXPECT_LT(image.rgba[0], 20);
      EXPECT_GT(image.rgba[(100 * 300 + 299) * 4], 235);
      EXPECT_EQ(image.rgba[(100 * 300 + 299) * 4 + 3], 255);
    } else {
      EXPECT_EQ(image.width, 0);
      EXPECT_TRUE(image.rgba.empty());
    }
  }
}

// DevIL's JPEG source asked to skip a marker segment past the end of the bytes waits for more
// data for ever: the start-up (and a reload in the maker's mode) never ended on one small damaged
// file. Every such file, wherever the segment stands, is refused at once; so are the other ways a
// file can end inside what a decoder trusts.
TEST(ImageFile, FilesEndingInsideASegmentAreRefusedAtOnce) {
  ASSERT_FALSE(Jpeg().empty());
  // kept where the fuzzing replays it: a frame of 256 x 32, then stray bytes ending inside an APP0
  const std::vector<uint8_t> found =
      testutil::ReadHexFile(DEMO_SOURCE_DIR "/tests/fuzz/found/image/jpeg_app0_past_the_end.hex");
  ASSERT_EQ(found.size(), 202u);
  // A segment whose length is the last thing in the file left the decoder's skip waiting for
  // ever; with a few bytes after its length it read on in stale bytes of its own buffer.
  const std::vector<uint8_t> comment = {0xff, 0xfe, 0x7f, 0xf0};  // states 32752 bytes
  const std::vector<uint8_t> more = {'m', 'o', 'r', 'e'};
  const std::vector<uint8_t> application = {0xff, 0xe1, 0x10, 0x00};  // APP1 of 4096 bytes
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* name;
    ImageDecode result;
  };
  const Case cases[] = {
      {"the damaged JPEG a fuzzer found", found, "found.jpg", ImageDecode::kUnreadable},
      {"JPEG ending in the length of an APP1 after its frame", Joined(UpToItsFrame(Jpeg()), application), "a.jpg",
       ImageDecode::kUnreadable},
      {"JPEG, stray bytes after its frame, then the length of a comment",
       Joined(UpToItsFrame(Jpeg()), Joined({0x12, 0x34, 0xff, 0x00, 0xff}, comment)), "a.jpg",
       ImageDecode::kUnreadable},
      {"JPEG ending in the length of a comment after its scan", WithTail(Jpeg(), comment), "a.jpg",
       ImageDecode::kUnreadable},
      {"JPEG, a comment past the end after its scan", WithTail(Jpeg(), Joined(comment, more)), "a.jpg",
       ImageDecode::kUnreadable},
      {"JPEG, a segment stating a length of 1", WithTail(Jpeg(), {0xff, 0xfe, 0x00, 0x01, 0xff, 0xd9}), "a.jpg",
       ImageDecode::kUnreadable},
      {"PNG with a chunk past the end", TextChunkPastTheEnd(), "a.png", ImageDecode::kUnreadable},
      {"TGA, run-length, cut", Cut(RunLength(Tga(), 0), 5000), "a.tga", ImageDecode::kUnreadable},
      // what a decoder reads past is not refused: a comment that fits, bytes after the end of image,
      // the entropy-coded data cut short (the decoder reports it), and the intact files
      {"JPEG with a comment after its scan", WithTail(Jpeg(), {0xff, 0xfe, 0x00, 0x04, 'o', 'k', 0xff, 0xd9}),
       "a.jpg", ImageDecode::kDecoded},
      {"JPEG with bytes after its end", Joined(Jpeg(), Joined(comment, more)), "a.jpg", ImageDecode::kDecoded},
      {"JPEG cut inside its scan", Cut(Jpeg(), Jpeg().size() - 40), "a.jpg", ImageDecode::kUnreadable},
      {"JPEG", Jpeg(), "a.jpg", ImageDecode::kDecoded},
      {"PNG", Png(), "a.png", ImageDecode::kDecoded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.bytes.size(), 40u);
    const std::optional<ImageDecode> result = DecodeWithin(c.bytes, c.name, 1);
    if (!result) {
      ADD_FAILURE() << "still decoding after a second";
      continue;
    }
    EXPECT_EQ(int(*result), int(c.result));
  }
}

// The loader takes 8-bit RGB and RGBA pictures straight from DevIL's image rather than through
// its slow conversion: every kind of picture must still come out as the bytes DevIL's conversion
// makes, in the same row order and channel order, with an opaque alpha where the file has none.
TEST(ImageFile, PixelsAreTheBytesOfDevilsOwnConversion) {
  struct Case {
    const char* what;
    ILenum type;
    ILenum format;
    int channels;
    const char* name;
  };
  const Case cases[] = {
      {"PNG RGB", IL_PNG, IL_RGB, 3, "p.png"},         {"PNG RGBA", IL_PNG, IL_RGBA, 4, "p.png"},
      {"PNG grey", IL_PNG, IL_LUMINANCE, 1, "p.png"},  {"JPEG", IL_JPG, IL_RGB, 3, "p.jpg"},
      {"TGA RGB", IL_TGA, IL_RGB, 3, "p.tga"},         {"TGA RGBA", IL_TGA, IL_RGBA, 4, "p.tga"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = SavedPattern(c.type, c.format, c.channels, c.name);
    ASSERT_FALSE(bytes.empty());
    const std::vector<uint8_t> expected = DevilRgba(c.type, bytes);
    ASSERT_EQ(expected.size(), 64u * 48u * 4u);
    // the first and last rows differ, so a picture turned upside down shows
    ASSERT_FALSE(std::equal(expected.begin(), expected.begin() + 64 * 4, expected.end() - 64 * 4));

    DecodedImage image;
    ImageHeader header;
    ASSERT_EQ(DecodeImageBytes(bytes.data(), bytes.size(), c.name, kMaxSide, &image, &header), ImageDecode::kDecoded);
    EXPECT_TRUE(image.rgba == expected);
    if (c.channels != 4) {
      EXPECT_EQ(image.rgba[(47 * 64 + 63) * 4 + 3], 255);
    }
  }
}

// The limit is the caller's: the texture loader passes what the GL takes, and the byte count
// of the widest pixel must fit in the decoder's 32-bit count.
TEST(ImageFile, SizeLimitTakesTheSideAndTheByteCount) {
  struct Case {
    int64_t width, height;
    int maxSide;
    bool allowed;
  };
  const Case cases[] = {
      {1, 1, 16384, true},           {16384, 16384, 16384, true},  {16385, 1, 16384, false},
      {1, 16385, 16384, false},      {300, 200, 256, false},       {256, 256, 256, true},
      {0, 10, 16384, false},         {10, -1, 16384, false},       {23170, 23170, 65535, true},
      {23171, 23170, 65535, false},  // 8 bytes a pixel pass 2^32 here
      {65536, 21846, 65536, false},  {65535, 65535, 65535, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImageSizeAllowed(c.width, c.height, c.maxSide), c.allowed)
        << c.width << " x " << c.height << " at most " << c.maxSide;
  }
  // a picture within the side but refused by the caller's limit is not decoded
  DecodedImage image;
  ImageHeader header;
  EXPECT_EQ(DecodeImageBytes(Png().data(), Png().size(), "a.png", 256, &image, &header), ImageDecode::kTooLarge);
  EXPECT_TRUE(image.rgba.empty());
}

TEST(ImageFile, ReadsOnlyPlainFilesUpToTheLimit) {
  testutil::ScratchDir scratch;
  testutil::WriteBytes("a.png", Png());
  std::vector<uint8_t> bytes;
  bool tooLarge = true;
  EXPECT_TRUE(ReadImageFile("a.png", &bytes, &tooLarge));
  EXPECT_FALSE(tooLarge);
  EXPECT_EQ(bytes, Png());

  std::filesystem::create_directory("folder.png");
  EXPECT_FALSE(ReadImageFile("folder.png", &bytes, &tooLarge));
  EXPECT_FALSE(tooLarge);
  EXPECT_FALSE(ReadImageFile("missing.png", &bytes, &tooLarge));

  // a sparse file one byte over the limit is refused without being read
  {
    std::FILE* file = std::fopen("huge.png", "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fseek(file, long(kMaxImageFileBytes), SEEK_SET), 0);
    std::fputc(0, file);
    std::fclose(file);
  }
  EXPECT_FALSE(ReadImageFile("huge.png", &bytes, &tooLarge));
  EXPECT_TRUE(tooLarge);
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
