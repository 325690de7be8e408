// Files watched for changes by polling their status (size, modification time, inode), cheap enough
// for a few dozen files ten times a second, and blind to how an editor saves (in place, or a new
// file renamed over the old). A change is reported once the file has looked the same on two polls
// in a row, so that a save still being written is not read half-way; one that is read half-way all
// the same is simply reported again when it changes next. It does NOT read the files.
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
  // nothing is looked at. A file that disappears is not reported; it is when it comes back.
  std::vector<std::string> Poll(double now);

  // The modification time of the file's last reported state, ns since 1970 (0 when unknown):
  // when the change was saved.
  int64_t SavedAt(const std::string& path) const;

 private:
  struct Stamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    uint64_t inode = 0;
    bool operator==(const Stamp& o) const {
      return exists == o.exists && size == o.size && modifiedNs == o.modifiedNs && inode == o.inode;
    }
    bool operator!=(const Stamp& o) const { return !(*this == o); }
  };
  struct Watched {
    Stamp reported;  // what the file looked like when last reported (or added)
    Stamp seen;      // what the last poll saw
  };
  static Stamp Look(const std::string& path);
  void Track(const std::string& path, bool fromNow);

  std::map<std::string, Watched> files_;
  struct Folder {
    std::string path, suffix;
  };
  std::vector<Folder> folders_;
  bool polled_ = false;
  double lastPoll_ = 0;
};
