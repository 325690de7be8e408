#include "scenes/scene_gl.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "core/launch_settings.h"
#include "postprocess/screen_quad.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"

void LoadPerspective(Camera& camera, float fov) {
  camera.fov = fov;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void DrawThroughTv(const ShaderProgram* tv, const char* source, float time, float flash) {
  TextureManager::Bind(source, 0);
  ShaderManager::Use(tv);
  ShaderManager::SetUniform1f(tv, "time", time);
  ShaderManager::SetUniform1f(tv, "flash", flash);
  DrawScreenQuad(false, true, 0.0f, 0.0f);
  ShaderManager::Use(nullptr);
}

void ClearWholeWindow() {
  glViewport(0, 0, launchSettings.width, launchSettings.height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void SetLetterbox() {
  glViewport(0, launchSettings.letterboxOffset, launchSettings.width, launchSettings.letterboxHeight);
  glScissor(0, launchSettings.letterboxOffset, launchSettings.width, launchSettings.letterboxHeight);
  glEnable(GL_SCISSOR_TEST);
}

void FillStaticBuffer(unsigned int* id, unsigned int target, const void* data, size_t bytes) {
  if (*id == 0) glGenBuffers(1, id);
  glBindBuffer(target, *id);
  glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
  glBindBuffer(target, 0);
}
