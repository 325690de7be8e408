// One 24-bit depth buffer per size class, shared by every target of that class; each target its
// own framebuffer with its colour texture and the class's depth buffer, attached and checked once
// when it is made. Nothing changes afterwards (targets are never resized or deleted), so a bind
// is a glBindFramebuffer and the viewport: no re-attachment, no status query.
#include "gl/render_target.h"

#include "core/gl_api.h"

#include "core/gl_debug.h"
#include "core/launch_settings.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/pass_timer.h"
#include "gl/draw_state.h"
#include "resources/texture_manager.h"

namespace {

struct SizeClass {
  GLuint depth;
  int width, height;
};

SizeClass fullScreen, fbo512, fbo256;

constexpr int kTargets = int(sizeof Targets::kAll / sizeof Targets::kAll[0]);
// The targets' textures and framebuffers by slot, made once.
Texture* targetTextures[kTargets] = {};
GLuint targetFramebuffers[kTargets] = {};

const SizeClass& Class(TargetSize size) {
  switch (size) {
    case TargetSize::kFull: return fullScreen;
    case TargetSize::k512: return fbo512;
    default: return fbo256;
  }
}

}  // namespace

Texture* RenderTarget::texture() const {
  return slot >= 0 && slot < kTargets ? targetTextures[slot] : nullptr;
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
    glGenRenderbuffers(1, &target->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, target->width,
                             target->height);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

unsigned int CreateTargetFramebuffer(TargetSize size, const Texture* texture) {
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                            texture ? texture->id : 0, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                               Class(size).depth);
  const char* text = FboStatusText(glCheckFramebufferStatus(GL_FRAMEBUFFER));
  if (text) LogError(text, "");
  return framebuffer;
}

void CreateTargetTextures() {
  for (const RenderTarget& target : Targets::kAll) {
    TextureManager::CreateTexture(target.name, TargetWidth(target.size), TargetHeight(target.size));
  }
  // a target the driver cannot render to is reported here, once
  for (const RenderTarget& target : Targets::kAll) {
    targetTextures[target.slot] = TextureManager::GetTexure(target.name);
    targetFramebuffers[target.slot] = CreateTargetFramebuffer(target.size, targetTextures[target.slot]);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void BindTarget(const RenderTarget& target) {
  GlDebug::SetTarget(target.name);
  PassTimer::SetTarget(target.name);
  const SizeClass& sizeClass = Class(target.size);
  glBindFramebuffer(GL_FRAMEBUFFER, target.slot >= 0 && target.slot < kTargets ? targetFramebuffers[target.slot] : 0);
  SetViewport(0, 0, sizeClass.width, sizeClass.height);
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
