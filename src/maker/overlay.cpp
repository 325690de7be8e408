#include "maker/overlay.h"

#include <GL/glew.h>

#include "gl/draw_state.h"
#include "core/window.h"
#include "resources/texture_manager.h"

namespace Overlay {

bool Load() { return TextureManager::LoadImageFile(kFontTexture, kFontPath); }

namespace {

void SetTone(OverlayLine::Tone tone) {
  switch (tone) {
    case OverlayLine::kPlain: glColor4f(1.0f, 1.0f, 1.0f, 1.0f); break;
    case OverlayLine::kQuiet: glColor4f(0.72f, 0.76f, 0.82f, 1.0f); break;
    case OverlayLine::kError: glColor4f(1.0f, 0.42f, 0.32f, 1.0f); break;
  }
}

// One character's cell at (x, bottom) in window pixels, its glyph read from the atlas. Row 0 of
// the atlas file is texture coordinate t = 0 and holds the top of the first cell row.
void DrawCell(unsigned char c, int x, int bottom, int width, int height) {
  const float atlasWidth = float(kOverlayAtlasColumns * kOverlayAtlasCellWidth);
  const float atlasHeight = float(kOverlayAtlasRows * kOverlayAtlasCellHeight);
  const float s0 = float((c % kOverlayAtlasColumns) * kOverlayAtlasCellWidth) / atlasWidth;
  const float s1 = s0 + float(kOverlayAtlasCellWidth) / atlasWidth;
  const float tTop = float((c / kOverlayAtlasColumns) * kOverlayAtlasCellHeight) / atlasHeight;
  const float tBottom = tTop + float(kOverlayAtlasCellHeight) / atlasHeight;
  const float x0 = float(x), x1 = float(x + width), y0 = float(bottom), y1 = float(bottom + height);
  glTexCoord2f(s0, tBottom);
  glVertex2f(x0, y0);
  glTexCoord2f(s1, tBottom);
  glVertex2f(x1, y0);
  glTexCoord2f(s1, tTop);
  glVertex2f(x1, y1);
  glTexCoord2f(s0, tTop);
  glVertex2f(x0, y1);
}

}  // namespace

void Draw(const std::vector<OverlayLine>& lines, const OverlayLayout& layout) {
  if (layout.lines <= 0) return;
  const PixelSize window = WindowFramebufferSize();

  // 1. The whole window in pixels, drawing held to the bar.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glViewport(0, 0, window.width, window.height);
  glScissor(layout.bar.x, layout.bar.y, layout.bar.width, layout.bar.height);
  glEnable(GL_SCISSOR_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, window.width, 0.0, window.height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // 2. The glyphs over the black bar.
  SetDrawState(kTextured | kBlendAlpha);
  TextureManager::Bind(kFontTexture, 0);
  glBegin(GL_QUADS);
  for (int i = 0; i < layout.lines && i < int(lines.size()); ++i) {
    SetTone(lines[size_t(i)].tone);
    const std::string& text = lines[size_t(i)].text;
    for (int column = 0; column < int(text.size()) && column < layout.columns; ++column) {
      const unsigned char c = static_cast<unsigned char>(text[size_t(column)]);
      if (c <= 32 || c > 126) continue;  // blanks and what the atlas does not hold
      DrawCell(c, layout.left + column * layout.cellWidth, layout.LineBottom(i), layout.cellWidth,
               layout.cellHeight);
    }
  }
  glEnd();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

}  // namespace Overlay
