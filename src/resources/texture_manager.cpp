// Images come in through DevIL as RGBA bytes (resources/image_file.h checks their size first) and
// go to the GL with a full mipmap chain; render targets are empty RGBA8 textures. Texture names
// are taken from the GL.
#include "resources/texture_manager.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <IL/il.h>
#include <malloc.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/messages.h"
#include "resources/image_file.h"
#include "resources/list_files.h"

namespace {

const char kImagesFolder[] = "data/images/";

std::map<std::string, Texture*> textures;
// Every record ever made lives here until the process ends: users keep the pointers that
// GetTexure hands out, and Release only empties the table.
std::deque<Texture> records;
std::set<std::string> targetNames;  // made by CreateTexture: no image file may replace them

// Bound in place of a texture that is not there: one transparent black texel, so a pass that adds
// or blends its texture adds nothing, instead of drawing whatever was bound before.
GLuint fallbackId = 0;

GLuint Fallback() {
  if (fallbackId == 0) {
    const unsigned char texel[4] = {0, 0, 0, 0};
    glGenTextures(1, &fallbackId);
    glBindTexture(GL_TEXTURE_2D, fallbackId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  }
  return fallbackId;
}

Texture* NewRecord(int width, int height) {
  records.push_back(Texture{height, width, nullptr, 0});
  Texture* texture = &records.back();
  glGenTextures(1, &texture->id);
  return texture;
}

// --- Images decoded ahead of their upload ---
//
// Reading and decoding the images (DevIL) and building their mipmap chains needs no GL, so it runs
// on a thread of its own from the start of the program, while the window opens and the music is
// read; the GL uploads stay on the main thread, in the folder's order, as each image is ready.
// DevIL keeps global state: while that thread runs, nothing else calls it.

// Bytes left as they are when made: every level is written whole right after.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  template <typename U>
  void construct(U* p) { ::new (static_cast<void*>(p)) U; }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
};
using Pixels = std::vector<unsigned char, UninitializedAllocator<unsigned char>>;

// A side every GL 2.0 driver still in use takes: images within it are decoded before the GL can
// be asked its own limit; a longer side waits for that answer.
constexpr int kSideEveryDriverTakes = 2048;

// One file of the folder as the decoding thread leaves it. The main thread writes its log line.
struct DecodedEntry {
  bool fileTooLarge = false;  // refused unread
  ImageDecode result = ImageDecode::kUnreadable;
  ImageHeader header;
  int maxSide = 0;            // the longest side it was checked against
  DecodedImage image;         // level 0
  // Levels 1 and on, each half the one before (GLU's box filter, to the byte); none for sides
  // that are not powers of two: GLU rescales those and builds their chain.
  std::vector<Pixels> smaller;
};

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

// The file at `path` (named `name`) read whole, its header checked against `maxSide`, decoded and
// its chain built. No GL, no log line: the caller says what went wrong.
DecodedEntry DecodeFile(const std::string& path, const std::string& name, int maxSide) {
  DecodedEntry entry;
  entry.maxSide = maxSide;
  std::vector<uint8_t> bytes;
  if (!ReadImageFile(path, &bytes, &entry.fileTooLarge)) return entry;
  entry.result = DecodeImageBytes(bytes.data(), bytes.size(), name, maxSide, &entry.image, &entry.header);
  if (entry.result == ImageDecode::kDecoded) entry.smaller = SmallerLevels(entry.image);
  return entry;
}

// Every image passes through buffers of its own size (the file, DevIL's copy, ours, its smaller
// levels), freed once the next is under way. Left to itself the allocator maps each large one
// afresh and unmaps it when freed, so every page is faulted in and cleared again, image after
// image: a third of the decoding's time went there. Kept in the heap instead, the next image
// reuses them. The limits are where the allocator's own adaptive ones end up after a few large
// blocks; what the images leave is handed back once they are uploaded (ReturnFreedMemory).
// The threads started from here on share the main thread's heap rather than each getting one of
// its own: the GL's texture storage, allocated on the main thread as the images go up, then reuses
// the pages the decoding thread has freed instead of faulting in fresh ones (about 0.1 s of the
// start-up here). The threads that share it allocate little once the demo runs.
void KeepFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_ARENA_MAX, 1);
}

