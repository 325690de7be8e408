// The images of the folder read, checked and decoded ahead of their upload (image_decoding.h).
#include "resources/image_decoding.h"

#include <malloc.h>

#include <algorithm>

#include "core/log.h"
#include "core/messages.h"
#include "resources/list_files.h"
#include "resources/pixel_decoder.h"

namespace {

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The next level of a power-of-two image as gluBuild2DMipmaps makes it: each texel the rounded
// mean of a 2 x 2 block, or of a pair once one side is down to 1 (that mean rounded down).
Pixels HalveLikeGlu(const unsigned char* in, int width, int height) {
  const int newWidth = width > 1 ? width / 2 : 1, newHeight = height > 1 ? height / 2 : 1;
  Pixels out(size_t(newWidth) * size_t(newHeight) * 4);
  const size_t row = size_t(width) * 4;
  for (int y = 0; y < newHeight; ++y) {
    for (int x = 0; x < newWidth; ++x) {
      unsigned char* texel = &out[(size_t(y) * size_t(newWidth) + size_t(x)) * 4];
      if (width > 1 && height > 1) {
        const unsigned char* a = &in[size_t(2 * y) * row + size_t(2 * x) * 4];
        const unsigned char* b = a + row;
        for (int c = 0; c < 4; ++c) texel[c] = (unsigned char)((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
      } else {
        const unsigned char* a = width > 1 ? &in[size_t(2 * x) * 4] : &in[size_t(2 * y) * row];
        const unsigned char* b = width > 1 ? a + 4 : a + row;
        for (int c = 0; c < 4; ++c) texel[c] = (unsigned char)((a[c] + b[c]) / 2);
      }
    }
  }
  return out;
}

// The next levels of a power-of-two image, built from its level 0.
std::vector<Pixels> SmallerLevels(const DecodedImage& image) {
  std::vector<Pixels> levels;
  int width = image.width, height = image.height;
  if (!PowerOfTwo(width) || !PowerOfTwo(height)) return levels;
  const unsigned char* previous = image.rgba.data();
  while (width > 1 || height > 1) {
    levels.push_back(HalveLikeGlu(previous, width, height));
    previous = levels.back().data();  // its own buffer: it stays where it is when the list grows
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
  }
  return levels;
}

}  // namespace

void ReturnFreedMemory() {
#ifndef __EMSCRIPTEN__
  malloc_trim(0);
#endif
}


DecodedEntry DecodeFile(const std::string& path, const std::string& name, int maxSide) {
  DecodedEntry entry;
  entry.maxSide = maxSide;
  std::vector<uint8_t> bytes;
  if (!ReadImageFile(path, &bytes, &entry.fileTooLarge, &entry.readError)) return entry;
  entry.result = DecodeImageBytes(bytes.data(), bytes.size(), name, maxSide, &entry.image, &entry.header);
  if (entry.result == ImageDecode::kDecoded) entry.smaller = SmallerLevels(entry.image);
  return entry;
}

bool ImageDecoded(const std::string& path, DecodedEntry* entry, int maxSide) {
  if (entry->result == ImageDecode::kDecoded && !ImageSizeAllowed(entry->image.width, entry->image.height, maxSide)) {
    entry->result = ImageDecode::kTooLarge;  // within what every driver takes, but not this one
    entry->maxSide = maxSide;
  }
  const DecodedEntry& e = *entry;
  if (e.fileTooLarge) {
    const std::string subject = path + " (" + e.readError + ")";
    LogError(Messages::kLogImageTooLarge, subject.c_str());
    return false;
  }
  if (e.result == ImageDecode::kTooLarge) {
    const std::string subject = path + " (" + std::to_string(e.header.width) + " x " + std::to_string(e.header.height) +
                                "; a texture here takes at most " + std::to_string(e.maxSide) + " a side)";
    LogError(Messages::kLogImageTooLarge, subject.c_str());
    return false;
  }
  if (e.result != ImageDecode::kDecoded) {
    // a file that could not be read says why; one that did not decode is named alone
    const std::string subject = e.readError.empty() ? path : path + " (" + e.readError + ")";
    LogError(Messages::kLogImageLoad, subject.c_str());
    return false;
  }
  return true;
}

void ImageDecoder::Start() {
  if (started_) return;
  started_ = true;
  names_ = ListEntries(std::string(kImagesFolder) + "*.*");  // what is not a file is named, not passed over
  entries_.assign(names_.size(), DecodedEntry());
  decoded_ = 0;
  glMaxSide_ = 0;
  stop_ = false;
  StartPixelDecoder();
#ifndef __EMSCRIPTEN__
  thread_ = std::thread([this] {
    for (size_t i = 0; i < names_.size() && !stop_; ++i) {
      DecodedEntry entry = Decode(names_[i]);
      std::lock_guard<std::mutex> lock(mutex_);
      entries_[i] = std::move(entry);
      ++decoded_;
      changed_.notify_all();
    }
  });
#endif
}

void ImageDecoder::SetMaxSide(int side) {
  std::lock_guard<std::mutex> lock(mutex_);
  glMaxSide_ = side;
  changed_.notify_all();
}

DecodedEntry ImageDecoder::Take(size_t i) {
#ifdef __EMSCRIPTEN__
  // no thread: the file is decoded now, the GL's limit already known
  if (i >= names_.size()) return DecodedEntry();
  return Decode(names_[i]);
#else
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return decoded_ > i; });
  return std::move(entries_[i]);
#endif
}

void ImageDecoder::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  entries_.clear();
  started_ = false;
}

DecodedEntry ImageDecoder::Decode(const std::string& name) {
  const std::string path = kImagesFolder + name;
  DecodedEntry entry = DecodeFile(path, name, kSideEveryDriverTakes);
  if (entry.result != ImageDecode::kTooLarge || entry.fileTooLarge) return entry;
  int side = 0;
  {
    std::unique_lock<std::mutex> lock(mutex_);
#ifndef __EMSCRIPTEN__
    changed_.wait(lock, [&] { return glMaxSide_ > 0 || stop_; });
#endif
    side = glMaxSide_;
  }
  return side > entry.maxSide ? DecodeFile(path, name, side) : entry;
}
