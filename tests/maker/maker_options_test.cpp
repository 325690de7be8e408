/*
 * Checks how ParseCommandLine picks one of kDemo, kMaker, kHelp or kError from argv, fills
 * MakerOptions and writes an error message, and that CommandLineHelp names every option. Parse is
 * the one helper: it puts a program name in front of the test's arguments and gathers the three
 * results. The tests cover defaults, options given in any order, help winning over everything
 * else, and the exact wording of each refusal.
 */
#include "maker/maker_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The three results of one parse, so a test can check the command, the options and the message
// together.
struct Parsed {
  CommandLine command;
  MakerOptions options;
  std::string error;
};

// The vector is taken by value, so putting the program name at the front leaves the caller's list
// alone. ParseCommandLine then sees argv[0] as a real command line would.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "morvane");
  Parsed parsed;
  parsed.command = ParseCommandLine(int(args.size()), args.data(), &parsed.options, &parsed.error);
  return parsed;
}

// --gles is the only option that may come without --maker; it still counts as the demo.
TEST(MakerOptionsTest, NoArgumentsIsTheDemoAndMakerOptionsNeedMaker) {
  EXPECT_EQ(Parse({}).command, CommandLine::kDemo);
  const Parsed es = Parse({"--gles"});
  EXPECT_EQ(es.command, CommandLine::kDemo) << es.error;
  EXPECT_TRUE(es.options.gles);
  EXPECT_FALSE(Parse({"--maker"}).options.gles);
  EXPECT_EQ(Parse({"--help"}).command, CommandLine::kHelp);
  // A help flag after valid maker options still asks for help rather than a run.
  EXPECT_EQ(Parse({"--maker", "--mode", "2", "-h"}).command, CommandLine::kHelp);

  // With --maker alone the defaults are display mode row 8, FSAA row 3, start at 0 ms, not paused
  // and no source folder.
  const Parsed defaults = Parse({"--maker"});
  ASSERT_EQ(defaults.command, CommandLine::kMaker);
  EXPECT_EQ(defaults.options.displayModeRow, 8);
  EXPECT_EQ(defaults.options.fsaaRow, 3);
  EXPECT_EQ(defaults.options.start, 0u);
  EXPECT_FALSE(defaults.options.paused);
  EXPECT_EQ(defaults.options.source, "");

  // --mode comes before --maker here: the order of the arguments does not matter. 180000 is the
  // top of the --start range.
  const Parsed all = Parse({"--mode", "0", "--maker", "--fsaa", "1", "--start", "180000", "--paused", "--source",
                            "../../data", "--gles"});
  ASSERT_EQ(all.command, CommandLine::kMaker) << all.error;
  EXPECT_EQ(all.options.displayModeRow, 0);
  EXPECT_EQ(all.options.fsaaRow, 1);
  EXPECT_EQ(all.options.start, 180000u);
  EXPECT_TRUE(all.options.paused);
  EXPECT_EQ(all.options.source, "../../data/");  // a folder, ready for file names
  EXPECT_TRUE(all.options.gles);
}

// A maker-only option without --maker is refused by name. A missing value gets a message without
// "not '...'", while a value that is given but bad is quoted back.
TEST(MakerOptionsTest, WrongCommandLinesSayWhatIsWrong) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // Only bare decimal digits within range pass. A leading space, trailing letters, a sign, an
  // exponent, an empty string and a number too big for any integer type are all refused with the
  // same message.
  const Case cases[] = {
      {{"--mode", "3"}, "--mode belongs to the maker's mode: add --maker"},
      {{"--paused"}, "--paused belongs to the maker's mode: add --maker"},
      {{"--gles", "--paused"}, "--paused belongs to the maker's mode: add --maker"},
      {{"--maker", "--mode"}, "--mode needs a whole number from 0 to 9"},
      {{"--maker", "--mode", "10"}, "--mode needs a whole number from 0 to 9, not '10'"},
      {{"--maker", "--mode", "-1"}, "--mode needs a whole number from 0 to 9, not '-1'"},
      {{"--maker", "--mode", "3x"}, "--mode needs a whole number from 0 to 9, not '3x'"},
      {{"--maker", "--mode", " 3"}, "--mode needs a whole number from 0 to 9, not ' 3'"},
      {{"--maker", "--mode", ""}, "--mode needs a whole number from 0 to 9, not ''"},
      {{"--maker", "--fsaa", "4"}, "--fsaa needs a whole number from 0 to 3, not '4'"},
      {{"--maker", "--start", "180001"}, "--start needs a whole number from 0 to 180000, not '180001'"},
      {{"--maker", "--start", "99999999999999999999"},
       "--start needs a whole number from 0 to 180000, not '99999999999999999999'"},
      {{"--maker", "--start", "1e3"}, "--start needs a whole number from 0 to 180000, not '1e3'"},
      {{"--maker", "--source"}, "--source needs a folder"},
      {{"--maker", "--source", ""}, "--source needs a folder"},
      {{"--maker", "--fullscreen"}, "unknown argument '--fullscreen'"},
      {{"anything"}, "unknown argument 'anything'"},
  };
  // The joined argument list is the trace, so a failure shows which command line it came from.
  for (const Case& c : cases) {
    std::string shown;
    for (const char* arg : c.args) shown += std::string(arg) + " ";
    SCOPED_TRACE(shown);
    const Parsed parsed = Parse(c.args);
    EXPECT_EQ(parsed.command, CommandLine::kError);
    EXPECT_EQ(parsed.error, c.error);
  }
}

// The help must name the options with their value names, a few of the maker's keys and the exit
// codes.
TEST(MakerOptionsTest, HelpListsEveryOptionAndKey) {
  const std::string help = CommandLineHelp();
  for (const char* text : {"--maker", "--mode ROW", "--fsaa ROW", "--start MS", "--paused", "--source DIR", "--help",
                           "Space", "Page Down", "Escape", "Exit code"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
}

}  // namespace
