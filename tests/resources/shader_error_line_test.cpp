#include <gtest/gtest.h>

#include "resources/shader_manager.h"

namespace {

// What the overlay and the log show of a failed build: the line that names the error.
TEST(FirstErrorLineTest, TheLineNamingAnErrorElseTheFirstLine) {
  struct Case {
    const char* log;
    const char* line;
  };
  const Case cases[] = {
      {"0:3(1): error: syntax error, unexpected '}'\n", "0:3(1): error: syntax error, unexpected '}'"},
      {"0:2(7): warning: `x' unused\n0:5(1): error: `y' undeclared\n0:6(1): error: more\n",
       "0:5(1): error: `y' undeclared"},
      {"  0(12) : ERROR C0000: syntax error\r\n", "0(12) : ERROR C0000: syntax error"},
      {"\n\n   \nlinker: no main\n", "linker: no main"},
      {"error: fragment shader lacks `main'", "error: fragment shader lacks `main'"},
      {"tab\there\x01then\n", "tab here then"},
      {"", ""},
      {"\n \n", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShaderManager::FirstErrorLine(c.log), c.line) << c.log;
}

}  // namespace
