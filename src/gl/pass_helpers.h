// What the scenes' passes share: how every frame begins and ends on the window (the whole window
// cleared, then the picture band), clearing a target, and the copies, glows, fades and flashes
// drawn over a whole viewport. Every helper sets the state it draws with (SetDrawState, its
// program, its colour, its textures) and says what it leaves; none saves or restores anything.
#pragma once

#include "gl/draw_state.h"
#include "gl/render_target.h"

struct ShaderProgram;

// --- The window ---
// Viewport on the whole window (its framebuffer as it is now), scissor test off, colour and depth
// cleared to opaque black.
void ClearWholeWindow();
// Viewport and scissor rectangle on the picture band fitted into the window, scissor test on.
// What is drawn into it reads the targets at their full size (level 0), whatever the band's size.
void SetLetterbox();
// The back buffer made ready for the finished picture: the whole window cleared, then the band.
void BeginBand();
// The bound target's colour cleared to black of opacity `alpha`, its depth to the far plane (every
// channel and depth writes on for it; SetDrawState sets them again for the next draw).
void ClearTarget(float alpha = 1.0f);

// --- Whole-viewport quads ---
// The target's picture upright in white with the state given (a blending, or none), read at level
// 0 and clamped to its edge: the copy of a picture of the viewport's size.
void DrawTargetQuad(const RenderTarget& source, unsigned state);
// The glow added onto what the viewport holds: blending (one, one), in grey `level`. The glow is
// magnified to the viewport and fades at its edges as if black lay beyond them.
void AddGlow(const RenderTarget& glow, float level);
// The picture replaced by a flat grey of `level` (1 is white): no blending.
void DrawFlash(float level);
// Black of opacity `cover` over the picture: blending (source alpha, one minus source alpha).
void DrawFade(float cover);
// `source` through the tv program with the state given (a blending, or none), its "time" and
// "flash" set. Without the program the picture goes on plainly, in white.
void DrawThroughTv(const ShaderProgram* tv, const RenderTarget& source, float time, float flash,
                   unsigned state = 0);
