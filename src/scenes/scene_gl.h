// The GL idioms every scene repeats: bind a render target by name, start a frame on the whole
// window, finish it in the letterbox band, use a program that may be missing and set a uniform
// only where the program has it. It does NOT save or restore state: each step sets what it needs.
#pragma once

struct ShaderProgram;

void BindTarget(const char* name);  // the named texture at its size class; sets the viewport
void BindWindowFramebuffer();       // back to the window; the viewport stays the target's

// Viewport on the whole window, clear colour opaque black, scissor test off, colour and depth
// cleared: how every scene begins its frame and its final composite.
void ClearWholeWindow();
// Viewport and scissor rectangle on the picture band, scissor test on.
void SetLetterbox();

// A missing program (the lookup already logged it) draws its pass with the fixed pipeline.
void UseProgram(const ShaderProgram* program);
void SetSamplers(const ShaderProgram* program);  // "tex0".."tex4" on units 0..4
void SetUniform1f(const ShaderProgram* program, const char* name, float value);
void SetUniform2f(const ShaderProgram* program, const char* name, float x, float y);
void SetUniform3f(const ShaderProgram* program, const char* name, float x, float y, float z);
void SetUniform4fv(const ShaderProgram* program, const char* name, const float* values);
void SetUniform1i(const ShaderProgram* program, const char* name, int value);
