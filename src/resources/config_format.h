// The record format of "config.dat" (little-endian: L, N, name, type, payload) and its text
// form, shared by the loader and the config compiler. It does NOT store anything: the loader
// decides which record wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/events.h"

enum ConfigType : uint8_t { kConfigString = 0, kConfigInt = 1, kConfigFloat = 2, kConfigEvent = 3 };

constexpr int kConfigMaxName = 99;     // bytes a name may hold
constexpr int kConfigMaxString = 149;  // bytes a string payload may hold

struct ConfigRecord {
  std::string name;
  uint8_t type = kConfigInt;
  std::string text;   // type 0
  int32_t integer = 0;  // type 1
  float real = 0.0f;    // type 2
  Event event = {0, 0};  // type 3
};

enum class ConfigParse {
  kComplete,     // read to the end
  kCutShort,     // the last record ended early and was dropped; the rest is whole
  kUnknownType,  // a type byte outside 0..3 stopped the read
  kDamaged,      // a length outside the format stopped the read
};

// Parses records until the end or the first bad one; records before it are returned, and what
// stopped the read is told in `fault` ("unknown record type 7") when one is given.
ConfigParse ParseConfig(const uint8_t* data, size_t size, std::vector<ConfigRecord>* records,
                        std::string* fault = nullptr);

std::vector<uint8_t> EncodeConfig(const std::vector<ConfigRecord>& records);

// Text form, one record per line ('#' outside quotes starts a comment):
//   int BlurPasses 4 | float BlurPower 0.55 | event TreeIFade 0 4000 | string Title "text"
// A name holding a space, '#', '"', '\\' or a control byte, or an empty one, is written in double
// quotes like a string. Quoted text knows the escapes \n \t \r \\ \" and \xHH.
// Returns false with "line N: reason" in error. Whatever it accepts, FormatConfigText writes back
// as text that compiles to the same bytes: zero bytes (the loader would end the name or string
// there) and floats that are not finite are refused.
bool ParseConfigText(const std::string& text, std::vector<ConfigRecord>* records, std::string* error);
// A float record that is not finite (NaN, infinity) has no text form: it is written as a comment
// and described in `refused` ("record 3 'BlurPower': float nan is not finite").
std::string FormatConfigText(const std::vector<ConfigRecord>& records,
                             std::vector<std::string>* refused = nullptr);
