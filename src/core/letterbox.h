// Where the picture band sits in a window of whatever size the desktop gave it, and what size to
// ask for on a screen smaller than the display mode. Pure arithmetic: it does NOT touch GL or the
// window (the window module asks it, the scenes' last step draws into what it returns).
#pragma once

#include "core/launch_settings.h"

struct PixelRect {
  int x = 0, y = 0;  // window pixels, origin at the bottom-left as GL counts them
  int width = 0, height = 0;
};

struct PixelSize {
  int width = 0, height = 0;
};

// The band in a framebuffer of `framebufferWidth` x `framebufferHeight`: the proportions of the
// full-size render targets (width x letterboxHeight), scaled to touch two opposite edges and
// centred, the odd pixel of the bars going above and to the right. At the launch size this is the
// display-mode table's band exactly. An empty framebuffer gives an empty band.
PixelRect FitBand(const LaunchSettings& settings, int framebufferWidth, int framebufferHeight);

// The texture level-of-detail bias for drawing the mode's full-size picture into `band`: 0 when
// the band is at least that size, else minus log2 of the shrink, so that the picture is read from
// its full-size level. Render targets only ever have that level drawn; a smaller level holds
// whatever was there when its chain was last rebuilt.
float BandLodBias(const LaunchSettings& settings, const PixelRect& band);

// The window to ask for on a screen whose usable area is `maxWidth` x `maxHeight`: the display
// mode's size when it fits, else the largest size of the same proportions that does, so that a mode
// larger than the screen still opens with all of its picture in view. A usable area of 0 (unknown)
// keeps the mode's size.
PixelSize FitWindow(int width, int height, int maxWidth, int maxHeight);
