/*
 * Decides what a distributed capture does after each pass: which machines stay, which segments run
 * again, or whether the run ends with a message. AfterPassMain parses the --after-pass options and
 * fills each failed segment's reason from its part log with WhyFailed. It then calls AfterPass and
 * prints say=, keep=, again= and end=1 lines for its caller to read.
 */
#include "farm_policy.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "number_args.h"

namespace capture {

namespace {

// A shorter text is simply unequal, since compare clamps the length.
bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// "2/4, 3/4"
std::string SegmentList(const std::vector<int>& ks, int segments) {
  std::string list;
  for (int k : ks) list += (list.empty() ? "" : ", ") + std::to_string(k) + "/" + std::to_string(segments);
  return list;
}

// For 4 segments with 2 failed: "the 2 finished segments are kept in …".
std::string Kept(int segments, size_t failed, const std::string& parts) {
  return "the " + std::to_string(segments - int(failed)) + " finished segments are kept in " + parts +
         ": run the same command again to capture the rest";
}

}  // namespace

// Removes one leading "digits/" count: "4/box" gives "box". A line without such a prefix is
// unchanged.
std::string LoginOf(const std::string& line) {
  static const std::regex count("^[0-9]+/");
  return std::regex_replace(line, count, "", std::regex_constants::format_first_only);
}

// ":" stands for the local machine; otherwise the last space-separated word is used, so "a b c"
// gives "c".
std::string MachineName(const std::string& line) {
  const std::string login = LoginOf(line);
  if (login == ":") return "this machine";
  const size_t space = login.find_last_of(' ');
  return space == std::string::npos ? login : login.substr(space + 1);
}

// Only lines after the last "capture-parallel: pass N" line count. A lost-connection line wins
// (the first one found), then the last "event=failed" line's why= text, then the last nonempty
// line that is neither event= nor with-display:. Otherwise the result is empty.
std::string WhyFailed(const std::string& log) {
  static const std::regex pass("^capture-parallel: pass [0-9]+$");
  static const std::regex lost("^(Connection to .* closed|ssh: |client_loop: |Timeout, server .* not responding)");
  std::vector<std::string> lines;  // the last pass's
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    // Drops a carriage return so that CRLF logs still match the anchored patterns.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, pass)) {
      lines.clear();
    } else {
      lines.push_back(line);
    }
  }
  for (const std::string& l : lines) {
    if (std::regex_search(l, lost)) return l;
  }
  for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
    const size_t why = l->find(" why=");
    // The +5 skips " why=".
    if (StartsWith(*l, "event=failed ") && why != std::string::npos) return "capture: " + l->substr(why + 5);
  }
  for (auto l = lines.rbegin(); l != lines.rend(); ++l) {
    if (!l->empty() && !StartsWith(*l, "event=") && !StartsWith(*l, "with-display:")) return *l;
  }
  return "";
}

