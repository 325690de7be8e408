// The boxes read here: ftyp; moov > trak > tkhd (track id) and mdia > hdlr ("vide"); moof > traf >
// tfhd (track id) and trun (sample count); mdat; mfra at the end of a finished file.
#include "mp4_fragments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace capture {

namespace {

// moov and moof boxes of a capture are a few kilobytes; anything this large is not one
constexpr uint64_t kMaxIndexBox = uint64_t(64) << 20;

uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t Read64(const uint8_t* p) { return uint64_t(Read32(p)) << 32 | Read32(p + 4); }

struct Box {
  uint64_t at = 0;      // offset of the box
  uint64_t size = 0;    // whole box, header included
  uint64_t header = 0;  // 8, or 16 with a 64-bit size
  char type[5] = {};
};

// A box header from `p`, of which `available` bytes can be read; the box starts at `at` and has
// `room` bytes up to the end of what holds it. False when its header or its body runs past that.
bool BoxHeader(const uint8_t* p, uint64_t available, uint64_t at, uint64_t room, Box* box) {
  if (available < 8 || room < 8) return false;
  box->at = at;
  box->size = Read32(p);
  box->header = 8;
  std::memcpy(box->type, p + 4, 4);
  if (box->size == 1) {
    if (available < 16 || room < 16) return false;
    box->size = Read64(p + 8);
    box->header = 16;
  } else if (box->size == 0) {
    box->size = room;  // to the end
  }
  return box->size >= box->header && box->size <= room;
}

// The box starting at `at` of the bytes [0, end).
bool BoxAt(const uint8_t* data, uint64_t at, uint64_t end, Box* box) {
  return BoxHeader(data + at, end - at, at, end - at, box);
}

// Calls `visit` for every whole child box of [from, to).
void Children(const uint8_t* data, uint64_t from, uint64_t to, const std::function<void(const Box&)>& visit) {
  Box box;
  for (uint64_t at = from; at < to && BoxAt(data, at, to, &box); at += box.size) visit(box);
}

bool Is(const Box& box, const char* type) { return std::memcmp(box.type, type, 4) == 0; }

// The id of the track whose handler is "vide", or 0.
uint32_t VideoTrack(const std::vector<uint8_t>& moov) {
  uint32_t video = 0;
  const uint8_t* data = moov.data();
  Children(data, 8, moov.size(), [&](const Box& trak) {
    if (!Is(trak, "trak")) return;
    uint32_t id = 0;
    bool isVideo = false;
    Children(data, trak.at + trak.header, trak.at + trak.size, [&](const Box& child) {
      const uint64_t body = child.at + child.header, bodySize = child.size - child.header;
      if (Is(child, "tkhd") && bodySize >= 4) {
        const uint64_t idAt = body + (data[body] == 1 ? 20 : 12);  // after version, flags and two times
        if (idAt + 4 <= child.at + child.size) id = Read32(data + idAt);
      }
      if (Is(child, "mdia")) {
        Children(data, body, child.at + child.size, [&](const Box& inner) {
          if (Is(inner, "hdlr") && inner.size - inner.header >= 12) {
            isVideo = std::memcmp(data + inner.at + inner.header + 8, "vide", 4) == 0;
          }
        });
      }
    });
    if (isVideo && id != 0 && video == 0) video = id;
  });
  return video;
}

// Samples of `track` in one moof.
uint64_t SamplesOf(const std::vector<uint8_t>& moof, uint32_t track) {
  uint64_t samples = 0;
  const uint8_t* data = moof.data();
  Children(data, 8, moof.size(), [&](const Box& traf) {
    if (!Is(traf, "traf")) return;
    uint32_t id = 0;
    uint64_t count = 0;
    Children(data, traf.at + traf.header, traf.at + traf.size, [&](const Box& child) {
      const uint64_t body = child.at + child.header, bodySize = child.size - child.header;
      if (Is(child, "tfhd") && bodySize >= 8) id = Read32(data + body + 4);
      if (Is(child, "trun") && bodySize >= 8) count += Read32(data + body + 4);
    });
    if (id == track) samples += count;
  });
  return samples;
}

std::string Reason(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

// The whole box at `box.at` of the file, header included.
bool ReadBox(FILE* file, const Box& box, std::vector<uint8_t>* bytes) {
  if (box.size > kMaxIndexBox) return false;
  bytes->resize(box.size);
  return fseeko(file, off_t(box.at), SEEK_SET) == 0 && std::fread(bytes->data(), 1, box.size, file) == box.size;
}

}  // namespace

bool ScanFragments(const std::string& path, FragmentScan* scan, std::string* error) {
  *scan = FragmentScan();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    *error = Reason("read", path);
    return false;
  }
  struct stat info;
  if (fstat(fileno(file), &info) != 0) {
    *error = Reason("read", path);
    std::fclose(file);
    return false;
  }
  scan->fileBytes = uint64_t(info.st_size);

  bool ftyp = false;
  uint32_t video = 0;
  uint64_t pendingSamples = 0;
  bool pendingMoof = false;
  std::vector<uint8_t> bytes;
  uint8_t head[16];
  for (uint64_t at = 0; at < scan->fileBytes;) {
    // the header alone first: an mdat is not read
    const uint64_t headBytes = std::min<uint64_t>(sizeof head, scan->fileBytes - at);
    if (fseeko(file, off_t(at), SEEK_SET) != 0 || std::fread(head, 1, headBytes, file) != headBytes) break;
    Box box;
    if (!BoxHeader(head, headBytes, at, scan->fileBytes - at, &box)) break;  // cut short

    if (!ftyp) {
      if (!Is(box, "ftyp")) break;
      ftyp = true;
    } else if (Is(box, "moov")) {
      if (!ReadBox(file, box, &bytes)) break;
      video = VideoTrack(bytes);
      if (video == 0) break;
      scan->header = true;
      scan->wholeBytes = box.at + box.size;
    } else if (Is(box, "moof")) {
      if (!scan->header || !ReadBox(file, box, &bytes)) break;
      pendingSamples = SamplesOf(bytes, video);
      pendingMoof = true;
    } else if (Is(box, "mdat")) {
      if (pendingMoof) {
        scan->wholeBytes = box.at + box.size;
        ++scan->fragments;
        scan->videoFrames += pendingSamples;
      }
      pendingMoof = false;
    } else if (Is(box, "mfra")) {
      if (box.at + box.size == scan->fileBytes) {
        scan->trailer = true;
        scan->wholeBytes = scan->fileBytes;
      }
    }
    at += box.size;
  }
  std::fclose(file);
  if (!scan->header) scan->wholeBytes = 0;
  return true;
}

bool KeepWholeFragments(const std::string& path, FragmentScan* scan, std::string* error) {
  if (!ScanFragments(path, scan, error)) return false;
  if (scan->fragments == 0) {
    if (std::remove(path.c_str()) != 0) {
      *error = Reason("remove", path);
      return false;
    }
    return true;
  }
  if (scan->wholeBytes < scan->fileBytes && truncate(path.c_str(), off_t(scan->wholeBytes)) != 0) {
    *error = Reason("cut", path);
    return false;
  }
  return true;
}

}  // namespace capture
