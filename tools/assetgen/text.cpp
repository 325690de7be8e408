/*
 * Wraps FreeType for the asset generator. All fonts share one library object, created on first
 * use, and each Font owns one face. Measure, CapHeight and Draw each set the face's size and
 * transform through Prepare before loading glyphs, because that state lives on the shared face.
 * Draw adds antialiased glyph coverage into a Field, advancing a fractional pen, so text can be
 * blended later. Strings are decoded from UTF-8 by a lenient decoder.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

FT_Library Library() {
  // The lambda runs once. If initialisation fails, null is kept and every later Open returns null.
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return FT_Library(nullptr);
    return lib;
  }();
  return library;
}

}  // namespace

struct Font::Impl {
  FT_Face face = nullptr;
};

// The lead byte sets how many continuation bytes follow, and each contributes its low 6 bits: C3
// A9 gives (0x03 << 6) | 0x29 = U+00E9. A stray byte from 0x80 to 0xBF passes through as its own
// value. A sequence cut off at the end of the string keeps the bits read so far.
std::u32string DecodeUtf8(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t code = c;
    int extra = 0;
    if (c >= 0xF0) {
      code = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      code = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      code = c & 0x1F;
      extra = 1;
    }
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) {
      code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    out.push_back(code);
  }
  return out;
}

std::unique_ptr<Font> Font::Open(const std::string& path) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  std::unique_ptr<Font> font(new Font());
  font->impl_ = std::make_unique<Impl>();
  font->path_ = path;
  // If the face fails to open, the returned null destroys the font, and the destructor skips the
  // null face.
  if (FT_New_Face(lib, path.c_str(), 0, &font->impl_->face) != 0) return nullptr;
  return font;
}

Font::~Font() {
  if (impl_ && impl_->face) FT_Done_Face(impl_->face);
}

bool Font::HasGlyph(char32_t code) const { return FT_Get_Char_Index(impl_->face, code) != 0; }

namespace {

// Sets size and transform: the stretch and the pen's fractional x go through FreeType's
// transform so outlines are placed exactly rather than snapped to whole pixels.
void Prepare(FT_Face face, const Font::Style& style, float penFraction) {
  // The size is in 26.6 fixed point at 72 dpi, so points equal pixels: a pixelHeight of 17 becomes
  // 1088.
  FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(style.pixelHeight * 64)), 72, 72);
  FT_Matrix matrix;
  // xScale stretches glyphs horizontally in 16.16 fixed point. The vertical scale stays at 1.
  matrix.xx = FT_Fixed(std::lround(style.xScale * 65536.0));
  matrix.xy = 0;
  matrix.yx = 0;
  matrix.yy = 0x10000;
  FT_Vector delta;
  delta.x = FT_Pos(std::lround(penFraction * 64));
  delta.y = 0;
  FT_Set_Transform(face, &matrix, &delta);
}

}  // namespace

float Font::Measure(const std::string& utf8, const Style& style) const {
  FT_Face face = impl_->face;
  Prepare(face, style, 0);
  const std::u32string codes = DecodeUtf8(utf8);
  float width = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    // Characters that fail to load add neither an advance nor tracking. Tracking is added only
    // between glyphs, never after the last one.
    if (FT_Load_Char(face, codes[i], FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
    width += face->glyph->advance.x / 64.0f;
    if (i + 1 < codes.size()) width += style.tracking;
  }
  return width;
}

float Font::CapHeight(const Style& style) const {
  FT_Face face = impl_->face;
  Prepare(face, style, 0);
  // Cap height is taken from the outline of "H"; without that glyph, 0.7 of the pixel height
  // stands in.
  if (FT_Load_Char(face, U'H', FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return style.pixelHeight * 0.7f;
  return face->glyph->metrics.height / 64.0f;
}

void Font::Draw(const std::string& utf8, const Style& style, float x, float baseline, Field* field) const {
  FT_Face face = impl_->face;
  const std::u32string codes = DecodeUtf8(utf8);
  const int baseRow = int(std::lround(baseline));
  float pen = x;
  for (char32_t code : codes) {
    // Splits the pen into whole pixels, used to place the bitmap, and a fraction, passed through
    // the transform: a pen at 10.25 is placed at column 10 with a 16/64-pixel shift.
    const float whole = std::floor(pen);
    Prepare(face, style, pen - whole);
    if (FT_Load_Char(face, code, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int left = int(whole) + slot->bitmap_left;
    // bitmap_top counts upward from the baseline while field rows count downward, hence the
    // subtraction.
    const int top = baseRow - slot->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int y = top + int(row);
      if (y < 0 || y >= field->height) continue;
      const unsigned char* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const int px = left + int(col);
        if (px < 0 || px >= field->width) continue;
        float& v = field->at(px, y);
        // Coverage adds and saturates at 1, so overlapping glyphs and labels merge without
        // exceeding full coverage.
        v = std::min(1.0f, v + src[col] / 255.0f);
      }
    }
    pen += slot->advance.x / 64.0f + style.tracking;
  }
}
