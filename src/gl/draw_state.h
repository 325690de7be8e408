// The state a draw needs, set in one call: blending, the depth test and depth writes, face
// culling, which colour channels are written, and no program in use. A pass states what it draws
// with where it begins instead of relying on what an earlier pass left. It does NOT touch the
// bound target, the viewport, the scissor test, the colour, the matrices or the bound textures:
// each pass sets those itself, next to the draw that needs them (the layer's draws name their
// program, matrices and textures themselves).
#pragma once

// Bits of SetDrawState; 0 is blending off, no depth test, depth writes on, no culling, every
// channel written.
inline constexpr unsigned kBlendAdd = 1;       // (one, one): light adds up
inline constexpr unsigned kBlendAlpha = 2;     // (source alpha, one minus source alpha): over what is there
inline constexpr unsigned kBlendAlphaAdd = 3;  // (source alpha, one): light added as much as it is opaque
inline constexpr unsigned kBlendUnder = 4;     // (one minus destination alpha, one minus source alpha)
inline constexpr unsigned kBlendMask = 7;
inline constexpr unsigned kDepthTest = 1u << 4;
inline constexpr unsigned kNoDepthWrite = 1u << 5;
inline constexpr unsigned kCullFace = 1u << 6;  // faces wound clockwise on the screen are not drawn
inline constexpr unsigned kAlphaOnly = 1u << 7;  // only the alpha channel is written

void SetDrawState(unsigned bits);

// glViewport, remembered: the layer's lines are cut to the viewport's pixels without asking the GL.
// Every viewport the engine sets goes through this.
void SetViewport(int x, int y, int width, int height);
struct ViewportRect {
  int x, y, width, height;
};
const ViewportRect& CurrentViewport();  // the last SetViewport's; 0, 0, 1, 1 before any
