// The config.dat loader on any bytes: ConfigManager::Load through a real file (what the scenes
// then read is in range), then the record parser's round trip through the text form. Whatever loads must dump to text that compiles back
// to the same records (floats that are not finite are named as refused and left out), and
// encoding what loaded must load again, whole, to the same bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/system.h"
#include "resources/config_format.h"
#include "resources/config_manager.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "config_dat_fuzz: %s\n", what);
  std::abort();
}

// The loader reads a path: the input goes into an in-memory file opened by name.
const std::string& InputPath() {
  static const std::string path = [] {
    const int fd = memfd_create("config.dat", 0);
    Require(fd >= 0, "no memfd");
    return "/proc/self/fd/" + std::to_string(fd);
  }();
  return path;
}

int InputFd() { return std::atoi(InputPath().c_str() + std::string("/proc/self/fd/").size()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // --- the loader as the demo runs it ---
  const int fd = InputFd();
  Require(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == ssize_t(size), "cannot write the input");
  ConfigManager::Clear();
  System::ResetTimeline();
  ConfigManager::Load(InputPath().c_str());
  ConfigManager::ReportLoad();  // no log open: nothing is written, but the report is built
  // whatever the file holds, what the scenes read is in range (0 when absent)
  const int32_t passes = ConfigManager::GetInt("BlurPasses");
  Require(passes >= 0 && passes <= 16, "blur passes out of range");
  const float power = ConfigManager::GetFloat("BlurPower");
  Require(power >= 0.0f && power <= 1.0f, "blur power out of range");
  // an event is kept as written, whatever its times: its progress is a number within 0..1 at any
  // moment, 0 before its start and 1 from its end (no division by a duration of 0)
  if (const Event* fade = System::GetEvent("TreeIFade")) {
    const int64_t start = fade->start, end = start + fade->duration;
    for (int64_t t : {int64_t(INT32_MIN), start - 1, start, start + 1, end - 1, end, end + 1, int64_t(INT32_MAX)}) {
      if (t < INT32_MIN || t > INT32_MAX) continue;
      const float progress = fade->Progress(int32_t(t));
      Require(progress >= 0.0f && progress <= 1.0f, "an event's progress outside 0..1");
      if (t < start) Require(progress == 0.0f, "an event under way before its start");
      if (t >= end && t >= start) Require(progress == 1.0f, "an event not over at its end");
    }
  }

  // --- the records, through the text form and back ---
  std::vector<ConfigRecord> records;
  std::string fault;
  const ConfigParse result = ParseConfig(data, size, &records, &fault);
  Require((result == ConfigParse::kComplete) == fault.empty(), "a fault without a reason, or the reverse");

  std::vector<std::string> refused;
  const std::string text = FormatConfigText(records, &refused);
  std::vector<ConfigRecord> kept;
  for (const ConfigRecord& r : records) {
    if (r.type != kConfigFloat || std::isfinite(r.real)) kept.push_back(r);
  }
  Require(refused.size() == records.size() - kept.size(), "refused records not named");

  std::vector<ConfigRecord> compiled;
  std::string error;
  Require(ParseConfigText(text, &compiled, &error), "the dump does not compile");
  const std::vector<uint8_t> bytes = EncodeConfig(kept);
  Require(EncodeConfig(compiled) == bytes, "the dump compiles to other bytes");

  std::vector<ConfigRecord> again;
  Require(ParseConfig(bytes.data(), bytes.size(), &again) == ConfigParse::kComplete, "encoded records do not load whole");
  Require(EncodeConfig(again) == bytes, "encoded records load as others");
  return 0;
}
