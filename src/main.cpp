// The demo program: the GTK desktop layer around the portable run. Without arguments it is the
// demo itself; --maker opens the maker's mode.
#include <cstdio>
#include <string>

#include "app/demo.h"
#include "app/start.h"
#include "core/gl_debug.h"
#include "core/platform.h"
#include "maker/maker_mode.h"
#include "maker/maker_options.h"

int main(int argc, char** argv) {
  MakerOptions options;
  std::string error;
  const CommandLine command = ParseCommandLine(argc, argv, &options, &error);
  if (command == CommandLine::kHelp) {
    std::fputs(CommandLineHelp().c_str(), stdout);
    return kExitOk;
  }
  if (command == CommandLine::kError) {
    std::fprintf(stderr, "morvane: %s (see morvane --help)\n", error.c_str());
    return kExitFailure;
  }
  Platform::Install(GtkPlatform());
  GlDebug::Enable(GlDebug::RequestedByEnvironment());  // DEMO_GL_DEBUG=1: GL errors go to demo.log
  return command == CommandLine::kMaker ? RunMaker(options) : RunDemo(options.gles);
}
