// A scene's state written out as named values, exact to the bit, so that two ways of reaching one
// moment (a play drawn frame by frame, a seek that only steps) can be compared value by value and
// a difference named. It does NOT read state back. Values are kept as their bits and written out
// as text only where two dumps differ: a dump of every scene is taken hundreds of times a test.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "geometry/float3.h"

class FixedSteps;
class GatedSteps;
struct Tentacle;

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

  size_t Size() const { return values_.size(); }
  std::string Line(size_t i) const;  // "name = value", a float with its bits: "x = 0.5 (3f000000)"

 private:
  enum class Kind : uint8_t { kInteger, kFloat, kDouble, kText };
  struct Value {
    std::string name;
    Kind kind;
    uint64_t bits;     // the integer, or the float's or double's bits
    std::string text;  // kText
    bool operator==(const Value& other) const {
      return kind == other.kind && bits == other.bits && name == other.name && text == other.text;
    }
  };
  void AddInteger(const std::string& name, int64_t value);
  void Push(const std::string& name, Kind kind, uint64_t bits, std::string text = "");

  std::string prefix_;
  std::vector<Value> values_;

  friend std::string FirstDifference(const StateDump& a, const StateDump& b);
};

// The first value where two dumps differ, both written out ("a  vs  b"), "" when they are the same.
std::string FirstDifference(const StateDump& a, const StateDump& b);

// --- Values of listed fields (core/listed_fields.h) written out whole ---

// A strand as it sways: its path's points and controls (the rest never moves once built).
void Describe(StateDump* out, const std::string& name, const Tentacle& tentacle);

namespace state_dump_detail {
template <typename T, typename = void>
struct IsListed : std::false_type {};
template <typename T>
struct IsListed<T, std::void_t<typename T::ListedFields>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsArray : std::false_type {};
template <typename T, size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
}  // namespace state_dump_detail

// `value` under `name`: a listed value field by field ("name.field", or "field" when the name is
// ""), a list with its size then element by element ("name.size", "name[i]"), an array element by
// element, anything else as StateDump::Add writes it.
template <typename T>
void Describe(StateDump* out, const std::string& name, const T& value) {
  using namespace state_dump_detail;
  static_assert(!std::is_pointer_v<T>, "a state holds values: what a pointer reaches is not compared");
  if constexpr (IsListed<T>::value) {
    value.ForEachField([&](const char* field, const auto& v) {
      Describe(out, name.empty() ? std::string(field) : name + "." + field, v);
    });
  } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
    if constexpr (IsVector<T>::value) out->Add(name + ".size", value.size());
    for (size_t i = 0; i < value.size(); ++i) Describe(out, name + "[" + std::to_string(i) + "]", value[i]);
  } else {
    out->Add(name, value);
  }
}
