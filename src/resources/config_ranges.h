// The range of every value the demo reads from "config.dat", checked when the loader stores a
// record and when the config compiler writes or dumps one. It does NOT store or log anything: the
// loader says what it met once the log is open, the compiler warns on standard error.
#pragma once

#include <string>
#include <vector>

#include "resources/config_format.h"

enum class ConfigRange {
  kInRange,  // used as written
  kReplaced, // out of range: `used` holds the value clamped into range, or the key's fallback
  kIgnored,  // out of range, and the demo reads no value of this name: not stored
};

// The blur's passes and power are clamped into their range (a power that is not a number takes
// the fallback); an event the demo reads that starts outside the demo or does not last takes its
// fallback timing whole; any other event out of range is ignored. A value of the wrong type takes
// the fallback; a value under an event's name is ignored. `problem` tells it in one line:
// "BlurPasses 100000 outside 0..16; 16 is used".
ConfigRange CheckConfigRange(const ConfigRecord& record, ConfigRecord* used, std::string* problem);

// The names the demo reads, for the tests.
std::vector<std::string> ConfigKeysRead();
