/*
 * Converts configuration records between a little-endian binary record stream and a line-based
 * text form, in both directions. ParseConfig walks the bytes through Reader, one record at a time:
 * record length, name length, name, one type byte, then a payload chosen by the type. EncodeConfig
 * writes the same layout back. ParseConfigText reads lines of the form "kind name value", and
 * FormatConfigText writes lines that ParseConfigText accepts again, quoting names and strings
 * where needed. Both forms bound names by kConfigMaxName and strings by kConfigMaxString.
 */
#include "resources/config_format.h"

#include <cerrno>
#include <cfloat>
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
    // Written as a subtraction so that pos_ + count cannot overflow; pos_ never passes size_, so
    // the difference cannot wrap. On failure pos_ stays where it was.
    if (size_ - pos_ < count) return false;
    if (count) std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
  }
  bool I32(int32_t* out) {
    uint8_t b[4];
    // Least significant byte first: 01 00 00 00 reads as 1, and FF FF FF FF reads as -1 through
    // the unsigned-to-signed conversion.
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
  // Same byte order as Reader::I32, so -2 is written as FE FF FF FF.
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

// A zero byte inside a name or a string ends it early.
std::string UpToZero(const char* bytes, size_t count) {
  // strnlen never reads past count, so a field without a zero byte keeps all count bytes; "ab\0c"
  // with count 4 gives "ab".
  return std::string(bytes, strnlen(bytes, count));
}

ConfigParse Stop(ConfigParse result, std::string* fault, const std::string& why) {
  // fault may be null; records already pushed before the stop stay in the caller's vector.
  if (fault) *fault = why;
  return result;
}

// --- Text form ---

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  // Also strips '\r', so lines with CRLF endings parse. A line of blanks alone gives "".
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Bytes a name may hold without quotes: what the word splitting, comments and quoting leave alone.
bool IsBareNameByte(unsigned char c) {
  // Refuses space, control bytes, DEL, the quote, '#' and backslash; bytes from 0x80 up pass, so
  // UTF-8 names stay bare.
  return c > 0x20 && c != 0x7f && c != '"' && c != '#' && c != '\\';
}

bool IsBareName(const std::string& name) {
  // An empty name cannot be bare; it is written as "".
  if (name.empty()) return false;
  for (char c : name) {
    if (!IsBareNameByte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text starting at s[*pos] == '"'; leaves *pos after the closing quote.
bool ParseQuotedAt(const std::string& s, size_t* pos, std::string* out, std::string* why) {
  // On failure *out holds the text read so far and *pos is not moved.
  out->clear();
  size_t i = *pos + 1;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (c == '\\') {
      // A backslash as the last byte leaves the loop and is reported as an unclosed quote.
      if (++i >= s.size()) break;
      const char e = s[i];
      if (e == 'n') c = '\n';
      else if (e == 't') c = '\t';
      else if (e == 'r') c = '\r';
      else if (e == '\\' || e == '"') c = e;
      else if (e == 'x' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
        // Two hex digits make one byte, so \x41 gives 'A' and \x00 gives a zero byte, which the
        // callers refuse.
        c = char(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
        i += 2;
      } else {
        *why = std::string("unknown escape '\\") + e + "' (\\n \\t \\r \\\\ \\\" \\xHH)";
        return false;
      }
    }
    out->push_back(c);
  }
  *why = "a quote is not closed";
  return false;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  // "\xHH" plus its terminator takes 5 bytes.
  char hex[8];
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c == '\\' || c == '"') out += std::string("\\") + c;
    else if (u < 0x20 || u == 0x7f) {
      // Control bytes and DEL are written as \xHH, which ParseQuotedAt reads back; bytes from 0x80
      // up are copied as they are.
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// Names that IsBareName accepts are written bare, all others quoted, so ParseConfigText's word
// splitting finds the whole name.
std::string NameText(const std::string& name) { return IsBareName(name) ? name : Quote(name); }

// The whole of s, nothing after the number (a zero byte inside counts as something).
bool ParseInt(const std::string& s, int32_t* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // The end check refuses "5x" and "1.5"; "3000000000" fits a long long but fails the 32-bit range
  // check.
  if (errno || end != s.c_str() + s.size() || v < INT32_MIN || v > INT32_MAX) return false;
  *out = int32_t(v);
  return true;
}

// Subnormal values are floats like any other (strtof flags them as out of range, being
// inexact); values too large for a float, NaN and infinity are refused.
bool ParseFloat(const std::string& s, float* out, std::string* why) {
  if (s.empty()) {
    *why = "a float value is missing";
    return false;
  }
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  // strtof sets ERANGE both for results below FLT_MIN and for overflow; the magnitude test keeps
  // only the small ones.
  const bool underflow = errno == ERANGE && std::fabs(v) < FLT_MIN;
  // "inf" and "nan" parse completely but are refused by isfinite.
  if ((errno && !underflow) || end != s.c_str() + s.size() || !std::isfinite(v)) {
    *why = "'" + s + "' is not a finite float";
    return false;
  }
  *out = v;
  return true;
}

}  // namespace

ConfigParse ParseConfig(const uint8_t* data, size_t size, std::vector<ConfigRecord>* records,
                        std::string* fault) {
  Reader in(data, size);
  while (!in.AtEnd()) {
    const char* cut = "the file ends inside a record";
    int32_t recordLength = 0, nameLength = 0;
    // Both lengths come before the name; running out of bytes here is kCutShort, not kDamaged.
    if (!in.I32(&recordLength) || !in.I32(&nameLength)) return Stop(ConfigParse::kCutShort, fault, cut);
    if (nameLength < 0 || nameLength > kConfigMaxName) {
      return Stop(ConfigParse::kDamaged, fault, "name length " + std::to_string(nameLength) + " outside 0..99");
    }
    // One byte more than the longest name, zeroed, so the name buffer always ends in a zero byte.
    char name[kConfigMaxName + 1] = {};
    uint8_t type = 0;
    if (!in.Bytes(name, size_t(nameLength)) || !in.Bytes(&type, 1)) return Stop(ConfigParse::kCutShort, fault, cut);

    ConfigRecord record;
    record.name = UpToZero(name, size_t(nameLength));
    record.type = type;
    switch (type) {
      case kConfigString: {
        // only strings use the record length; computed wide so no length can overflow
        const int64_t textLength = int64_t(recordLength) - nameLength - 1;
        if (textLength < 0 || textLength > kConfigMaxString) {
          return Stop(ConfigParse::kDamaged, fault,
                      "string length " + std::to_string(textLength) + " outside 0..149");
        }
        char text[kConfigMaxString + 1] = {};
        if (!in.Bytes(text, size_t(textLength))) return Stop(ConfigParse::kCutShort, fault, cut);
        record.text = UpToZero(text, size_t(textLength));
        break;
      }
      case kConfigInt:
        if (!in.I32(&record.integer)) return Stop(ConfigParse::kCutShort, fault, cut);
        break;
      case kConfigFloat: {
        int32_t bits = 0;
        if (!in.I32(&bits)) return Stop(ConfigParse::kCutShort, fault, cut);
        // The bits are copied unchanged, so a stored NaN or infinity reaches the record;
        // FormatConfigText then comments it out.
        std::memcpy(&record.real, &bits, 4);
        break;
      }
      case kConfigEvent:
        if (!in.I32(&record.event.start) || !in.I32(&record.event.duration)) {
          return Stop(ConfigParse::kCutShort, fault, cut);
        }
        break;
      default:
        // Parsing stops at the first unknown type; the records before it stay in *records.
        return Stop(ConfigParse::kUnknownType, fault, "unknown record type " + std::to_string(type));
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
    // The inverse of the parser's text length: name "gain" with an int gives 4 + 1 + 4 = 9.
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
  // Lines are numbered from 1 for the error messages.
  for (int number = 1; std::getline(lines, line); ++number) {
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    // a '#' outside quotes starts a comment
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      // Inside quotes a backslash skips the next byte, so an escaped quote neither closes the text
      // nor exposes a '#'.
      if (line[i] == '\\' && quoted) { ++i; continue; }
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '#' && !quoted) { line.resize(i); break; }
    }
    line = Trim(line);
    if (line.empty()) continue;

    // kind, then the name: a bare word or quoted text, then the value
    size_t pos = 0;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
    const std::string kind = line.substr(0, pos);
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    // A line holding only a kind fails here.
    if (pos >= line.size()) return fail("expected '<kind> <name> <value>'");
    std::string name, why;
    if (line[pos] == '"') {
      if (!ParseQuotedAt(line, &pos, &name, &why)) return fail("name: " + why);
      // The closing quote must be followed by a blank or by the end of the line.
      if (pos < line.size() && !IsBlank(line[pos])) return fail("expected a space after the quoted name");
    } else {
      const size_t begin = pos;
      while (pos < line.size() && !IsBlank(line[pos])) ++pos;
      name = line.substr(begin, pos - begin);
      if (name.find('\0') != std::string::npos) return fail("a zero byte would end the name early");
      if (!IsBareName(name)) return fail("a name holding '\"', '\\' or a control byte is written in double quotes");
    }
    // Reached by quoted names, where \x00 can produce a zero byte.
    if (name.find('\0') != std::string::npos) return fail("a zero byte would end the name early");
    if (name.size() > size_t(kConfigMaxName)) return fail("name longer than 99 bytes");
    // Everything after the name, trimmed, is the value text for the kind.
    const std::string rest = Trim(line.substr(pos));

    ConfigRecord record;
    record.name = name;
    if (kind == "int") {
      record.type = kConfigInt;
      if (!ParseInt(rest, &record.integer)) return fail("'" + rest + "' is not a 32-bit integer");
    } else if (kind == "float") {
      record.type = kConfigFloat;
      if (!ParseFloat(rest, &record.real, &why)) return fail(why);
    } else if (kind == "event") {
      record.type = kConfigEvent;
      std::istringstream values(rest);
      std::string start, duration, extra;
      // A third word lands in extra and makes the event fail; fewer than two words leave start or
      // duration empty, which ParseInt refuses.
      values >> start >> duration >> extra;
      if (!ParseInt(start, &record.event.start) || !ParseInt(duration, &record.event.duration) ||
          !extra.empty()) {
        return fail("an event takes '<start ms> <duration ms>'");
      }
    } else if (kind == "string") {
      record.type = kConfigString;
      size_t at = 0;
      if (rest.empty() || rest[0] != '"') return fail("a string is written in double quotes");
      if (!ParseQuotedAt(rest, &at, &record.text, &why)) return fail("string: " + why);
      // Only trailing blanks, already trimmed, may follow the string.
      if (at != rest.size()) return fail("nothing may follow the string's closing quote");
      if (record.text.find('\0') != std::string::npos) return fail("a zero byte would end the string early");
      if (record.text.size() > size_t(kConfigMaxString)) return fail("string longer than 149 bytes");
    } else {
      return fail("unknown kind '" + kind + "' (int, float, event or string)");
    }
    records->push_back(record);
  }
  return true;
}

std::string FormatConfigText(const std::vector<ConfigRecord>& records, std::vector<std::string>* refused) {
  std::string out;
  char value[64];
  for (size_t i = 0; i < records.size(); ++i) {
    const ConfigRecord& r = records[i];
    const std::string name = NameText(r.name);
    switch (r.type) {
      case kConfigString: out += "string " + name + " " + Quote(r.text); break;
      case kConfigInt: out += "int " + name + " " + std::to_string(r.integer); break;
      case kConfigFloat:
        // %.9g prints enough digits to read back the same float.
        std::snprintf(value, sizeof value, "%.9g", double(r.real));  // 9 digits round-trip a float
        // A non-finite float is written as a comment line, so the text still parses and simply
        // loses that record; refused names it by its 1-based index.
        if (!std::isfinite(r.real)) {
          if (refused) {
            refused->push_back("record " + std::to_string(i + 1) + " " + Quote(r.name) + ": float " + value +
                               " is not finite");
          }
          out += "# float " + name + " " + value + "  (not finite: the text form refuses it)";
          break;
        }
        out += "float " + name + " " + value;
        break;
      case kConfigEvent:
        out += "event " + name + " " + std::to_string(r.event.start) + " " +
               std::to_string(r.event.duration);
        break;
    }
    out += "\n";
  }
  return out;
}
