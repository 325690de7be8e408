// The passes draw screen quads between targets. Each pass sets the state it needs where it
// begins and leaves the default framebuffer bound with the viewport of its last target.
#include "postprocess/postprocess.h"

#include "core/gl_api.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/log.h"
#include "core/messages.h"
#include "core/pass_timer.h"
#include "gl/draw_state.h"
#include "gl/matrices.h"
#include "gl/programs.h"
#include "gl/render_target.h"
#include "gl/screen_quad.h"
#include "gl/texture_bind.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"

namespace {

bool fullMipmapRebuilds = false;  // the render options' leanMipmaps switched off
bool twoLevelShafts = true;       // the render options' twoLevelShafts

const ShaderProgram* blurX = nullptr;
const ShaderProgram* blurY = nullptr;
const ShaderProgram* radial = nullptr;
const ShaderProgram* radialFar = nullptr;
const ShaderProgram* combine = nullptr;

// The frame-cost bench counts a mipmap rebuild as a pass of its own.
void TimeRebuildApart(const RenderTarget& target) {
  if (PassTimer::Running()) PassTimer::SetTarget((std::string("mipmaps of ") + target.name).c_str());
}

// Binds a target's texture to unit 0 for a pass that draws it into a smaller viewport of `width`
// x `height`, with the filter that reads it. Drawing into a texture through a framebuffer updates
// level 0 only. A mipmapped read takes the level nearest to log2 of the shrink: level 0 up to a
// shrink of the square root of two, then level 1 up to twice that, and so on. Only the levels up
// to one beyond the one read are rebuilt from level 0. Where level 0 alone is read, nothing is
// rebuilt and the texture is read plainly linear: the same texels, without a level of detail
// worked out for every fetch (the light shafts take a hundred a pixel). The limit keeps a margin
// below the square root of two for the driver's rounding. Beyond its edges the picture is read as
// `wrap` says.
void BindForDownsample(const RenderTarget& source, int width, int height, Wrap wrap) {
  const Texture* texture = source.texture();
  if (!texture) {
    BindTexture(0, source);  // the stand-in, logged
    return;
  }
  if (fullMipmapRebuilds) {
    BindTexture(0, source, Filter::kMipmapNearest, wrap);
    TimeRebuildApart(source);
    glGenerateMipmap(GL_TEXTURE_2D);
    return;
  }
  const float shrink = std::max(float(texture->width) / float(width), float(texture->height) / float(height));
  constexpr float kLevelZeroOnly = 1.3f;
  if (shrink <= kLevelZeroOnly) {
    BindTexture(0, source, Filter::kLinear, wrap);
    return;
  }
  BindTexture(0, source, Filter::kMipmapNearest, wrap);
  const int levelRead = int(std::floor(std::log2(shrink) + 0.5f));
  TimeRebuildApart(source);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levelRead + 1);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);  // the GL's default
}

// One plain copy of `source` into `target`, in white, nothing blended.
void Downsample(const RenderTarget& source, const RenderTarget& target) {
  BindForDownsample(source, TargetWidth(target.size), TargetHeight(target.size), Wrap::kBorder);
  BindTarget(target);
  DrawScreenQuad(TexturedProgram(), false, true);
  UnbindTarget();
}

}  // namespace

namespace PostProcess {

void Configure(const RenderOptions& options) {
  fullMipmapRebuilds = !options.leanMipmaps;
  twoLevelShafts = options.twoLevelShafts;
}

bool Init() {
  CreateTargetTextures();
  if (!InitLayer()) return false;  // each missing program was logged by its lookup

  // all four are looked up (and logged) before the first missing one is reported
  blurX = ShaderManager::Get("blur_x");
  blurY = ShaderManager::Get("blur_y");
  radial = ShaderManager::Get("radial");
  radialFar = ShaderManager::Get("radial_far");
  combine = ShaderManager::Get("combine");

  const struct {
    const ShaderProgram* program;
    const char* error;
  } checks[] = {{blurX, Messages::kLogNoBlurX},
                {blurY, Messages::kLogNoBlurY},
                {radial, Messages::kLogNoRadial},
                {radialFar, Messages::kLogNoRadial},
                {combine, Messages::kLogNoCombine}};
  for (const auto& check : checks) {
    if (!check.program) {
      LogError(check.error, nullptr);  // no subject: the line reads "(null)" there
      return false;
    }
  }
  return true;
}

// --- Glow ---
RenderTarget Blur(const RenderTarget& source, int passes, float scaleX, float scaleY, float alpha) {
  // 1. plain copies in white, nothing blended
  SetDrawState(0);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);

  // 2..3. down-sample the picture to 512 x 288, then to 256 x 144
  Downsample(source, Targets::k512);
  Downsample(Targets::k512, Targets::k256);

  // 4. ping-pong between "FBO256" and "FBO256_2"; the blur widens over the passes from 0. Both are
  //    read at their own size, level 0 alone, clamped to their edge texels: the blur programs give
  //    the edge the darkening of a black border themselves.
  for (int i = 0; i < passes; ++i) {
    const float f = float(i) / float(passes);

    BindTexture(0, Targets::k256, Filter::kLinear, Wrap::kEdge);
    BindTarget(Targets::k256_2);
    ShaderManager::Use(blurX);
    ShaderManager::SetUniform1f(blurX, "blurscale", f * scaleX);
    ShaderManager::SetUniform1f(blurX, "bluralpha", alpha);
    DrawScreenQuad(blurX, false, true);
    UnbindTarget();

    BindTexture(0, Targets::k256_2, Filter::kLinear, Wrap::kEdge);
    BindTarget(Targets::k256);
    ShaderManager::Use(blurY);
    ShaderManager::SetUniform1f(blurY, "blurscale", f * scaleY);
    ShaderManager::SetUniform1f(blurY, "bluralpha", alpha);
    DrawScreenQuad(blurY, false, true);
    UnbindTarget();
  }
  return Targets::k256_2;  // the last horizontal pass: every caller's glow
}

