// The System: the demo clock, start-up of every service, the scene timeline and the frame loop.
// It does NOT draw anything itself: scenes render, managers own resources, main decides to exit.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/scene.h"

// How System::Init opens its services. The demo uses the defaults; the frame renderer and the
// GL tests ask for a hidden window and a clock they set themselves.
struct SystemOptions {
  bool hiddenWindow = false;  // open the window without showing it
  bool offlineClock = false;  // no audio device: the caller sets the music clock
};

namespace System {

constexpr uint32_t kDemoEnd = 180000;  // ms: the last frame drawn is the first at or past this

extern uint32_t time;  // the demo clock in ms; 0 until the first frame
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
bool InitScenes();
// A frame nobody sees, at the clock as it stands (the first scene's start): the driver builds
// what that scene draws with (on a software renderer, a program for every state it meets, and
// room for its geometry; several frames' worth) before the first frame is shown, so that one
// costs about what the next ones do. A first frame at the same clock then owes no steps: the
// pictures are those of a play without it.
void WarmUp();
void Update();
const std::vector<SceneEntry>& Scenes();

// --- Events ---
Event* GetEvent(const char* name);
bool AddEvent(const std::string& name, const Event& event);  // false, nothing stored, if present

// Tools and tests only: forget every registered scene and event.
void ResetTimeline();

}  // namespace System
