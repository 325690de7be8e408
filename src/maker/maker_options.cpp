/*
 * Turns the program's arguments into one of four outcomes (demo, maker's mode, help or error),
 * filling MakerOptions as it goes, and builds the help text. ParseCommandLine walks the arguments
 * once. Numbered options are checked by ParseWhole against their ranges, and --source takes a
 * folder. Any option of the maker's mode is remembered, and it makes the run an error unless
 * --maker also appears somewhere on the line. CommandLineHelp puts the lines from KeyHelp between
 * fixed text.
 */
#include "maker/maker_options.h"

#include <cerrno>
#include <cstdlib>

#include "app/system.h"
#include "core/launch_settings.h"
#include "maker/maker_keys.h"

namespace {

// The whole text is a decimal number in [low, high]; no sign, no blanks, no trailing characters.
bool ParseWhole(const char* text, long low, long high, long* value) {
  // Looking at the first character rejects a sign, leading blanks and empty text, all of which
  // strtol would accept: "-5" and " 5" fail here.
  if (!text || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // errno catches a number too large for long, *end catches trailing text such as "12ms", and the
  // range check catches values like "--fsaa 4" when the highest row is 3.
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, MakerOptions* options, std::string* error) {
  // With no arguments at all, the demo runs with its launch dialog.
  if (argc <= 1) return CommandLine::kDemo;
  bool maker = false;
  std::string withoutMaker;  // an option of the maker's mode given without --maker
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // --help returns as soon as it is met, so later arguments are never checked, but an error in
    // an earlier argument has already returned.
    if (arg == "--help" || arg == "-h") return CommandLine::kHelp;
    if (arg == "--maker") {
      maker = true;
      continue;
    }
    if (arg == "--gles") {
      // --gles is not recorded in withoutMaker, so --gles alone still runs the demo.
      options->gles = true;  // the demo's too
      continue;
    }
    if (arg == "--paused") {
      options->paused = true;
      // The last option of the maker's mode is kept so the check after the loop can name it in its
      // error.
      withoutMaker = arg;
      continue;
    }
    struct Numbered {
      const char* name;
      long low, high;
    };
    // The allowed range for each numbered option; --start can reach System::kDemoEnd.
    const Numbered numbered[] = {
        {"--mode", 0, kDisplayModeCount - 1},
        {"--fsaa", 0, kFsaaChoiceCount - 1},
        {"--start", 0, long(System::kDemoEnd)},
    };
    bool known = false;
    for (const Numbered& n : numbered) {
      if (arg != n.name) continue;
      known = true;
      long value = 0;
      // The next argument is taken as the value even if it looks like an option. At the end of the
      // line there is no value, and the error then leaves out the "not '...'" part.
      const char* text = i + 1 < argc ? argv[++i] : nullptr;
      if (!ParseWhole(text, n.low, n.high, &value)) {
        *error = arg + " needs a whole number from " + std::to_string(n.low) + " to " + std::to_string(n.high) +
                 (text ? ", not '" + std::string(text) + "'" : "");
        return CommandLine::kError;
      }
      if (arg == "--mode") options->displayModeRow = int(value);
      if (arg == "--fsaa") options->fsaaRow = int(value);
      if (arg == "--start") options->start = uint32_t(value);
    }
    if (known) {
      withoutMaker = arg;
      continue;
    }
    if (arg == "--source") {
      // An empty folder is rejected. The folder then gets a trailing '/' so that "data" becomes
      // "data/" before file names are appended to it.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        *error = "--source needs a folder";
        return CommandLine::kError;
      }
      options->source = argv[++i];
      if (options->source.back() != '/') options->source += '/';
      withoutMaker = arg;
      continue;
    }
    *error = "unknown argument '" + arg + "'";
    return CommandLine::kError;
  }
  // When several maker options are given without --maker, the error names only the last one.
  if (!maker && withoutMaker.empty()) return CommandLine::kDemo;
  if (!maker) {
    *error = withoutMaker + " belongs to the maker's mode: add --maker";
    return CommandLine::kError;
  }
  return CommandLine::kMaker;
}

std::string CommandLineHelp() {
  std::string help =
      "usage: morvane [--gles]        the demo: the launch dialog, then the whole play\n"
      "       morvane --maker [options]\n"
      "\n"
      "The maker's mode opens the demo's window at once, windowed, without the dialog, with sound\n"
      "when there is a device and on the silent clock otherwise. The picture can be paused, seeked\n"
      "and stepped exactly (every moment is the one a play from 0 shows), and shaders, images and\n"
      "the config are read again as they are saved. The overlay below the picture shows the clock,\n"
      "the scene, the frame time, the events running and the last reload.\n"
      "\n"
      "  --mode ROW     display-mode row 0..9 of the launch dialog (default 8: 1280x720)\n"
      "  --fsaa ROW     anti-aliasing row 0..3: 2, 4, 6, none (default 3: none)\n"
      "  --start MS     open at this clock, 0..180000 (default 0)\n"
      "  --paused       open paused there\n"
      "  --source DIR   read the shader pairs from DIR/shaders/ and the config from DIR/config.txt\n"
      "                 (its readable source) instead of the release copies, and watch them: with\n"
      "                 the repository's data/ folder, an edit there shows at once\n"
      "  --gles         on an OpenGL ES 3.0 context instead of desktop OpenGL's (also the demo's)\n"
      "  --help         this text\n"
      "\n"
      "Keys:\n";
  // Each key line from KeyHelp is indented by two spaces.
  for (const char* line : KeyHelp()) help += std::string("  ") + line + "\n";
  help +=
      "\n"
      "Watched: data/shaders/ (or DIR/shaders/), data/images/, config.dat (or DIR/config.txt).\n"
      "Exit code: 0 after Escape or closing the window, 1 when it cannot start.\n";
  return help;
}
