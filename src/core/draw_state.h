// The fixed-function state a draw needs, set in one call: blending, 2D texturing on unit 0, the
// depth test and depth writes, face culling, and the fixed pipeline (no program in use). A pass
// states what it draws with where it begins instead of relying on what an earlier pass left; a
// pass that draws through a program makes it current after this call. It does NOT touch the
// bound target, the viewport, the scissor test, the colour, line widths or the bound textures:
// each pass sets those itself, next to the draw that needs them.
#pragma once

// Bits of SetDrawState; 0 is blending off, texturing off, no depth test, depth writes on, no
// culling.
inline constexpr unsigned kBlendAdd = 1;       // (one, one): light adds up
inline constexpr unsigned kBlendAlpha = 2;     // (source alpha, one minus source alpha): over what is there
inline constexpr unsigned kBlendAlphaAdd = 3;  // (source alpha, one): light added as much as it is opaque
inline constexpr unsigned kBlendUnder = 4;     // (one minus destination alpha, one minus source alpha)
inline constexpr unsigned kBlendMask = 7;
inline constexpr unsigned kTextured = 1u << 3;      // GL_TEXTURE_2D on
inline constexpr unsigned kDepthTest = 1u << 4;
inline constexpr unsigned kNoDepthWrite = 1u << 5;
inline constexpr unsigned kCullFace = 1u << 6;

void SetDrawState(unsigned bits);
