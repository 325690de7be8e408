/*
 * Checks the two lookups the maker's mode offers for its keys: MapKey, which turns a GLFW key, its
 * modifier bits and whether it is a held repeat into a MakerAction, and KeyHelp, whose lines must
 * name every key. The first test walks a table of presses through MapKey; the second joins the
 * help lines into one string and searches it.
 */
#include "maker/maker_keys.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

// Every key the maker's mode answers to, with and without Shift, pressed and held; and keys it
// must not answer to.
TEST(MakerKeysTest, EachKeyAsksForItsActionAndOnlySeeksAndStepsRepeat) {
  // One press: a GLFW key code, its modifier bit mask, whether GLFW reported it as a repeat of a
  // held key, and the action MapKey must return.
  struct Case {
    int key;
    int mods;
    bool repeat;
    MakerAction expected;
  };
  // Modifiers are bit flags, so a combination such as Shift with Control is written as kShift |
  // kControl.
  constexpr int kShift = GLFW_MOD_SHIFT;
  constexpr int kControl = GLFW_MOD_CONTROL;
  // Only seeks, scene steps and frame steps keep answering while held; every other action gives
  // kNone on a repeat. End, Up, A, keypad decimal and GLFW_KEY_UNKNOWN must map to nothing.
  const Case cases[] = {
      {GLFW_KEY_SPACE, 0, false, MakerAction::kTogglePause},
      {GLFW_KEY_SPACE, 0, true, MakerAction::kNone},  // held: no flapping between play and pause
      {GLFW_KEY_SPACE, kShift, false, MakerAction::kTogglePause},
      {GLFW_KEY_LEFT, 0, false, MakerAction::kSeekBack},
      {GLFW_KEY_RIGHT, 0, false, MakerAction::kSeekForward},
      {GLFW_KEY_LEFT, kShift, false, MakerAction::kSeekBackFar},
      {GLFW_KEY_RIGHT, kShift, false, MakerAction::kSeekForwardFar},
      {GLFW_KEY_RIGHT, kShift | kControl, false, MakerAction::kSeekForwardFar},  // Shift decides
      {GLFW_KEY_RIGHT, kControl, false, MakerAction::kSeekForward},
      {GLFW_KEY_RIGHT, 0, true, MakerAction::kSeekForward},  // held: seeks on
      {GLFW_KEY_LEFT, kShift, true, MakerAction::kSeekBackFar},
      {GLFW_KEY_PAGE_UP, 0, false, MakerAction::kPreviousScene},
      {GLFW_KEY_PAGE_DOWN, 0, false, MakerAction::kNextScene},
      {GLFW_KEY_PAGE_DOWN, 0, true, MakerAction::kNextScene},
      {GLFW_KEY_HOME, 0, false, MakerAction::kToStart},
      {GLFW_KEY_HOME, 0, true, MakerAction::kNone},
      {GLFW_KEY_PERIOD, 0, false, MakerAction::kStepForward},
      {GLFW_KEY_PERIOD, 0, true, MakerAction::kStepForward},
      {GLFW_KEY_COMMA, 0, false, MakerAction::kStepBack},
      {GLFW_KEY_COMMA, 0, true, MakerAction::kStepBack},
      {GLFW_KEY_L, 0, false, MakerAction::kToggleLoop},
      {GLFW_KEY_L, kShift, false, MakerAction::kToggleLoop},
      {GLFW_KEY_L, 0, true, MakerAction::kNone},
      {GLFW_KEY_TAB, 0, false, MakerAction::kToggleOverlay},
      {GLFW_KEY_TAB, 0, true, MakerAction::kNone},
      {GLFW_KEY_ESCAPE, 0, false, MakerAction::kQuit},
      {GLFW_KEY_ESCAPE, 0, true, MakerAction::kNone},
      {GLFW_KEY_END, 0, false, MakerAction::kNone},
      {GLFW_KEY_UP, 0, false, MakerAction::kNone},
      {GLFW_KEY_A, 0, false, MakerAction::kNone},
      {GLFW_KEY_KP_DECIMAL, 0, false, MakerAction::kNone},
      {GLFW_KEY_UNKNOWN, 0, false, MakerAction::kNone},
  };
  for (const Case& c : cases) {
    // Names the failing press, since every case shares one EXPECT line.
    SCOPED_TRACE("key " + std::to_string(c.key) + " mods " + std::to_string(c.mods) + (c.repeat ? " held" : ""));
    // The message prints both actions by name, so a failure reads as words rather than enum
    // numbers.
    EXPECT_EQ(MapKey(c.key, c.mods, c.repeat), c.expected)
        << ActionName(MapKey(c.key, c.mods, c.repeat)) << " instead of " << ActionName(c.expected);
  }
}

TEST(MakerKeysTest, HelpNamesEveryKey) {
  std::string help;
  // Each help line ends in a newline, so a search cannot match across two lines.
  for (const char* line : KeyHelp()) help += std::string(line) + "\n";
  // "L " keeps its trailing space so that the L inside "Left" does not count as the loop key's
  // line.
  for (const char* key : {"Space", "Left", "Right", "Shift", "Page Up", "Page Down", "Home", ". / ,", "L ", "Tab",
                          "Escape"}) {
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
}

}  // namespace
