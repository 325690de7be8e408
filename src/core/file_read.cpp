// The file's kind is asked twice: by path before it is opened (a FIFO opened for reading waits for
// a writer, a device may act on being opened), and by descriptor after, so that a file swapped
// between the two is caught. Opened non-blocking all the same: a FIFO that slips through opens at
// once and reads nothing.
#include "core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

// kRead when the status is that of a plain file within the bound; otherwise why not.
FileRead Refusal(const struct stat& info, size_t maxBytes, std::string* why) {
  if (!S_ISREG(info.st_mode)) {
    *why = KindOf(info.st_mode) + ", not a plain file";
    return FileRead::kNotAPlainFile;
  }
  if (uint64_t(info.st_size) > maxBytes) {
    *why = OverTheBound(uint64_t(info.st_size), maxBytes);
    return FileRead::kOverTheBound;
  }
  why->clear();
  return FileRead::kRead;
}

FileRead CannotOpen(std::string* why) {
  *why = std::strerror(errno);
  return errno == ENOENT ? FileRead::kMissing : FileRead::kCannotOpen;
}

template <typename Bytes>
FileRead ReadAll(const std::string& path, size_t maxBytes, Bytes* bytes, std::string* why) {
  bytes->clear();
  size_t size = 0;
  FileRead result = FileRead::kRead;
  const int fd = OpenPlainFile(path, maxBytes, why, &size, &result);
  if (fd < 0) return result;
  bytes->reserve(size);
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = CannotOpen(why);
      break;
    }
    if (got == 0) {
      close(fd);
      return FileRead::kRead;
    }
    if (bytes->size() + size_t(got) > maxBytes) {  // it grew while being read
      *why = OverTheBound(bytes->size() + size_t(got), maxBytes);
      result = FileRead::kOverTheBound;
      break;
    }
    bytes->insert(bytes->end(), buffer, buffer + got);
  }
  close(fd);
  bytes->clear();
  return result;
}

}  // namespace

std::string OverTheBound(uint64_t size, size_t maxBytes) {
  char text[96];
  std::snprintf(text, sizeof text, "%.1f MB, over the bound of %zu MB", double(size) / double(1 << 20), maxBytes >> 20);
  return text;
}

std::string NotAPlainFile(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
  return S_ISREG(info.st_mode) ? "" : KindOf(info.st_mode) + ", not a plain file";
}

int OpenPlainFile(const std::string& path, size_t maxBytes, std::string* why, size_t* size, FileRead* result) {
  FileRead ignored;
  FileRead& outcome = result ? *result : ignored;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    outcome = CannotOpen(why);
    return -1;
  }
  outcome = Refusal(info, maxBytes, why);
  if (outcome != FileRead::kRead) return -1;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    outcome = CannotOpen(why);
    return -1;
  }
  outcome = fstat(fd, &info) != 0 ? CannotOpen(why) : Refusal(info, maxBytes, why);
  if (outcome != FileRead::kRead) {
    close(fd);
    return -1;
  }
  // a plain file reads the same either way; readers that hand the descriptor on get the usual kind
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (size) *size = size_t(info.st_size);
  return fd;
}

FileRead ReadPlainFile(const std::string& path, size_t maxBytes, std::string* bytes, std::string* why) {
  return ReadAll(path, maxBytes, bytes, why);
}

FileRead ReadPlainFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>* bytes, std::string* why) {
  return ReadAll(path, maxBytes, bytes, why);
}
