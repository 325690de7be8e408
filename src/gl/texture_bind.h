// Binding a texture to a unit for a draw, with its sampling set right there: the filter the draw
// reads it with and what lies beyond its edges. Every bind says both, so no draw depends on what
// an earlier one set on the same texture, and nothing is saved or given back. It does NOT load or
// make textures (TextureManager) or rebuild mipmap chains (the passes that read smaller levels
// rebuild them first).
#pragma once

#include <string>

#include "gl/render_target.h"

struct Texture;

enum class Filter {
  kNearest,         // level 0 alone, texel by texel
  kLinear,          // level 0 alone, linear: a picture read at its own size or magnified
  kMipmapNearest,   // linear within the mipmap level nearest to the shrink
  kMipmapLinear,    // linear within and between the two nearest levels
};

enum class Wrap {
  kRepeat,  // tiles
  kEdge,    // clamped to the edge texels
  kBorder,  // clamped to a black border, as the fixed pipeline's days read the render targets:
            // OpenGL ES has no such clamp, so the GL clamps to the edge and a program that
            // declares "texNBorder" (N the unit) darkens the outer half texel as the border would,
            // with the prelude's BorderWeight(uv, texNBorder)
};

// What a draw hands a program's "texNBorder" for unit N: the bound texture's size in texels
// across and down, and the least weight BorderWeight gives (0.5 for kBorder, 1: no darkening).
const float* UnitBorder(int unit);

// `texture` (null: the stand-in of a missing texture, one transparent black texel) on `unit`
// (0..4) with the filter and wrap given. Leaves unit 0 active.
void BindTexture(int unit, const Texture* texture, Filter filter, Wrap wrap);
// A render target's texture; by default as the passes read targets: level 0, clamped to its edge.
void BindTexture(int unit, const RenderTarget& target, Filter filter = Filter::kLinear, Wrap wrap = Wrap::kEdge);
// An image by name through TextureManager::Bind (a missing one is logged there and its stand-in
// bound); by default as images are loaded: linear, tiled. False when the image is missing.
bool BindImage(int unit, const std::string& name, Filter filter = Filter::kLinear, Wrap wrap = Wrap::kRepeat);

// A texture of `width` x `height` whose level 0 is opaque and every smaller mipmap level
// transparent, in its alpha channel: read with Filter::kMipmapNearest at the same coordinates as
// a picture of that size, its alpha says whether that read stayed on level 0 (1) or fell to a
// smaller level (0), as the GL decides it. Made in the current context; the record is the
// caller's.
Texture MakeLevelProbe(int width, int height);
