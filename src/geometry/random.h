// The demo's pseudo-random generators: its own one, a process-wide state that starts at the same
// value on every run, so particles and creatures come out identical each time; and the C runtime's
// rand() sequence that a program which never seeds it draws, kept here in a state of our own so
// that a play can start it over and no library's use of rand() can shift it. Neither seeds itself
// from the clock; scenes that want a fixed sequence of their own set the state in their Init.
#pragma once

#include <cstdint>

constexpr uint32_t kRandomStartState = 93186752;  // the state at program start

float RandomFloat();                 // advances the state once; a value in [0, 1]
void SetRandomState(uint32_t state);  // reseed (OctopusScene and MedusasScene do this)
uint32_t GetRandomState();

// The values rand() gives a program that never called srand(), 0 .. 2^31 - 1, in that order.
int RuntimeRand();
void ResetRuntimeRand();       // back to the first value, as at program start
uint64_t RuntimeRandDrawn();   // values drawn since the last reset
