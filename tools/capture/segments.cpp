/*
 * Describes the segments of a capture and checks parts before they are joined. A segment's record
 * is one line: FormatSegmentInfo writes it, and ParseSegmentInfo reads it back, refusing any
 * record without exactly the expected keys. SegmentOf splits a stretch's frame grid into N runs by
 * integer division. CheckParts uses SegmentOf with MakePlan to require that the parts share their
 * settings and build, cover segments 1..N once each, and each hold exactly its run's frames; it
 * then gives the order in which to join them.
 */
#include "segments.h"

#include <cerrno>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "number_args.h"

namespace capture {

namespace {

// The first word of every record; ParseSegmentInfo refuses a record that starts with anything
// else.
constexpr char kInfoVersion[] = "segment-v2";

// More segments than any stretch has frames (the whole demo at 240 fps is 43200).
constexpr long kMostSegments = 100000;

// Nothing may follow the number, and errno catches overflow; on failure *value is left as it was.
bool ParseWhole(const std::string& text, int64_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *value = v;
  return true;
}

// "A-B" of two whole numbers
bool ParsePair(const std::string& text, char separator, int64_t* a, int64_t* b) {
  // The search starts at index 1, so a leading '-' is the sign of the first number rather than the
  // separator: "-5-3" splits into -5 and 3.
  const size_t at = text.find(separator, 1);
  return at != std::string::npos && ParseWhole(text.substr(0, at), a) && ParseWhole(text.substr(at + 1), b);
}

std::string Frames(int64_t first, int64_t end) {
  return "[" + std::to_string(first) + ", " + std::to_string(end) + ")";
}

std::string SegmentName(const SegmentInfo& info) { return std::to_string(info.k) + "/" + std::to_string(info.n); }

// Used only in messages. "%g" prints 60 as "60" and 29.97 as "29.97", without the long tail that
// "%.17g" gives.
std::string FpsText(double fps) {
  char text[40];
  std::snprintf(text, sizeof(text), "%g", fps);
  return text;
}

// The first setting in which two parts differ, as one line; empty when they are of one capture.
std::string Difference(const Part& a, const Part& b) {
  // x belongs to the first part and y to the part compared with it; each message names b's path
  // first.
  const SegmentInfo &x = a.info, &y = b.info;
  const std::string tail = ": they are not parts of one capture";
  auto option = [&](const char* name, const std::string& p, const std::string& q) {
    return b.path + " was captured with " + name + " " + q + " and " + a.path + " with " + name + " " + p + tail;
  };
  // The settings are compared in a fixed order, and only the first one that differs is reported.
  if (x.mode != y.mode) return option("--mode", std::to_string(x.mode), std::to_string(y.mode));
  if (x.fsaa != y.fsaa) return option("--fsaa", std::to_string(x.fsaa), std::to_string(y.fsaa));
  if (x.fps != y.fps) return option("--fps", FpsText(x.fps), FpsText(y.fps));
  if (x.quality != y.quality) return option("--quality", std::to_string(x.quality), std::to_string(y.quality));
  if (x.from != y.from || x.to != y.to) {
    return b.path + " is a segment of " + std::to_string(y.from) + ".." + std::to_string(y.to) + " ms and " + a.path +
           " of " + std::to_string(x.from) + ".." + std::to_string(x.to) + " ms" + tail;
  }
  if (x.n != y.n) {
    return b.path + " is a segment of " + std::to_string(y.n) + " and " + a.path + " of " + std::to_string(x.n) + tail;
  }
  // Builds are compared last; a nonempty result from BuildDifference says how they differ and goes
  // into the message.
  const std::string build = BuildDifference(y.build, x.build);
  if (!build.empty()) {
    return b.path + " was captured on " + y.host + " by another build than " + a.path + " on " + x.host + " (" +
           build + ")" + tail;
  }
  return "";
}

}  // namespace

// Every field except first and end is copied from whole. For example, 10 frames in 3 segments give
// offsets 0, 10/3 = 3, 20/3 = 6 and 30/3 = 10. Neighbouring segments share a bound, so the runs
// tile the stretch with no gap or overlap, and their sizes differ by at most one (here 3, 3, 4).
Plan SegmentOf(const Plan& whole, int k, int n) {
  Plan part = whole;
  const int64_t count = whole.Count();
  part.first = whole.first + count * (k - 1) / n;
  part.end = whole.first + count * k / n;
  return part;
}

bool ParseSegment(const std::string& text, int* k, int* n, std::string* problem) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) {
    *problem = "--segment " + text + " is not K/N (segment K of N, 1 <= K <= N)";
    return false;
  }
  // N first: K's range is 1 .. N
  const std::string first = text.substr(0, slash), second = text.substr(slash + 1);
  long a = 0, b = 0;
  // N is parsed first so that K's upper bound can be N: N must lie in 1..kMostSegments and K in
  // 1..N, so "4/3" fails on K.
  if (!args::ParseWhole("--segment's N", second.c_str(), 1, kMostSegments, &b, problem) ||
      !args::ParseWhole("--segment's K", first.c_str(), 1, b, &a, problem)) {
    return false;
  }
  *k = int(a);
  *n = int(b);
  return true;
}

