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

const ShaderProgram* blurX = nullptr;
const ShaderProgram* blurY = nullptr;
const ShaderProgram* radial = nullptr;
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

void Configure(const RenderOptions& options) { fullMipmapRebuilds = !options.leanMipmaps; }

bool Init() {
  CreateTargetTextures();
  if (!InitLayer()) return false;  // each missing program was logged by its lookup

  // all four are looked up (and logged) before the first missing one is reported
  blurX = ShaderManager::Get("blur_x");
  blurY = ShaderManager::Get("blur_y");
  radial = ShaderManager::Get("radial");
  combine = ShaderManager::Get("combine");

  const struct {
    const ShaderProgram* program;
    const char* error;
  } checks[] = {{blurX, Messages::kLogNoBlurX},
                {blurY, Messages::kLogNoBlurY},
                {radial, Messages::kLogNoRadial},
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
RenderTarget RadialBlur(const RenderTarget& source, int numSamples, float exposure, float decay, float density,
                        float weight, float lightX, float lightY) {
  // 1..2. the source, the samples overwriting the target. Every sample lies between its pixel and
  //       a light inside the picture, so the wrap decides only the outer half texel: clamped to
  //       the edge, the software renderer's fast path.
  SetDrawState(0);
  BindForDownsample(source, 512, 288, Wrap::kEdge);
  BindTarget(Targets::k512);

  // 3..4. the program and its quad
  ShaderManager::Use(radial);
  ShaderManager::SetUniform1i(radial, "NUM_SAMPLES", numSamples);
  ShaderManager::SetUniform1f(radial, "exposure", exposure);
  ShaderManager::SetUniform1f(radial, "decay", decay);
  ShaderManager::SetUniform1f(radial, "density", density);
  ShaderManager::SetUniform1f(radial, "weight", weight);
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
