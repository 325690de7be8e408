// The images of "data/images/" decoded ahead of their upload: reading and decoding them and
// building their mipmap chains needs no GL, so on the desktop it runs on a thread of its own from
// the start of the program, while the window opens and the music is read; the GL uploads stay on
// the main thread, in the folder's order, as each image is ready (texture_manager.cpp). The
// decoder keeps global state (DevIL): while that thread runs, nothing else calls it. Where there
// are no threads (the web build) each image is decoded when it is taken, on the caller's thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "resources/image_file.h"

inline constexpr char kImagesFolder[] = "data/images/";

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
  std::string readError;      // why the file was not read ("a FIFO, not a plain file"); "" when it was
  ImageDecode result = ImageDecode::kUnreadable;
  ImageHeader header;
  int maxSide = 0;            // the longest side it was checked against
  DecodedImage image;         // level 0
  // Levels 1 and on, each half the one before (GLU's box filter, to the byte); none for sides
  // that are not powers of two: GLU rescales those and builds their chain.
  std::vector<Pixels> smaller;
};

// The file at `path` (named `name`) read whole, its header checked against `maxSide`, decoded and
// its chain built. No GL, no log line: the caller says what went wrong.
DecodedEntry DecodeFile(const std::string& path, const std::string& name, int maxSide);

// True when the file decoded to a size the GL takes (`maxSide`); otherwise one log line naming it
// (and its size when that was why).
bool ImageDecoded(const std::string& path, DecodedEntry* entry, int maxSide);

// What the decoding's buffers leave in the heap, handed back once the images are uploaded: the
// start-up keeps freed blocks in the heap (app/start.cpp) for the next image to reuse.
void ReturnFreedMemory();

class ImageDecoder {
 public:
  ~ImageDecoder() { Stop(); }

  // Lists the folder and starts decoding it; does nothing when already started.
  void Start();
  bool Running() const { return started_; }
  const std::vector<std::string>& Names() const { return names_; }
  // The longest side the GL takes, once it can be asked: images waiting for it go on.
  void SetMaxSide(int side);
  // The i-th file's result once it is decoded (moved out: each is taken once).
  DecodedEntry Take(size_t i);
  // Tells the thread to stop after the image in hand and waits for it.
  void Stop();

 private:
  // As DecodeFile, with a side every driver takes as the bound; a longer side waits for this GL's
  // own limit before the decoder sees it.
  DecodedEntry Decode(const std::string& name);

  bool started_ = false;
  std::thread thread_;  // none in the web build
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
  std::vector<DecodedEntry> entries_;  // guarded by mutex_, as decoded_ and glMaxSide_
  size_t decoded_ = 0;
  int glMaxSide_ = 0;
  bool stop_ = false;
};
