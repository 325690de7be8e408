// What a fragmented MP4 written by Mp4Writer holds when the writing stopped early (a full disk, a
// killed process): its top-level boxes are read (ftyp, moov, then a moof + mdat pair per
// fragment) to find where the last whole fragment ends and how many video frames the whole ones
// hold. It does NOT decode anything, and reads only box headers and the small moov and moof boxes.
#pragma once

#include <cstdint>
#include <string>

namespace capture {

struct FragmentScan {
  bool header = false;        // ftyp and moov are whole, with a video track
  uint64_t fileBytes = 0;
  uint64_t wholeBytes = 0;    // end of the last whole fragment (0 without the header)
  int fragments = 0;          // whole moof + mdat pairs
  uint64_t videoFrames = 0;   // video samples in those fragments
  bool trailer = false;       // the file ends in the closing index (mfra): it was finished
};

// False when the file cannot be read.
bool ScanFragments(const std::string& path, FragmentScan* scan, std::string* error);

// Cuts the file after its last whole fragment, or removes it when it holds none; `scan` tells what
// is left. False with the reason when the file cannot be read, cut or removed.
bool KeepWholeFragments(const std::string& path, FragmentScan* scan, std::string* error);

}  // namespace capture
