// Text for the generated images: lines of UTF-8 rendered by FreeType into coverage fields.
// Glyph outlines are rasterised by FreeType (anti-aliased, unhinted); this module only places
// them. It does NOT shape complex scripts or kern: the fonts used are Latin with tracking.
#pragma once

#include <memory>
#include <string>

#include "canvas.h"

class Font {
 public:
  static std::unique_ptr<Font> Open(const std::string& path);  // null when FreeType can't read it
  ~Font();
  const std::string& path() const { return path_; }
  bool HasGlyph(char32_t code) const;

  struct Style {
    float pixelHeight = 32;  // em size in pixels
    float xScale = 1;        // horizontal stretch, for pictures whose pixels are not square on screen
    float tracking = 0;      // extra pixels after every glyph
  };
  // Width in pixels of one line (advances plus tracking, no trailing tracking).
  float Measure(const std::string& utf8, const Style& style) const;
  // Adds the line's coverage into `field` (saturating at 1) with the pen starting at (x, baseline)
  // in field pixels, row 0 at the top of the text.
  void Draw(const std::string& utf8, const Style& style, float x, float baseline, Field* field) const;
  // Cap height (height of 'H') in pixels for a style.
  float CapHeight(const Style& style) const;

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

std::u32string DecodeUtf8(const std::string& utf8);
