// The texture uploads of the fixed pipeline's days that only desktop OpenGL has: a mipmap
// chain the GL utility library builds from a picture whose sides are not powers of two (rescaled
// to the nearest ones), and the levels a texture derives by itself. On OpenGL ES 3.0 the first
// uploads the picture at its own size alone and the second does nothing (a target's levels are
// all made when it is, and rebuilt by whoever reads them).
#pragma once

// Into the texture bound on the active unit, from RGBA bytes of `width` x `height`.
void BuildRescaledMipmaps(int width, int height, const unsigned char* rgba);
// The bound texture's smaller levels kept derived from its level 0 by the GL.
void EnableAutomaticMipmaps();

// The fixed pipeline's 2D texturing switch, as the image loading leaves it (the reference drawing
// inherits it); OpenGL ES 3.0 has no such switch, and there it does nothing.
void SetFixedTexturing2D(bool on);
