// The shared image passes every scene ends its frame with: a separable blur at 256 x 144 (the
// glow), radial light shafts at 512 x 288 and a two-texture combine. It does NOT own textures or
// programs, and leaves the viewport of its last target for the caller to reset.
#pragma once

#include "core/scene.h"
#include "gl/render_target.h"

namespace PostProcess {
bool Init();  // creates the target textures, finds the layer's programs, then the four passes'
// Each pass takes the targets it reads and sets its own state. Blur and RadialBlur return the
// target holding their result; both leave framebuffer 0 bound with the viewport of that target.
// The glow of `source`: down-sampled to 512 x 288 and 256 x 144, then `passes` blur pairs whose
// width grows from 0 to (passes - 1) / passes of the scales. The result is in "FBO256_2".
RenderTarget Blur(const RenderTarget& source, int passes, float scaleX, float scaleY, float alpha);
// Light shafts of `source` towards (lightX, lightY) in its 0..1 texture space, into "FBO512".
RenderTarget RadialBlur(const RenderTarget& source, int numSamples, float exposure, float decay, float density,
                        float weight, float lightX, float lightY);
// `base` and `overlay` (magnified to the viewport, fading at its edges as if black lay beyond
// them) mixed by "combine" over the whole viewport of the bound framebuffer, which the caller
// binds and clears; no blending.
void Combine(const RenderTarget& base, const RenderTarget& overlay, float alpha);

// Takes the switches of the frame's render options: with leanMipmaps off, every down-sample
// rebuilds the whole mipmap chain of its source, also where it reads only level 0 (the drawing
// the leaner rebuild is compared against in the tests).
void Configure(const RenderOptions& options);
}  // namespace PostProcess
