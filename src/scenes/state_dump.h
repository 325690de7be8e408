// A scene's state written out as named values, exact to the bit, so that two ways of reaching one
// moment (a whole play drawn frame by frame, a seek that only steps) can be compared value by
// value and a difference named. It does NOT read state back or hash it.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "geometry/float3.h"

class FixedSteps;
class GatedSteps;

class StateDump {
 public:
  // Every later name starts with `prefix` (a scene's name, a list entry); "" for none.
  void SetPrefix(const std::string& prefix) { prefix_ = prefix; }

  void Add(const std::string& name, float value);  // the value and its bits
  void Add(const std::string& name, double value);
  void Add(const std::string& name, bool value) { AddInteger(name, value ? 1 : 0); }
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
  void Add(const std::string& name, T value) {
    AddInteger(name, int64_t(value));
  }
  void Add(const std::string& name, const Float3& value);
  void Add(const std::string& name, const float* values, int count);
  void Add(const std::string& name, const std::string& value);
  void Add(const std::string& name, const FixedSteps& steps);
  void Add(const std::string& name, const GatedSteps& steps);

  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  void AddInteger(const std::string& name, int64_t value);
  void Line(const std::string& name, const std::string& value);

  std::string prefix_;
  std::vector<std::string> lines_;
};

// The first line where two dumps differ, "" when they are the same.
std::string FirstDifference(const StateDump& a, const StateDump& b);
