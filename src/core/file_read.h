// Every file the demo and its tools read (shaders, config.dat and config.txt, images, the mesh,
// the music) is opened here: only when it is a plain file once links are followed, its size
// bounded before a byte is read, never waiting on a FIFO or a device. It does NOT log: the caller
// names the file with the reason it gets back and applies that file's own fallback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bounds, in bytes: each far above what the release ships, far below what would strain the
// machines the demo runs on.
constexpr size_t kMaxTextFileBytes = size_t(4) << 20;    // a shader or the config (the release's: a few kB)
constexpr size_t kMaxMeshFileBytes = size_t(32) << 20;   // the largest header a mesh may state asks 19.3 MB
constexpr size_t kMaxMusicFileBytes = size_t(64) << 20;  // the soundtrack: 3 minutes, about 3 MB
constexpr size_t kMaxImageFileBytes = size_t(256) << 20;  // an 8192 x 8192 TGA of 32-bit pixels

// Why `path` is no plain file to read, in words for a log line: "a FIFO, not a plain file",
// "a folder, not a plain file", "No such file or directory"; "" when it is one. Follows links and
// opens nothing.
std::string NotAPlainFile(const std::string& path);

enum class FileRead {
  kRead,
  kMissing,        // no such file, or a link to nothing
  kCannotOpen,     // no permission, a read error: the system's words
  kNotAPlainFile,  // a folder, a FIFO, a device, a socket
  kOverTheBound,
};

// The plain file at `path` opened for reading (a descriptor the caller closes), when its size is
// within `maxBytes`; -1 and why otherwise ("300.0 MB, over the bound of 256 MB"). `size` gets
// its size when given.
int OpenPlainFile(const std::string& path, size_t maxBytes, std::string* why, size_t* size = nullptr,
                  FileRead* result = nullptr);

// The whole plain file, when it is within `maxBytes` (also while it is read: one that grows past
// the bound is refused); otherwise what kept it and why.
FileRead ReadPlainFile(const std::string& path, size_t maxBytes, std::string* bytes, std::string* why);
FileRead ReadPlainFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* bytes, std::string* why);

// "12.0 MB, over the bound of 4 MB": the words for a file over its bound.
std::string OverTheBound(uint64_t size, size_t maxBytes);
