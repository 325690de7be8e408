// Worked in the same single-precision steps as the software renderer's smoothed lines.
#include "gl/line_quads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

void LineStream::Clear() {
  ends.clear();
  colours.clear();
  endColours.clear();
  texCoords.clear();
}

// Only the ends are stored. In a stream that mixes this with the coloured or textured Adds, the
// colour or texture counts no longer match the line count, and Make then drops them for every
// line.
void LineStream::Add(const Float3& a, const Float3& b) { ends.insert(ends.end(), {a.x, a.y, a.z, b.x, b.y, b.z}); }

void LineStream::Add(const Float3& a, const Float3& b, float sA, float sB, const float colour[4]) {
  Add(a, b);
  // t is 0 at both ends, so only s varies along the line.
  texCoords.insert(texCoords.end(), {sA, 0.0f, sB, 0.0f});
  colours.insert(colours.end(), colour, colour + 4);
}

void LineStream::Add(const Float3& a, const Float3& b, const float colourA[4], const float colourB[4]) {
  Add(a, b);
  endColours.insert(endColours.end(), colourA, colourA + 4);
  endColours.insert(endColours.end(), colourB, colourB + 4);
}

void LineQuads::Make(const LineStream& lines, const Matrix4& mvp, const int viewport[4], float halfWidth) {
  const size_t count = size_t(lines.Lines());
  corners.resize(count * 16);
  coverage.resize(count * 16);
  // Each kind of per-line data counts only if it covers every line: 8 floats a line for end
  // colours, and 4 for a single colour or for texture coordinates.
  const bool shaded = lines.endColours.size() == count * 8;
  const bool coloured = shaded || lines.colours.size() == count * 4, textured = lines.texCoords.size() == count * 4;
  colours.resize(coloured ? count * 16 : 0);
  texCoords.resize(textured ? count * 8 : 0);
  // Mapping from NDC to window is x_window = x_ndc * width / 2 + x + width / 2. For viewport 0, 0,
  // 640, 360, NDC (0, 0) lands on pixel (320, 180).
  const float scale[2] = {float(viewport[2]) * 0.5f, float(viewport[3]) * 0.5f};
  const float trans[2] = {float(viewport[0]) + scale[0], float(viewport[1]) + scale[1]};
  for (size_t i = 0; i < count; ++i) {
    const float* e = &lines.ends[i * 6];
    float clip[2][4];
    for (int end = 0; end < 2; ++end) {
      const float x = e[end * 3], y = e[end * 3 + 1], z = e[end * 3 + 2];
      for (int r = 0; r < 4; ++r) {
        // The column-major matrix times (x, y, z, 1).
        clip[end][r] = mvp.m[r] * x + mvp.m[4 + r] * y + mvp.m[8 + r] * z + mvp.m[12 + r];
      }
    }
    // how much of the line lies outside the view, from either end (the six planes in turn)
    float t0 = 0.0f, t1 = 0.0f;
    bool outside = false;
    // The planes are w+x, w-x, w+y, w-y, w+z and w-z in turn, each >= 0 inside. t0 is the fraction
    // cut from the first end and t1 the fraction cut from the second, each the largest over all
    // planes. For example, d0 = 3 and d1 = -1 give t1 = -1 / (-1 - 3) = 0.25. Once t0 + t1 reaches
    // 1, nothing of the line is left.
    for (int plane = 0; plane < 6 && !outside; ++plane) {
      const int axis = plane / 2;
      const float sign = plane % 2 ? -1.0f : 1.0f;
      const float d0 = clip[0][3] + sign * clip[0][axis];
      const float d1 = clip[1][3] + sign * clip[1][axis];
      if (d0 < 0.0f && d1 < 0.0f) outside = true;
      if (d1 < 0.0f) t1 = std::max(t1, d1 / (d1 - d0));
      if (d0 < 0.0f) t0 = std::max(t0, d0 / (d0 - d1));
      if (t0 + t1 >= 1.0f) outside = true;
    }
    float* corner = &corners[i * 16];
    float* cover = &coverage[i * 16];
    if (outside) {
      for (int k = 0; k < 4; ++k) {
        const float away[4] = {0.0f, 0.0f, 2.0f, 1.0f};  // beyond the far plane: nothing drawn
        std::copy(away, away + 4, corner + k * 4);
        std::fill(cover + k * 4, cover + k * 4 + 4, 0.0f);
      }
      continue;
    }
    float cut[2][4];
    for (int r = 0; r < 4; ++r) {
      cut[0][r] = clip[0][r] + t0 * (clip[1][r] - clip[0][r]);
      cut[1][r] = clip[1][r] + t1 * (clip[0][r] - clip[1][r]);
    }
    float window[2][2];
    for (int end = 0; end < 2; ++end) {
      // The perspective divide, then the viewport mapping above.
      const float oow = 1.0f / cut[end][3];
      window[end][0] = cut[end][0] * oow * scale[0] + trans[0];
      window[end][1] = cut[end][1] * oow * scale[1] + trans[1];
    }
    const float dx = window[1][0] - window[0][0];
    const float dy = window[1][1] - window[0][1];
    const float length = std::sqrt(dx * dx + dy * dy);
    const float c = dx / length, s = dy / length;
    // The extra half pixel makes the quad reach half a pixel past each end. A 10-pixel line has
    // halfLength 5.5 and gets a quad 11 pixels long.
    const float halfLength = float(0.5 * double(length)) + 0.5f;
    // tl pushes the corners half a pixel outward along the line (c, s). tw moves them across it
    // along (-s, c), the left normal.
    const float tl = 0.5f, tw = halfWidth;
    // corners 0, 1 at the first end, 2, 3 at the second; 0 and 2 to the left of the line
    const float offset[4][2] = {{-tl * c - tw * s, -tl * s + tw * c},
                                {-tl * c - -tw * s, -tl * s + -tw * c},
                                {tl * c - tw * s, tl * s + tw * c},
                                {tl * c - -tw * s, tl * s + -tw * c}};
    for (int k = 0; k < 4; ++k) {
      const int end = k / 2;
      const float w = cut[end][3];
      for (int axis = 0; axis < 2; ++axis) {
        const float moved = window[end][axis] + offset[k][axis];
        // This undoes the viewport mapping and multiplies by the end's w. After the GL's own
        // divide, the corner lands on the moved pixel, and z and w keep the cut end's depth.
        corner[k * 4 + axis] = (moved - trans[axis]) / scale[axis] * w;
      }
      corner[k * 4 + 2] = cut[end][2];
      corner[k * 4 + 3] = w;
      // Corners 1 and 3 get +halfWidth, and 0 and 2 get -halfWidth. Interpolated over the quad,
      // across runs from -halfWidth to +halfWidth and along from -halfLength to +halfLength, while
      // the two halves stay constant.
      const float across = k % 2 ? halfWidth : -halfWidth;
      const float along = end ? halfLength : -halfLength;
      const float quad[4] = {across, halfWidth, along, halfLength};
      std::copy(quad, quad + 4, cover + k * 4);
      if (shaded) {
        // the colour where the line was cut, as the GL's clipping gives it
        const float t = end ? t1 : t0;
        const float* here = &lines.endColours[i * 8 + size_t(end) * 4];
        const float* there = &lines.endColours[i * 8 + size_t(1 - end) * 4];
        // (the ends' colours clamped first, as the fixed pipeline clamps them at the vertex)
        for (int c = 0; c < 4; ++c) {
          const float a = std::min(std::max(here[c], 0.0f), 1.0f), b = std::min(std::max(there[c], 0.0f), 1.0f);
          colours[i * 16 + size_t(k) * 4 + size_t(c)] = a + t * (b - a);
        }
      } else if (coloured) {
        // A single colour is copied unchanged to all four corners.
        std::copy(&lines.colours[i * 4], &lines.colours[i * 4] + 4, &colours[i * 16 + size_t(k) * 4]);
      }
      if (textured) {
        // the cut end's coordinates where the line was cut
        const float* st = &lines.texCoords[i * 4];
        const float t = end ? t1 : t0;
        const float* here = st + end * 2;
        const float* there = st + (1 - end) * 2;
        // For example, s = 0 and s = 1 at the ends with t0 = 0.25 give s = 0.25 at the first end's
        // corners.
        texCoords[i * 8 + size_t(k) * 2] = here[0] + t * (there[0] - here[0]);
        texCoords[i * 8 + size_t(k) * 2 + 1] = here[1] + t * (there[1] - here[1]);
      }
    }
  }
}
