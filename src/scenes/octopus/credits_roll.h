// The credits roll of the closing scene: one textured square that slides up, turns, pauses on
// the title, scrolls the roles and libraries past, turns back, slides away, rolls with the camera
// and fades out, while the music squeezes its texture window. A small stage machine drives it,
// stepped 60 times a second of demo clock. It does NOT decide when it runs: the octopus scene
// updates and draws it on every frame past the roll's start.
#pragma once

#include <cstdint>

#include "core/fixed_steps.h"
#include "core/listed_fields.h"

class OctopusScene;

#define CREDITS_STATE_FIELDS(X)                                                              \
  X(int32_t, stage, 0)        /* 0 .. 10, see Step */                                      \
  X(float, slideX, 0.0f)      /* the square is drawn at slideX - 0.5 */                    \
  X(float, slideY, -1.0f)                                                                  \
  X(float, angle, 0.0f)       /* degrees about the view axis */                            \
  X(float, scrollV, 0.0f)     /* vertical texture scroll */                                \
  X(float, upX, 0.0f)         /* the camera's up vector */                                 \
  X(float, upY, 1.0f)                                                                      \
  X(float, pause, 0.05f)      /* countdown of the waiting stages; 0.05 while the roll moves */ \
  X(float, brightness, 1.0f)  /* colour of the additive draw */                            \
  X(float, wobble, 0.0f)      /* squeeze of the texture window, > 0 zooms in */

struct CreditsState {
  DEMO_LISTED_FIELDS(CREDITS_STATE_FIELDS)

  // One step of the stage machine: slide up, turn to 90 degrees, wait on the title, scroll,
  // turn back past -26.5 degrees, wait, slide off to the right, roll the camera, wait, fade.
  // Stage 10 changes nothing.
  void Step();
};

// The roll's state is process-wide (scenes/process_state.h): `credits` is advanced by every frame
// past the roll's start; `creditsDrawn` is the state the current frame draws, as it stood before
// that frame's advance. The first frame that advances the roll starts its step grid
// (`creditsSteps`), so at 60 frames a second it takes exactly one step a frame.

constexpr int kCreditsSteps = 1182;  // from the first step to the end of the fade

// The wobble for the next frame: the music level of bins 23 .. 115 (times 100) swinging with
// sin(time * 0.05); 0 whenever the roll waits (pause is not 0.05).
float CreditsWobble(const CreditsState& state, uint32_t time, const float* spectrum);

// Takes the steps owed by the frame at `time` (at most a few per frame). Returns how many.
int AdvanceCreditsRoll(uint32_t time);

// Everything a frame of the roll advances, in the roll's order: the state this frame draws is
// kept, the wobble of the next frame is read from the music, then the machine takes its steps.
void UpdateCreditsRoll(uint32_t time, const float* spectrum);

// Draws the current frame's roll (processState.creditsDrawn) additively over what the bound framebuffer and
// viewport hold, through the scene's camera. Changes no state of the roll.
void DrawCreditsRoll(const OctopusScene& scene);
