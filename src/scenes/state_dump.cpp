/*
 * Records each value as a prefixed name, a kind and raw bits, and turns bits into text only when a
 * line is asked for. Composite values flatten into several entries with suffixed names. Two dumps
 * are compared entry by entry in order, and only the first difference is written out.
 */
#include "scenes/state_dump.h"

#include <cstdio>
#include <cstring>

#include "core/fixed_steps.h"
#include "geometry/tentacle.h"

void StateDump::Push(const std::string& name, Kind kind, uint64_t bits, std::string text) {
  values_.push_back(Value{prefix_ + name, kind, bits, std::move(text)});
}

void StateDump::Add(const std::string& name, float value) {
  uint32_t bits = 0;
  // memcpy reads the float's bits, so 0.0f and -0.0f stay distinct (00000000 vs 80000000) where ==
  // would call them equal.
  std::memcpy(&bits, &value, sizeof bits);
  Push(name, Kind::kFloat, bits);
}

void StateDump::Add(const std::string& name, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  Push(name, Kind::kDouble, bits);
}

// A negative integer is stored as its two's-complement bits; Line casts back to int64_t, so -1
// comes back as -1.
void StateDump::AddInteger(const std::string& name, int64_t value) { Push(name, Kind::kInteger, uint64_t(value)); }

void StateDump::Add(const std::string& name, const Float3& value) {
  Add(name + ".x", value.x);
  Add(name + ".y", value.y);
  Add(name + ".z", value.z);
}

void StateDump::Add(const std::string& name, const float* values, int count) {
  // Names run name[0] to name[count-1]; a count of 0 adds nothing.
  for (int i = 0; i < count; ++i) Add(name + "[" + std::to_string(i) + "]", values[i]);
}

void StateDump::Add(const std::string& name, const std::string& value) { Push(name, Kind::kText, 0, value); }

void StateDump::Add(const std::string& name, const FixedSteps& steps) {
  // FixedSteps becomes three integer entries under the name.
  AddInteger(name + ".taken", int64_t(steps.Taken()));
  AddInteger(name + ".started", steps.Started());
  AddInteger(name + ".origin", steps.Origin());
}

void StateDump::Add(const std::string& name, const GatedSteps& steps) {
  AddInteger(name + ".taken", int64_t(steps.Taken()));
  AddInteger(name + ".lastStep", steps.LastStep());
  AddInteger(name + ".origin", steps.Origin());
}

void Describe(StateDump* out, const std::string& name, const Tentacle& tentacle) {
  const BezierPath& path = tentacle.path;
  // Only the first path.count pairs are written, point then control: a count of 3 gives six
  // entries.
  for (int p = 0; p < path.count; ++p) {
    out->Add(name + ".points[" + std::to_string(p) + "]", path.points[size_t(p)]);
    out->Add(name + ".controls[" + std::to_string(p) + "]", path.controls[size_t(p)]);
  }
}

std::string StateDump::Line(size_t i) const {
  // at() throws std::out_of_range for an index past the end.
  const Value& v = values_.at(i);
  // 64 characters hold the longest form, a double's 17 digits plus its hex.
  char text[64];
  switch (v.kind) {
    case Kind::kInteger: return v.name + " = " + std::to_string(int64_t(v.bits));
    case Kind::kFloat: {
      const uint32_t bits = uint32_t(v.bits);
      float value = 0.0f;
      std::memcpy(&value, &bits, sizeof value);
      // Nine significant digits read any float back to the same bits; the hex shows them exactly.
      std::snprintf(text, sizeof text, "%.9g (%08x)", double(value), bits);
      return v.name + " = " + text;
    }
    case Kind::kDouble: {
      double value = 0.0;
      std::memcpy(&value, &v.bits, sizeof value);
      std::snprintf(text, sizeof text, "%.17g (%a)", value, value);
      return v.name + " = " + text;
    }
    case Kind::kText: return v.name + " = \"" + v.text + "\"";
  }
  return v.name;
}

std::string FirstDifference(const StateDump& a, const StateDump& b) {
  // The loop runs to the longer dump's end, so when one dump is a prefix of the other, the first
  // extra entry is shown against "(nothing)".
  for (size_t i = 0; i < a.Size() || i < b.Size(); ++i) {
    // Name, kind, bits and text must all match. An entry missing from one dump shifts every later
    // entry, so the difference is found there.
    if (i < a.Size() && i < b.Size() && a.values_[i] == b.values_[i]) continue;
    const std::string left = i < a.Size() ? a.Line(i) : "(nothing)";
    const std::string right = i < b.Size() ? b.Line(i) : "(nothing)";
    return left + "  vs  " + right;
  }
  // Empty only when both dumps have the same length and every entry matches.
  return "";
}
