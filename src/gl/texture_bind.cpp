/*
 * Binds textures to units 0..4, setting their filter and wrap on every bind, and records per unit
 * the size and least border weight that UnitBorder hands a program. Each bind path records the
 * border first and leaves unit 0 active. MakeLevelProbe separately builds a mipmapped alpha
 * texture.
 */
#include "gl/texture_bind.h"

#include "core/gl_api.h"

#include <algorithm>
#include <vector>

#include "resources/texture_manager.h"

namespace {

constexpr int kUnits = 5;
// Per unit: the texel width, the texel height and the least border weight, where {1, 1, 1} means
// no darkening.
float unitBorder[kUnits][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};

void RecordBorder(int unit, const Texture* texture, Wrap wrap) {
  if (unit < 0 || unit >= kUnits) return;
  const bool border = wrap == Wrap::kBorder && texture;
  unitBorder[unit][0] = border ? float(texture->width) : 1.0f;
  unitBorder[unit][1] = border ? float(texture->height) : 1.0f;
  // For example, a 256x128 texture with kBorder records {256, 128, 0.5}, while any other wrap or a
  // null texture records {1, 1, 1}.
  unitBorder[unit][2] = border ? 0.5f : 1.0f;
}

// Sets the sampling of the texture bound to the active unit.
void SetSampling(Filter filter, Wrap wrap) {
  const GLint min = filter == Filter::kNearest         ? GL_NEAREST
                    : filter == Filter::kLinear        ? GL_LINEAR
                    : filter == Filter::kMipmapNearest ? GL_LINEAR_MIPMAP_NEAREST
                                                       : GL_LINEAR_MIPMAP_LINEAR;
  // kBorder and kEdge both clamp to the edge here, and the darkening is left to the program.
  const GLint mode = wrap == Wrap::kRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;  // a border: the program's
  // the GL skips a parameter that does not change
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == Filter::kNearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

}  // namespace

const float* UnitBorder(int unit) { return unitBorder[unit >= 0 && unit < kUnits ? unit : 0]; }

void BindTexture(int unit, const Texture* texture, Filter filter, Wrap wrap) {
  RecordBorder(unit, texture, wrap);
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  if (texture) {
    glBindTexture(GL_TEXTURE_2D, texture->id);
    SetSampling(filter, wrap);
  } else {
    TextureManager::Bind("", unit);  // the stand-in, logged as a missing texture without a name
  }
  glActiveTexture(GL_TEXTURE0);
}

void BindTexture(int unit, const RenderTarget& target, Filter filter, Wrap wrap) {
  if (!target.texture()) {
    RecordBorder(unit, nullptr, wrap);
    TextureManager::Bind(target.name, unit);  // logged by name, the stand-in bound
    return;
  }
  BindTexture(unit, target.texture(), filter, wrap);
}

bool BindImage(int unit, const std::string& name, Filter filter, Wrap wrap) {
  const bool found = TextureManager::Bind(name, unit);
  // The texture record is fetched only for a found image with kBorder, because otherwise
  // RecordBorder writes {1, 1, 1}.
  RecordBorder(unit, found && wrap == Wrap::kBorder ? TextureManager::GetTexure(name) : nullptr, wrap);
  glActiveTexture(GLenum(GL_TEXTURE0 + unit));
  SetSampling(filter, wrap);
  glActiveTexture(GL_TEXTURE0);
  return found;
}

Texture MakeLevelProbe(int width, int height) {
  Texture probe{height, width, nullptr, 0};
  glGenTextures(1, &probe.id);
  glBindTexture(GL_TEXTURE_2D, probe.id);
  // One byte per texel set to 255 makes level 0 opaque, and alignment 1 lets odd widths upload
  // without row padding.
  std::vector<unsigned char> texels(size_t(width) * size_t(height), 255);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Each level halves both sides, never below 1, until a 1x1 level is written; for example, 5x3
  // gives 5x3, then 2x1, then 1x1.
  for (int level = 0, w = width, h = height;; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    // Every level from 1 on is zero, and the level-0 buffer is large enough to cover all smaller
    // levels.
    if (level == 1) std::fill(texels.begin(), texels.end(), 0);
    glTexImage2D(GL_TEXTURE_2D, level, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    if (w == 1 && h == 1) break;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  return probe;
}
