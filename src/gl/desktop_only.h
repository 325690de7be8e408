// What only desktop OpenGL needs, kept apart from the calls every GL the demo runs on shares
// (core/gl_api.h): the entry points found through GLEW, the check of what the context offers, and
// the few switches OpenGL 2.0 needs for the layer's drawing that OpenGL ES 3.0 does not have
// because there they are always on (point sprites with their coordinates, point sizes written by
// the program).
#pragma once

#include <string>

// The GL's entry points found for the current context (GLEW); where the driver offers the
// framebuffer objects only as OpenGL 2.0's extension, their core names call the extension's
// entry points. False when none can be found.
bool LoadGlEntryPoints();

// What the demo needs of the GL and the window's context lacks, "" when nothing: OpenGL 2.0
// (GLSL 1.10 programs, multitexturing, point sprites) and the framebuffer-object extension for
// every render target. Both named when both are missing, with what the driver offers instead.
std::string MissingGlFeatures();

void EnablePointSprites(bool on);
