#include "maker/file_watch.h"

#include <sys/stat.h>

#include "resources/list_files.h"

FileWatch::Stamp FileWatch::Look(const std::string& path) {
  Stamp stamp;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
  stamp.exists = true;
  stamp.size = int64_t(info.st_size);
  stamp.modifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  stamp.inode = uint64_t(info.st_ino);
  return stamp;
}

void FileWatch::Track(const std::string& path, bool fromNow) {
  if (files_.count(path)) return;
  Watched watched;
  // a file found at the start is where the watch begins; one made later is a change
  if (fromNow) watched.reported = Look(path);
  watched.seen = watched.reported;
  files_[path] = watched;
}

void FileWatch::AddFile(const std::string& path) { Track(path, true); }

void FileWatch::AddFolder(const std::string& folder, const std::string& suffix) {
  folders_.push_back(Folder{folder, suffix});
  for (const std::string& name : ListFiles(folder + "*" + suffix)) Track(folder + name, true);
}

std::vector<std::string> FileWatch::Poll(double now) {
  std::vector<std::string> changed;
  // a poll due at the interval may read a hair early on a floating clock
  if (polled_ && now - lastPoll_ < kPollSeconds * 0.99 && now >= lastPoll_) return changed;
  polled_ = true;
  lastPoll_ = now;
  for (const Folder& folder : folders_) {
    for (const std::string& name : ListFiles(folder.path + "*" + folder.suffix)) Track(folder.path + name, false);
  }
  for (auto& [path, watched] : files_) {
    const Stamp stamp = Look(path);
    const bool settled = stamp == watched.seen;  // the same as one poll ago
    watched.seen = stamp;
    if (!stamp.exists) {
      watched.reported = stamp;  // gone: reported again once it is back
      continue;
    }
    if (settled && stamp != watched.reported) {
      watched.reported = stamp;
      changed.push_back(path);
    }
  }
  return changed;
}

int64_t FileWatch::SavedAt(const std::string& path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? 0 : found->second.reported.modifiedNs;
}
