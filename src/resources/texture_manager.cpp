// Placeholder until the image loader lands: an empty table.
#include "resources/texture_manager.h"

namespace TextureManager {
bool Load() { return true; }
bool Bind(const std::string&, int) { return false; }
Texture* GetTexure(const std::string&) { return nullptr; }
bool CreateTexture(const std::string&, int, int) { return false; }
void Release() {}
}  // namespace TextureManager
