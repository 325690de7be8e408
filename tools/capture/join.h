// Joining the segments of a capture into one MP4 file: the parts' H.264 packets are copied as
// they are, one after the other with continuous timestamps (no picture is encoded again), and the
// soundtrack of the whole stretch is encoded once from the release's music, so the sound has no
// joins. Parts that do not make one stretch are refused before anything is written.
// It does NOT render: the join needs no display.
#pragma once

#include <functional>
#include <string>

namespace capture {

// Whether OUT may be written, given the release folder; false with the reason in `problem`.
using OutputCheck = std::function<bool(const std::string& out, const std::string& release, std::string* problem)>;

// `capture --join OUT PART... [--release DIR]`: argv[1] is "--join". OUT is refused, as a bad
// option, where `outputAllowed` says no (the capture's own rule for its --out). Returns the exit
// status: 0 joined, 1 refused or failed, 2 bad options; one line on stderr says why.
int JoinMain(int argc, char** argv, const std::string& defaultRelease, const OutputCheck& outputAllowed);

// `capture --verify FILE...`: argv[1] is "--verify". Each file's samples against its content
// digest (content_digest.h), a part's frames against its segment; one line a file on stdout.
// Returns 0 every file whole, 1 not, 2 bad options.
int VerifyMain(int argc, char** argv);

// `capture --build-id [--release DIR] [--like ID | PART...]`: argv[1] is "--build-id". Prints this
// build's line (build_id.h), or compares it with another machine's line, or says for each part
// the machine it was captured on and whether by this build. Returns 0 the same, 1 not, 2 bad
// options.
int BuildIdMain(int argc, char** argv, const std::string& defaultRelease);

}  // namespace capture
