// Off-screen render targets: the named colour textures drawn into, each with a framebuffer of its
// own, and one depth buffer per size class (the picture band, 512 x 288, 256 x 144) they share.
// A target is a small handle that finds its texture without a name look-up; binding it also sets
// the viewport to its class's size. It does NOT clear anything: callers clear what they use.
// Drawing into a target updates its level 0 only; whoever reads a target smaller than its size
// (a smaller mipmap level) rebuilds the chain first with glGenerateMipmap, as the
// post-processing down-samples do.
#pragma once

#include <vector>

struct Texture;

// --- The named targets ---
enum class TargetSize { kFull, k512, k256 };  // the picture band, 512 x 288, 256 x 144

struct RenderTarget {
  const char* name;  // its texture's name in the TextureManager
  TargetSize size;
  int slot;          // its place in Targets::kAll

  // The target's texture, found when the targets were made; null before, or where the
  // TextureManager could not make it.
  Texture* texture() const;
  bool operator==(const RenderTarget& other) const { return slot == other.slot; }
};

namespace Targets {
inline constexpr RenderTarget k256{"FBO256", TargetSize::k256, 0};
inline constexpr RenderTarget k256_2{"FBO256_2", TargetSize::k256, 1};
inline constexpr RenderTarget k256_3{"FBO256_3", TargetSize::k256, 2};
inline constexpr RenderTarget k512{"FBO512", TargetSize::k512, 3};
inline constexpr RenderTarget kFullScreen{"FBOFullScreen", TargetSize::kFull, 4};
inline constexpr RenderTarget kFullScreen2{"FBOFullScreen_2", TargetSize::kFull, 5};
inline constexpr RenderTarget kFullScreen3{"FBOFullScreen_3", TargetSize::kFull, 6};
// In the order they are created.
inline constexpr RenderTarget kAll[] = {k256, k256_2, k256_3, k512, kFullScreen, kFullScreen2, kFullScreen3};
}  // namespace Targets

bool CreateFBOs();  // the size classes' depth buffers; ends with framebuffer 0 bound
// "FBO256".."FBOFullScreen_3", each with its framebuffer, their textures kept in the handles.
void CreateTargetTextures();
// A framebuffer drawing into `texture` (null: no colour buffer, so nothing drawn lands in a
// texture) with the depth buffer of the size class the texture must belong to, checked once: an
// incomplete one is logged with its status's line. Left bound. Each target is made by this.
unsigned int CreateTargetFramebuffer(TargetSize size, const Texture* texture);

// Makes the target's framebuffer current and the viewport its class's size. It asks the GL
// nothing and attaches nothing: the target was checked when it was made.
void BindTarget(const RenderTarget& target);
// Framebuffer 0: drawing goes back to the window. The viewport stays the target's.
void UnbindTarget();

// The size in pixels of a target of that class at the current launch settings.
int TargetWidth(TargetSize size);
int TargetHeight(TargetSize size);

// Level 0 of a texture read back as RGBA bytes, rows from t = 0, through a framebuffer of its own
// (OpenGL ES reads pictures back only from framebuffers). Leaves framebuffer 0 bound. False when
// the GL cannot render to the texture.
bool ReadTexturePixels(const Texture& texture, std::vector<unsigned char>* rgba);

// The log text for a framebuffer status, null for a complete one.
const char* FboStatusText(unsigned int status);
