// The values the scenes keep for the whole process rather than per scene object, in one value
// whose fields are listed once: a play that starts over assigns a fresh one (app/scene_table.cpp),
// and the state dump of the whole system writes it out from its list.
#pragma once

#include "core/fixed_steps.h"
#include "core/listed_fields.h"
#include "scenes/octopus/credits_roll.h"

#define PROCESS_STATE_FIELDS(X)                                                                     \
  /* the tunnel's lights sway by a step of 0.01 at 60 steps a second of clock */                  \
  X(float, tunnelLightPhase, 0.0f)                                                                \
  X(FixedSteps, tunnelLightSteps, {})                                                             \
  /* the tunnel's first respawn of the run fixes the time its winding path is measured from */    \
  X(bool, tunnelRespawnBaseTimeSet, false)                                                        \
  X(float, tunnelRespawnBaseTime, 0.0f)                                                           \
  /* the tetras' second flash happens once a run and pushes their wobble and light 3000 ms on */ \
  X(bool, tetrasFlashArmed, true)                                                                 \
  X(float, tetrasTimeOffset, 0.0f)                                                                \
  /* the swing of the kernel's light, 0.02 rad at 60 steps a second of clock; the ring pass  */  \
  /* sets its own light, so the swing never reaches the picture */                                \
  X(float, kernelLightAngle, 0.0f)                                                                \
  /* the credits roll, shared by both octopus objects (credits_roll.h) */                         \
  X(CreditsState, credits, {})                                                                    \
  X(CreditsState, creditsDrawn, {})                                                               \
  X(FixedSteps, creditsSteps, {})

struct ProcessState {
  DEMO_LISTED_FIELDS(PROCESS_STATE_FIELDS)
};

// As at program start until a scene moves it; ProcessState() is that start.
extern ProcessState processState;
