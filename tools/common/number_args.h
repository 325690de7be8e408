// Numbers on a tool's command line, read strictly: the whole text is one decimal number within
// the option's range, or the tool says in one line what is wrong and exits with 2. It does NOT
// know any tool's options; each tool names its own and their ranges.
#pragma once

#include <string>

namespace args {

constexpr int kExitBadCommandLine = 2;  // as for any other wrong command line

// A whole decimal number: an optional '-' and digits, nothing before or after. False with one
// line in `problem`: "--mode takes a whole number, not 'abc'", "--mode 12 is outside 0..9".
bool ParseWhole(const std::string& option, const char* text, long min, long max, long* value, std::string* problem);
// A finite decimal number ("0.5", "-2", "1e3"), nothing before or after; no hexadecimal, no
// infinity or NaN. False with one line in `problem`, as ParseWhole.
bool ParseReal(const std::string& option, const char* text, double min, double max, double* value,
               std::string* problem);

// "tool: problem" on standard error, then exit with kExitBadCommandLine.
[[noreturn]] void FailCommandLine(const char* tool, const std::string& problem);

}  // namespace args
