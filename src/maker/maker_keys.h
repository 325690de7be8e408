// The maker's keys and what each one asks for. Pure: it reads GLFW's key codes and modifier bits
// and does NOT act on anything; the maker's session does what the action says.
#pragma once

#include <vector>

enum class MakerAction {
  kNone,
  kTogglePause,     // Space: the picture and the music stop, or go on
  kSeekBack,        // Left: 1 s back
  kSeekForward,     // Right: 1 s on
  kSeekBackFar,     // Shift+Left: 10 s back
  kSeekForwardFar,  // Shift+Right: 10 s on
  kPreviousScene,   // Page Up: the start of the scene before
  kNextScene,       // Page Down: the start of the next scene
  kToStart,         // Home: 0
  kStepForward,     // '.' while paused: the next frame of a 60 fps play
  kStepBack,        // ',' while paused: the frame before
  kToggleLoop,      // L: loop the scene the clock is in, or stop looping
  kToggleOverlay,   // Tab: the overlay shown or hidden
  kQuit,            // Escape
};

// What a key pressed (or held, `repeat`) with the modifier bits `mods` asks for. Shift turns the
// 1 s seeks into 10 s ones; other modifiers change nothing. Held keys repeat only what can be
// repeated (seeks and steps), never the toggles.
MakerAction MapKey(int key, int mods, bool repeat);

const char* ActionName(MakerAction action);  // "seek +1 s": for the console and the tests

// The keys as --help and docs/maker.md list them, one "key  what it does" line each.
std::vector<const char*> KeyHelp();
