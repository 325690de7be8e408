// Off-screen render targets: one framebuffer and one depth buffer per size class (the picture
// band, 512 x 288, 256 x 144) and the named colour textures drawn into. Binding a texture also
// sets the viewport to its class's size. It does NOT clear anything: callers clear what they use.
// Drawing into a target updates its level 0 only; whoever draws a target smaller than its size
// (which samples a smaller mipmap level) rebuilds the chain first with glGenerateMipmapEXT, as the
// post-processing down-samples do.
#pragma once

#include <string>

struct Texture;

// --- The named targets ---
enum class TargetSize { kFull, k512, k256 };  // the picture band, 512 x 288, 256 x 144

struct RenderTarget {
  const char* name;  // its texture's name in the TextureManager
  TargetSize size;
};

namespace Targets {
inline constexpr RenderTarget kFullScreen{"FBOFullScreen", TargetSize::kFull};
inline constexpr RenderTarget kFullScreen2{"FBOFullScreen_2", TargetSize::kFull};
inline constexpr RenderTarget kFullScreen3{"FBOFullScreen_3", TargetSize::kFull};
inline constexpr RenderTarget k512{"FBO512", TargetSize::k512};
inline constexpr RenderTarget k256{"FBO256", TargetSize::k256};
inline constexpr RenderTarget k256_2{"FBO256_2", TargetSize::k256};
inline constexpr RenderTarget k256_3{"FBO256_3", TargetSize::k256};
// In the order they are created.
inline constexpr RenderTarget kAll[] = {k256, k256_2, k256_3, k512, kFullScreen, kFullScreen2, kFullScreen3};
}  // namespace Targets

bool CreateFBOs();            // framebuffers and depth buffers; ends with framebuffer 0 bound
void CreateTargetTextures();  // "FBO256".."FBOFullScreen_3", each bound once to check it
// The texture must belong to the bind's size class: the depth buffer and viewport are the
// class's. A null texture (a failed GetTexure, which logged it) leaves the class without a colour
// buffer, so nothing drawn lands in the texture bound before.
void BindFBOFullScreen(Texture* texture);
void BindFBO512(Texture* texture);
void BindFBO256(Texture* texture);
void CheckFBOStatus();        // logs the status text of an incomplete framebuffer

// Makes the target current with the operation of its size class: GetTexure, then the bind.
void BindTarget(const RenderTarget& target);
// The target of that name (Targets::kAll); any other name is looked up (and logged) as a texture
// and bound to the 256 class without a colour buffer, so nothing drawn lands anywhere.
void BindTarget(const std::string& name);

// Framebuffer 0: drawing goes back to the window. The viewport stays the target's.
void UnbindTarget();

// The log text for a framebuffer status, null for a complete one.
const char* FboStatusText(unsigned int status);