void ReturnFreedMemory() { malloc_trim(0); }

class ImageDecoder {
 public:
  ~ImageDecoder() { Stop(); }

  // Lists the folder and starts decoding it; does nothing when already started.
  void Start() {
    if (thread_.joinable()) return;
    KeepFreedMemory();
    names_ = ListFiles(std::string(kImagesFolder) + "*.*");
    entries_.assign(names_.size(), DecodedEntry());
    decoded_ = 0;
    glMaxSide_ = 0;
    stop_ = false;
    ilInit();
    thread_ = std::thread([this] {
      for (size_t i = 0; i < names_.size() && !stop_; ++i) {
        DecodedEntry entry = Decode(names_[i]);
        std::lock_guard<std::mutex> lock(mutex_);
        entries_[i] = std::move(entry);
        ++decoded_;
        changed_.notify_all();
      }
    });
  }

  bool Running() const { return thread_.joinable(); }
  const std::vector<std::string>& Names() const { return names_; }

  // The longest side the GL takes, once it can be asked: images waiting for it go on.
  void SetMaxSide(int side) {
    std::lock_guard<std::mutex> lock(mutex_);
    glMaxSide_ = side;
    changed_.notify_all();
  }

  // The i-th file's result once the thread has it (moved out: each is taken once).
  DecodedEntry Take(size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return decoded_ > i; });
    return std::move(entries_[i]);
  }

  // Tells the thread to stop after the image in hand and waits for it.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
    entries_.clear();
  }

 private:
  // As DecodeFile, with a side every driver takes as the bound; a longer side waits for this GL's
  // own limit before DevIL sees it.
  DecodedEntry Decode(const std::string& name) {
    const std::string path = kImagesFolder + name;
    DecodedEntry entry = DecodeFile(path, name, kSideEveryDriverTakes);
    if (entry.result != ImageDecode::kTooLarge || entry.fileTooLarge) return entry;
    int side = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return glMaxSide_ > 0 || stop_; });
      side = glMaxSide_;
    }
    return side > entry.maxSide ? DecodeFile(path, name, side) : entry;
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
  std::vector<DecodedEntry> entries_;  // guarded by mutex_, as decoded_ and glMaxSide_
  size_t decoded_ = 0;
  int glMaxSide_ = 0;
  bool stop_ = false;
};

ImageDecoder decoder;

// The longest side a texture may have here; the GL is asked once per context.
int MaxTextureSide() {
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  return side > 0 ? int(side) : kSideEveryDriverTakes;  // no answer: a side every driver takes
}

// True when the file decoded to a size this GL takes (`maxSide`); otherwise one log line naming it
// (and its size when that was why).
bool Decoded(const std::string& path, DecodedEntry* entry, int maxSide) {
  if (entry->result == ImageDecode::kDecoded && !ImageSizeAllowed(entry->image.width, entry->image.height, maxSide)) {
    entry->result = ImageDecode::kTooLarge;  // within what every driver takes, but not this one
    entry->maxSide = maxSide;
  }
  const DecodedEntry& e = *entry;
  if (e.fileTooLarge) {
    const std::string subject = path + " (over " + std::to_string(kMaxImageFileBytes >> 20) + " MB)";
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
    LogError(Messages::kLogImageLoad, path.c_str());
    return false;
  }
  return true;
}

void Upload(const Texture& texture, const DecodedEntry& entry) {
  glBindTexture(GL_TEXTURE_2D, texture.id);
  // A mipmapped filter while the levels go in: a driver that sees level 0 arrive under a plain
  // filter makes room for that level alone, and copies everything again when the next arrives.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // GLU builds the chain where it rescales: sides that are not powers of two
  const bool built = !entry.smaller.empty() || (texture.width == 1 && texture.height == 1);
  if (!built) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE,
                      entry.image.rgba.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 entry.image.rgba.data());
    int width = texture.width, height = texture.height;
    for (size_t level = 0; level < entry.smaller.size(); ++level) {
      width = std::max(1, width / 2);
      height = std::max(1, height / 2);
      glTexImage2D(GL_TEXTURE_2D, GLint(level + 1), GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   entry.smaller[level].data());
    }
  }
  // plain linear minification: the mipmaps are built (and rescale odd sizes) but not sampled
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

