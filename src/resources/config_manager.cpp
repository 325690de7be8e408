#include "resources/config_manager.h"

#include <map>
#include <vector>

#include "core/events.h"
#include "core/file_read.h"
#include "core/log.h"
#include "core/messages.h"
#include "resources/config_format.h"
#include "resources/config_ranges.h"

namespace {
std::map<std::string, std::string> strings;
std::map<std::string, int32_t> integers;
std::map<std::string, float> floats;

// What the last Load met, kept until the log can take it.
struct LoadOutcome {
  bool attempted = false;
  std::string path;
  std::string openError;  // why the file could not be read; empty when it was
  size_t size = 0;
  ConfigParse result = ConfigParse::kComplete;
  size_t records = 0;
  std::string fault;
  // one line each: a value mended (its range and what is used instead), or an unusual one kept
  struct Note {
    const char* context;
    std::string problem;
  };
  std::vector<Note> notes;
};
LoadOutcome outcome;

const char* Context(ConfigRange range) {
  return range == ConfigRange::kReplaced ? Messages::kLogConfigRange : Messages::kLogConfigUnusual;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  return ReadPlainFile(path, kMaxTextFileBytes, bytes, &outcome.openError) == FileRead::kRead;
}
}  // namespace

namespace ConfigManager {

bool Load(const char* path) {
  outcome = LoadOutcome();
  outcome.attempted = true;
  outcome.path = path;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  std::vector<ConfigRecord> records;
  const ConfigParse result = ParseConfig(bytes.data(), bytes.size(), &records, &outcome.fault);
  outcome.size = bytes.size();
  outcome.result = result;
  outcome.records = records.size();
  // each type in its own table; values: the last record of a name wins; events: the first one
  // does. The blur's values out of their range are stored mended; everything else as written.
  for (const ConfigRecord& record : records) {
    ConfigRecord r;
    std::string problem;
    const ConfigRange range = CheckConfigRange(record, &r, &problem);
    if (range != ConfigRange::kInRange) outcome.notes.push_back({Context(range), problem});
    switch (r.type) {
      case kConfigString: strings[r.name] = r.text; break;
      case kConfigInt: integers[r.name] = r.integer; break;
      case kConfigFloat: floats[r.name] = r.real; break;
      case kConfigEvent: System::AddEvent(r.name, r.event); break;
    }
  }
  return result == ConfigParse::kComplete || result == ConfigParse::kCutShort;
}

void ReportLoad() {
  if (!outcome.attempted) return;
  const std::string& path = outcome.path;
  for (const LoadOutcome::Note& note : outcome.notes) LogError(note.context, (path + ": " + note.problem).c_str());
  if (!outcome.openError.empty()) {
    LogError(Messages::kLogConfigMissing, (path + " (" + outcome.openError + ")").c_str());
    return;
  }
  if (outcome.size == 0) {
    LogError(Messages::kLogConfigDamaged, (path + ": empty, no records").c_str());
    return;
  }
  if (outcome.result == ConfigParse::kComplete) return;
  // records before the fault are in force; the scenes' lookups of the rest log on their own
  const std::string kept = std::to_string(outcome.records) + (outcome.records == 1 ? " record" : " records");
  LogError(Messages::kLogConfigDamaged,
           (path + ": damaged after " + kept + " (" + outcome.fault + "); the rest is ignored").c_str());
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

void Replace(const std::vector<ConfigRecord>& records, const std::string& path) {
  strings.clear();
  integers.clear();
  floats.clear();
  std::map<std::string, Event> events;
  // checked as at start-up, and said at once: the log is open
  for (const ConfigRecord& record : records) {
    ConfigRecord r;
    std::string problem;
    const ConfigRange range = CheckConfigRange(record, &r, &problem);
    if (range != ConfigRange::kInRange) LogError(Context(range), (path + ": " + problem).c_str());
    switch (r.type) {
      case kConfigString: strings[r.name] = r.text; break;
      case kConfigInt: integers[r.name] = r.integer; break;
      case kConfigFloat: floats[r.name] = r.real; break;
      case kConfigEvent: events.emplace(r.name, r.event); break;  // the first one stays
    }
  }
  System::ReplaceEvents(events);
}

void Clear() {
  outcome = LoadOutcome();
  strings.clear();
  integers.clear();
  floats.clear();
}

}  // namespace ConfigManager