std::string FormatSegmentInfo(const SegmentInfo& info) {
  // An empty host becomes "?", and '=' and whitespace become '_', so the host stays one value word
  // that ParseSegmentInfo can read back.
  std::string host = info.host.empty() ? "?" : info.host;
  for (char& c : host) {
    if (c == '=' || std::isspace(static_cast<unsigned char>(c))) c = '_';
  }
  char fps[40];
  // Seventeen significant digits bring any double back unchanged, so the fps equality test in
  // Difference still holds after a record is written and read.
  std::snprintf(fps, sizeof(fps), "%.17g", info.fps);  // read back to the same double
  std::ostringstream out;
  out << kInfoVersion << " segment=" << info.k << "/" << info.n << " mode=" << info.mode << " fsaa=" << info.fsaa
      << " fps=" << fps << " quality=" << info.quality << " stretch=" << info.from << "-" << info.to
      << " frames=" << info.first << "-" << info.end << " " << FormatBuildId(info.build) << " host=" << host;
  return out.str();
}

bool ParseSegmentInfo(const std::string& text, SegmentInfo* info) {
  std::istringstream in(text);
  std::string word;
  if (!(in >> word) || word != kInfoVersion) return false;
  SegmentInfo read;
  // Each key is recorded as it is seen; a duplicate is refused.
  std::set<std::string> seen;  // each key once, and every one of them
  while (in >> word) {
    const size_t equals = word.find('=');
    if (equals == std::string::npos) return false;
    const std::string key = word.substr(0, equals), value = word.substr(equals + 1);
    if (!seen.insert(key).second) return false;
    int64_t a = 0, b = 0;
    if (key == "segment") {
      std::string ignored;
      // Reuses ParseSegment, which also bounds K and N; its message is dropped, because a bad
      // record is refused without a reason.
      if (!ParseSegment(value, &read.k, &read.n, &ignored)) return false;
    } else if (key == "mode" || key == "fsaa" || key == "quality") {
      // mode, fsaa and quality must each be a whole number from 0 to 1000.
      if (!ParseWhole(value, &a) || a < 0 || a > 1000) return false;
      (key == "mode" ? read.mode : key == "fsaa" ? read.fsaa : read.quality) = int(a);
    } else if (key == "fps") {
      char* end = nullptr;
      read.fps = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !(read.fps > 0.0)) return false;
    } else if (key == "stretch") {
      // The stretch must be a nonempty span of milliseconds that fits in 32 bits, with from < to.
      if (!ParsePair(value, '-', &a, &b) || a < 0 || b <= a || b > UINT32_MAX) return false;
      read.from = uint32_t(a);
      read.to = uint32_t(b);
    } else if (key == "frames") {
      // A run of frames may be empty (first == end) but may not be reversed.
      if (!ParsePair(value, '-', &read.first, &read.end) || read.first < 0 || read.end < read.first) return false;
    } else if (key == "config" || key == "music" || key == "data" || key == "program") {
      if (value.empty()) return false;
      (key == "config" ? read.build.config : key == "music" ? read.build.music : key == "data" ? read.build.data
                                                                                               : read.build.program) = value;
    } else if (key == "host") {
      if (value.empty()) return false;
      read.host = value;
    } else {
      // Any unknown key refuses the whole record.
      return false;
    }
  }
  // Twelve keys are required: the eight written directly by FormatSegmentInfo plus config, music,
  // data and program. Since duplicates are refused, a count of twelve means every key is present.
  if (seen.size() != 12) return false;
  *info = read;
  return true;
}

