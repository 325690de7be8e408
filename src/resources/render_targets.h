// Off-screen render targets: one framebuffer and one depth buffer per size class (the picture
// band, 512 x 288, 256 x 144) and the named colour textures drawn into. Binding a texture also
// sets the viewport to its class's size. It does NOT clear anything: callers clear what they use.
#pragma once

struct Texture;

bool CreateFBOs();            // framebuffers and depth buffers; ends with framebuffer 0 bound
void CreateTargetTextures();  // "FBO256".."FBOFullScreen_3", each bound once to check it
void BindFBOFullScreen(Texture* texture);
void BindFBO512(Texture* texture);
void BindFBO256(Texture* texture);
void CheckFBOStatus();        // logs the status text of an incomplete framebuffer
