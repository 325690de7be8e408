// The tuning values of "config.dat", read once at launch: integers and floats by name, and the
// timed events, which go into the System's events table. It does NOT write the file (the config
// compiler does) and logs nothing while loading, as the log file does not exist yet then:
// ReportLoad says what was wrong once the log is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ConfigRecord;

namespace ConfigManager {
// True when the file was read to its end (a record cut short by the end adds nothing); false when
// it cannot be opened or a record is outside the format, keeping the records before it.
bool Load(const char* path = "config.dat");
// One log line when the last Load found the file missing, empty or damaged, naming the file and
// how many records were kept, one for each blur value out of its range with what is used instead,
// and one for each unusual value kept as written (resources/config_ranges.h); nothing for a file
// of usual values.
void ReportLoad();
int32_t GetInt(const std::string& name);    // 0 and a log line when absent
float GetFloat(const std::string& name);    // 0.0 and a log line when absent
const std::string* GetString(const std::string& name);  // null when absent; nothing asks for one
void Clear();  // tools and tests: empty the tables (events stay with the System)
// A config read again while the demo runs: the tables become exactly what `records` hold (the
// last value of a name wins, the first event of a name, the blur's values mended as Load does, one
// log line each naming `path` for what is mended or unusual), and the System's events follow them in place
// (System::ReplaceEvents), so the scenes see the new times.
void Replace(const std::vector<ConfigRecord>& records, const std::string& path);
}  // namespace ConfigManager
