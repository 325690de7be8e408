#include "maker/file_watch.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/file_read.h"
#include "resources/list_files.h"

namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

FileWatch::Stamp FileWatch::Look(const std::string& path) {
  Stamp stamp;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return stamp;  // missing, or a link to nothing
  if (!S_ISREG(info.st_mode)) {
    stamp.kind = Kind::kOther;
    stamp.what = NotAPlainFile(path);
    return stamp;
  }
  stamp.kind = Kind::kPlain;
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
  watched.told = watched.reported.kind;
  watched.toldWhat = watched.reported.what;
  files_[path] = watched;
}

void FileWatch::AddFile(const std::string& path) { Track(path, true); }

void FileWatch::AddFolder(const std::string& folder, const std::string& suffix) {
  const bool there = IsFolder(folder);
  folders_.push_back(Folder{folder, suffix, there, there});
  for (const std::string& name : ListEntries(folder + "*" + suffix)) Track(folder + name, true);
}

bool FileWatch::FolderAway(const std::string& path) const {
  for (const Folder& folder : folders_) {
    if (!folder.there && path.compare(0, folder.path.size(), folder.path) == 0) return true;
  }
  return false;
}

std::vector<std::string> FileWatch::Poll(double now, std::vector<std::string>* notices) {
  std::vector<std::string> changed;
  std::vector<std::string> told;
  if (notices) notices->clear();
  // a poll due at the interval may read a hair early on a floating clock
  if (polled_ && now - lastPoll_ < kPollSeconds * 0.99 && now >= lastPoll_) return changed;
  polled_ = true;
  lastPoll_ = now;
  for (Folder& folder : folders_) {
    const bool there = IsFolder(folder.path);
    const bool settled = there == folder.seen;
    folder.seen = there;
    if (settled && there != folder.there) {
      folder.there = there;
      const std::string line = folder.path + (there ? " is back" : " is gone");
      // one folder watched for two suffixes is told once
      if (std::find(told.begin(), told.end(), line) == told.end()) told.push_back(line);
    }
    if (!there) continue;
    for (const std::string& name : ListEntries(folder.path + "*" + folder.suffix)) Track(folder.path + name, false);
  }
  for (auto& [path, watched] : files_) {
    const Stamp stamp = Look(path);
    const bool settled = stamp == watched.seen;  // the same as one poll ago
    watched.seen = stamp;
    if (settled && (stamp.kind != watched.told || stamp.what != watched.toldWhat)) {
      // what it is now, told once; a file first seen later is told only once it was a file
      if (stamp.kind == Kind::kOther) {
        told.push_back(path + ": " + stamp.what);
        watched.toldAway = true;
      } else if (stamp.kind == Kind::kMissing && watched.told == Kind::kPlain && !FolderAway(path)) {
        told.push_back(path + " is gone");
        watched.toldAway = true;
      } else if (stamp.kind == Kind::kPlain && watched.toldAway) {
        told.push_back(path + " is back");
        watched.toldAway = false;
      }
      watched.told = stamp.kind;
      watched.toldWhat = stamp.what;
    }
    if (stamp.kind != Kind::kPlain) {
      watched.reported = stamp;  // gone, or no file: reported again once it is one
      continue;
    }
    if (settled && stamp != watched.reported) {
      watched.reported = stamp;
      changed.push_back(path);
    }
  }
  if (notices) *notices = told;
  return changed;
}

int64_t FileWatch::SavedAt(const std::string& path) const {
  const auto found = files_.find(path);
  return found == files_.end() ? 0 : found->second.reported.modifiedNs;
}
