/*
 * Start builds a fresh FileWatch over the shaders folder (once for each stage suffix), the images
 * folder and the config file, and Poll turns what that watch saw into reports. First come the
 * notices, one each, then the rebuilt shader pairs, then the images, then the config. A build,
 * decode or parse that fails leaves the earlier resource in use and says why in the report's
 * message. Each report carries the save time that FileWatch recorded, so the caller can time the
 * path from save to screen.
 */
#include "maker/live_reload.h"

#include <algorithm>
#include <set>

#include "core/file_read.h"
#include "core/log.h"
#include "core/messages.h"
#include "resources/config_format.h"
#include "resources/config_manager.h"
#include "resources/list_files.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"

namespace {

// The size check comes first, so the offset text.size() - end.size() cannot wrap around when text
// is shorter than end.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// For example, "data/images/clouds.jpg" gives "clouds.jpg". A path with no slash is returned
// whole.
std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A shader or config file, whole; false and why when it is no plain file or over the bound.
bool ReadBytes(const std::string& path, std::string* bytes, std::string* why) {
  return ReadPlainFile(path, kMaxTextFileBytes, bytes, why) == FileRead::kRead;
}

}  // namespace

// Records are cleared on entry and again on each failure, so a caller never keeps a partial list.
// In binary form, a file that stops after 3 whole records gives "cut short after 3 records", while
// any other fault passes on the parser's own words.
bool ParseConfigFile(const std::string& bytes, bool readable, std::vector<ConfigRecord>* records,
                     std::string* error) {
  records->clear();
  if (readable) {
    if (ParseConfigText(bytes, records, error)) return true;
    records->clear();
    return false;
  }
  if (bytes.empty()) {
    *error = "empty";
    return false;
  }
  std::string fault;
  const ConfigParse result =
      ParseConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), records, &fault);
  if (result == ConfigParse::kComplete) return true;
  *error = result == ConfigParse::kCutShort ? "cut short after " + std::to_string(records->size()) + " records"
                                            : fault;
  records->clear();
  return false;
}

// Assigning a new FileWatch drops every file the earlier watch tracked. The shaders folder is
// added twice, once per suffix, so the watch tells of that folder coming or going only once. The
// images suffix ".*" is passed as it stands.
void LiveReload::Start(const ReloadSources& sources) {
  sources_ = sources;
  watch_ = FileWatch();
  watch_.AddFolder(sources_.shaders, ".vsh");
  watch_.AddFolder(sources_.shaders, ".fsh");
  watch_.AddFolder(sources_.images, ".*");
  watch_.AddFile(sources_.config);
}

// Either stage may be the one that was saved, and SavedAt gives 0 for an untracked path, so the
// max picks the later known save time of the two.
ReloadReport LiveReload::RebuildPair(const std::string& name) {
  ReloadReport report;
  report.what = name;
  std::string error;
  const std::string vertex = sources_.shaders + name + ".vsh";
  const std::string pixel = sources_.shaders + name + ".fsh";
  report.ok = ShaderManager::Reload(name, vertex, pixel, &error);
  if (report.ok) report.program = name;
  report.message = report.ok ? name + ": rebuilt" : error + " (previous program kept)";
  report.savedAtNs = std::max(watch_.SavedAt(vertex), watch_.SavedAt(pixel));
  return report;
}

// The texture is named by its file name alone. An empty reason from the loader is reported as
// "cannot be decoded".
ReloadReport LiveReload::ReloadImage(const std::string& path) {
  ReloadReport report;
  report.what = FileName(path);
  std::string why;
  report.ok = TextureManager::LoadImageFile(report.what, path, &why);
  report.message = report.what + (report.ok ? ": loaded"
                                            : ": " + (why.empty() ? "cannot be decoded" : why) + " (previous picture kept)");
  report.savedAtNs = watch_.SavedAt(path);
  return report;
}

// A name ending in ".txt" is parsed as readable text and any other as binary. savedAtNs is set
// before the read, so a failed read still carries the save time.
ReloadReport LiveReload::ReadConfig() {
  ReloadReport report;
  report.what = FileName(sources_.config);
  report.savedAtNs = watch_.SavedAt(sources_.config);
  std::string bytes, error;
  std::vector<ConfigRecord> records;
  if (ReadBytes(sources_.config, &bytes, &error) &&
      ParseConfigFile(bytes, EndsWith(sources_.config, ".txt"), &records, &error)) {
    ConfigManager::Replace(records, sources_.config);
    report.ok = true;
    report.configChanged = true;
    report.message = report.what + ": " + std::to_string(records.size()) + " records read";
    return report;
  }
  report.message = report.what + ": " + error + " (previous config kept)";
  LogError(Messages::kLogConfigKept, (sources_.config + ": " + error).c_str());
  return report;
}

// Each pair is found through its ".vsh" file, whose name loses its 4-character suffix ("tv.vsh"
// gives "tv"). The pair is rebuilt when either stage cannot be read in either folder, or when the
// bytes of a stage differ.
std::vector<ReloadReport> LiveReload::RebuildShadersDifferingFrom(const std::string& builtFrom) {
  std::vector<ReloadReport> reports;
  for (const std::string& fileName : ListEntries(sources_.shaders + "*.vsh")) {
    const std::string name = fileName.substr(0, fileName.size() - 4);
    bool same = true;
    for (const char* stage : {".vsh", ".fsh"}) {
      std::string mine, built, why;
      const bool readMine = ReadBytes(sources_.shaders + name + stage, &mine, &why);
      const bool readBuilt = ReadBytes(builtFrom + name + stage, &built, &why);
      if (!readMine || !readBuilt || mine != built) same = false;
    }
    if (!same) reports.push_back(RebuildPair(name));
  }
  return reports;
}

// Notices count as ok only when they end in " is back", and the others are logged as errors. Pair
// names go into a set, so when both tv.vsh and tv.fsh changed in one poll, "tv" is built only
// once, and pairs come out in name order.
std::vector<ReloadReport> LiveReload::Poll(double now) {
  std::set<std::string> pairs;
  std::vector<std::string> images;
  bool config = false;
  std::vector<std::string> notices;
  const std::vector<std::string> changed = watch_.Poll(now, &notices);
  std::vector<ReloadReport> reports;
  for (const std::string& line : notices) {
    ReloadReport report;
    report.notice = true;
    report.ok = EndsWith(line, " is back");
    report.what = line;
    report.message = line;
    if (!report.ok) LogError(Messages::kLogWatched, line.c_str());
    reports.push_back(report);
  }
  for (const std::string& path : changed) {
    if (path == sources_.config) {
      config = true;
    } else if (path.compare(0, sources_.shaders.size(), sources_.shaders) == 0 &&
               (EndsWith(path, ".vsh") || EndsWith(path, ".fsh"))) {
      // either stage changed: the pair is built again from both
      const std::string fileName = path.substr(sources_.shaders.size());
      // This drops ".vsh" or ".fsh"; both are 4 characters long.
      pairs.insert(fileName.substr(0, fileName.size() - 4));
    } else {
      images.push_back(path);
    }
  }
  for (const std::string& name : pairs) reports.push_back(RebuildPair(name));
  for (const std::string& path : images) reports.push_back(ReloadImage(path));
  if (config) reports.push_back(ReadConfig());
  return reports;
}
