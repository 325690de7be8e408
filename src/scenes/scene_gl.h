// How every scene begins and ends its frame on the window: the whole window cleared, then the
// picture band. It does NOT save or restore state: each step sets what it needs.
#pragma once

// Viewport on the whole window, clear colour opaque black, scissor test off, colour and depth
// cleared.
void ClearWholeWindow();
// Viewport and scissor rectangle on the picture band, scissor test on.
void SetLetterbox();
