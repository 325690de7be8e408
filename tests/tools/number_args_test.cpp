// The tools' strict reading of numbers: the whole text is one decimal number within the range,
// and anything else is one line naming the option and what was given.
#include "number_args.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case calls ParseWhole with the range -5..9 and checks three things: the returned flag, the
// exact problem line, and the output value. Leading zeros are accepted ("007" gives 7). Spaces, a
// plus sign, hex, exponents, a bare or doubled minus and overflow all get the same "takes a whole
// number" line. Only well-formed numbers past either end get the "is outside -5..9" wording.
TEST(NumberArgs, WholeNumbers) {
  struct Case {
    const char* text;
    bool ok;
    long value;
    // The exact line expected back, or empty when the text is accepted.
    std::string problem;
  };
  const Case cases[] = {
      {"0", true, 0, ""},
      {"9", true, 9, ""},
      {"007", true, 7, ""},
      {"-3", true, -3, ""},  // in range here
      {"10", false, 0, "--mode 10 is outside -5..9"},
      {"-6", false, 0, "--mode -6 is outside -5..9"},
      // what atoi read as 0 or as its leading digits
      {"abc", false, 0, "--mode takes a whole number, not 'abc'"},
      {"", false, 0, "--mode takes a whole number, not ''"},
      {"8x", false, 0, "--mode takes a whole number, not '8x'"},
      {"1.5", false, 0, "--mode takes a whole number, not '1.5'"},
      {"1e1", false, 0, "--mode takes a whole number, not '1e1'"},
      {"0x8", false, 0, "--mode takes a whole number, not '0x8'"},
      {" 8", false, 0, "--mode takes a whole number, not ' 8'"},
      {"8 ", false, 0, "--mode takes a whole number, not '8 '"},
      {"+8", false, 0, "--mode takes a whole number, not '+8'"},
      {"-", false, 0, "--mode takes a whole number, not '-'"},
      {"--8", false, 0, "--mode takes a whole number, not '--8'"},
      {"99999999999999999999999", false, 0, "--mode takes a whole number, not '99999999999999999999999'"},
  };
  for (const Case& c : cases) {
    // 12345 lies outside -5..9, so any write made while refusing a text shows up in the last
    // check.
    long value = 12345;
    std::string problem;
    EXPECT_EQ(args::ParseWhole("--mode", c.text, -5, 9, &value, &problem), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(problem, c.problem) << "'" << c.text << "'";
    EXPECT_EQ(value, c.ok ? c.value : 12345) << "'" << c.text << "': a refused text leaves the value alone";
  }
}

// The same checks for ParseReal over 0..240. Forms such as ".5", "5." and "1e2" are accepted. nan,
// inf, hex floats, a decimal comma, a bare "1e" and "1e999", which overflows a double, are
// reported as not a number rather than out of range. 240.5 is refused only for the range.
TEST(NumberArgs, RealNumbers) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    std::string problem;
  };
  const Case cases[] = {
      {"30", true, 30.0, ""},
      {"29.97", true, 29.97, ""},
      {".5", true, 0.5, ""},
      {"5.", true, 5.0, ""},
      {"1e2", true, 100.0, ""},
      {"0", true, 0.0, ""},
      {"240.5", false, 0, "--fps 240.5 is outside 0..240"},
      {"-1", false, 0, "--fps -1 is outside 0..240"},
      {"thirty", false, 0, "--fps takes a number, not 'thirty'"},
      {"", false, 0, "--fps takes a number, not ''"},
      {"30fps", false, 0, "--fps takes a number, not '30fps'"},
      {"3,5", false, 0, "--fps takes a number, not '3,5'"},
      {" 30", false, 0, "--fps takes a number, not ' 30'"},
      {"nan", false, 0, "--fps takes a number, not 'nan'"},
      {"inf", false, 0, "--fps takes a number, not 'inf'"},
      {"0x1e", false, 0, "--fps takes a number, not '0x1e'"},
      {"1e999", false, 0, "--fps takes a number, not '1e999'"},
      {"1e", false, 0, "--fps takes a number, not '1e'"},
      {"--1", false, 0, "--fps takes a number, not '--1'"},
  };
  for (const Case& c : cases) {
    double value = 12345.0;
    std::string problem;
    EXPECT_EQ(args::ParseReal("--fps", c.text, 0.0, 240.0, &value, &problem), c.ok) << "'" << c.text << "'";
    EXPECT_EQ(problem, c.problem) << "'" << c.text << "'";
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so 29.97 read from text matches the
    // literal.
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : 12345.0) << "'" << c.text << "'";
  }
}

// EXPECT_EXIT runs the call in a child process. The anchored pattern requires stderr to hold
// exactly the one line "tool: problem", and the exit code must equal kExitBadCommandLine.
TEST(NumberArgs, ABadCommandLineEndsTheToolWithOneLineAndCode2) {
  EXPECT_EXIT(args::FailCommandLine("render-frames", "--mode takes a whole number, not 'abc'"),
              ::testing::ExitedWithCode(args::kExitBadCommandLine),
              "^render-frames: --mode takes a whole number, not 'abc'\n$");
}

}  // namespace
