/*
 * Checks a command-line text character by character before strtol or strtod reads it. The
 * conversion must then take the whole text, raise no range error and land within the option's
 * inclusive bounds. The value is written only on success.
 */
#include "number_args.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace args {

namespace {

std::string Shown(double value) {
  char text[64];
  // %g keeps the bounds short: 0.1 shows as 0.1 and 10000000 as 1e+07.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Digits, with one optional '-' first: what strtol would also take with blanks, '+' or a
// prefix is refused here.
bool WholeDigits(const char* text) {
  const char* p = text[0] == '-' ? text + 1 : text;
  // A lone '-' or an empty text has no digits and is refused.
  if (*p == '\0') return false;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

// A decimal number as strtod reads it, without blanks, hexadecimal, "inf" or "nan".
bool RealCharacters(const char* text) {
  if (*text == '\0') return false;
  for (const char* p = text; *p; ++p) {
    const bool allowed = (*p >= '0' && *p <= '9') || *p == '.' || *p == '-' || *p == '+' || *p == 'e' || *p == 'E';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

bool ParseWhole(const std::string& option, const char* text, long min, long max, long* value, std::string* problem) {
  // Cleared first, as strtol sets errno only on failure; a number too long for a long, say twenty
  // nines, comes back with ERANGE and is refused as not a whole number.
  errno = 0;
  char* end = nullptr;
  const long v = WholeDigits(text) ? std::strtol(text, &end, 10) : 0;
  if (!WholeDigits(text) || errno != 0 || end == text || *end != '\0') {
    *problem = option + " takes a whole number, not '" + text + "'";
    return false;
  }
  if (v < min || v > max) {
    *problem = option + " " + text + " is outside " + std::to_string(min) + ".." + std::to_string(max);
    return false;
  }
  *value = v;
  return true;
}

bool ParseReal(const std::string& option, const char* text, double min, double max, double* value,
               std::string* problem) {
  errno = 0;
  char* end = nullptr;
  const double v = RealCharacters(text) ? std::strtod(text, &end) : 0.0;
  // The character check lets texts like "1e" or "1-2" through; strtod stops before their end, so
  // the end test refuses them.
  if (!RealCharacters(text) || errno != 0 || end == text || *end != '\0' || !std::isfinite(v)) {
    *problem = option + " takes a number, not '" + text + "'";
    return false;
  }
  if (v < min || v > max) {
    *problem = option + " " + text + " is outside " + Shown(min) + ".." + Shown(max);
    return false;
  }
  *value = v;
  return true;
}

void FailCommandLine(const char* tool, const std::string& problem) {
  std::fprintf(stderr, "%s: %s\n", tool, problem.c_str());
  std::exit(kExitBadCommandLine);
}

}  // namespace args
