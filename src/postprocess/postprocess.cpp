// The passes draw screen quads between named targets. Each pass sets the state it needs where it
// begins and leaves the default framebuffer bound with the viewport of its last target.
#include "postprocess/postprocess.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/draw_state.h"
#include "core/log.h"
#include "core/messages.h"
#include "postprocess/screen_quad.h"
#include "resources/render_targets.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"

namespace {

bool fullMipmapRebuilds = false;  // the render options' leanMipmaps switched off

const ShaderProgram* blurX = nullptr;
const ShaderProgram* blurY = nullptr;
const ShaderProgram* radial = nullptr;
const ShaderProgram* combine = nullptr;

// Binds a target texture to unit 0 for a pass that draws it into a smaller viewport of `width` x
// `height`. Drawing into a texture through a framebuffer updates level 0 only. The targets filter
// with GL_LINEAR_MIPMAP_NEAREST, which reads the level nearest to log2 of the shrink: level 0 up
// to a shrink of the square root of two, then level 1 up to twice that, and so on. Only the levels
// up to one beyond the one read are rebuilt from level 0. Where level 0 alone is read, nothing is
// rebuilt and the texture filters plainly linear until EndDownsample: the same texels, without a
// level of detail worked out for every fetch (the light shafts take a hundred a pixel). The limit
// keeps a margin below the square root of two for the driver's rounding.
// Returns whether the filter was changed.
bool BeginDownsample(const std::string& name, int width, int height) {
  if (!TextureManager::Bind(name, 0)) return false;
  if (fullMipmapRebuilds) {
    glGenerateMipmapEXT(GL_TEXTURE_2D);
    return false;
  }
  const Texture* texture = TextureManager::GetTexure(name);
  const float shrink = std::max(float(texture->width) / float(width), float(texture->height) / float(height));
  constexpr float kLevelZeroOnly = 1.3f;
  if (shrink <= kLevelZeroOnly) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return true;
  }
  const int levelRead = int(std::floor(std::log2(shrink) + 0.5f));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levelRead + 1);
  glGenerateMipmapEXT(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);  // the GL's default
  return false;
}

// Gives a texture BeginDownsample set to plain linear filtering its targets' filter back.
void EndDownsample(const std::string& name, bool filterChanged) {
  if (!filterChanged) return;
  TextureManager::Bind(name, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
}

// Target textures a pass reads at level 0 alone filter plainly linear (on) or as all targets do
// (off). Leaves the last of them bound to unit 0.
void SetPlainFilter(std::initializer_list<const char*> names, bool on) {
  for (const char* name : names) {
    if (TextureManager::Bind(name, 0)) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, on ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    }
  }
}

// Wrap mode on both axes of the texture bound to unit 0.
void SetWrap(GLint mode) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

}  // namespace

namespace PostProcess {

void Configure(const RenderOptions& options) { fullMipmapRebuilds = !options.leanMipmaps; }

bool Init() {
  CreateTargetTextures();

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
RenderTarget Blur(std::string source, int passes, float scaleX, float scaleY, float alpha) {
  // 1. plain textured copies in white, nothing blended
  SetDrawState(kTextured);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

  // 2..3. down-sample the picture to 512 x 288, then to 256 x 144
  bool plain = BeginDownsample(source, 512, 288);
  BindTarget(Targets::k512);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
  UnbindTarget();
  EndDownsample(source, plain);

  plain = BeginDownsample(Targets::k512.name, 256, 144);
  BindTarget(Targets::k256);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
  UnbindTarget();
  EndDownsample(Targets::k512.name, plain);

  // 4. ping-pong between "FBO256" and "FBO256_2"; the blur widens over the passes from 0. Both are
  //    read at their own size, level 0 alone, so they filter plainly linear meanwhile.
  const bool plainPingPong = passes > 0 && !fullMipmapRebuilds;
  if (plainPingPong) SetPlainFilter({Targets::k256.name, Targets::k256_2.name}, true);
  for (int i = 0; i < passes; ++i) {
    const float f = float(i) / float(passes);

    TextureManager::Bind(Targets::k256.name, 0);
    BindTarget(Targets::k256_2);
    ShaderManager::Use(blurX);
    ShaderManager::SetUniform1f(blurX, "blurscale", f * scaleX);
    ShaderManager::SetUniform1f(blurX, "bluralpha", alpha);
    DrawScreenQuad(false, true, 0.0f, 0.0f);
    ShaderManager::Use(nullptr);
    UnbindTarget();

    TextureManager::Bind(Targets::k256_2.name, 0);
    BindTarget(Targets::k256);
    ShaderManager::Use(blurY);
    ShaderManager::SetUniform1f(blurY, "blurscale", f * scaleY);
    ShaderManager::SetUniform1f(blurY, "bluralpha", alpha);
    DrawScreenQuad(false, true, 0.0f, 0.0f);
    ShaderManager::Use(nullptr);
    UnbindTarget();
  }
  if (plainPingPong) SetPlainFilter({Targets::k256.name, Targets::k256_2.name}, false);
  return Targets::k256_2;  // the last horizontal pass: every caller's glow
}

// --- Light shafts ---
RenderTarget RadialBlur(std::string source, int numSamples, float exposure, float decay, float density,
                        float weight, float lightX, float lightY) {
  // 1..2. the source, the samples overwriting the target
  SetDrawState(kTextured);
  const bool plain = BeginDownsample(source, 512, 288);
  // Every sample lies between its pixel and a light inside the picture, so the wrap mode decides
  // only the outer half texel. Clamped to the edge, the software renderer fetches the eight-bit
  // texels along a fast path that the targets' legacy clamp (which blends in the border) leaves.
  SetWrap(GL_CLAMP_TO_EDGE);
  BindTarget(Targets::k512);

  // 3..4. the program and its quad
  ShaderManager::Use(radial);
  ShaderManager::SetUniform1i(radial, "NUM_SAMPLES", numSamples);
  ShaderManager::SetUniform1f(radial, "exposure", exposure);
  ShaderManager::SetUniform1f(radial, "decay", decay);
  ShaderManager::SetUniform1f(radial, "density", density);
  ShaderManager::SetUniform1f(radial, "weight", weight);
  ShaderManager::SetUniform2f(radial, "lightPositionOnScreen", lightX, lightY);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
  ShaderManager::Use(nullptr);
  UnbindTarget();
  SetWrap(GL_CLAMP);  // the source is still bound to unit 0
  EndDownsample(source, plain);
  return Targets::k512;
}

// --- Combine ---
void Combine(std::string base, std::string overlay, float alpha) {
  // the two pictures mixed by the program, overwriting what the bound target holds
  SetDrawState(kTextured);
  ShaderManager::Use(combine);
  ShaderManager::SetSamplers(combine);
  ShaderManager::SetUniform1f(combine, "bluralpha", alpha);
  TextureManager::Bind(base, 0);
  TextureManager::Bind(overlay, 1);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
  ShaderManager::Use(nullptr);
}

}  // namespace PostProcess
