// The config compiler on any text, with the round trip the config tool promises: whatever
// compiles loads whole, dumps without refusals, and the dump compiles to the same bytes
// (compile, dump, compile).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "resources/config_format.h"

namespace {

void Require(bool condition, const char* what, const std::string& detail = "") {
  if (condition) return;
  std::fprintf(stderr, "config_text_fuzz: %s\n%s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ConfigRecord> records;
  std::string error;
  if (!ParseConfigText(text, &records, &error)) {
    Require(error.rfind("line ", 0) == 0, "a refusal that does not name its line", error);
    return 0;
  }
  const std::vector<uint8_t> bytes = EncodeConfig(records);

  std::vector<ConfigRecord> loaded;
  Require(ParseConfig(bytes.data(), bytes.size(), &loaded) == ConfigParse::kComplete, "compiled bytes do not load whole");
  Require(loaded.size() == records.size(), "records lost between compile and load");

  std::vector<std::string> refused;
  const std::string dumped = FormatConfigText(loaded, &refused);
  Require(refused.empty(), "the dump refuses what the compiler took", refused.empty() ? "" : refused[0]);

  std::vector<ConfigRecord> recompiled;
  Require(ParseConfigText(dumped, &recompiled, &error), "the dump does not compile", error + "\n" + dumped);
  Require(EncodeConfig(recompiled) == bytes, "compile, dump, compile gives other bytes", dumped);
  return 0;
}
