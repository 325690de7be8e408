// How every scene begins and ends its frame on the window: the whole window cleared, then the
// picture band. It does NOT save or restore state: each step sets what it needs.
#pragma once

// Viewport on the whole window, clear colour opaque black, scissor test off, colour and depth
// cleared.
void ClearWholeWindow();
// Viewport and scissor rectangle on the picture band, scissor test on.
void SetLetterbox();

// Scenes that draw many small objects send them to GL in a few vertex arrays built on the CPU.
// Set, they draw them one by one in immediate mode instead, exactly as the passes were first
// written: the slow reference the batched pictures are compared against in the tests.
extern bool referenceDrawing;
