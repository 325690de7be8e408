// What a capture is rendered by and from, hashed: the release's config.dat (the timings), its
// music (what drives the pictures, and what the join encodes), its other data files (shaders,
// images, the mesh), and the capture program itself (the engine is linked into it). Every segment
// records the build it was captured by; the join refuses parts of different builds, and
// capture-parallel.sh compares every machine's build with its own before it captures there and
// before it joins. It does NOT read MP4 files.
#pragma once

#include <string>

namespace capture {

struct BuildId {
  std::string config, music, data, program;  // HashText of each
};

// The release in `folder` ("config.dat", "data/music.mp3" and every other file under "data/",
// names included: a file renamed is another build) and the running program (/proc/self/exe). A
// missing file hashes differently from an empty one.
BuildId BuildOf(const std::string& folder);
std::string ConfigHash(const std::string& folder);
std::string MusicHash(const std::string& folder);
std::string DataHash(const std::string& folder);
std::string ProgramHash();

// "config=H music=H data=H program=H", what `capture --build-id` prints.
std::string FormatBuildId(const BuildId& id);

// Reads FormatBuildId's line back; false for anything else.
bool ParseBuildId(const std::string& text, BuildId* id);

// What differs between two builds, named for `theirs` ("its config.dat differs"; "its data files
// and program differ"), empty when they are the same.
std::string BuildDifference(const BuildId& theirs, const BuildId& ours);

}  // namespace capture
