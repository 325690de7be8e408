// The geometry of the credits roll, shared by the credits picture (which is laid out for it)
// and the contact sheet (which shows frames of it). The roll draws the picture on a square of
// side 3.6 at the camera's focus, turned by `angle`, over a texture window that starts at
// (0.14, 0.38 + scroll); it reads at 90 degrees. This module holds that mapping only; it does
// NOT run the roll's stage machine.
#pragma once

#include "canvas.h"

struct RollPose {
  float slideX = 0;   // the square sits at slideX - 0.5
  float slideY = 0;
  float angle = 90;   // degrees about the view axis
  float scrollV = 0;  // 0 at the start of the scroll, -0.6 at its end
};

// The roll as the viewer reads it at 90 degrees ("reading space"): x to the right, y down,
// both in [0, 1] over the whole picture. A texel (s, t) appears at x = 1 - t, y = 1 - s: the
// picture is the reading layout mirrored across its anti-diagonal.
Canvas ReadingToTexture(const Canvas& reading);

// Where the screen shows the reading layout: the band's top and bottom rows are at these y,
// and its left and right edges at these x for a given scroll.
struct ReadingWindow {
  float top, bottom, left, right;
};
ReadingWindow VisibleReadingWindow(float scrollV);

// One frame of the roll over black, `texture` as the demo loads it (row 0 = t = 0), without
// the music's wobble; `width` x `height` stands for the 16:9 band.
Canvas RenderRollFrame(const Canvas& texture, const RollPose& pose, int width, int height);
