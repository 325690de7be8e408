// What the host desktop provides: the launch dialog and a modal error box.
// Portable code calls these; the demo installs the GTK layer, tools and tests keep the null one,
// which accepts the default choices and writes error boxes to stderr.
#pragma once

#include "core/launch_settings.h"

// How the launch dialog ended: "Go!", "Quit" (or its window closed), or no display to show it on.
enum class LaunchResult { kGo, kQuit, kNoDisplay };

struct PlatformLayer {
  LaunchResult (*runLaunchDialog)(LaunchChoices* choices);
  void (*showErrorBox)(const char* text, const char* caption);
};

namespace Platform {
void Install(const PlatformLayer& layer);
LaunchResult RunLaunchDialog(LaunchChoices* choices);
void ShowErrorBox(const char* text, const char* caption);  // modal; returns once dismissed
}  // namespace Platform

// The GTK layer, defined in the platform_gtk library (only the demo links it).
const PlatformLayer& GtkPlatform();
// The web page's layer (the web build only, core/platform_web.cpp): the launch dialog is the
// page's form, whose choices are given here; an error box is a notice on the page and a line in
// the browser's console.
const PlatformLayer& WebPlatform(const LaunchChoices& choices);
