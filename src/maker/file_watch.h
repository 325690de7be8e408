// Files watched for changes by polling their status (size, modification time, inode), cheap enough
// for a few dozen files ten times a second, and blind to how an editor saves (in place, or a new
// file renamed over the old). A change is reported once the file has looked the same on two polls
// in a row, so that a save still being written is not read half-way; one that is read half-way all
// the same is simply reported again when it changes next. A watched file or folder that disappears
// or stops being a plain file (a folder, a FIFO, a device), and one that comes back, is told once
// each, in words, once that too has held over two polls. It does NOT read the files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class FileWatch {
 public:
  static constexpr double kPollSeconds = 0.1;

  // One file; a file that does not exist yet is reported when it appears.
  void AddFile(const std::string& path);
  // Every file in `folder` (ending in '/') whose name ends with `suffix` ("" for all), those made
  // later too.
  void AddFolder(const std::string& folder, const std::string& suffix);

  // The files changed since they were last reported (or since they were added), in path order.
  // `now` is in seconds on any steady clock: between two polls less than kPollSeconds apart
  // nothing is looked at. A file that disappears, or is no plain file, is not reported; it is
  // when it is one again. `notices` (when given) gets what came and went, one line each:
  // "data/shaders/tv.fsh is gone", "data/shaders/tv.fsh: a FIFO, not a plain file",
  // "data/shaders/tv.fsh is back", "../data/shaders/ is gone" (its files are not told one by one).
  std::vector<std::string> Poll(double now, std::vector<std::string>* notices = nullptr);

  // The modification time of the file's last reported state, ns since 1970 (0 when unknown):
  // when the change was saved.
  int64_t SavedAt(const std::string& path) const;

 private:
  enum class Kind { kMissing, kPlain, kOther };
  struct Stamp {
    Kind kind = Kind::kMissing;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    uint64_t inode = 0;
    std::string what;  // for kOther: "a FIFO, not a plain file"
    bool operator==(const Stamp& o) const {
      return kind == o.kind && size == o.size && modifiedNs == o.modifiedNs && inode == o.inode && what == o.what;
    }
    bool operator!=(const Stamp& o) const { return !(*this == o); }
  };
  struct Watched {
    Stamp reported;  // what the file looked like when last reported (or added)
    Stamp seen;      // what the last poll saw
    Kind told = Kind::kMissing;  // the kind last told (or found at the start)
    std::string toldWhat;        // and what it was, when no plain file
    bool toldAway = false;       // it was told gone or no file: its return is told too
  };
  static Stamp Look(const std::string& path);
  void Track(const std::string& path, bool fromNow);
  // The watched folder holding `path` is gone or no folder: its files are not told one by one.
  bool FolderAway(const std::string& path) const;

  std::map<std::string, Watched> files_;
  struct Folder {
    std::string path, suffix;
    bool there = true;  // last told (or found at the start)
    bool seen = true;   // what the last poll saw
  };
  std::vector<Folder> folders_;
  bool polled_ = false;
  double lastPoll_ = 0;
};
