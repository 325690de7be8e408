// Where the maker's overlay goes: lines of fixed-width character cells in the black bar below the
// picture band, sized to the window, and how many rows the maker's window adds below a display
// mode so that the bar can hold them. Pure arithmetic: it does NOT draw.
#pragma once

#include "core/launch_settings.h"
#include "core/letterbox.h"

// The font atlas: printable ASCII, character c in cell (c % 16, c / 16) of a 16 x 8 grid of
// 16 x 32 pixel cells, white with the glyph's coverage in alpha, row 0 of the file at the top.
constexpr int kOverlayAtlasCellWidth = 16;
constexpr int kOverlayAtlasCellHeight = 32;
constexpr int kOverlayAtlasColumns = 16;
constexpr int kOverlayAtlasRows = 8;
constexpr int kOverlayLines = 3;

struct OverlayLayout {
  int cellWidth = 0;   // pixels on screen; a cell is twice as tall as it is wide
  int cellHeight = 0;
  int columns = 0;     // characters a line holds
  int lines = 0;       // lines that fit, at most kOverlayLines; 0: no overlay at all
  int left = 0;        // window pixels from the left edge to the first cell
  int top = 0;         // window rows from the bottom (GL counts) to the first line's upper edge
  PixelRect bar;       // the rows below the band: the only place the overlay draws

  // The lower edge of line `i` (GL rows from the bottom); the line spans cellHeight rows above it.
  int LineBottom(int i) const { return top - (i + 1) * cellHeight; }
};

// The cell width a window of this width starts from: 8 pixels up to 800 wide, up to 12 from 1200.
int OverlayCellWidth(int windowWidth);
// The rows a bar must have to hold every line at that cell width, margins included.
int OverlayBarHeight(int windowWidth);

// The layout in a window of `window` size whose band is `band`: the largest cells (from the
// width's own down to 6 pixels) with which every line fits the bar below the band, else as many
// lines as fit at 6 pixels.
OverlayLayout LayoutOverlay(PixelSize window, PixelRect band);

// Rows the maker's window adds below the mode's window: what the overlay needs beyond the bar the
// mode already has below its band (none at 640x480, the whole bar for the 16:9 modes).
int MakerBottomStrip(const LaunchSettings& mode);
