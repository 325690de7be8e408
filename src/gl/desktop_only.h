// The few switches OpenGL 2.0 needs for the layer's drawing that OpenGL ES 3.0 does not have
// because there they are always on: point sprites with their coordinates, and point sizes written
// by the program. A build for OpenGL ES leaves this file's calls out.
#pragma once

void EnablePointSprites(bool on);
