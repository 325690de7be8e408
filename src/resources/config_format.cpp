#include "resources/config_format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// --- Binary records ---

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }
  bool Bytes(void* out, size_t count) {
    if (size_ - pos_ < count) return false;
    std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
  }
  bool I32(int32_t* out) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *out = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

void PutI32(std::vector<uint8_t>* out, int32_t value) {
  const uint32_t v = uint32_t(value);
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// A zero byte inside a name or a string ends it early.
std::string UpToZero(const char* bytes, size_t count) {
  return std::string(bytes, strnlen(bytes, count));
}

// --- Text form ---

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool ParseQuoted(const std::string& s, std::string* out) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  out->clear();
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    char c = s[i];
    if (c == '"') return false;
    if (c == '\\') {
      if (i + 2 >= s.size()) return false;
      const char e = s[++i];
      if (e == 'n') c = '\n';
      else if (e == 't') c = '\t';
      else if (e == '\\' || e == '"') c = e;
      else return false;
    }
    out->push_back(c);
  }
  return true;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\\' || c == '"') out += std::string("\\") + c;
    else out.push_back(c);
  }
  return out + "\"";
}

bool ParseInt(const std::string& s, int32_t* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
  *out = int32_t(v);
  return true;
}

bool ParseFloat(const std::string& s, float* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (errno || *end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

ConfigParse ParseConfig(const uint8_t* data, size_t size, std::vector<ConfigRecord>* records) {
  Reader in(data, size);
  while (!in.AtEnd()) {
    int32_t recordLength = 0, nameLength = 0;
    if (!in.I32(&recordLength) || !in.I32(&nameLength)) return ConfigParse::kCutShort;
    if (nameLength < 0 || nameLength > kConfigMaxName) return ConfigParse::kDamaged;
    char name[kConfigMaxName + 1] = {};
    uint8_t type = 0;
    if (!in.Bytes(name, size_t(nameLength)) || !in.Bytes(&type, 1)) return ConfigParse::kCutShort;

    ConfigRecord record;
    record.name = UpToZero(name, size_t(nameLength));
    record.type = type;
    switch (type) {
      case kConfigString: {
        // only strings use the record length; computed wide so no length can overflow
        const int64_t textLength = int64_t(recordLength) - nameLength - 1;
        if (textLength < 0 || textLength > kConfigMaxString) return ConfigParse::kDamaged;
        char text[kConfigMaxString + 1] = {};
        if (!in.Bytes(text, size_t(textLength))) return ConfigParse::kCutShort;
        record.text = UpToZero(text, size_t(textLength));
        break;
      }
      case kConfigInt:
        if (!in.I32(&record.integer)) return ConfigParse::kCutShort;
        break;
      case kConfigFloat: {
        int32_t bits = 0;
        if (!in.I32(&bits)) return ConfigParse::kCutShort;
        std::memcpy(&record.real, &bits, 4);
        break;
      }
      case kConfigEvent:
        if (!in.I32(&record.event.start) || !in.I32(&record.event.duration)) {
          return ConfigParse::kCutShort;
        }
        break;
      default:
        return ConfigParse::kUnknownType;
    }
    records->push_back(record);
  }
  return ConfigParse::kComplete;
}

std::vector<uint8_t> EncodeConfig(const std::vector<ConfigRecord>& records) {
  std::vector<uint8_t> out;
  for (const ConfigRecord& r : records) {
    std::vector<uint8_t> payload;
    switch (r.type) {
      case kConfigString: payload.assign(r.text.begin(), r.text.end()); break;
      case kConfigInt: PutI32(&payload, r.integer); break;
      case kConfigFloat: {
        int32_t bits;
        std::memcpy(&bits, &r.real, 4);
        PutI32(&payload, bits);
        break;
      }
      case kConfigEvent:
        PutI32(&payload, r.event.start);
        PutI32(&payload, r.event.duration);
        break;
    }
    PutI32(&out, int32_t(r.name.size() + 1 + payload.size()));
    PutI32(&out, int32_t(r.name.size()));
    out.insert(out.end(), r.name.begin(), r.name.end());
    out.push_back(r.type);
    out.insert(out.end(), payload.begin(), payload.end());
  }
  return out;
}

bool ParseConfigText(const std::string& text, std::vector<ConfigRecord>* records, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    // a '#' outside quotes starts a comment
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && quoted) { ++i; continue; }
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '#' && !quoted) { line.resize(i); break; }
    }
    line = Trim(line);
    if (line.empty()) continue;

    std::istringstream words(line);
    std::string kind, name;
    words >> kind >> name;
    if (name.empty()) return fail("expected '<kind> <name> <value>'");
    if (name.size() > size_t(kConfigMaxName)) return fail("name longer than 99 bytes");
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);

    ConfigRecord record;
    record.name = name;
    if (kind == "int") {
      record.type = kConfigInt;
      if (!ParseInt(rest, &record.integer)) return fail("'" + rest + "' is not a 32-bit integer");
    } else if (kind == "float") {
      record.type = kConfigFloat;
      if (!ParseFloat(rest, &record.real)) return fail("'" + rest + "' is not a finite float");
    } else if (kind == "event") {
      record.type = kConfigEvent;
      std::istringstream values(rest);
      std::string start, duration, extra;
      values >> start >> duration >> extra;
      if (!ParseInt(start, &record.event.start) || !ParseInt(duration, &record.event.duration) ||
          !extra.empty()) {
        return fail("an event takes '<start ms> <duration ms>'");
      }
    } else if (kind == "string") {
      record.type = kConfigString;
      if (!ParseQuoted(rest, &record.text)) return fail("a string is written in double quotes");
      if (record.text.size() > size_t(kConfigMaxString)) return fail("string longer than 149 bytes");
    } else {
      return fail("unknown kind '" + kind + "' (int, float, event or string)");
    }
    records->push_back(record);
  }
  return true;
}

std::string FormatConfigText(const std::vector<ConfigRecord>& records) {
  std::string out;
  char value[64];
  for (const ConfigRecord& r : records) {
    switch (r.type) {
      case kConfigString: out += "string " + r.name + " " + Quote(r.text); break;
      case kConfigInt: out += "int " + r.name + " " + std::to_string(r.integer); break;
      case kConfigFloat:
        std::snprintf(value, sizeof value, "%.9g", double(r.real));  // 9 digits round-trip a float
        out += "float " + r.name + " " + value;
        break;
      case kConfigEvent:
        out += "event " + r.name + " " + std::to_string(r.event.start) + " " +
               std::to_string(r.event.duration);
        break;
    }
    out += "\n";
  }
  return out;
}
