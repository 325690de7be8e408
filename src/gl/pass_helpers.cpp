/*
 * Frame and quad helpers built on SetViewport, SetDrawState, SetColour, BindTexture and
 * DrawScreenQuad. BeginBand clears the whole window with the scissor test off, and only then
 * confines the viewport and scissor to the band, so the borders are cleared to black.
 */
#include "gl/pass_helpers.h"

#include "core/gl_api.h"

#include "core/window.h"
#include "gl/draw_state.h"
#include "gl/matrices.h"
#include "gl/programs.h"
#include "gl/screen_quad.h"
#include "gl/texture_bind.h"
#include "resources/shader_manager.h"

void ClearWholeWindow() {
  const PixelSize window = WindowFramebufferSize();
  SetViewport(0, 0, window.width, window.height);
  // glClear honours the scissor test; left on, it would clear only the last scissor rectangle.
  glDisable(GL_SCISSOR_TEST);
  ClearTarget(1.0f);
}

void ClearTarget(float alpha) {
  // glClear also honours the depth and colour write masks, which an earlier draw state may have
  // turned off.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, alpha);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SetLetterbox() {
  // the band of the window the demo really has: the mode's band at the mode's size
  const PixelRect band = WindowBand();
  SetViewport(band.x, band.y, band.width, band.height);
  glScissor(band.x, band.y, band.width, band.height);
  glEnable(GL_SCISSOR_TEST);
}

void BeginBand() {
  ClearWholeWindow();
  SetLetterbox();
}

void DrawTargetQuad(const RenderTarget& source, unsigned state) {
  SetDrawState(state);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  BindTexture(0, source);
  DrawScreenQuad(TexturedProgram(), false, true);
}

void AddGlow(const RenderTarget& glow, float level) {
  SetDrawState(kBlendAdd);
  // The grey colour scales the glow, so level 0.5 adds it at half brightness.
  SetColour(level, level, level, 1.0f);
  BindTexture(0, glow, Filter::kLinear, Wrap::kBorder);
  DrawScreenQuad(TexturedProgram(), false, true);
}

void DrawFlash(float level) {
  SetDrawState(0);
  SetColour(level, level, level, level);
  DrawScreenQuad(FlatProgram(), true, false);
}

void DrawFade(float cover) {
  SetDrawState(kBlendAlpha);
  SetColour(0.0f, 0.0f, 0.0f, cover);
  DrawScreenQuad(FlatProgram(), true, false);
}

void DrawThroughTv(const ShaderProgram* tv, const RenderTarget& source, float time, float flash, unsigned state) {
  SetDrawState(state);
  SetColour(1.0f, 1.0f, 1.0f, 1.0f);
  // the band's own size: level 0; the colour fringes reach past the sides, into the border
  BindTexture(0, source, Filter::kLinear, Wrap::kBorder);
  // Without a usable program, the picture is drawn with the textured program in white, with the
  // same flags and no uniforms set.
  if (!ShaderManager::Usable(tv)) {
    DrawScreenQuad(TexturedProgram(), false, true);
    return;
  }
  ShaderManager::Use(tv);
  ShaderManager::SetUniform1f(tv, "time", time);
  ShaderManager::SetUniform1f(tv, "flash", flash);
  DrawScreenQuad(tv, false, true);
}
