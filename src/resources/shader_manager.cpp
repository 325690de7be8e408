// Placeholder until the shader loader lands: an empty table.
#include "resources/shader_manager.h"

namespace ShaderManager {
bool Load() { return true; }
ShaderProgram* Get(const std::string&) { return nullptr; }
void Release() {}
}  // namespace ShaderManager
