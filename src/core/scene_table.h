// The demo's timeline: which scene object runs in which window of the music clock.
#pragma once

// Creates the scene objects and registers them with the System in timeline order.
void RegisterScenes();
