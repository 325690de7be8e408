// Images come in through DevIL as RGBA bytes (resources/image_file.h checks their size first) and
// go to the GL with a full mipmap chain; render targets are empty RGBA8 textures. Texture names
// are taken from the GL.
#include "resources/texture_manager.h"

#include "core/gl_api.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/messages.h"
#include "resources/image_decoding.h"
#include "resources/image_file.h"
#include "resources/list_files.h"
#include "resources/texture_upload_desktop_only.h"

namespace {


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

ImageDecoder decoder;

// The longest side a texture may have here; the GL is asked once per context.
int MaxTextureSide() {
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  return side > 0 ? int(side) : kSideEveryDriverTakes;  // no answer: a side every driver takes
}

void Upload(const Texture& texture, const DecodedEntry& entry) {
  glBindTexture(GL_TEXTURE_2D, texture.id);
  // A mipmapped filter while the levels go in: a driver that sees level 0 arrive under a plain
  // filter makes room for that level alone, and copies everything again when the next arrives.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // GLU builds the chain where it rescales: sides that are not powers of two
  const bool built = !entry.smaller.empty() || (texture.width == 1 && texture.height == 1);
  if (!built) {
    BuildRescaledMipmaps(texture.width, texture.height, entry.image.rgba.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 entry.image.rgba.data());
    int width = texture.width, height = texture.height;
    for (size_t level = 0; level < entry.smaller.size(); ++level) {
      width = std::max(1, width / 2);
      height = std::max(1, height / 2);
      glTexImage2D(GL_TEXTURE_2D, GLint(level + 1), GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   entry.smaller[level].data());
    }
  }
  // plain linear minification: the mipmaps are built (and rescale odd sizes) but not sampled
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace

namespace TextureManager {

void StartDecoding() {
  if (decoder.Running()) return;
  decoder.Start();
  // DevIL shuts itself down at exit, in a handler each ilInit registers: a start-up that fails
  // while the thread decodes stops it first (exit handlers run the last registered first)
  std::atexit([] { decoder.Stop(); });
}

bool Load() {
  fallbackId = 0;
  Fallback();  // made in this context now, so that a frame binding a missing texture makes none
  StartDecoding();
  const int maxSide = MaxTextureSide();
  decoder.SetMaxSide(maxSide);
  for (size_t i = 0; i < decoder.Names().size(); ++i) {
    const std::string& name = decoder.Names()[i];
    const std::string path = kImagesFolder + name;
    SetFixedTexturing2D(true);  // on while an image loads, off again after each one that loaded
    DecodedEntry entry = decoder.Take(i);
    if (!ImageDecoded(path, &entry, maxSide)) continue;  // left out, 2D texturing still on; its name fails lookups
    SetFixedTexturing2D(false);
    Texture* texture = NewRecord(entry.image.width, entry.image.height);
    texture->pixels = const_cast<unsigned char*>(entry.image.rgba.data());
    Upload(*texture, entry);
    texture->pixels = nullptr;  // the copy goes with this scope
    textures[name] = texture;
  }
  decoder.Stop();  // DevIL is free for others again
  ReturnFreedMemory();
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
  // every read sets its own sampling when it binds a target (gl/texture_bind.h); clamped to the
  // edge until then
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Every level made here, empty, then automatic mipmaps on: the same empty chain GL_GENERATE_MIPMAP
  // would derive from the empty level 0, without a mipmap pass the software renderer first has to
  // build a program for. Drawing into a target never regenerates its levels.
  for (int level = 0, w = width, h = height;; ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (w == 1 && h == 1) break;
  }
  EnableAutomaticMipmaps();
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

bool LoadImageFile(const std::string& name, const std::string& path, std::string* why) {
  if (why) why->clear();
  if (targetNames.count(name)) return false;
  const int maxSide = MaxTextureSide();
  SetFixedTexturing2D(true);  // on while an image loads, off again once it loaded
  DecodedEntry entry = DecodeFile(path, name, maxSide);
  if (why) *why = entry.readError;
  if (!ImageDecoded(path, &entry, maxSide)) return false;
  SetFixedTexturing2D(false);
  const auto found = textures.find(name);
  Texture* texture = found != textures.end() ? found->second : NewRecord(entry.image.width, entry.image.height);
  texture->width = entry.image.width;
  texture->height = entry.image.height;
  Upload(*texture, entry);
  textures[name] = texture;
  return true;
}

}  // namespace TextureManager
