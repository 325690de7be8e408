// Small helpers shared by the tests: a scratch working folder and the log lines written there.
#pragma once

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/log.h"

namespace testutil {

// Makes a fresh temporary folder, switches the working directory into it and opens "demo.log"
// there; restores the previous working directory when it goes out of scope.
class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    char pattern[] = "/tmp/demo-test-XXXXXX";
    path_ = mkdtemp(pattern);
    std::filesystem::current_path(path_);
    OpenLog("demo.log");
  }
  ~ScratchDir() {
    CloseLog();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The bytes of a kept fuzz input (tests/fuzz/found/): hexadecimal digits, white space ignored,
// lines starting with '#' are comments. Empty when the file cannot be read.
inline std::vector<uint8_t> ReadHexFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<uint8_t> bytes;
  std::string line, digits;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    for (char c : line) {
      if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    }
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The lines of "demo.log" in the current folder with the "[pid] - " prefix removed.
inline std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  std::ifstream in("demo.log");
  std::string line;
  const std::string prefix = "[" + std::to_string(getpid()) + "] - ";
  while (std::getline(in, line)) {
    lines.push_back(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "UNEXPECTED PREFIX: " + line);
  }
  return lines;
}

}  // namespace testutil
