// Reads the maker's overlay back from a picture of its window: each character cell of the layout
// compared with every glyph of the font atlas as the GL draws it at that cell size (linear
// filtering of the atlas, the glyph's coverage times its colour over the black bar). The glyph that
// matches best in shape, whatever the line's colour, is the character read. For tests only.
#pragma once

#include <string>
#include <vector>

#include "maker/overlay_layout.h"
#include "offline/frame_image.h"

namespace overlayreader {

// The lines the layout holds, trailing blanks dropped. `window`'s row 0 is the window's bottom row
// (as read back from the GL); `atlas` as the demo loads it (row 0 is the file's top row).
std::vector<std::string> Read(const Image& window, const OverlayLayout& layout, const Image& atlas);

// A picture whose row 0 is its top row (a PNG as loaded) turned into one counted from the bottom.
Image FromTop(const Image& picture);

}  // namespace overlayreader