namespace TextureManager {

void StartDecoding() {
  if (decoder.Running()) return;
  decoder.Start();
  // DevIL shuts itself down at exit, in a handler each ilInit registers: a start-up that fails
  // while the thread decodes stops it first (exit handlers run the last registered first)
  std::atexit([] { decoder.Stop(); });
}

bool Load() {
  fallbackId = 0;  // made again in this context when first needed
  StartDecoding();
  const int maxSide = MaxTextureSide();
  decoder.SetMaxSide(maxSide);
  for (size_t i = 0; i < decoder.Names().size(); ++i) {
    const std::string& name = decoder.Names()[i];
    const std::string path = kImagesFolder + name;
    glEnable(GL_TEXTURE_2D);  // on while an image loads, off again after each one that loaded
    DecodedEntry entry = decoder.Take(i);
    if (!Decoded(path, &entry, maxSide)) continue;  // left out, 2D texturing still on; its name fails lookups
    glDisable(GL_TEXTURE_2D);
    Texture* texture = NewRecord(entry.image.width, entry.image.height);
    texture->pixels = const_cast<unsigned char*>(entry.image.rgba.data());
    Upload(*texture, entry);
    texture->pixels = nullptr;  // the copy goes with this scope
    textures[name] = texture;
  }
  decoder.Stop();  // DevIL is free for others again
  ReturnFreedMemory();
  return true;
}

bool Bind(const std::string& name, int unit) {
  const auto found = textures.find(name);
  if (found == textures.end()) LogError(Messages::kLogNoBind, name.c_str());
  glActiveTexture(unit >= 0 && unit <= 3 ? GLenum(GL_TEXTURE0 + unit) : GLenum(GL_TEXTURE0));
  glBindTexture(GL_TEXTURE_2D, found == textures.end() ? Fallback() : found->second->id);
  glActiveTexture(GL_TEXTURE0);
  return found != textures.end();
}

Texture* GetTexure(const std::string& name) {
  const auto found = textures.find(name);
  if (found == textures.end()) {
    LogError(Messages::kLogNoTexture, name.c_str());
    return nullptr;
  }
  return found->second;
}

bool CreateTexture(const std::string& name, int width, int height) {
  if (textures.count(name)) return false;
  Texture* texture = NewRecord(width, height);
  glBindTexture(GL_TEXTURE_2D, texture->id);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  // every read sets its own sampling when it binds a target (gl/texture_bind.h); clamped to the
  // edge until then
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Every level made here, empty, then automatic mipmaps on: the same empty chain GL_GENERATE_MIPMAP
  // would derive from the empty level 0, without a mipmap pass the software renderer first has to
  // build a program for. Drawing into a target never regenerates its levels.
  for (int level = 0, w = width, h = height;; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (w == 1 && h == 1) break;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glBindTexture(GL_TEXTURE_2D, 0);
  textures[name] = texture;
  targetNames.insert(name);
  return true;
}

void Release() {
  textures.clear();
  targetNames.clear();
  fallbackId = 0;  // the context it lives in may go next
}

bool LoadImageFile(const std::string& name, const std::string& path) {
  if (targetNames.count(name)) return false;
  const int maxSide = MaxTextureSide();
  glEnable(GL_TEXTURE_2D);  // on while an image loads, off again once it loaded
  DecodedEntry entry = DecodeFile(path, name, maxSide);
  if (!Decoded(path, &entry, maxSide)) return false;
  glDisable(GL_TEXTURE_2D);
  const auto found = textures.find(name);
  Texture* texture = found != textures.end() ? found->second : NewRecord(entry.image.width, entry.image.height);
  texture->width = entry.image.width;
  texture->height = entry.image.height;
  Upload(*texture, entry);
  textures[name] = texture;
  return true;
}

}  // namespace TextureManager
