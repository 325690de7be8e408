// The maker's window through the real system: the overlay in the bar below the band reads back as
// its text and never touches the picture, and a frame drawn again is the same frame.
#include <GL/glew.h>

#include "app/system.h"
#include "core/window.h"
#include "maker/overlay.h"
#include "maker/overlay_layout.h"
#include "maker/overlay_text.h"
#include "scenes/state_dump.h"
#include "support/gl_harness.h"
#include "support/overlay_reader.h"

namespace {

// Row 0 with 40 rows added below it: a 640 x 520 window, the band 100 rows up.
constexpr int kStrip = 40;

class MakerWindowTest : public gltest::ScenesTest {
 protected:
  int BottomStrip() const override { return kStrip; }
  static gltest::Image ReadWindow() {
    const PixelSize size = WindowFramebufferSize();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    return gltest::ReadFramebuffer(0, 0, size.width, size.height);
  }
};

TEST_F(MakerWindowTest, OverlayReadsBackAsItsTextBelowTheBandAndLeavesThePictureAlone) {
  const PixelSize window = WindowFramebufferSize();
  ASSERT_EQ(window.width, 640);
  ASSERT_EQ(window.height, 480 + kStrip);
  const PixelRect band = WindowBand();
  EXPECT_EQ(band.y, 60 + kStrip);
  EXPECT_EQ(band.height, 360);

  System::SeekTo(45000, 60.0);
  DrawFrameAt(45000);  // the tunnel's flash
  const gltest::Image picture = ReadWindow();
  const gltest::Stats inBand = gltest::Measure(picture, 0, band.y, band.width, band.y + band.height);
  EXPECT_GT(inBand.litShare, 0.5);
  EXPECT_EQ(gltest::Measure(picture, 0, 0, window.width, band.y).brightest, 0);  // bar and strip black

  ASSERT_TRUE(Overlay::Load());
  OverlayState state;
  state.time = 45000;
  state.scene = "tunnel";
  state.sceneProgress = 0.473f;
  state.paused = true;
  state.frameMs = 23.4;
  state.events = RunningEvents(System::ListEvents(), 45000);
  state.reload = "tv.fsh: 0:3(1): error: syntax error, unexpected '}', expecting ',' or ';'";
  state.reloadFailed = true;
  const OverlayLayout layout = LayoutOverlay(window, band);
  ASSERT_EQ(layout.lines, 3);
  const std::vector<OverlayLine> lines = OverlayLines(state, layout.columns);
  Overlay::Draw(lines, layout);
  const gltest::Image shown = ReadWindow();
  gltest::SavePng(shown, "maker_overlay_row0_strip40.png");

  // the band and the bar above it are the picture's, pixel for pixel
  int changed = 0, changedOutsideBar = 0;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const gltest::Pixel a = picture.At(x, y), b = shown.At(x, y);
      if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
      ++changed;
      if (y >= band.y) ++changedOutsideBar;
    }
  }
  EXPECT_EQ(changedOutsideBar, 0);
  EXPECT_GT(changed, 1000);

  // the text reads back, character for character
  const gltest::Image atlas = LoadImageFile(Overlay::kFontPath);
  ASSERT_EQ(atlas.width, kOverlayAtlasColumns * kOverlayAtlasCellWidth);
  const std::vector<std::string> read = overlayreader::Read(shown, layout, atlas);
  ASSERT_EQ(read.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(read[i], lines[i].text) << "line " << i;
  EXPECT_EQ(lines[0].text.rfind("0:45.000  tunnel 47%", 0), 0u);
  EXPECT_NE(lines[1].text.find("TunnelFlash"), std::string::npos);

  // the error line in its own colour: red over green and blue
  const gltest::Stats error = gltest::Measure(shown, 0, layout.LineBottom(2), window.width,
                                              layout.LineBottom(2) + layout.cellHeight);
  EXPECT_GT(error.red, 1.5 * error.green);
}

// Drawn again with nothing updated (a paused frame whose window needs drawing), the frame is the
// same pixels and every scene the same state.
TEST_F(MakerWindowTest, AFrameDrawnAgainIsTheSameFrameAndChangesNoState) {
  for (uint32_t t : {20000u, 45000u, 62000u, 150000u}) {
    SCOPED_TRACE(t);
    System::SeekTo(t, 60.0);
    DrawFrameAt(t);
    const gltest::Image first = ReadWindow();
    const StateDump before = gltest::Snapshot();
    System::Redraw();
    EXPECT_EQ(System::time, t);
    EXPECT_EQ(FirstDifference(before, gltest::Snapshot()), "");
    EXPECT_EQ(gltest::ShareWithin(first, ReadWindow(), 0), 1.0);
  }
}

}  // namespace
