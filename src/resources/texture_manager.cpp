// Images come in through DevIL as RGBA bytes (resources/image_file.h checks their size first) and
// go to the GL with a full mipmap chain; render targets are empty RGBA8 textures. Texture names
// are taken from the GL.
#include "resources/texture_manager.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <deque>
#include <map>
#include <set>
#include <vector>

#include "core/log.h"
#include "core/messages.h"
#include "resources/image_file.h"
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

// The longest side a texture may have here; the GL is asked once per context.
int MaxTextureSide() {
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  return side > 0 ? int(side) : 2048;  // no answer: a side every GL 2.0 driver still in use takes
}

// Decodes one file into an RGBA copy; false (and one log line naming the file) when it is not a
// picture DevIL can read, or states a size no texture can hold: the decoder never sees those.
bool DecodeImage(const std::string& path, const std::string& name, int maxSide, DecodedImage* image) {
  glEnable(GL_TEXTURE_2D);
  std::vector<uint8_t> bytes;
  bool fileTooLarge = false;
  ImageHeader header;
  ImageDecode result = ImageDecode::kUnreadable;
  if (ReadImageFile(path, &bytes, &fileTooLarge)) {
    result = DecodeImageBytes(bytes.data(), bytes.size(), name, maxSide, image, &header);
  }
  if (fileTooLarge) {
    const std::string subject = path + " (over " + std::to_string(kMaxImageFileBytes >> 20) + " MB)";
    LogError(Messages::kLogImageTooLarge, subject.c_str());
    return false;
  }
  if (result == ImageDecode::kTooLarge) {
    const std::string subject = path + " (" + std::to_string(header.width) + " x " + std::to_string(header.height) +
                                "; a texture here takes at most " + std::to_string(maxSide) + " a side)";
    LogError(Messages::kLogImageTooLarge, subject.c_str());
    return false;
  }
  if (result != ImageDecode::kDecoded) {
    LogError(Messages::kLogImageLoad, path.c_str());
    return false;  // 2D texturing stays on, as after every failed load
  }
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
  const int maxSide = MaxTextureSide();
  for (const std::string& name : ListFiles(std::string(kImagesFolder) + "*.*")) {
    const std::string path = kImagesFolder + name;
    DecodedImage image;
    if (!DecodeImage(path, name, maxSide, &image)) continue;  // left out; its name fails lookups
    Texture* texture = NewRecord(image.width, image.height);
    texture->pixels = image.rgba.data();
    Upload(*texture, image.rgba);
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
  DecodedImage image;
  if (!DecodeImage(path, name, MaxTextureSide(), &image)) return false;
  const auto found = textures.find(name);
  Texture* texture = found != textures.end() ? found->second : NewRecord(image.width, image.height);
  texture->width = image.width;
  texture->height = image.height;
  Upload(*texture, image.rgba);
  textures[name] = texture;
  return true;
}

}  // namespace TextureManager
