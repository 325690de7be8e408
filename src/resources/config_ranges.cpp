// Ranges: what keeps a frame as cheap and as bright as the scenes are made for; what lies outside
// the usual is kept and said.
#include "resources/config_ranges.h"

#include <cmath>
#include <cstdio>

#include "core/demo_clock.h"

namespace {

struct Key {
  const char* name;
  ConfigType type;
  double low, high;  // integers and floats: the range a frame stays sound in
  double fallback;   // the shipped value, for a float that is not a number
};

// Every blur pass pair costs two small passes: 16 pairs are about what one full-band pass costs.
// A power above 1 makes every pass brighter than the one before, so the glow washes the picture out.
const Key kKeys[] = {
    {"BlurPasses", kConfigInt, 0, 16, 4},
    {"BlurPower", kConfigFloat, 0.0, 1.0, 0.9},
    {"TreeIFade", kConfigEvent, 0, 0, 0},
    {"Font1", kConfigEvent, 0, 0, 0},
    {"TreeFFade", kConfigEvent, 0, 0, 0},
    {"TunnelFlash", kConfigEvent, 0, 0, 0},
    {"TunnelEnd", kConfigEvent, 0, 0, 0},
    {"OctopusCh", kConfigEvent, 0, 0, 0},
    {"OctopusDel", kConfigEvent, 0, 0, 0},
    {"OctopusLogo", kConfigEvent, 0, 0, 0},
    {"TetrasFade", kConfigEvent, 0, 0, 0},
    {"MedusasFade", kConfigEvent, 0, 0, 0},
};

// The usual event starts within the demo's clock and lasts at least a millisecond, at most the demo.
constexpr int32_t kEventEnd = int32_t(System::kDemoEnd);

const Key* Find(const std::string& name) {
  for (const Key& key : kKeys) {
    if (name == key.name) return &key;
  }
  return nullptr;
}

const char* TypeName(uint8_t type) {
  switch (type) {
    case kConfigString: return "string";
    case kConfigInt: return "int";
    case kConfigFloat: return "float";
    case kConfigEvent: return "event";
  }
  return "record";
}

std::string WithArticle(uint8_t type) {
  return std::string(type == kConfigInt || type == kConfigEvent ? "an " : "a ") + TypeName(type);
}

std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// What an event outside the usual does on the demo's clock, kept as written; "" when usual.
std::string UnusualEvent(const std::string& name, const Event& e) {
  const std::string end = std::to_string(kEventEnd);
  if (e.start < 0 || e.start > kEventEnd) {
    return name + " start " + std::to_string(e.start) + " outside 0.." + end + "; kept: " +
           (e.start > kEventEnd ? "it never fires" : "it began before the demo");
  }
  if (e.duration < 1) {
    return name + " duration " + std::to_string(e.duration) + " outside 1.." + end +
           "; kept: its progress steps from 0 to 1 at " + std::to_string(e.start);
  }
  if (e.duration > kEventEnd) {
    return name + " duration " + std::to_string(e.duration) + " outside 1.." + end + "; kept: it outlasts the demo";
  }
  return "";
}

}  // namespace

ConfigRange CheckConfigRange(const ConfigRecord& record, ConfigRecord* used, std::string* problem) {
  *used = record;
  problem->clear();
  const Key* key = Find(record.name);
  if (key && record.type != key->type) {
    *problem = record.name + " is " + WithArticle(record.type) + " here, the demo reads " + WithArticle(key->type) +
               "; kept as " + WithArticle(record.type) + ", which the demo does not read";
    return ConfigRange::kUnusual;
  }
  if (record.type == kConfigEvent) {
    *problem = UnusualEvent(record.name, record.event);
    return problem->empty() ? ConfigRange::kInRange : ConfigRange::kUnusual;
  }
  if (!key) return ConfigRange::kInRange;  // nothing reads it
  const std::string range = Number(key->low) + ".." + Number(key->high);
  if (record.type == kConfigInt) {
    if (record.integer >= key->low && record.integer <= key->high) return ConfigRange::kInRange;
    used->integer = int32_t(record.integer < key->low ? key->low : key->high);
    *problem = record.name + " " + std::to_string(record.integer) + " outside " + range + "; " +
               std::to_string(used->integer) + " is used";
    return ConfigRange::kReplaced;
  }
  if (std::isfinite(record.real) && record.real >= key->low && record.real <= key->high) return ConfigRange::kInRange;
  used->real = float(std::isnan(record.real) ? key->fallback : record.real < key->low ? key->low : key->high);
  *problem = record.name + " " + Number(record.real) + " outside " + range + "; " + Number(used->real) + " is used";
  return ConfigRange::kReplaced;
}

std::vector<std::string> ConfigKeysRead() {
  std::vector<std::string> names;
  for (const Key& key : kKeys) names.push_back(key.name);
  return names;
}
