#include "scenes/scene_gl.h"

#include <GL/glew.h>

#include <cstring>

#include "core/launch_settings.h"
#include "resources/render_targets.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"

void BindTarget(const char* name) {
  Texture* texture = TextureManager::GetTexure(name);
  if (!texture) return;  // logged by the lookup; drawing goes on into whatever is bound
  if (std::strncmp(name, "FBOFullScreen", 13) == 0) {
    BindFBOFullScreen(texture);
  } else if (std::strncmp(name, "FBO512", 6) == 0) {
    BindFBO512(texture);
  } else {
    BindFBO256(texture);
  }
}

void BindWindowFramebuffer() { glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0); }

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

void UseProgram(const ShaderProgram* program) { glUseProgram(program ? program->program : 0); }

void SetSamplers(const ShaderProgram* program) {
  if (!program) return;
  const int locations[] = {program->tex0, program->tex1, program->tex2, program->tex3, program->tex4};
  for (int unit = 0; unit < 5; ++unit) {
    if (locations[unit] != -1) glUniform1i(locations[unit], unit);
  }
}

namespace {
GLint Location(const ShaderProgram* program, const char* name) {
  return program ? glGetUniformLocation(program->program, name) : -1;
}
}  // namespace

void SetUniform1f(const ShaderProgram* program, const char* name, float value) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform1f(location, value);
}

void SetUniform2f(const ShaderProgram* program, const char* name, float x, float y) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform2f(location, x, y);
}

void SetUniform3f(const ShaderProgram* program, const char* name, float x, float y, float z) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform3f(location, x, y, z);
}

void SetUniform4fv(const ShaderProgram* program, const char* name, const float* values) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform4fv(location, 1, values);
}

void SetUniform1i(const ShaderProgram* program, const char* name, int value) {
  const GLint location = Location(program, name);
  if (location != -1) glUniform1i(location, value);
}
