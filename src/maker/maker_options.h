// The program's command line: nothing at all is the demo with its launch dialog; --maker opens
// the maker's mode (see maker_mode.h). Pure parsing: it does NOT start anything.
#pragma once

#include <cstdint>
#include <string>

struct MakerOptions {
  int displayModeRow = 8;  // 1280 x 720: a window beside the editor
  int fsaaRow = 3;         // "No FSAA": the frames are those the frame renderer writes
  uint32_t start = 0;      // ms: where the play opens
  bool paused = false;     // open paused at `start`
  std::string source;      // a data folder to read the shaders and config.txt from, "" for none
  bool gles = false;       // an OpenGL ES 3.0 context (the demo's or the maker's mode)
};

enum class CommandLine {
  kDemo,   // no arguments (or --gles alone): the demo as it always was
  kMaker,  // --maker and its options
  kHelp,   // --help: print CommandLineHelp, exit 0
  kError,  // `error` says what is wrong: print it and exit 1
};

CommandLine ParseCommandLine(int argc, const char* const* argv, MakerOptions* options, std::string* error);
std::string CommandLineHelp();
