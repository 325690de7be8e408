#include "resources/config_manager.h"

#include <cstdio>
#include <map>
#include <vector>

#include "core/log.h"
#include "core/messages.h"
#include "core/system.h"
#include "resources/config_format.h"

namespace {
std::map<std::string, std::string> strings;
std::map<std::string, int32_t> integers;
std::map<std::string, float> floats;

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  uint8_t buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}
}  // namespace

namespace ConfigManager {

bool Load(const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  std::vector<ConfigRecord> records;
  const ConfigParse result = ParseConfig(bytes.data(), bytes.size(), &records);
  // values: the last record of a name wins; events: the first one does
  for (const ConfigRecord& r : records) {
    switch (r.type) {
      case kConfigString: strings[r.name] = r.text; break;
      case kConfigInt: integers[r.name] = r.integer; break;
      case kConfigFloat: floats[r.name] = r.real; break;
      case kConfigEvent: System::AddEvent(r.name, r.event); break;
    }
  }
  return result == ConfigParse::kComplete || result == ConfigParse::kCutShort;
}

int32_t GetInt(const std::string& name) {
  auto it = integers.find(name);
  if (it == integers.end()) {
    LogError(Messages::kLogNoInteger, name.c_str());
    return 0;
  }
  return it->second;
}

float GetFloat(const std::string& name) {
  auto it = floats.find(name);
  if (it == floats.end()) {
    LogError(Messages::kLogNoFloat, name.c_str());
    return 0.0f;
  }
  return it->second;
}

const std::string* GetString(const std::string& name) {
  auto it = strings.find(name);
  return it == strings.end() ? nullptr : &it->second;
}

void Clear() {
  strings.clear();
  integers.clear();
  floats.clear();
}

}  // namespace ConfigManager
