// Ranges: what keeps a frame as cheap and as bright as the scenes are made for. Fallbacks are the
// shipped values, so a damaged value plays as the release does.
#include "resources/config_ranges.h"

#include <cmath>
#include <cstdio>

#include "core/demo_clock.h"

namespace {

struct Key {
  const char* name;
  ConfigType type;
  double low, high;  // integers and floats
  double fallback;
  Event fallbackEvent;  // events
};

// Every blur pass pair costs two small passes: 16 pairs are about what one full-band pass costs.
// A power above 1 makes every pass brighter than the one before, so the glow washes the picture out.
const Key kKeys[] = {
    {"BlurPasses", kConfigInt, 0, 16, 4, {0, 0}},
    {"BlurPower", kConfigFloat, 0.0, 1.0, 0.9, {0, 0}},
    {"TreeIFade", kConfigEvent, 0, 0, 0, {0, 4000}},
    {"Font1", kConfigEvent, 0, 0, 0, {21374, 500}},
    {"TreeFFade", kConfigEvent, 0, 0, 0, {29922, 3500}},
    {"TunnelFlash", kConfigEvent, 0, 0, 0, {44919, 200}},
    {"TunnelEnd", kConfigEvent, 0, 0, 0, {53498, 3000}},
    {"OctopusCh", kConfigEvent, 0, 0, 0, {63423, 1000}},
    {"OctopusDel", kConfigEvent, 0, 0, 0, {75538, 2163}},
    {"OctopusLogo", kConfigEvent, 0, 0, 0, {73807, 3000}},
    {"TetrasFade", kConfigEvent, 0, 0, 0, {97982, 3000}},
    {"MedusasFade", kConfigEvent, 0, 0, 0, {101001, 3429}},
};

// An event starts within the demo's clock and lasts at least a millisecond, at most the demo.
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

std::string EventText(const Event& event) {
  return "start " + std::to_string(event.start) + " duration " + std::to_string(event.duration);
}

ConfigRecord Fallback(const ConfigRecord& record, const Key& key) {
  ConfigRecord used;
  used.name = record.name;
  used.type = key.type;
  used.integer = int32_t(key.fallback);
  used.real = float(key.fallback);
  used.event = key.fallbackEvent;
  return used;
}

std::string UsedText(const ConfigRecord& used) {
  if (used.type == kConfigEvent) return EventText(used.event) + " is used";
  return (used.type == kConfigInt ? std::to_string(used.integer) : Number(used.real)) + " is used";
}

}  // namespace

ConfigRange CheckConfigRange(const ConfigRecord& record, ConfigRecord* used, std::string* problem) {
  *used = record;
  problem->clear();
  const Key* key = Find(record.name);

  if (record.type == kConfigEvent) {
    const Event& e = record.event;
    const bool startIn = e.start >= 0 && e.start <= kEventEnd;
    if (startIn && e.duration >= 1 && e.duration <= kEventEnd) return ConfigRange::kInRange;
    *problem = record.name + (startIn ? " duration " + std::to_string(e.duration) + " outside 1.."
                                      : " start " + std::to_string(e.start) + " outside 0..") +
               std::to_string(kEventEnd) + "; ";
    if (!key || key->type != kConfigEvent) {
      *problem += "ignored";
      return ConfigRange::kIgnored;
    }
    *used = Fallback(record, *key);
    *problem += UsedText(*used);
    return ConfigRange::kReplaced;
  }
  if (!key) return ConfigRange::kInRange;  // nothing reads it
  if (record.type != key->type) {
    *problem = record.name + " is " + WithArticle(record.type) + " here, the demo reads " + WithArticle(key->type) + "; ";
    if (key->type == kConfigEvent) {  // the event itself may come in another record
      *problem += "ignored";
      return ConfigRange::kIgnored;
    }
    *used = Fallback(record, *key);
    *problem += UsedText(*used);
    return ConfigRange::kReplaced;
  }
  const std::string range = Number(key->low) + ".." + Number(key->high);
  if (record.type == kConfigInt) {
    if (record.integer >= key->low && record.integer <= key->high) return ConfigRange::kInRange;
    used->integer = int32_t(record.integer < key->low ? key->low : key->high);
    *problem = record.name + " " + std::to_string(record.integer) + " outside " + range + "; " + UsedText(*used);
    return ConfigRange::kReplaced;
  }
  if (std::isfinite(record.real) && record.real >= key->low && record.real <= key->high) return ConfigRange::kInRange;
  if (std::isnan(record.real)) {
    *used = Fallback(record, *key);
  } else {
    used->real = float(record.real < key->low ? key->low : key->high);
  }
  *problem = record.name + " " + Number(record.real) + " outside " + range + "; " + UsedText(*used);
  return ConfigRange::kReplaced;
}

std::vector<std::string> ConfigKeysRead() {
  std::vector<std::string> names;
  for (const Key& key : kKeys) names.push_back(key.name);
  return names;
}
