/*
 * MapKey scans kBindings in order and returns the first binding whose key matches and whose Shift
 * need is met. The shifted entries sit first, so Shift+Left reaches the far seek before the plain
 * one. An unshifted entry matches whether Shift is held or not, so Shift+Space still pauses.
 * ActionName and KeyHelp only give back fixed text.
 */
#include "maker/maker_keys.h"

#include <GLFW/glfw3.h>

namespace {

// When shift is false, the key matches with or without Shift held.
struct Binding {
  int key;
  bool shift;  // this binding needs Shift held; a binding without it takes the key unshifted
  MakerAction action;
};

// Shifted bindings first: a key with a shifted binding only matches the plain one without Shift.
constexpr Binding kBindings[] = {
    {GLFW_KEY_LEFT, true, MakerAction::kSeekBackFar},
    {GLFW_KEY_RIGHT, true, MakerAction::kSeekForwardFar},
    {GLFW_KEY_SPACE, false, MakerAction::kTogglePause},
    {GLFW_KEY_LEFT, false, MakerAction::kSeekBack},
    {GLFW_KEY_RIGHT, false, MakerAction::kSeekForward},
    {GLFW_KEY_PAGE_UP, false, MakerAction::kPreviousScene},
    {GLFW_KEY_PAGE_DOWN, false, MakerAction::kNextScene},
    {GLFW_KEY_HOME, false, MakerAction::kToStart},
    {GLFW_KEY_PERIOD, false, MakerAction::kStepForward},
    {GLFW_KEY_COMMA, false, MakerAction::kStepBack},
    {GLFW_KEY_L, false, MakerAction::kToggleLoop},
    {GLFW_KEY_TAB, false, MakerAction::kToggleOverlay},
    {GLFW_KEY_ESCAPE, false, MakerAction::kQuit},
};

// Seeks, scene jumps and frame steps may repeat while a key is held. Toggles, Home and Escape may
// not.
bool Repeats(MakerAction action) {
  switch (action) {
    case MakerAction::kSeekBack:
    case MakerAction::kSeekForward:
    case MakerAction::kSeekBackFar:
    case MakerAction::kSeekForwardFar:
    case MakerAction::kPreviousScene:
    case MakerAction::kNextScene:
    case MakerAction::kStepForward:
    case MakerAction::kStepBack:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Shift+Left matches the first entry and gives kSeekBackFar. Left alone skips that entry and
// reaches the fourth, kSeekBack. A held Space stops at kTogglePause and gives kNone; the scan does
// not go on to later bindings.
MakerAction MapKey(int key, int mods, bool repeat) {
  const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
  for (const Binding& binding : kBindings) {
    if (binding.key != key || (binding.shift && !shift)) continue;
    if (repeat && !Repeats(binding.action)) return MakerAction::kNone;
    return binding.action;
  }
  return MakerAction::kNone;
}

// The return after the switch is reached only by a value that is none of the listed enumerators.
const char* ActionName(MakerAction action) {
  switch (action) {
    case MakerAction::kNone: return "none";
    case MakerAction::kTogglePause: return "pause/resume";
    case MakerAction::kSeekBack: return "seek -1 s";
    case MakerAction::kSeekForward: return "seek +1 s";
    case MakerAction::kSeekBackFar: return "seek -10 s";
    case MakerAction::kSeekForwardFar: return "seek +10 s";
    case MakerAction::kPreviousScene: return "previous scene";
    case MakerAction::kNextScene: return "next scene";
    case MakerAction::kToStart: return "to 0";
    case MakerAction::kStepForward: return "frame +1";
    case MakerAction::kStepBack: return "frame -1";
    case MakerAction::kToggleLoop: return "loop scene";
    case MakerAction::kToggleOverlay: return "overlay";
    case MakerAction::kQuit: return "quit";
  }
  return "none";
}

// The lines are string literals, which have static storage, so the pointers stay valid after this
// returns.
std::vector<const char*> KeyHelp() {
  return {
      "Space          pause and resume, the music with the picture",
      "Left / Right   seek 1 s back / on (with Shift: 10 s)",
      "Page Up        the start of the scene the clock is in; within 1 s of it, of the scene before",
      "Page Down      the start of the next scene (in the last one: the end)",
      "Home           back to 0",
      ". / ,          while paused: one frame on / back, at 60 frames a second",
      "L              loop the scene the clock is in (again: stop looping)",
      "Tab            show or hide the overlay",
      "Escape         quit",
  };
}
