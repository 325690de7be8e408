// The range of every value the demo reads from "config.dat", checked when the loader stores a
// record and when the config compiler writes or dumps one. It does NOT store or log anything: the
// loader says what it met once the log is open, the compiler warns on standard error.
#pragma once

#include <string>
#include <vector>

#include "resources/config_format.h"

enum class ConfigRange {
  kInRange,  // used as written, nothing to say
  kUnusual,  // used as written, worth one line: an event that fires at once, early or never, a
             // value of a type the demo does not read under that name
  kReplaced, // out of range: `used` holds the value clamped into range, or the key's fallback
};

// Two values are mended, because as written they stall or white out every frame: the blur's
// passes and power are clamped into their range, and a power that is not a number takes the
// shipped one. Everything else is used as written, each type in its own table: an event lasting
// 0 ms (or less) steps from 0 to 1 at its start, one starting past the demo's end never fires, a
// float named "BlurPasses" is a float that nothing reads and leaves the integer alone; such
// values are unusual and said once. `problem` tells it in one line:
// "BlurPasses 100000 outside 0..16; 16 is used".
ConfigRange CheckConfigRange(const ConfigRecord& record, ConfigRecord* used, std::string* problem);

// The names the demo reads, for the tests.
std::vector<std::string> ConfigKeysRead();
