#include "maker/overlay.h"

#include "core/gl_api.h"

#include "core/window.h"
#include "geometry/matrix4.h"
#include "gl/draw_state.h"
#include "gl/matrices.h"
#include "gl/programs.h"
#include "gl/render_target.h"
#include "gl/texture_bind.h"
#include "gl/vertex_stream.h"
#include "resources/texture_manager.h"

namespace Overlay {

bool Load() { return TextureManager::LoadImageFile(kFontTexture, kFontPath); }

namespace {

const float* ToneColour(OverlayLine::Tone tone) {
  static const float kPlain[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  static const float kQuiet[4] = {0.72f, 0.76f, 0.82f, 1.0f};
  static const float kError[4] = {1.0f, 0.42f, 0.32f, 1.0f};
  switch (tone) {
    case OverlayLine::kQuiet: return kQuiet;
    case OverlayLine::kError: return kError;
    case OverlayLine::kPlain: break;
  }
  return kPlain;
}

// One character's cell at (x, bottom) in window pixels, its glyph read from the atlas. Row 0 of
// the atlas file is texture coordinate t = 0 and holds the top of the first cell row.
void AddCell(VertexStream* cells, unsigned char c, int x, int bottom, int width, int height, const float colour[4]) {
  const float atlasWidth = float(kOverlayAtlasColumns * kOverlayAtlasCellWidth);
  const float atlasHeight = float(kOverlayAtlasRows * kOverlayAtlasCellHeight);
  const float s0 = float((c % kOverlayAtlasColumns) * kOverlayAtlasCellWidth) / atlasWidth;
  const float s1 = s0 + float(kOverlayAtlasCellWidth) / atlasWidth;
  const float tTop = float((c / kOverlayAtlasColumns) * kOverlayAtlasCellHeight) / atlasHeight;
  const float tBottom = tTop + float(kOverlayAtlasCellHeight) / atlasHeight;
  const float x0 = float(x), x1 = float(x + width), y0 = float(bottom), y1 = float(bottom + height);
  cells->Add(x0, y0, 0.0f, s0, tBottom);
  cells->Add(x1, y0, 0.0f, s1, tBottom);
  cells->Add(x1, y1, 0.0f, s1, tTop);
  cells->Add(x0, y1, 0.0f, s0, tTop);
  for (int k = 0; k < 4; ++k) cells->colours.insert(cells->colours.end(), colour, colour + 4);
}

}  // namespace

void Draw(const std::vector<OverlayLine>& lines, const OverlayLayout& layout) {
  if (layout.lines <= 0) return;
  const PixelSize window = WindowFramebufferSize();

  // 1. The whole window in pixels, drawing held to the bar.
  UnbindTarget();
  SetViewport(0, 0, window.width, window.height);
  glScissor(layout.bar.x, layout.bar.y, layout.bar.width, layout.bar.height);
  glEnable(GL_SCISSOR_TEST);
  // (0, 0) the bottom-left corner, y up
  SetProjection(Matrix4::Ortho(0.0f, float(window.width), 0.0f, float(window.height), -1.0f, 1.0f));
  SetModelView(Matrix4::Identity());

  // 2. The glyphs over the black bar, each line in its tone.
  static VertexStream cells;
  cells.Clear();
  for (int i = 0; i < layout.lines && i < int(lines.size()); ++i) {
    const float* colour = ToneColour(lines[size_t(i)].tone);
    const std::string& text = lines[size_t(i)].text;
    for (int column = 0; column < int(text.size()) && column < layout.columns; ++column) {
      const unsigned char c = static_cast<unsigned char>(text[size_t(column)]);
      if (c <= 32 || c > 126) continue;  // blanks and what the atlas does not hold
      AddCell(&cells, c, layout.left + column * layout.cellWidth, layout.LineBottom(i), layout.cellWidth,
              layout.cellHeight, colour);
    }
  }
  SetDrawState(kBlendAlpha);
  BindImage(0, kFontTexture);
  DrawQuads(TexturedProgram(), cells);
}

}  // namespace Overlay
