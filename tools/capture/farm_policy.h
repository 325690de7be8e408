// What scripts/capture-parallel.sh does after a pass of segments in which some failed: why each
// failed (from its log), which machines are left out of the run, which segments go to the others,
// or that the run ends, each with the one line it says. GNU parallel still runs the jobs; this
// only decides. It does NOT run, read files or talk to machines (AfterPassMain reads the logs).
#pragma once

#include <string>
#include <vector>

namespace capture {

// The machine a login line of GNU parallel's --sshloginfile names: "this machine" for ":", else
// the line's last word ("2/ssh -F farm.conf farm1": farm1).
std::string MachineName(const std::string& line);
// The login GNU parallel's job log gives for the line: the line without its "N/" job count.
std::string LoginOf(const std::string& line);

// Why a segment failed, from its log's lines of the last pass: the machine's connection lost or
// refused (what follows says no more), else the capture's failed event (--progress=machine),
// else the last line that is neither an event nor the display's; empty when there is none.
std::string WhyFailed(const std::string& log);

struct FailedSegment {
  int k = 0;
  std::string login;  // where it ran (GNU parallel's job log), empty when unknown
  std::string why;    // WhyFailed of its log
};

struct PassOutcome {
  std::vector<std::string> lines;  // to say, in order
  bool end = false;                // the run ends (exit status 1)
  std::vector<size_t> keep;        // indices of the machines the next pass runs on
  std::vector<int> again;          // segments the next pass captures
};

// After a pass of `segments` in which `failed` (in segment order) did not finish. On this machine
// alone (`machines` empty) the run ends naming the first; across machines each machine on which a
// segment failed is left out and the failed segments go to the others, unless that would leave out
// none (the same segments would fail again) or all, and then the run ends.
PassOutcome AfterPass(int segments, const std::vector<FailedSegment>& failed, const std::vector<std::string>& machines,
                      const std::string& parts, const std::string& loginFile);

// `capture --after-pass --segments N --parts DIR [--login-file FILE] [--machine LINE]...
// [--failed K LOGIN]...`: argv[1] is "--after-pass"; each failed segment's log is
// DIR/part-K-of-N.log. Prints the outcome as key=value lines (say=TEXT, keep=INDEX, again=K,
// end=1). Returns 0, or 2 for bad options.
int AfterPassMain(int argc, char** argv);

}  // namespace capture