PassOutcome AfterPass(int segments, const std::vector<FailedSegment>& failed, const std::vector<std::string>& machines,
                      const std::string& parts, const std::string& loginFile) {
  PassOutcome out;
  if (failed.empty()) {
    for (size_t i = 0; i < machines.size(); ++i) out.keep.push_back(i);
    return out;
  }
  const FailedSegment& first = failed.front();
  // --- On this machine alone: one line, and the run ends ---
  if (machines.empty()) {
    std::vector<int> ks;
    for (const FailedSegment& f : failed) ks.push_back(f.k);
    const std::string why = first.why.empty() ? "no output (see " + parts + "/joblog)" : first.why;
    out.lines.push_back("capture-parallel: segment" + std::string(ks.size() > 1 ? "s " : " ") + SegmentList(ks, segments) +
                        " failed (" + std::to_string(first.k) + "/" + std::to_string(segments) + ": " + why + "); " +
                        Kept(segments, failed.size(), parts));
    out.end = true;
    return out;
  }
  // --- Across machines: those on which a segment failed are left out, one line each ---
  std::map<std::string, std::vector<const FailedSegment*>> on;  // by login
  for (const FailedSegment& f : failed) {
    // A failure with an empty login cannot be pinned on a machine, so it leaves every machine
    // kept.
    if (!f.login.empty()) on[f.login].push_back(&f);
  }
  std::vector<std::string> blamed;
  for (size_t i = 0; i < machines.size(); ++i) {
    const auto found = on.find(LoginOf(machines[i]));
    if (found == on.end()) {
      out.keep.push_back(i);
      continue;
    }
    std::vector<int> ks;
    for (const FailedSegment* f : found->second) ks.push_back(f->k);
    const std::string& why = found->second.front()->why;
    blamed.push_back("capture-parallel: segment" + std::string(ks.size() > 1 ? "s " : " ") + SegmentList(ks, segments) +
                     " failed on " + MachineName(machines[i]) + " (" + (why.empty() ? "no output" : why) +
                     "); it is left out of this run");
  }
  // Ends when no machine was blamed, or when every machine was; keep is cleared so no keep= lines
  // are printed.
  if (out.keep.size() == machines.size() || out.keep.empty()) {
    // nothing to blame on a machine (the same segments would fail again), or no machine left
    const std::string where = first.login.empty() ? "?" : MachineName(first.login);
    out.lines.push_back("capture-parallel: segment " + std::to_string(first.k) + "/" + std::to_string(segments) +
                        " failed on " + where + " (" + (first.why.empty() ? "no output" : first.why) + ")" +
                        (out.keep.empty() ? " and no machine of " + loginFile + " is left to capture it" : "") + "; " +
                        Kept(segments, failed.size(), parts));
    out.end = true;
    out.keep.clear();
    return out;
  }
  // Example: machines A and B with segment 3 failed on B gives keep=0, again=3 and one line about
  // B. Every failed segment reruns, unblamed ones included.
  out.lines = blamed;
  for (const FailedSegment& f : failed) out.again.push_back(f.k);
  return out;
}

int AfterPassMain(int argc, char** argv) {
  int segments = 0;
  std::string parts, loginFile;
  std::vector<std::string> machines;
  std::vector<FailedSegment> failed;
  auto bad = [](const std::string& problem) {
    std::fprintf(stderr, "capture: %s\n", problem.c_str());
    return args::kExitBadCommandLine;
  };
  // Options are read from the third argument on.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const int values = arg == "--failed" ? 2 : 1;
    if (arg != "--segments" && arg != "--parts" && arg != "--login-file" && arg != "--machine" && arg != "--failed") {
      return bad("'" + arg + "' is not an option of --after-pass");
    }
    // The option and all its values must still lie within argv.
    if (i + values >= argc) return bad(arg + " needs " + (values == 2 ? "a segment and a login" : "a value"));
    std::string problem;
    long number = 0;
    if (arg == "--segments") {
      if (!args::ParseWhole("--segments", argv[++i], 1, 100000, &number, &problem)) return bad(problem);
      segments = int(number);
    } else if (arg == "--parts") {
      parts = argv[++i];
    } else if (arg == "--login-file") {
      loginFile = argv[++i];
    } else if (arg == "--machine") {
      machines.push_back(argv[++i]);
    } else {
      if (!args::ParseWhole("--failed's segment", argv[++i], 1, 100000, &number, &problem)) return bad(problem);
      // The reason stays empty here; it is filled from the segment's log below.
      failed.push_back({int(number), argv[++i], ""});
    }
  }
  if (segments == 0 || parts.empty()) return bad("--after-pass needs --segments and --parts");
  for (FailedSegment& f : failed) {
    // For example parts/part-3-of-8.log. An unreadable log yields empty text, so the reason shows
    // as "no output".
    std::ifstream log(parts + "/part-" + std::to_string(f.k) + "-of-" + std::to_string(segments) + ".log",
                      std::ios::binary);
    std::ostringstream text;
    text << log.rdbuf();
    f.why = WhyFailed(text.str());
  }
  const PassOutcome outcome = AfterPass(segments, failed, machines, parts, loginFile);
  // One key=value line per item on stdout; problems go to stderr instead.
  for (const std::string& line : outcome.lines) std::printf("say=%s\n", line.c_str());
  for (size_t i : outcome.keep) std::printf("keep=%zu\n", i);
  for (int k : outcome.again) std::printf("again=%d\n", k);
  if (outcome.end) std::printf("end=1\n");
  return 0;
}

}  // namespace capture
