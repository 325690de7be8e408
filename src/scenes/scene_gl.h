// What the scenes share on the GL side: how every frame begins and ends on the window (the whole
// window cleared, then the picture band), the copies, glows, fades and flashes drawn over a whole
// viewport, the perspective set-up and static buffer objects. Every helper sets the state it draws
// with (core/draw_state.h) and says what it leaves; none saves or restores anything.
#pragma once

#include <cstddef>

#include "core/camera.h"
#include "core/draw_state.h"
#include "geometry/placement.h"
#include "resources/render_targets.h"

struct ShaderProgram;

// --- The window ---
// Viewport on the whole window (its framebuffer as it is now), clear colour opaque black, scissor
// test off, colour and depth cleared, no level-of-detail bias on texture unit 0.
void ClearWholeWindow();
// Viewport and scissor rectangle on the picture band fitted into the window, scissor test on.
// A band smaller than the mode's gets a level-of-detail bias on unit 0 that reads a full-size
// target at its full-size level (the only one drawn); ClearWholeWindow takes it off again.
void SetLetterbox();
// The back buffer made ready for the finished picture: the whole window cleared, then the band.
void BeginBand();
// The bound target's colour cleared to black of opacity `alpha`, its depth to the far plane (depth
// writes on for it).
void ClearTarget(float alpha = 1.0f);

// --- Placing objects ---
// The placement's calls on the current matrix (glTranslatef, glRotatef, glScalef), in order.
void ApplyPlacement(const Placement& placement);

// --- Cameras ---
// The camera's projection at `fov` degrees (kept in the camera), then the model-view matrix
// reset and current.
void LoadPerspective(Camera& camera, float fov);

// --- Whole-viewport quads (DrawScreenQuad: they leave culling off and the depth test on) ---
void BindTexture(const RenderTarget& target, int unit);
// The target's picture upright in white with the state given (kTextured and a blending), no
// program in use.
void DrawTargetQuad(const RenderTarget& source, unsigned state);
// The glow added onto what the viewport holds: blending (one, one), textured, in grey `level`.
void AddGlow(const RenderTarget& glow, float level);
// The picture replaced by a flat grey of `level` (1 is white): no blending, no texture.
void DrawFlash(float level);
// Black of opacity `cover` over the picture: blending (source alpha, one minus source alpha),
// no texture.
void DrawFade(float cover);
// `source` through the tv program in white with the state given, its "time" and "flash" set while
// it is in use, then the fixed pipeline again. Without the program the picture goes on plainly.
void DrawThroughTv(const ShaderProgram* tv, const RenderTarget& source, float time, float flash,
                   unsigned state = kTextured);

// Makes the buffer object `*id` on first use (0: none yet) and fills it with `bytes` of `data` for
// drawing many times; `target` is GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER. Leaves no buffer
// bound on that target. The object belongs to the current GL context.
void FillStaticBuffer(unsigned int* id, unsigned int target, const void* data, size_t bytes);
