#include "resources/list_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

bool WildcardMatch(const char* pattern, const char* name) {
  // iterative matcher with one backtrack point: the most recent '*'
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (starPattern) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  if (*pattern == '\0') return true;
  // "name.*" also accepts "name": the dot and the extension may both be absent
  return std::strcmp(pattern, ".*") == 0;
}

namespace {

std::vector<std::string> List(const std::string& pattern, bool filesOnly) {
  const size_t slash = pattern.rfind('/');
  // the folder keeps its trailing "/" so that a name can be appended to it
  const std::string folder = slash == std::string::npos ? "./" : pattern.substr(0, slash + 1);
  const std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);

  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    if (!WildcardMatch(wildcard.c_str(), entry->d_name)) continue;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // stat follows links: a link to a plain file counts as one, anything else is left to ListEntries
    struct stat info;
    const std::string path = folder + entry->d_name;
    if (filesOnly && (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) continue;
    names.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> ListFiles(const std::string& pattern) { return List(pattern, true); }

std::vector<std::string> ListEntries(const std::string& pattern) { return List(pattern, false); }
