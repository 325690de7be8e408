// A stretch captured in segments: which grid frames segment K of N holds, the record each
// segment's file carries about the capture it belongs to, and whether a set of parts joins into
// the whole stretch. It does NOT render, encode or read files: it only counts and compares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "build_id.h"
#include "capture_plan.h"

namespace capture {

// Segment k (1 .. n) of the plan's frames: a contiguous run of its grid frames. The n runs tile
// the plan in order, no frame lost or doubled, and their lengths differ by at most one frame.
Plan SegmentOf(const Plan& whole, int k, int n);

// "K/N" as written after --segment, 1 <= K <= N; false with the reason otherwise.
bool ParseSegment(const std::string& text, int* k, int* n, std::string* problem);

// What a segment's file says about itself: the capture's settings and its place in the stretch.
struct SegmentInfo {
  int k = 0, n = 0;                // segment k of n
  int mode = 0, fsaa = 0;          // display-mode and anti-aliasing rows
  double fps = 0;
  int quality = 0;                 // x264's constant rate factor
  uint32_t from = 0, to = 0;       // ms: the whole stretch, as asked for
  int64_t first = 0, end = 0;      // the segment's grid frames [first, end)
  BuildId build;                   // what it was rendered by and from
  std::string host;                // the machine's name (gethostname), for the messages
};

// One line of "key=value" words; ParseSegmentInfo reads it back exactly (fps included). A host
// name's spaces and '=' become '_'.
std::string FormatSegmentInfo(const SegmentInfo& info);
bool ParseSegmentInfo(const std::string& text, SegmentInfo* info);

// FNV-1a over bytes, continuing from `hash`; the hex form names what a capture was rendered from.
constexpr uint64_t kHashStart = 14695981039346656037ull;
uint64_t HashBytes(const void* data, size_t size, uint64_t hash);
std::string HashText(uint64_t hash);

// A part as the join found it on disk.
struct Part {
  std::string path;
  bool hasInfo = false;   // the file carries a segment record
  SegmentInfo info;
  int64_t frames = 0;     // video frames the file holds
};

// Why the parts cannot be joined into one stretch, in one line (naming the files concerned), or
// empty when they can: every part a segment of the same capture (settings, stretch, source),
// each of 1 .. n exactly once, each holding its segment's frames and all of them. `order` gets
// the parts' indices from segment 1 to n, whatever order they were given in.
std::string CheckParts(const std::vector<Part>& parts, std::vector<size_t>* order);

}  // namespace capture
