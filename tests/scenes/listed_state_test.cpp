// Every field of a scene's state, of the records its lists hold and of the process-wide value is
// in the state dump and its comparison: one field of a copy changed, the first difference of the
// two dumps names exactly that field. The fields are walked from each state's own list, so a field
// added to a list is checked here without another edit; a type the dump cannot write, or that
// this test cannot change, does not compile.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "core/fixed_steps.h"
#include "scenes/kernel/kernel_scene.h"
#include "scenes/medusas/medusas_scene.h"
#include "scenes/octopus/octopus_scene.h"
#include "scenes/process_state.h"
#include "scenes/state_dump.h"
#include "scenes/tree/tree_scene.h"
#include "scenes/triangle/triangle_scene.h"
#include "scenes/tunnel/tunnel_scene.h"

namespace {

using state_dump_detail::IsArray;
using state_dump_detail::IsVector;

// One change of a value of each kind a state holds, seen by its dump.
template <typename T>
void Perturb(T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    value = !value;
  } else if constexpr (std::is_arithmetic_v<T>) {
    value = T(value + 1);
  } else if constexpr (std::is_same_v<T, Float3>) {
    value.x += 1.0f;
  } else if constexpr (std::is_same_v<T, std::string>) {
    value += "x";
  } else if constexpr (std::is_same_v<T, FixedSteps>) {
    value.Advance(value.Origin() + 1000);  // starts the grid if it was not, takes a step
  } else if constexpr (std::is_same_v<T, GatedSteps>) {
    value.Advance(value.LastStep() + 1000);
  } else if constexpr (IsVector<T>::value) {
    value.emplace_back();
  } else if constexpr (IsArray<T>::value) {
    Perturb(value[0]);
  } else {
    bool done = false;
    value.ForEachField([&](const char*, auto& field) {
      if (!done) Perturb(field);
      done = true;
    });
  }
}

// The listed value inside: a scene's state, or the value itself.
template <typename T>
auto& Listed(T& value) {
  if constexpr (std::is_base_of_v<Scene, T>) {
    return value.state();
  } else {
    return value;
  }
}

// A scene's dump as the System takes it; any other value's as the dump writes a listed value.
template <typename T>
StateDump DumpOf(const T& value) {
  StateDump dump;
  if constexpr (std::is_base_of_v<Scene, T>) {
    value.DescribeState(&dump);
  } else {
    Describe(&dump, "", value);
  }
  return dump;
}

// Every field of T, changed alone in T's listed value, is the first difference of the dumps.
template <typename T>
void EachFieldChangedAloneIsNamed() {
  T value;
  const auto fresh = Listed(value);  // a plain copy
  const StateDump before = DumpOf(value);
  EXPECT_EQ(FirstDifference(before, DumpOf(value)), "");

  std::vector<std::string> names;
  Listed(value).ForEachField([&](const char* name, const auto&) { names.push_back(name); });
  ASSERT_FALSE(names.empty());
  for (size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    size_t i = 0;
    Listed(value).ForEachField([&](const char*, auto& field) {
      if (i++ == k) Perturb(field);
    });
    const std::string difference = FirstDifference(before, DumpOf(value));
    ASSERT_FALSE(difference.empty()) << "the change is not in the dump";
    // "name = ...", "name.x = ...", "name[0] = ...", "name.size = ...": that field and no other
    const std::string& name = names[k];
    EXPECT_EQ(difference.compare(0, name.size(), name), 0) << difference;
    EXPECT_NE(std::string(" .[").find(difference.at(name.size())), std::string::npos) << difference;

    Listed(value) = fresh;  // assigned back whole: the next field starts from the same dump
    ASSERT_EQ(FirstDifference(before, DumpOf(value)), "");
  }
}

// Every scene, the records its state lists, and the process-wide value: one test, one process.
TEST(ListedState, EachFieldChangedAloneIsTheFirstDifferenceNamed) {
  const struct {
    const char* type;
    void (*check)();
  } cases[] = {
      {"TreeScene", EachFieldChangedAloneIsNamed<TreeScene>},
      {"TunnelScene", EachFieldChangedAloneIsNamed<TunnelScene>},
      {"TunnelTetra", EachFieldChangedAloneIsNamed<TunnelTetra>},
      {"Streak", EachFieldChangedAloneIsNamed<Streak>},
      {"OctopusScene", EachFieldChangedAloneIsNamed<OctopusScene>},
      {"Octopus", EachFieldChangedAloneIsNamed<Octopus>},
      {"FloatingSquare", EachFieldChangedAloneIsNamed<FloatingSquare>},
      {"TriangleScene", EachFieldChangedAloneIsNamed<TriangleScene>},
      {"Tetra", EachFieldChangedAloneIsNamed<Tetra>},
      {"MedusasScene", EachFieldChangedAloneIsNamed<MedusasScene>},
      {"Medusa", EachFieldChangedAloneIsNamed<Medusa>},
      {"OverlayParticle", EachFieldChangedAloneIsNamed<OverlayParticle>},
      {"KernelScene", EachFieldChangedAloneIsNamed<KernelScene>},
      {"Ring", EachFieldChangedAloneIsNamed<Ring>},
      {"Smoke", EachFieldChangedAloneIsNamed<Smoke>},
      {"Spark", EachFieldChangedAloneIsNamed<Spark>},
      {"ProcessState", EachFieldChangedAloneIsNamed<ProcessState>},
      {"CreditsState", EachFieldChangedAloneIsNamed<CreditsState>},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    c.check();
  }
}

}  // namespace
