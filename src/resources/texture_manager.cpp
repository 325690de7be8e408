// Images come in through DevIL as RGBA bytes and go to the GL with a full mipmap chain; render
// targets are empty RGBA8 textures. Texture names are taken from the GL.
#include "resources/texture_manager.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <IL/il.h>

#include <deque>
#include <map>
#include <set>
#include <vector>

#include "core/log.h"
#include "core/messages.h"
#include "resources/list_files.h"

namespace {

const char kImagesFolder[] = "data/images/";

std::map<std::string, Texture*> textures;
// Every record ever made lives here until the process ends: users keep the pointers that
// GetTexure hands out, and Release only empties the table.
std::deque<Texture> records;
std::set<std::string> targetNames;  // made by CreateTexture: no image file may replace them

// Bound in place of a texture that is not there: one transparent black texel, so a pass that adds
// or blends its texture adds nothing, instead of drawing whatever was bound before.
GLuint fallbackId = 0;

GLuint Fallback() {
  if (fallbackId == 0) {
    const unsigned char texel[4] = {0, 0, 0, 0};
    glGenTextures(1, &fallbackId);
    glBindTexture(GL_TEXTURE_2D, fallbackId);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  }
  return fallbackId;
}

Texture* NewRecord(int width, int height) {
  records.push_back(Texture{height, width, nullptr, 0});
  Texture* texture = &records.back();
  glGenTextures(1, &texture->id);
  return texture;
}

// Decodes one file into an RGBA copy; false (and a log line) when DevIL cannot read it.
bool DecodeImage(const std::string& path, std::vector<unsigned char>* rgba, int* width,
                 int* height) {
  ILuint image = 0;
  ilGenImages(1, &image);
  glEnable(GL_TEXTURE_2D);
  ilBindImage(image);
  if (!ilLoadImage(path.c_str())) {
    LogError(Messages::kLogImageLoad, path.c_str());
    ilBindImage(0);
    ilDeleteImages(1, &image);
    return false;  // 2D texturing stays on, as after every failed load
  }
  *width = ilGetInteger(IL_IMAGE_WIDTH);
  *height = ilGetInteger(IL_IMAGE_HEIGHT);
  rgba->assign(size_t(*width) * size_t(*height) * 4, 0);
  // rows in the order DevIL holds them; the scenes' texture coordinates are made for that order
  ilCopyPixels(0, 0, 0, ILuint(*width), ILuint(*height), 1, IL_RGBA, IL_UNSIGNED_BYTE, rgba->data());
  ilBindImage(0);
  ilDeleteImages(1, &image);
  glDisable(GL_TEXTURE_2D);
  return true;
}

void Upload(const Texture& texture, const std::vector<unsigned char>& rgba) {
  glBindTexture(GL_TEXTURE_2D, texture.id);
  // plain linear minification: the mipmaps are built (and rescale odd sizes) but not sampled
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, texture.width, texture.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, rgba.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

namespace TextureManager {

bool Load() {
  fallbackId = 0;  // made again in this context when first needed
  for (const std::string& name : ListFiles(std::string(kImagesFolder) + "*.*")) {
    const std::string path = kImagesFolder + name;
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    if (!DecodeImage(path, &rgba, &width, &height)) continue;  // left out; its name fails lookups
    Texture* texture = NewRecord(width, height);
    texture->pixels = rgba.data();
    Upload(*texture, rgba);
    texture->pixels = nullptr;  // the copy goes with this scope
    textures[name] = texture;
  }
  return true;
}

bool Bind(const std::string& name, int unit) {
  const auto found = textures.find(name);
  if (found == textures.end()) LogError(Messages::kLogNoBind, name.c_str());
  glActiveTexture(unit >= 0 && unit <= 3 ? GLenum(GL_TEXTURE0 + unit) : GLenum(GL_TEXTURE0));
  glBindTexture(GL_TEXTURE_2D, found == textures.end() ? Fallback() : found->second->id);
  glActiveTexture(GL_TEXTURE0);
  return found != textures.end();
}

Texture* GetTexure(const std::string& name) {
  const auto found = textures.find(name);
  if (found == textures.end()) {
    LogError(Messages::kLogNoTexture, name.c_str());
    return nullptr;
  }
  return found->second;
}

bool CreateTexture(const std::string& name, int width, int height) {
  if (textures.count(name)) return false;
  Texture* texture = NewRecord(width, height);
  glBindTexture(GL_TEXTURE_2D, texture->id);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  textures[name] = texture;
  targetNames.insert(name);
  return true;
}

void Release() {
  textures.clear();
  targetNames.clear();
  fallbackId = 0;  // the context it lives in may go next
}

bool LoadImageFile(const std::string& name, const std::string& path) {
  if (targetNames.count(name)) return false;
  std::vector<unsigned char> rgba;
  int width = 0, height = 0;
  if (!DecodeImage(path, &rgba, &width, &height)) return false;
  const auto found = textures.find(name);
  Texture* texture = found != textures.end() ? found->second : NewRecord(width, height);
  texture->width = width;
  texture->height = height;
  Upload(*texture, rgba);
  textures[name] = texture;
  return true;
}

}  // namespace TextureManager
