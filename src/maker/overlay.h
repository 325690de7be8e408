// The maker's overlay drawn into the bar below the picture band, with the demo's own font: an
// atlas image generated with the other pictures, loaded and bound through the TextureManager.
// It draws only inside the bar (scissored), so the picture is never covered, and changes nothing
// the scenes read.
#pragma once

#include <vector>

#include "maker/overlay_layout.h"
#include "maker/overlay_text.h"

namespace Overlay {

constexpr char kFontTexture[] = "overlay_font.png";             // its name in the TextureManager
constexpr char kFontPath[] = "data/maker/overlay_font.png";     // where the build puts it

// Loads the atlas (one log line when it cannot be read: the overlay then draws nothing).
bool Load();
// The lines, the first at the top of the layout's bar, each in its tone's colour. Leaves the
// viewport on the whole window, the scissor test on around the bar, blending on, the atlas bound
// on unit 0 and the fixed pipeline in use.
void Draw(const std::vector<OverlayLine>& lines, const OverlayLayout& layout);

}  // namespace Overlay
