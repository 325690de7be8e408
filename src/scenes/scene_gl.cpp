/*
 * Implements the scenes' shared GL helpers on the fixed pipeline. A frame clears the whole window,
 * then narrows the viewport and scissor to the band. Each whole-viewport quad sets its own draw
 * state, colour and texture before DrawScreenQuad, and no helper restores what it changed.
 */
#include "scenes/scene_gl.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "core/launch_settings.h"
#include "core/window.h"
#include "postprocess/screen_quad.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"

void ClearWholeWindow() {
  const PixelSize window = WindowFramebufferSize();
  glViewport(0, 0, window.width, window.height);
  // The scissor test goes off before the clear, or the clear would stop at the band a previous
  // SetLetterbox left.
  glDisable(GL_SCISSOR_TEST);
  ClearTarget(1.0f);
  // The level-of-detail bias belongs to the active unit's texture environment, so unit 0 must be
  // made active before its bias is reset.
  glActiveTexture(GL_TEXTURE0);
  glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0.0f);  // the passes pick their levels
}

void ClearTarget(float alpha) {
  // glClear leaves depth untouched while the depth mask is off, so writes go on first.
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 0.0f, alpha);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SetLetterbox() {
  // the band of the window the demo really has: the mode's band at the mode's size
  const PixelRect band = WindowBand();
  glViewport(band.x, band.y, band.width, band.height);
  glScissor(band.x, band.y, band.width, band.height);
  glEnable(GL_SCISSOR_TEST);
  // a band smaller than the render targets reads their full-size level, the only one drawn
  glActiveTexture(GL_TEXTURE0);
  glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, BandLodBias(launchSettings, band));
}

void BeginBand() {
  ClearWholeWindow();
  SetLetterbox();
}

void ApplyPlacement(const Placement& placement) {
  // Each call multiplies the current matrix in the placement's order, so the last call acts first
  // on the vertices: translate then rotate spins the object in place, then moves it.
  for (const Placement::Call& call : placement) {
    switch (call.kind) {
      case Placement::Call::kTranslate: glTranslatef(call.x, call.y, call.z); break;
      case Placement::Call::kRotate: glRotatef(call.degrees, call.x, call.y, call.z); break;
      case Placement::Call::kScale: glScalef(call.x, call.y, call.z); break;
    }
  }
}

void LoadPerspective(Camera& camera, float fov) {
  // The angle is stored before gluPerspective reads it back, so later readers of the camera see
  // the projection now in force.
  camera.fov = fov;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void BindTexture(const RenderTarget& target, int unit) { TextureManager::Bind(target.name, unit); }

void DrawTargetQuad(const RenderTarget& source, unsigned state) {
  SetDrawState(state);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  BindTexture(source, 0);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
}

void AddGlow(const RenderTarget& glow, float level) {
  SetDrawState(kBlendAdd | kTextured);
  // The grey colour scales each texel before the (one, one) blend: at 0.5 the glow adds half its
  // value.
  glColor4f(level, level, level, 1.0f);
  BindTexture(glow, 0);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
}

void DrawFlash(float level) {
  SetDrawState(0);
  // Alpha takes `level` too, so the target's alpha also holds the flash.
  glColor4f(level, level, level, level);
  DrawScreenQuad(true, false, 0.0f, 0.0f);
}

void DrawFade(float cover) {
  SetDrawState(kBlendAlpha);
  // With this blend, a cover of 0.25 keeps three quarters of each pixel: 0 x 0.25 + dst x 0.75.
  glColor4f(0.0f, 0.0f, 0.0f, cover);
  DrawScreenQuad(true, false, 0.0f, 0.0f);
}

void DrawThroughTv(const ShaderProgram* tv, const RenderTarget& source, float time, float flash, unsigned state) {
  SetDrawState(state);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  BindTexture(source, 0);
  ShaderManager::Use(tv);
  ShaderManager::SetUniform1f(tv, "time", time);
  ShaderManager::SetUniform1f(tv, "flash", flash);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
  // Returns to the fixed pipeline so the next helper draws without the tv program.
  ShaderManager::Use(nullptr);
}

void FillStaticBuffer(unsigned int* id, unsigned int target, const void* data, size_t bytes) {
  // A non-zero id is refilled in place; a second call replaces its data without making another
  // object.
  if (*id == 0) glGenBuffers(1, id);
  glBindBuffer(target, *id);
  // glBufferData allocates again at `bytes`, so new data may be longer or shorter than before.
  glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
  // With no buffer bound, later client-side array pointers are not read as offsets into this one.
  glBindBuffer(target, 0);
}
