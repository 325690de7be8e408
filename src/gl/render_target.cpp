// Three framebuffers, one per size class, each with its own 24-bit depth buffer shared by every
// texture of that class. The colour attachment is made again on every bind.
#include "gl/render_target.h"

#include "core/gl_api.h"

#include "core/gl_debug.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/pass_timer.h"
#include "resources/texture_manager.h"

namespace {

struct SizeClass {
  GLuint framebuffer;
  GLuint depth;
  int width, height;
};

SizeClass fullScreen, fbo512, fbo256;

// The targets' textures by slot, found once when they are made.
Texture* targetTextures[sizeof Targets::kAll / sizeof Targets::kAll[0]] = {};

const SizeClass& Class(TargetSize size) {
  switch (size) {
    case TargetSize::kFull: return fullScreen;
    case TargetSize::k512: return fbo512;
    default: return fbo256;
  }
}

void Bind(const SizeClass& target, Texture* texture) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                            texture ? texture->id : 0, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                               target.depth);
  CheckFBOStatus();
  glViewport(0, 0, target.width, target.height);
}

}  // namespace

Texture* RenderTarget::texture() const {
  constexpr int kSlots = int(sizeof targetTextures / sizeof targetTextures[0]);
  return slot >= 0 && slot < kSlots ? targetTextures[slot] : nullptr;
}

int TargetWidth(TargetSize size) {
  // the full class is the picture band, so a full-screen target maps 1:1 onto the letterbox
  return size == TargetSize::kFull ? launchSettings.width : size == TargetSize::k512 ? 512 : 256;
}

int TargetHeight(TargetSize size) {
  return size == TargetSize::kFull ? launchSettings.letterboxHeight : size == TargetSize::k512 ? 288 : 144;
}

bool CreateFBOs() {
  fullScreen.width = TargetWidth(TargetSize::kFull);
  fullScreen.height = TargetHeight(TargetSize::kFull);
  fbo512.width = 512;
  fbo512.height = 288;
  fbo256.width = 256;
  fbo256.height = 144;

  for (SizeClass* target : {&fullScreen, &fbo512, &fbo256}) {
    glGenFramebuffers(1, &target->framebuffer);
  }
  for (SizeClass* target : {&fullScreen, &fbo512, &fbo256}) {
    glGenRenderbuffers(1, &target->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target->width,
                             target->height);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

void CreateTargetTextures() {
  for (const RenderTarget& target : Targets::kAll) {
    TextureManager::CreateTexture(target.name, TargetWidth(target.size), TargetHeight(target.size));
  }
  // one bind each, so that a target the driver cannot render to is reported at start-up
  for (const RenderTarget& target : Targets::kAll) {
    targetTextures[target.slot] = TextureManager::GetTexure(target.name);
    Bind(Class(target.size), targetTextures[target.slot]);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void BindFBOFullScreen(Texture* texture) { Bind(fullScreen, texture); }
void BindFBO512(Texture* texture) { Bind(fbo512, texture); }
void BindFBO256(Texture* texture) { Bind(fbo256, texture); }

void BindTarget(const RenderTarget& target) {
  GlDebug::SetTarget(target.name);
  PassTimer::SetTarget(target.name);
  Bind(Class(target.size), target.texture());
}

void UnbindTarget() {
  GlDebug::SetTarget(nullptr);
  PassTimer::SetTarget(nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool ReadTexturePixels(const Texture& texture, std::vector<unsigned char>* rgba) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    rgba->resize(size_t(texture.width) * size_t(texture.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, texture.width, texture.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  return complete;
}

const char* FboStatusText(unsigned int status) {
  switch (status) {
    case GL_FRAMEBUFFER_COMPLETE: return nullptr;
    case 0x8CD6: return Messages::kLogFboAttachment;
    case 0x8CD7: return Messages::kLogFboMissing;
    case 0x8CD9: return Messages::kLogFboDimensions;
    case 0x8CDA: return Messages::kLogFboFormats;
    case 0x8CDB: return Messages::kLogFboDrawBuffer;
    case 0x8CDC: return Messages::kLogFboReadBuffer;
    case 0x8CDD: return Messages::kLogFboUnsupported;
    default: return Messages::kLogFboOther;
  }
}

void CheckFBOStatus() {
  const char* text = FboStatusText(glCheckFramebufferStatus(GL_FRAMEBUFFER));
  if (text) LogError(text, "");
}
