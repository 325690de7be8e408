// The demo's timeline: which scene object runs in which window of the music clock, and the values
// the scene classes keep for the whole process.
#pragma once

// Creates the scene objects and registers them with the System in timeline order.
void RegisterScenes();

// Every process-wide value the scenes keep, as at program start: the shared generator, the C
// runtime's rand() sequence and the scenes' one process-wide value (scenes/process_state.h). The
// System calls it when a play starts over; scene objects keep their state until their Reset.
void ResetProcessState();
