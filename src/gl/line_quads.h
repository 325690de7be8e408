// The quads the layer draws lines with, made on the CPU without the GL: each line cut to the view
// in clip space, its ends taken to window space and widened there, as the software renderer makes
// its smoothed lines. It does NOT draw (gl/vertex_stream.h draws them).
#pragma once

#include <vector>

#include "geometry/float3.h"
#include "geometry/matrix4.h"

// Lines as the software renderer draws smoothed ones: each cut to the view, then a quad around it
// in window space, as wide as the line plus one pixel (two pixels for lines up to one pixel wide)
// and half a pixel longer at each end, carrying its ends' colour and texture coordinates. The
// colour's alpha is the pixel's coverage of the line times the line's alpha; the colour itself is
// not scaled, so added light stays as bright as the line's colour across the quad. The quads are
// made on the CPU, with the layer's matrices and the current viewport.
struct LineStream {
  std::vector<float> ends;       // per line: x, y, z of its first end, then of its second
  std::vector<float> colours;    // per line: r, g, b, a, or none: the current colour
  std::vector<float> endColours;  // per line: r, g, b, a of its first end, then of its second,
                                  // or none (then `colours` says)
  std::vector<float> texCoords;  // per line: s, t of its first end, then of its second, or none

  void Clear();
  int Lines() const { return int(ends.size() / 6); }
  void Add(const Float3& a, const Float3& b);
  // With texture coordinates (s at each end, t = 0) and a colour of its own.
  void Add(const Float3& a, const Float3& b, float sA, float sB, const float colour[4]);
  // With a colour at each end, shaded from one to the other along the line.
  void Add(const Float3& a, const Float3& b, const float colourA[4], const float colourB[4]);
};

// The quads of lines, four corners a line in order: 0 and 1 at the first end, 2 and 3 at the
// second, 0 and 2 to the left of the line. A line wholly outside the view gets corners beyond the
// far plane and no coverage.
struct LineQuads {
  std::vector<float> corners;   // clip space x, y, z, w, four a line
  std::vector<float> coverage;  // across, half width, along, half length
  std::vector<float> colours;   // four a line, when the lines bring colours
  std::vector<float> texCoords;  // four a line, when the lines bring texture coordinates

  // `viewport`: x, y, width, height in pixels; `halfWidth` in pixels (LineHalfWidth).
  void Make(const LineStream& lines, const Matrix4& mvp, const int viewport[4], float halfWidth);
};

// A line up to a pixel wide gets a quad two pixels wide, a wider one its width plus a pixel.
inline float LineHalfWidth(float width) { return width <= 1.0f ? 1.0f : 0.5f * width + 0.5f; }