// --- Light shafts ---

namespace {

// The samples a pixel takes at each of the two levels of a shaft: the square root of its
// samples where that is whole, at least 4; 0 where the shaft is summed in one pass: few samples,
// a decay (the far level's weights stand for its spacing, not for a decay), or a density that
// reaches the light or beyond it (no stride towards the light covers that).
int TwoLevelSamples(int numSamples, float decay, float density) {
  if (!twoLevelShafts || decay != 1.0f || !(density > 0.0f && density < 1.0f)) return 0;
  const int root = int(std::lround(std::sqrt(double(std::max(numSamples, 0)))));
  return root >= 4 && root * root == numSamples ? root : 0;
}

// The far level into "FBO512_2", from the source bound on unit 0: n samples a pixel, the k-th at
// stride^k of its distance from the light, the stride being what the near level's n samples,
// `spacing` of the way apart, fill (program "radial_far").
void FarLevel(int numSamples, int n, double stride, double spacing, float density, float lightX, float lightY) {
  // the level of detail the one-level pass gives a sample nearer the light by a factor f is that
  // of the pixel plus log2 f: the near samples sharing a far one differ by their own factors
  double bias = 0;
  for (int i = 1; i <= n; ++i) bias += std::log2(1.0 - i * spacing);
  BindTarget(Targets::k512_2);
  ShaderManager::Use(radialFar);
  ShaderManager::SetUniform1i(radialFar, "NUM_SAMPLES", n);
  ShaderManager::SetUniform1f(radialFar, "stride", float(stride));
  ShaderManager::SetUniform1f(radialFar, "spacing", float(spacing));
  ShaderManager::SetUniform1f(radialFar, "evenSpacing", density / float(numSamples));
  ShaderManager::SetUniform1f(radialFar, "nearCentre", float(1.0 - spacing * (n + 1) / 2.0));
  ShaderManager::SetUniform1f(radialFar, "lodBias", float(bias / n));
  ShaderManager::SetUniform2f(radialFar, "lightPositionOnScreen", lightX, lightY);
  DrawScreenQuad(radialFar, false, true);
  UnbindTarget();
}

}  // namespace

RenderTarget RadialBlur(const RenderTarget& source, int numSamples, float exposure, float decay, float density,
                        float weight, float lightX, float lightY) {
  // 1. the source. Every sample lies between its pixel and a light inside the picture, so the
  //    wrap decides only the outer half texel: clamped to the edge, the software renderer's fast
  //    path.
  SetDrawState(0);
  BindForDownsample(source, 512, 288, Wrap::kEdge);

  // A hundred samples a pixel make this the dearest pass of a frame on a software renderer, so
  // a shaft of n x n samples is summed in two levels of n, 2 n fetches a pixel: the far level
  // (FarLevel) reads the source along each ray into "FBO512_2", and the "radial" pass below reads
  // n evenly spaced samples of that picture instead of n x n of the source, each standing for n.
  int samples = numSamples;
  float shaftDensity = density, shaftWeight = weight;
  const int n = TwoLevelSamples(numSamples, decay, density);
  if (n > 0) {
    const double stride = std::pow(1.0 - double(density), 1.0 / double(n));
    const double spacing = (1.0 - stride) / double(n);
    FarLevel(numSamples, n, stride, spacing, density, lightX, lightY);
    BindTexture(0, Targets::k512_2, Filter::kLinear, Wrap::kEdge);
    samples = n;
    shaftDensity = float(1.0 - stride);
    shaftWeight = weight * float(numSamples) / float(n);
  }

  // 2..4. the target, the program and its quad, the samples overwriting the target
  BindTarget(Targets::k512);
  ShaderManager::Use(radial);
  ShaderManager::SetUniform1i(radial, "NUM_SAMPLES", samples);
  ShaderManager::SetUniform1f(radial, "exposure", exposure);
  ShaderManager::SetUniform1f(radial, "decay", decay);
  ShaderManager::SetUniform1f(radial, "density", shaftDensity);
  ShaderManager::SetUniform1f(radial, "weight", shaftWeight);
  ShaderManager::SetUniform2f(radial, "lightPositionOnScreen", lightX, lightY);
  DrawScreenQuad(radial, false, true);
  UnbindTarget();
  return Targets::k512;
}

// --- Combine ---
void Combine(const RenderTarget& base, const RenderTarget& overlay, float alpha) {
  // the two pictures mixed by the program, overwriting what the bound target holds; both are
  // read at the picture's size or magnified: level 0 alone
  SetDrawState(0);
  BindTexture(0, base, Filter::kLinear, Wrap::kBorder);
  BindTexture(1, overlay, Filter::kLinear, Wrap::kBorder);
  ShaderManager::Use(combine);
  ShaderManager::SetSamplers(combine);
  ShaderManager::SetUniform1f(combine, "bluralpha", alpha);
  DrawScreenQuad(combine, false, true);
}

}  // namespace PostProcess
