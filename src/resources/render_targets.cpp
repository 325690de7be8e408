// Placeholder until the render targets land.
#include "resources/render_targets.h"

bool CreateFBOs() { return true; }
void CreateTargetTextures() {}
void BindFBOFullScreen(Texture*) {}
void BindFBO512(Texture*) {}
void BindFBO256(Texture*) {}
void CheckFBOStatus() {}
