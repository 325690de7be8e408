#include "scenes/state_dump.h"

#include <cstdio>
#include <cstring>

#include "core/fixed_steps.h"

void StateDump::Line(const std::string& name, const std::string& value) {
  lines_.push_back(prefix_ + name + " = " + value);
}

void StateDump::Add(const std::string& name, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char text[64];
  std::snprintf(text, sizeof text, "%.9g (%08x)", double(value), bits);
  Line(name, text);
}

void StateDump::Add(const std::string& name, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g (%a)", value, value);
  Line(name, text);
}

void StateDump::AddInteger(const std::string& name, int64_t value) { Line(name, std::to_string(value)); }

void StateDump::Add(const std::string& name, const Float3& value) {
  Add(name + ".x", value.x);
  Add(name + ".y", value.y);
  Add(name + ".z", value.z);
}

void StateDump::Add(const std::string& name, const float* values, int count) {
  for (int i = 0; i < count; ++i) Add(name + "[" + std::to_string(i) + "]", values[i]);
}

void StateDump::Add(const std::string& name, const std::string& value) { Line(name, "\"" + value + "\""); }

void StateDump::Add(const std::string& name, const FixedSteps& steps) {
  AddInteger(name + ".taken", int64_t(steps.Taken()));
  AddInteger(name + ".started", steps.Started());
  AddInteger(name + ".origin", steps.Origin());
}

void StateDump::Add(const std::string& name, const GatedSteps& steps) {
  AddInteger(name + ".taken", int64_t(steps.Taken()));
  AddInteger(name + ".lastStep", steps.LastStep());
  AddInteger(name + ".origin", steps.Origin());
}

std::string FirstDifference(const StateDump& a, const StateDump& b) {
  const std::vector<std::string>& x = a.Lines();
  const std::vector<std::string>& y = b.Lines();
  for (size_t i = 0; i < x.size() || i < y.size(); ++i) {
    const std::string left = i < x.size() ? x[i] : "(nothing)";
    const std::string right = i < y.size() ? y[i] : "(nothing)";
    if (left != right) return left + "  vs  " + right;
  }
  return "";
}
