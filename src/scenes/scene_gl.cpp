#include "scenes/scene_gl.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "core/launch_settings.h"
#include "core/window.h"
#include "postprocess/screen_quad.h"
#include "resources/render_targets.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"

bool referenceDrawing = false;

void LoadPerspective(Camera& camera, float fov) {
  camera.fov = fov;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void DrawThroughTv(const ShaderProgram* tv, const char* source, float time, float flash) {
  const int filter = BeginLevelZeroRead(source, 0);  // the band's own size
  ShaderManager::Use(tv);
  ShaderManager::SetUniform1f(tv, "time", time);
  ShaderManager::SetUniform1f(tv, "flash", flash);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
  ShaderManager::Use(nullptr);
  EndLevelZeroRead(0, filter);
}

void ClearWholeWindow() {
  const PixelSize window = WindowFramebufferSize();
  glViewport(0, 0, window.width, window.height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0);
  glTexEnvf(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, 0.0f);  // the passes pick their levels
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

void FillStaticBuffer(unsigned int* id, unsigned int target, const void* data, size_t bytes) {
  if (*id == 0) glGenBuffers(1, id);
  glBindBuffer(target, *id);
  glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
  glBindBuffer(target, 0);
}
