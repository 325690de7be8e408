/*
 * Checks the rules that a capture split into segments over several machines follows between
 * passes, using only text and lists, so no machine or process runs. LoginOf and MachineName read
 * one machine line, and WhyFailed picks a segment's reason out of its log. AfterPass turns a
 * pass's failed segments and the machine lines into the machines kept, the segments run again,
 * whether the run ends, and the lines it prints.
 */
#include "farm_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using capture::FailedSegment;

TEST(FarmPolicyTest, LoginLinesNameTheirMachine) {
  struct Case {
    std::string line, login, name;
  };
  // A leading number and slash is dropped from the login. A bare colon is this machine, an ssh
  // command is named by its last word, and a user@host login by all of it.
  const Case cases[] = {
      {":", ":", "this machine"},
      {"2/:", ":", "this machine"},
      {"4/user@render1", "user@render1", "user@render1"},
      {"1/ssh -F /tmp/farm.a1/ssh_config farm1", "ssh -F /tmp/farm.a1/ssh_config farm1", "farm1"},
      {"ssh -F /tmp/x2/ssh_config farm2", "ssh -F /tmp/x2/ssh_config farm2", "farm2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(capture::LoginOf(c.line), c.login);
    EXPECT_EQ(capture::MachineName(c.line), c.name);
  }
}

TEST(FarmPolicyTest, WhyASegmentFailedComesFromItsLastPass) {
  struct Case {
    const char* what;
    std::string log, why;
  };
  // The rows fix an order: a lost connection wins over the lines after it, with its \r dropped. An
  // event=failed line gives its why behind "capture: ", and otherwise the last line not from
  // with-display is used. A later pass marker sets all of this aside.
  const Case cases[] = {
      {"the connection lost, before what parallel said after it",
       "capture-parallel: pass 1\nwith-display: virtual display :3\nevent=frames done=10 total=30 fps=9.0\n"
       "Connection to 127.0.0.2 closed by remote host.\r\nrsync: connection unexpectedly closed\n",
       "Connection to 127.0.0.2 closed by remote host."},
      {"the capture's failed event",
       "capture-parallel: pass 1\ncapture: the demo did not start; see /r/demo.log\n"
       "event=failed frames=0 why=the demo did not start; see /r/demo.log\n",
       "capture: the demo did not start; see /r/demo.log"},
      {"no event: the last line that is not the display's",
       "capture-parallel: pass 1\nbash: /x/capture: No such file or directory\nwith-display: virtual display :1\n",
       "bash: /x/capture: No such file or directory"},
      {"only the last pass counts",
       "capture-parallel: pass 1\nssh: connect to host 127.0.0.2 port 2201: Connection refused\n"
       "capture-parallel: pass 2\nevent=failed frames=3 why=writing x failed after 3 frames: No space left\n",
       "capture: writing x failed after 3 frames: No space left"},
      {"nothing said", "capture-parallel: pass 1\nevent=start frames=30\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(capture::WhyFailed(c.log), c.why);
  }
}

// Which machines are left out, which segments go again, or the run ends: each case with the
// lines it says.
TEST(FarmPolicyTest, AfterAPassTheMachinesThatFailedAreLeftOutOrTheRunEnds) {
  // The machine lines carry a 1/ prefix, while each FailedSegment names its machine by the bare
  // login, so AfterPass has to match the two.
  const std::string farm1 = "1/ssh -F f/ssh_config farm1", farm2 = "1/ssh -F f/ssh_config farm2";
  const std::string login1 = "ssh -F f/ssh_config farm1", login2 = "ssh -F f/ssh_config farm2";
  const std::string kept = "; the 2 finished segments are kept in P: run the same command again to capture the rest";
  struct Case {
    const char* what;
    std::vector<FailedSegment> failed;
    std::vector<std::string> machines;
    std::vector<std::string> lines;
    bool end;
    // keep holds indexes into machines of those still used, here farm2 at 1 and this machine at 2,
    // and again holds the segment numbers to run once more. Both are empty when the run ends.
    std::vector<size_t> keep;
    std::vector<int> again;
  };
  // Every ending row has two of four segments failed, hence "the 2 finished segments". In these
  // rows an empty why prints "no output", with the joblog pointer only when the run ends, and an
  // empty login with machines listed prints as ? and ends the run.
  const Case cases[] = {
      {"this machine alone: the run ends naming the first",
       {{2, ":", "capture: the demo did not start"}, {3, ":", ""}},
       {},
       {"capture-parallel: segments 2/4, 3/4 failed (2/4: capture: the demo did not start)" + kept},
       true, {}, {}},
      {"this machine alone, nothing said",
       {{2, "", ""}, {4, "", ""}},
       {},
       {"capture-parallel: segments 2/4, 4/4 failed (2/4: no output (see P/joblog))" + kept},
       true, {}, {}},
      {"farm1 lost: left out, its segment to the others",
       {{1, login1, "Connection to 127.0.0.2 closed by remote host."}, {3, login1, ""}},
       {farm1, farm2, ":"},
       {"capture-parallel: segments 1/4, 3/4 failed on farm1 (Connection to 127.0.0.2 closed by remote host.); "
        "it is left out of this run"},
       false, {1, 2}, {1, 3}},
      {"two machines failed, one is left",
       {{1, login1, "x"}, {2, login2, ""}},
       {farm1, farm2, "2/:"},
       {"capture-parallel: segment 1/4 failed on farm1 (x); it is left out of this run",
        "capture-parallel: segment 2/4 failed on farm2 (no output); it is left out of this run"},
       false, {2}, {1, 2}},
      {"where it failed is not known: nothing to blame, the run ends",
       {{2, "", "capture: cannot write"}, {4, "", ""}},
       {farm1, ":"},
       {"capture-parallel: segment 2/4 failed on ? (capture: cannot write)" + kept},
       true, {}, {}},
      {"every machine failed: none is left",
       {{1, login1, "y"}, {2, ":", "z"}},
       {farm1, ":"},
       {"capture-parallel: segment 1/4 failed on farm1 (y) and no machine of L is left to capture it" + kept},
       true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 4 is the segment count, printed as n/4; P and L show up verbatim as the folder and the
    // machine list's name.
    const capture::PassOutcome out = capture::AfterPass(4, c.failed, c.machines, "P", "L");
    EXPECT_EQ(out.lines, c.lines);
    EXPECT_EQ(out.end, c.end);
    EXPECT_EQ(out.keep, c.keep);
    EXPECT_EQ(out.again, c.again);
  }
}

}  // namespace
