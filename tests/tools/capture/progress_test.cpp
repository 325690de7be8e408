#include "progress.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A driver splits an event's line at spaces and each word at its first '=': no value may carry
// either, and the reason goes last, read to the end of the line.
TEST(ProgressTest, EventsAreOneLineOfKeyValueWords) {
  struct Case {
    const char* what;
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string why;
    std::string line;
  };
  const Case cases[] = {
      {"frames", "frames", {{"done", "12"}, {"total", "40"}, {"fps", "3.5"}}, "",
       "event=frames done=12 total=40 fps=3.5"},
      {"no fields", "start", {}, "", "event=start"},
      {"a value with spaces and '='", "finished", {{"out", "/tmp/a b=c.mp4"}}, "", "event=finished out=/tmp/a_b_c.mp4"},
      {"an empty value", "start", {{"frames", ""}}, "", "event=start frames=_"},
      {"the reason last, as it is", "failed", {{"frames", "0"}}, "the demo did not start; see x=y/demo.log",
       "event=failed frames=0 why=the demo did not start; see x=y/demo.log"},
      {"a reason of two lines stays one", "failed", {}, "cannot write\nthe disk is full",
       "event=failed why=cannot write the disk is full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(capture::FormatEvent(c.name, c.fields, c.why), c.line);
  }
}

}  // namespace
