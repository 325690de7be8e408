// The maker's mode: the demo's window opened at once, and a play that can be paused, seeked to
// any moment exactly, stepped frame by frame and looped over a scene, with shaders, images and the
// config read again as they are saved and an overlay below the picture. It does NOT change what
// the demo draws: every frame is the frame a play from 0 at that clock shows.
#pragma once

#include "maker/maker_options.h"

// Start-up as the demo's (no dialog), the session, shutdown; returns the exit code.
int RunMaker(const MakerOptions& options);
