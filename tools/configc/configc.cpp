// configc: compiles the readable config source into "config.dat" and dumps any "config.dat" back
// to that text, so the binary file can always be read and reviewed.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_read.h"
#include "resources/config_format.h"
#include "resources/config_ranges.h"

namespace {

void PrintHelp() {
  std::puts(
      "usage: configc compile <source.txt> <config.dat>\n"
      "       configc dump <config.dat> [<source.txt>]\n"
      "\n"
      "compile  turns the text form (one record per line: 'int Name 4', 'float Name 0.5',\n"
      "         'event Name <start ms> <duration ms>', 'string Name \"text\"', '#' comments)\n"
      "         into the binary records the demo reads at launch.\n"
      "dump     prints a config.dat as that text (to the file when one is given); reports a\n"
      "         damaged or cut-short file and still prints the records before the fault.\n"
      "\n"
      "Names holding spaces, '#', quotes or control bytes are written in double quotes, with the\n"
      "escapes \\n \\t \\r \\\\ \\\" \\xHH. Whatever compiles dumps back to text that compiles to the\n"
      "same bytes; a dump that cannot (a float that is not finite) says so and exits with 1.\n"
      "\n"
      "Both warn about every value the demo would not use as written (blur passes 0..16, blur\n"
      "power 0..1, events starting within 0..180000 ms and lasting 1..180000 ms) and say what\n"
      "it uses instead; the file is still written as given.");
}

// The plain file within the bound every config reader keeps to; otherwise one line saying why.
bool ReadFile(const char* path, std::string* out) {
  std::string why;
  if (ReadPlainFile(path, kMaxTextFileBytes, out, &why) == FileRead::kRead) return true;
  std::fprintf(stderr, "configc: cannot read %s (%s)\n", path, why.c_str());
  return false;
}

// The write and the close both checked: a full disk shows at either.
bool WriteFile(const char* path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  out.close();
  return !out.fail();
}

// The values the demo would mend or finds unusual, one warning each; the file is written as given.
void WarnOutOfRange(const char* path, const std::vector<ConfigRecord>& records) {
  for (const ConfigRecord& record : records) {
    ConfigRecord used;
    std::string problem;
    if (CheckConfigRange(record, &used, &problem) != ConfigRange::kInRange) {
      std::fprintf(stderr, "configc: warning: %s: %s\n", path, problem.c_str());
    }
  }
}

int Compile(const char* sourcePath, const char* outputPath) {
  std::string text;
  if (!ReadFile(sourcePath, &text)) return 1;
  std::vector<ConfigRecord> records;
  std::string error;
  if (!ParseConfigText(text, &records, &error)) {
    std::fprintf(stderr, "%s: %s\n", sourcePath, error.c_str());
    return 1;
  }
  WarnOutOfRange(sourcePath, records);
  const std::vector<uint8_t> bytes = EncodeConfig(records);
  if (!WriteFile(outputPath, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "configc: cannot write %s\n", outputPath);
    return 1;
  }
  std::printf("configc: %zu records, %zu bytes -> %s\n", records.size(), bytes.size(), outputPath);
  return 0;
}

int Dump(const char* inputPath, const char* sourcePath) {
  std::string bytes;
  if (!ReadFile(inputPath, &bytes)) return 1;
  std::vector<ConfigRecord> records;
  std::string fault;
  const ConfigParse result =
      ParseConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &records, &fault);
  WarnOutOfRange(inputPath, records);
  std::vector<std::string> refused;
  const std::string text = FormatConfigText(records, &refused);
  if (sourcePath) {
    if (!WriteFile(sourcePath, text.data(), text.size())) {
      std::fprintf(stderr, "configc: cannot write %s\n", sourcePath);
      return 1;
    }
  } else {
    std::fputs(text.c_str(), stdout);
  }
  // records the text form cannot hold are printed as comments: compiling the dump would not
  // give these bytes back, so the dump fails
  for (const std::string& why : refused) {
    std::fprintf(stderr, "configc: %s: %s; the text form cannot hold it\n", inputPath, why.c_str());
  }
  const int status = refused.empty() ? 0 : 1;
  switch (result) {
    case ConfigParse::kComplete: return status;
    case ConfigParse::kCutShort:
      std::fprintf(stderr, "configc: %s ends inside a record; that record was dropped\n", inputPath);
      return status;
    case ConfigParse::kUnknownType:
    case ConfigParse::kDamaged:
      std::fprintf(stderr, "configc: %s: damaged after %zu records (%s)\n", inputPath, records.size(),
                   fault.c_str());
      return 1;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    PrintHelp();
    return 0;
  }
  if (argc == 4 && !std::strcmp(argv[1], "compile")) return Compile(argv[2], argv[3]);
  if ((argc == 3 || argc == 4) && !std::strcmp(argv[1], "dump")) return Dump(argv[2], argc == 4 ? argv[3] : nullptr);
  PrintHelp();
  return 2;
}
