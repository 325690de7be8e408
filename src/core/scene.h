// The scene interface, the scene list's rows and the timed events of the timeline.
// Scenes are owned by nobody: they are created at start-up and live until the process ends.
#pragma once

#include <cstdint>
#include <string>

class Scene {
 public:
  uint32_t currentTime;  // clock of the frame being run, ms; set just before Update
  float progress;        // 0 at the window's start, 1 at its end
  uint32_t startTime;    // first clock value of the window; set just before Init

  virtual ~Scene() {}
  virtual int Init() = 0;  // nonzero for success; called once
  virtual void Update() = 0;
  virtual void Render() = 0;
};

struct SceneEntry {
  Scene* scene;
  std::string name;  // only used in the start-up failure line
  uint32_t start;    // inclusive
  uint32_t end;      // inclusive, greater than start
};

// A half-open interval [start, start + duration) of the music clock with a 0..1 ramp across it.
struct Event {
  int32_t start;
  int32_t duration;

  float Progress(int32_t time) const;
};

// A scene keeps the pointer System::GetEvent gave it, which is null when "config.dat" lacks the
// event. A missing event reads as one that never starts: progress 0 at every time.
float EventProgress(const Event* event, int32_t time);
