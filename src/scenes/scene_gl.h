// What the scenes share on the GL side: how every frame begins and ends on the window (the whole
// window cleared, then the picture band) and static buffer objects. It does NOT save or restore
// state: each step sets what it needs.
#pragma once

#include <cstddef>

#include "core/camera.h"

struct ShaderProgram;

// Viewport on the whole window, clear colour opaque black, scissor test off, colour and depth
// cleared.
void ClearWholeWindow();
// Viewport and scissor rectangle on the picture band, scissor test on.
void SetLetterbox();

// The camera's projection at `fov` degrees (kept in the camera), then the model-view matrix
// reset and current.
void LoadPerspective(Camera& camera, float fov);

// `source` on unit 0 over the whole viewport through the tv program, its "time" and "flash"
// uniforms set while it is in use, then the fixed pipeline again. Without the program the
// picture goes on plainly, modulated by the current colour.
void DrawThroughTv(const ShaderProgram* tv, const char* source, float time, float flash);

// Makes the buffer object `*id` on first use (0: none yet) and fills it with `bytes` of `data` for
// drawing many times; `target` is GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER. Leaves no buffer
// bound on that target. The object belongs to the current GL context.
void FillStaticBuffer(unsigned int* id, unsigned int target, const void* data, size_t bytes);
