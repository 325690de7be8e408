// The System: the demo clock, start-up of every service, the scene timeline and the frame loop.
// It does NOT draw anything itself: scenes render, managers own resources, main decides to exit.
#pragma once

#include <cstdint>
#include <vector>

#include "core/demo_clock.h"
#include "core/events.h"
#include "core/scene.h"

// How System::Init opens its services. The demo uses the defaults; the frame renderer and the
// GL tests ask for a hidden window and a clock they set themselves.
struct SystemOptions {
  bool hiddenWindow = false;  // open the window without showing it
  bool offlineClock = false;  // no audio device: the caller sets the music clock
  RenderOptions render;       // how the scenes draw
};

namespace System {

// The clock (System::time, System::kDemoEnd) and the events table (System::GetEvent) live in the
// base, core/demo_clock.h and core/events.h, where the scenes and the config loader reach them.
extern SystemOptions options;

// --- Start-up and shutdown ---
bool Init();     // false after the failure box was shown
void Release();  // textures, music, shaders, then the window
void RunMainLoop();
// The modal error box of a start-up failure. A text that sends the viewer to demo.log says
// where the details went instead when the log could not be written.
void ShowFailure(const char* text, const char* caption);

// --- Timeline ---
void AddScene(Scene* scene, const char* name, uint32_t start, uint32_t end);
// The process-wide values as at program start, then every scene's Init in registration order.
bool InitScenes();
// A frame nobody sees, at the clock as it stands (the first scene's start): the driver builds
// what that scene draws with (on a software renderer, a program for every state it meets, and
// room for its geometry; several frames' worth) before the first frame is shown, so that one
// costs about what the next ones do. The scenes are rewound after it: the pictures are those of a
// play without it.
void WarmUp();
// One frame at the music's play position: every scene whose window holds it updated, then drawn.
void Update();
const std::vector<SceneEntry>& Scenes();

// --- Any moment, exactly ---
// A play starts over: every process-wide value as at program start, the clock at 0, and every
// scene's Reset in registration order (the shared generators drawn as their Inits drew them).
void Rewind();
// One frame at `time` that is not drawn: the clock set and every scene in its window updated, the
// music read at that clock. Frames stepped and frames drawn leave the scenes in the same state.
void Step(uint32_t time);
// One frame at `time`, updated and drawn, whatever the music's position.
void RunFrame(uint32_t time);
// Rewind, then Step every frame of a play at `fps` from 0 (FrameGrid) that comes before `time`:
// the state in which that play draws its frame at `time`. The caller runs that frame.
void SeekTo(uint32_t time, double fps);
// The frame at the clock of the last one run, drawn again and nothing updated: the same picture
// while the state stands still, with whatever program or texture changed since.
void Redraw();

// Tools and tests only: forget every registered scene and event; the process-wide values as at
// program start.
void ResetTimeline();

}  // namespace System