// For each byte, the byte is xored into the hash and the hash is then multiplied by the constant,
// wrapping in 64 bits. The caller gives the start value, so passing a previous result continues
// one hash over several buffers.
uint64_t HashBytes(const void* data, size_t size, uint64_t hash) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string HashText(uint64_t hash) {
  char text[20];
  // Sixteen lowercase hex digits, zero-padded; the 20-byte buffer holds them and the terminator.
  std::snprintf(text, sizeof(text), "%016" PRIx64, hash);
  return text;
}

// Returns the first problem found as a message, or an empty string with `order` filled in. `order`
// is cleared first, so after a refusal it is empty.
std::string CheckParts(const std::vector<Part>& parts, std::vector<size_t>* order) {
  order->clear();
  if (parts.empty()) return "no parts to join";
  for (const Part& part : parts) {
    if (!part.hasInfo) return part.path + " is not a segment of a capture (its file has no segment record)";
  }
  for (size_t i = 1; i < parts.size(); ++i) {
    // Every part is compared with the first one, so all parts agree with each other on these
    // settings.
    const std::string difference = Difference(parts[0], parts[i]);
    if (!difference.empty()) return difference;
  }

  // each segment once, none missing
  const int n = parts[0].info.n;
  // Indexed by k from 1 to n, with slot 0 unused; -1 means the segment has not been seen yet.
  std::vector<int> at(size_t(n) + 1, -1);  // part index of segment k
  for (size_t i = 0; i < parts.size(); ++i) {
    const int k = parts[i].info.k;
    // k is checked against the shared n before it is used to index `at`.
    if (k < 1 || k > n) return parts[i].path + " says it is segment " + SegmentName(parts[i].info) + ", which does not exist";
    if (at[size_t(k)] >= 0) {
      return "segment " + SegmentName(parts[i].info) + " is given twice: " + parts[size_t(at[size_t(k)])].path +
             " and " + parts[i].path;
    }
    at[size_t(k)] = int(i);
  }
  std::vector<int> missing;
  for (int k = 1; k <= n; ++k) {
    if (at[size_t(k)] < 0) missing.push_back(k);
  }
  if (!missing.empty()) {
    std::string list;
    // For example, with segments 2 and 5 of 6 missing, the message is "segments 2, 5 of 6 are
    // missing".
    for (size_t i = 0; i < missing.size(); ++i) list += (i ? ", " : "") + std::to_string(missing[i]);
    return (missing.size() == 1 ? "segment " : "segments ") + list + " of " + std::to_string(n) +
           (missing.size() == 1 ? " is missing" : " are missing");
  }

  // each part holds its own run of the stretch's grid, whole
  const SegmentInfo& settings = parts[0].info;
  // The grid is built from the first part's settings, which Difference has shown every part
  // shares.
  const Plan whole = MakePlan(settings.fps, settings.from, settings.to);
  std::vector<size_t> sorted;
  for (int k = 1; k <= n; ++k) {
    const Part& part = parts[size_t(at[size_t(k)])];
    const Plan expected = SegmentOf(whole, k, n);
    // The run stated in the part's record must match its computed run; the check after this
    // compares that run with the frames actually found in the file.
    if (part.info.first != expected.first || part.info.end != expected.end) {
      return part.path + " says it holds grid frames " + Frames(part.info.first, part.info.end) + ", but segment " +
             SegmentName(part.info) + " of that stretch is " + Frames(expected.first, expected.end);
    }
    if (part.frames != expected.Count()) {
      return part.path + " holds " + std::to_string(part.frames) + " frames where segment " + SegmentName(part.info) +
             " has " + std::to_string(expected.Count()) + " (a capture cut short?)";
    }
    // Filled in segment order, so `order` lists part indexes for segments 1..N whatever order the
    // parts were given in.
    sorted.push_back(size_t(at[size_t(k)]));
  }
  *order = sorted;
  return "";
}

}  // namespace capture
