// The shared image passes every scene ends its frame with: a separable blur at 256 x 144 (the
// glow), radial light shafts at 512 x 288 and a two-texture combine. It does NOT own textures or
// programs, and leaves the viewport of its last target for the caller to reset.
#pragma once

#include <string>

#include "core/scene.h"

namespace PostProcess {
bool Init();  // creates the target textures, then finds the four programs
void Blur(std::string source, int passes, float scaleX, float scaleY, float alpha);
void RadialBlur(std::string source, int numSamples, float exposure, float decay, float density,
                float weight, float lightX, float lightY);
void Combine(std::string base, std::string overlay, float alpha);

// Takes the switches of the frame's render options: with leanMipmaps off, every down-sample
// rebuilds the whole mipmap chain of its source, also where it reads only level 0 (the drawing
// the leaner rebuild is compared against in the tests).
void Configure(const RenderOptions& options);
}  // namespace PostProcess
