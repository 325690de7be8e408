/*
 * Works out where the overlay goes: a starting cell width taken from the window width, shrunk
 * until every line plus margins fits the bar under the band. It also gives the extra rows the
 * maker's window needs. Cells are twice as tall as they are wide, and margins are half a cell
 * width.
 */
#include "maker/overlay_layout.h"

#include <algorithm>

namespace {

constexpr int kSmallestCell = 6;

int Margin(int cellWidth) { return cellWidth / 2; }

// At cell width 12: 3 × 24 + 2 × 6 = 84 rows.
int Needed(int cellWidth, int lines) { return lines * 2 * cellWidth + 2 * Margin(cellWidth); }

}  // namespace

// 640 wide gives 8, 1280 wide gives 12.
int OverlayCellWidth(int windowWidth) { return std::clamp(windowWidth / 100, 8, 12); }

int OverlayBarHeight(int windowWidth) { return Needed(OverlayCellWidth(windowWidth), kOverlayLines); }

OverlayLayout LayoutOverlay(PixelSize window, PixelRect band) {
  OverlayLayout layout;
  layout.bar = PixelRect{0, 0, window.width, std::clamp(band.y, 0, window.height)};
  if (layout.bar.width <= 0 || layout.bar.height <= 0) return layout;
  int cell = OverlayCellWidth(window.width);
  while (cell > kSmallestCell && Needed(cell, kOverlayLines) > layout.bar.height) --cell;
  const int margin = Margin(cell);
  // A bar of 40 rows at cell 6: the margin is 3, so (40 − 6) / 12 = 2 lines.
  const int lines = std::min(kOverlayLines, (layout.bar.height - 2 * margin) / (2 * cell));
  if (lines <= 0) return layout;
  layout.cellWidth = cell;
  layout.cellHeight = 2 * cell;
  layout.lines = lines;
  layout.left = margin;
  layout.columns = std::max(0, (window.width - 2 * margin) / cell);
  layout.top = layout.bar.height - margin;
  return layout;
}

int MakerBottomStrip(const LaunchSettings& mode) {
  // Never negative, because a bar that is already tall enough adds no rows.
  return std::max(0, OverlayBarHeight(mode.width) - mode.letterboxOffset);
}
