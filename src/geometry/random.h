// The demo's one pseudo-random generator: a process-wide state that starts at the same value on
// every run, so particles and creatures come out identical each time. It does NOT seed itself
// from the clock; scenes that want a fixed sequence of their own set the state in their Init.
#pragma once

#include <cstdint>

constexpr uint32_t kRandomStartState = 93186752;  // the state at program start

float RandomFloat();                 // advances the state once; a value in [0, 1]
void SetRandomState(uint32_t state);  // reseed (OctopusScene and MedusasScene do this)
uint32_t GetRandomState();
