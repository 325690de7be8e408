// The scene interface and the scene list's rows; the timed events scenes read (core/events.h).
// Scenes are owned by nobody: they are created at start-up and live until the process ends.
#pragma once

#include <cstdint>
#include <string>

#include "core/events.h"

class StateDump;

// How the scenes draw: the same pictures either way, within the tolerance the frame tests state.
struct RenderOptions {
  // Small objects one by one in immediate mode through the matrix stack, as the passes were first
  // written; off, they go to GL in a few vertex arrays placed on the CPU.
  bool reference = false;
  // Overlays drawn only where they change pixels: a fade or logo of alpha 0 not at all, the logo
  // only over the part of the band where its picture has alpha.
  bool trimOverlays = true;
  // Post-processing rebuilds only the mipmap levels a pass reads, and reads level 0 plainly linear.
  bool leanMipmaps = true;

  // Everything as first written: the slow drawing the batched pictures are compared against.
  static RenderOptions AsFirstWritten() { return RenderOptions{true, false, false}; }
};

class Scene {
 public:
  uint32_t currentTime;  // clock of the frame being run, ms; set just before Update
  float progress;        // 0 at the window's start, 1 at its end
  uint32_t startTime;    // first clock value of the window; set just before Init
  RenderOptions renderOptions;  // set by the System before Render

  virtual ~Scene() {}
  // Looks up what the scene draws with, then Reset. Nonzero for success; called once.
  virtual int Init() = 0;
  // Everything a frame advances, in the frame's order: the scene's state after it is the state
  // Render draws. Called for every frame of a play, also for frames that are not drawn.
  virtual void Update() = 0;
  // Draws the state Update left, changing none of it; each pass sets the GL state it needs.
  virtual void Render() = 0;

  // The state as Init leaves it, before the first frame: the same draws of the shared generators
  // in the same order. A play that starts over calls it for every scene in registration order,
  // after the process-wide values are back at their start.
  virtual void Reset() {}
  // Every value that decides the scene's next frames, for tests that compare two ways of reaching
  // one moment. A scene whose state is one listed value writes it from its list
  // (scenes/scene_state.h).
  virtual void DescribeState(StateDump* out) const { (void)out; }
};

struct SceneEntry {
  Scene* scene;
  std::string name;  // only used in the start-up failure line
  uint32_t start;    // inclusive
  uint32_t end;      // inclusive, greater than start
};

