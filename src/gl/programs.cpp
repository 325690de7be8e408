/*
 * Five program pointers, looked up by name once per context. The getters return null before
 * InitLayer, or for a program the shader manager did not find.
 */
#include "gl/programs.h"

#include "gl/vertex_stream.h"
#include "resources/shader_manager.h"

namespace {

const ShaderProgram* flat = nullptr;
const ShaderProgram* textured = nullptr;
const ShaderProgram* sprite = nullptr;
const ShaderProgram* line = nullptr;
const ShaderProgram* texturedLine = nullptr;

}  // namespace

bool InitLayer() {
  // The old buffers are forgotten before new ones are made, so a new context starts afresh.
  ForgetStreamBuffers();
  MakeStreamBuffers();
  flat = ShaderManager::Get("flat");
  textured = ShaderManager::Get("textured");
  sprite = ShaderManager::Get("sprite");
  line = ShaderManager::Get("line");
  texturedLine = ShaderManager::Get("line_textured");
  // All five lookups run before this check, so each program is looked up even when an earlier one
  // is missing.
  return flat && textured && sprite && line && texturedLine;
}

const ShaderProgram* FlatProgram() { return flat; }
const ShaderProgram* TexturedProgram() { return textured; }
const ShaderProgram* SpriteProgram() { return sprite; }
const ShaderProgram* LineProgram() { return line; }
const ShaderProgram* TexturedLineProgram() { return texturedLine; }
