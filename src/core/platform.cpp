/*
 * The installed layer lives in a file-static table, and each Platform call goes through its
 * function pointers. Until Install runs, the null layer accepts the default choices and prints
 * error boxes to stderr.
 */
#include "core/platform.h"

#include <cstdio>

namespace {

LaunchResult NullLaunchDialog(LaunchChoices* choices) {
  *choices = LaunchChoices();
  return LaunchResult::kGo;
}

void NullErrorBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

PlatformLayer current = {NullLaunchDialog, NullErrorBox};

}  // namespace

namespace Platform {

void Install(const PlatformLayer& layer) { current = layer; }

LaunchResult RunLaunchDialog(LaunchChoices* choices) { return current.runLaunchDialog(choices); }

void ShowErrorBox(const char* text, const char* caption) { current.showErrorBox(text, caption); }

}  // namespace Platform
