#include "maker/overlay_layout.h"

#include <gtest/gtest.h>

#include "core/letterbox.h"
#include "maker/overlay_text.h"

namespace {

LaunchSettings Mode(int row) {
  LaunchChoices choices;
  choices.displayModeRow = row;
  return ApplyLaunchChoices(choices, LaunchSettings());
}

// The maker's window at every display mode: the mode's window with the strip below, the band where
// the mode has it above the strip. Its bar holds all three lines in cells of at least 8 x 16 pixels
// (readable), a whole line of the longest first line the overlay writes fits its columns, and no
// cell reaches into the band or out of the window.
TEST(OverlayLayoutTest, EveryDisplayModesMakerWindowHoldsTheWholeOverlayBelowTheBand) {
  const std::string longest = "0:00.000  creditos 100%  999.9 ms  paused  loop creditos";
  for (int row = 0; row < kDisplayModeCount; ++row) {
    SCOPED_TRACE(kDisplayModes[row].text);
    const LaunchSettings mode = Mode(row);
    const int strip = MakerBottomStrip(mode);
    const PixelSize window{mode.width, mode.height + strip};
    PixelRect band = FitBand(mode, window.width, window.height - strip);
    band.y += strip;
    EXPECT_EQ(band.y, mode.letterboxOffset + strip);  // the mode's band, lifted by the strip
    EXPECT_EQ(band.height, mode.letterboxHeight);
    EXPECT_EQ(band.width, mode.width);

    const OverlayLayout layout = LayoutOverlay(window, band);
    EXPECT_EQ(layout.lines, kOverlayLines);
    EXPECT_GE(layout.cellWidth, 8);
    EXPECT_EQ(layout.cellHeight, 2 * layout.cellWidth);
    EXPECT_GE(layout.columns, int(longest.size()));
    EXPECT_EQ(layout.bar.y, 0);
    EXPECT_EQ(layout.bar.height, band.y);
    EXPECT_LE(layout.top, band.y);                                  // the first line is below the band
    EXPECT_GE(layout.LineBottom(layout.lines - 1), 0);              // the last is in the window
    EXPECT_LE(layout.left + layout.columns * layout.cellWidth, window.width);
    // the 16:9 modes have no bar of their own: the strip is the whole bar
    if (mode.letterboxOffset == 0) {
      EXPECT_EQ(strip, OverlayBarHeight(mode.width));
    }
    // and a mode whose own bar is tall enough gets no strip
    if (mode.letterboxOffset >= OverlayBarHeight(mode.width)) {
      EXPECT_EQ(strip, 0);
    }
  }
  EXPECT_EQ(MakerBottomStrip(Mode(0)), 0);    // 640x480: its 60-row bar holds three 16-row lines
  EXPECT_EQ(MakerBottomStrip(Mode(8)), 84);   // 1280x720: three 24-row lines and 6-row margins
  EXPECT_GT(MakerBottomStrip(Mode(4)), 0);    // 1280x800: a 40-row bar is too low
}

// A bar too low for the cells the width asks for shrinks them (down to 6 pixels), then drops
// lines; no bar at all, or a window with bars to the sides only, has no overlay.
TEST(OverlayLayoutTest, SmallerBarsTakeSmallerCellsThenFewerLines) {
  struct Case {
    int barHeight;
    int cellWidth;
    int lines;
  };
  const Case cases[] = {
      {84, 12, 3}, {83, 11, 3}, {56, 8, 3}, {42, 6, 3}, {41, 6, 2}, {30, 6, 2}, {29, 6, 1}, {18, 6, 1},
      {17, 0, 0},  {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.barHeight);
    const PixelRect band{0, c.barHeight, 1280, 720};
    const OverlayLayout layout = LayoutOverlay(PixelSize{1280, 720 + c.barHeight}, band);
    EXPECT_EQ(layout.cellWidth, c.cellWidth);
    EXPECT_EQ(layout.lines, c.lines);
    if (layout.lines > 0) {
      EXPECT_LE(layout.top, c.barHeight);
      EXPECT_GE(layout.LineBottom(layout.lines - 1), 0);
    }
  }
}

}  // namespace
