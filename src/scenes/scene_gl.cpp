#include "scenes/scene_gl.h"

#include <GL/glew.h>

#include "core/launch_settings.h"

bool referenceDrawing = false;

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
