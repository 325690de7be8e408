/*
 * Hashes a release's files and the running program into four text hashes that identify a build,
 * and writes, reads and compares the one-line form of them. HashFile chains each file through
 * HashBytes starting from kHashStart. DataHash walks data/ without the music, sorted.
 * FormatBuildId and ParseBuildId are inverses, and BuildDifference names the parts that differ for
 * a message.
 */
#include "build_id.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "segments.h"

namespace capture {

namespace {

namespace fs = std::filesystem;

constexpr char kMusic[] = "data/music.mp3";

// The file's bytes then its name into the hash: a missing file is not an empty one, and a file
// renamed is another file.
uint64_t HashFile(const fs::path& path, const std::string& name, uint64_t hash) {
  std::ifstream in(path, std::ios::binary);
  // The "+" or "-" marker is what makes a missing file hash differently from an empty one.
  hash = HashBytes(in ? "+" : "-", 1, hash);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), std::streamsize(buffer.size()));
    // gcount covers the short final read, so the file's tail is hashed too.
    hash = HashBytes(buffer.data(), size_t(in.gcount()), hash);
  }
  // The zero marks where this name ends and the next file's marker begins in the chained hash.
  return HashBytes(name.data(), name.size() + 1, hash);  // with its terminating zero
}

}  // namespace

std::string ConfigHash(const std::string& folder) {
  return HashText(HashFile(fs::path(folder) / "config.dat", "config.dat", kHashStart));
}

std::string MusicHash(const std::string& folder) {
  return HashText(HashFile(fs::path(folder) / kMusic, kMusic, kHashStart));
}

std::string DataHash(const std::string& folder) {
  const fs::path data = fs::path(folder) / "data";
  std::vector<std::string> names;
  std::error_code ec;
  // Errors end the walk through ec without failing; a missing data folder gives no names and the
  // hash of kHashStart alone.
  for (fs::recursive_directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // generic_string uses '/' separators, so the names compare equal to kMusic on every platform.
    const std::string name = "data/" + it->path().lexically_relative(data).generic_string();
    // The music is left out here because MusicHash covers it.
    if (name != kMusic) names.push_back(name);
  }
  std::sort(names.begin(), names.end());  // the same order on every machine
  uint64_t hash = kHashStart;
  for (const std::string& name : names) hash = HashFile(fs::path(folder) / name, name, hash);
  return HashText(hash);
}

std::string ProgramHash() { return HashText(HashFile("/proc/self/exe", "program", kHashStart)); }

BuildId BuildOf(const std::string& folder) {
  return {ConfigHash(folder), MusicHash(folder), DataHash(folder), ProgramHash()};
}

std::string FormatBuildId(const BuildId& id) {
  return "config=" + id.config + " music=" + id.music + " data=" + id.data + " program=" + id.program;
}

bool ParseBuildId(const std::string& text, BuildId* id) {
  std::istringstream in(text);
  std::string word;
  BuildId read;
  std::string* fields[] = {&read.config, &read.music, &read.data, &read.program};
  const char* keys[] = {"config=", "music=", "data=", "program="};
  for (int i = 0; i < 4; ++i) {
    // Keys must come in this order, each with a non-empty value, so a bare "music=" is rejected.
    if (!(in >> word) || word.rfind(keys[i], 0) != 0 || word.size() == std::strlen(keys[i])) return false;
    *fields[i] = word.substr(std::strlen(keys[i]));
  }
  // Any extra word after program= rejects the line.
  if (in >> word) return false;
  *id = read;
  return true;
}

std::string BuildDifference(const BuildId& theirs, const BuildId& ours) {
  std::vector<std::string> differ;
  if (theirs.config != ours.config) differ.push_back("config.dat");
  if (theirs.music != ours.music) differ.push_back("music");
  if (theirs.data != ours.data) differ.push_back("data files");
  if (theirs.program != ours.program) differ.push_back("program");
  if (differ.empty()) return "";
  std::string list;
  for (size_t i = 0; i < differ.size(); ++i) {
    // With three differences this gives "config.dat, music and program".
    list += (i == 0 ? "" : i + 1 == differ.size() ? " and " : ", ") + differ[i];
  }
  // "data files" is plural even alone, giving "its data files differ".
  const bool plural = differ.size() > 1 || differ[0] == "data files";
  return "its " + list + (plural ? " differ" : " differs");
}

}  // namespace capture
