// Two dumps compare value for value, bit for bit, and the first difference is named in words.
#include "scenes/state_dump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a four-entry dump, with the prefix set first so the names come out as scene.x, scene.y,
// scene.n and scene.text in that order.
StateDump Dump(float x, double y, int64_t n, const std::string& text) {
  StateDump dump;
  dump.SetPrefix("scene.");
  dump.Add("x", x);
  dump.Add("y", y);
  dump.Add("n", n);
  dump.Add("text", text);
  return dump;
}

TEST(StateDump, TheFirstValueThatDiffersInAnyBitIsNamedWithItsBits) {
  const StateDump a = Dump(0.5f, 2.0, 7, "a");
  EXPECT_EQ(FirstDifference(a, Dump(0.5f, 2.0, 7, "a")), "");
  // A float is shown as its decimal value beside its 32 bits in hex: 0.5 is 3f000000 and -0 is
  // 80000000.
  EXPECT_EQ(FirstDifference(a, Dump(-0.0f, 2.0, 7, "a")), "scene.x = 0.5 (3f000000)  vs  scene.x = -0 (80000000)");
  EXPECT_EQ(FirstDifference(Dump(0.0f, 2.0, 7, "a"), Dump(-0.0f, 2.0, 7, "a")),
            "scene.x = 0 (00000000)  vs  scene.x = -0 (80000000)");  // equal as floats, not as bits
  // Here y, n and text all differ, yet only y is named, since it is the first difference in order;
  // a double's bits are shown as a hex float.
  EXPECT_EQ(FirstDifference(a, Dump(0.5f, 2.5, 8, "b")), "scene.y = 2 (0x1p+1)  vs  scene.y = 2.5 (0x1.4p+1)");
  EXPECT_EQ(FirstDifference(a, Dump(0.5f, 2.0, -7, "a")), "scene.n = 7  vs  scene.n = -7");
  EXPECT_EQ(FirstDifference(a, Dump(0.5f, 2.0, 7, "b")), "scene.text = \"a\"  vs  scene.text = \"b\"");
  StateDump longer = Dump(0.5f, 2.0, 7, "a");
  longer.Add("extra", true);
  // A value present on one side only is shown against "(nothing)".
  EXPECT_EQ(FirstDifference(a, longer), "(nothing)  vs  scene.extra = 1");
  EXPECT_EQ(a.Size(), 4u);
}

}  // namespace
