// One stream buffer takes every draw's vertices, filled anew for each draw (the GL hands the
// old contents on to the draws still using them). Indices for quads and lines follow fixed
// patterns and are kept in buffers that grow to the largest draw.
#include "gl/vertex_stream.h"

#include "core/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "gl/desktop_only.h"
#include "gl/draw_state.h"
#include "gl/matrices.h"
#include "gl/programs.h"
#include "resources/shader_prelude.h"
#include "gl/texture_bind.h"
#include "resources/shader_manager.h"

namespace {

GLuint streamBuffer = 0;

// One attribute's values for a draw: an array in the stream buffer, or a constant.
struct Attribute {
  unsigned location;
  int size;                       // floats a vertex
  const std::vector<float>* values;  // none, or empty: the constant
  float constant[4];
};

// The program in use with the layer's matrices set; false (nothing to draw with) for a missing
// program or one that did not link.
bool UseWithMatrices(const ShaderProgram* program) {
  if (!ShaderManager::Usable(program)) return false;
  ShaderManager::Use(program);
  if (program->modelViewProjectionMatrix != -1) {
    const Matrix4 mvp = Projection() * ModelView();
    glUniformMatrix4fv(program->modelViewProjectionMatrix, 1, GL_FALSE, mvp.m);
  }
  if (program->projectionMatrix != -1) glUniformMatrix4fv(program->projectionMatrix, 1, GL_FALSE, Projection().m);
  if (program->modelViewMatrix != -1) glUniformMatrix4fv(program->modelViewMatrix, 1, GL_FALSE, ModelView().m);
  if (program->normalMatrix != -1) {
    const Matrix3 normal = ModelView().NormalMatrix();
    glUniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, normal.m);
  }
  for (int unit = 0; unit < 5; ++unit) {
    if (program->border[unit] != -1) glUniform3fv(program->border[unit], 1, UnitBorder(unit));
  }
  return true;
}

// The stream buffer takes each draw's arrays after the last draw's, in one upload, and gets new
// storage (orphaned: the GL keeps the old one for the draws that read it) only when a draw no
// longer fits: about once a frame for the largest scenes, not once a draw.
constexpr size_t kStreamCapacity = size_t(4) << 20;
size_t streamCapacity = 0, streamUsed = 0;
std::vector<float> staging;  // one draw's arrays one after another

// Puts the attributes' arrays into the stream buffer and points the program's inputs at them.
// Returns the locations whose arrays it enabled.
unsigned Bind(std::initializer_list<Attribute> attributes) {
  staging.clear();
  for (const Attribute& a : attributes) {
    if (a.values && !a.values->empty()) staging.insert(staging.end(), a.values->begin(), a.values->end());
  }
  const size_t bytes = staging.size() * sizeof(float);
  if (streamBuffer == 0) MakeStreamBuffers();  // a draw before InitLayer (tests of the layer)
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
  if (bytes > 0) {
    if (streamUsed + bytes > streamCapacity) {
      streamCapacity = std::max(kStreamCapacity, bytes);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamCapacity), nullptr, GL_STREAM_DRAW);
      streamUsed = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(streamUsed), GLsizeiptr(bytes), staging.data());
  }
  size_t offset = streamUsed;
  unsigned enabled = 0;
  for (const Attribute& a : attributes) {
    if (a.values && !a.values->empty()) {
      glEnableVertexAttribArray(a.location);
      glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(offset));
      enabled |= 1u << a.location;
      offset += a.values->size() * sizeof(float);
    } else {
      glDisableVertexAttribArray(a.location);
      glVertexAttrib4fv(a.location, a.constant);
    }
  }
  streamUsed += (bytes + 15) & ~size_t(15);  // the next draw's arrays start 16-byte aligned
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return enabled;
}

// Leaves no attribute array enabled: the fixed pipeline's arrays of the scenes not drawn through
// the layer would otherwise meet them.
void Unbind(unsigned enabled) {
  for (unsigned location = 0; location < VertexAttribute::kCount; ++location) {
    if (enabled & (1u << location)) glDisableVertexAttribArray(location);
  }
}

unsigned BindStream(const VertexStream& stream) {
  const Colour& c = CurrentColour();
  return Bind({{VertexAttribute::kPosition, 3, &stream.positions, {0, 0, 0, 1}},
               {VertexAttribute::kColour, 4, &stream.colours, {c.r, c.g, c.b, c.a}},
               {VertexAttribute::kTexCoord, 2, &stream.texCoords, {0, 0, 0, 1}},
               {VertexAttribute::kNormal, 3, &stream.normals, {0, 0, 1, 1}}});
}

// An index buffer holding `pattern` for the first `copies` groups, each group's indices `step`
// further on; grown when a draw needs more.
struct PatternIndices {
  IndexBuffer buffer;
  int copies = 0;

  const IndexBuffer& Enough(int needed, std::initializer_list<uint32_t> pattern, uint32_t step) {
    if (needed > copies) {
      copies = needed < 1024 ? 1024 : needed;
      std::vector<uint32_t> indices;
      indices.reserve(size_t(copies) * pattern.size());
      for (int i = 0; i < copies; ++i) {
        for (uint32_t p : pattern) indices.push_back(uint32_t(i) * step + p);
      }
      buffer.Fill(indices);
    }
    return buffer;
  }
};

PatternIndices quadIndices, lineIndices;

// The two patterns' triangles: a quad's (0, 1, 3) and (1, 2, 3); the renderer's of a line's quad,
// (2, 1, 0) and (3, 1, 2).
const std::initializer_list<uint32_t> kQuadPattern = {0, 1, 3, 1, 2, 3};
const std::initializer_list<uint32_t> kLinePattern = {2, 1, 0, 3, 1, 2};

}  // namespace

void ForgetStreamBuffers() {
  streamBuffer = 0;
  streamCapacity = 0;
  streamUsed = 0;
  quadIndices = PatternIndices();
  lineIndices = PatternIndices();
}

void MakeStreamBuffers() {
  if (streamBuffer == 0) glGenBuffers(1, &streamBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, streamBuffer);
  streamCapacity = kStreamCapacity;
  streamUsed = 0;
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamCapacity), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  quadIndices.Enough(1, kQuadPattern, 4);
  lineIndices.Enough(1, kLinePattern, 4);
}

namespace {

void DrawElements(GLenum mode, const IndexBuffer& indices, int first, int count) {
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.Id());
  glDrawElements(mode, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(size_t(first) * sizeof(uint32_t)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace

void VertexStream::Clear() {
  positions.clear();
  colours.clear();
  texCoords.clear();
  normals.clear();
}

void IndexBuffer::Make() {
  if (id_ == 0) glGenBuffers(1, &id_);
}

void IndexBuffer::Fill(const std::vector<uint32_t>& indices) {
  if (id_ == 0) glGenBuffers(1, &id_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, id_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  count_ = int(indices.size());
}

void DrawTriangles(const ShaderProgram* program, const VertexStream& stream) {
  if (stream.Count() == 0 || !UseWithMatrices(program)) return;
  const unsigned enabled = BindStream(stream);
  glDrawArrays(GL_TRIANGLES, 0, stream.Count());
  Unbind(enabled);
}

void DrawTriangles(const ShaderProgram* program, const VertexStream& stream, const IndexBuffer& indices,
                   const std::vector<IndexRange>& ranges) {
  if (stream.Count() == 0 || ranges.empty() || !UseWithMatrices(program)) return;
  const unsigned enabled = BindStream(stream);
  for (const IndexRange& range : ranges) {
    if (range.count > 0) DrawElements(GL_TRIANGLES, indices, range.first, range.count);
  }
  Unbind(enabled);
}

void DrawQuads(const ShaderProgram* program, const VertexStream& stream) {
  const int quads = stream.Count() / 4;
  if (quads == 0 || !UseWithMatrices(program)) return;
  const IndexBuffer& indices = quadIndices.Enough(quads, kQuadPattern, 4);
  const unsigned enabled = BindStream(stream);
  DrawElements(GL_TRIANGLES, indices, 0, quads * 6);
  Unbind(enabled);
}

// --- Lines ---

void LineStream::Clear() {
  ends.clear();
  colours.clear();
  endColours.clear();
  texCoords.clear();
}

void LineStream::Add(const Float3& a, const Float3& b) { ends.insert(ends.end(), {a.x, a.y, a.z, b.x, b.y, b.z}); }

void LineStream::Add(const Float3& a, const Float3& b, float sA, float sB, const float colour[4]) {
  Add(a, b);
  texCoords.insert(texCoords.end(), {sA, 0.0f, sB, 0.0f});
  colours.insert(colours.end(), colour, colour + 4);
}

void LineStream::Add(const Float3& a, const Float3& b, const float colourA[4], const float colourB[4]) {
  Add(a, b);
  endColours.insert(endColours.end(), colourA, colourA + 4);
  endColours.insert(endColours.end(), colourB, colourB + 4);
}

namespace {

// The quads of the lines, as the software renderer's smoothed lines make them, worked in the same
// single-precision steps: each line cut to the view in clip space, its ends to window space, then
// widened around them.
struct LineQuads {
  std::vector<float> corners;   // clip space x, y, z, w, four a line
  std::vector<float> coverage;  // across, half width, along, half length
  std::vector<float> colours;   // four a line, when the lines bring colours
  std::vector<float> texCoords;

  void Make(const LineStream& lines, const Matrix4& mvp, const GLint viewport[4], float halfWidth) {
    const size_t count = size_t(lines.Lines());
    corners.resize(count * 16);
    coverage.resize(count * 16);
    const bool shaded = lines.endColours.size() == count * 8;
    const bool coloured = shaded || lines.colours.size() == count * 4, textured = lines.texCoords.size() == count * 4;
    colours.resize(coloured ? count * 16 : 0);
    texCoords.resize(textured ? count * 8 : 0);
    const float scale[2] = {float(viewport[2]) * 0.5f, float(viewport[3]) * 0.5f};
    const float trans[2] = {float(viewport[0]) + scale[0], float(viewport[1]) + scale[1]};
    for (size_t i = 0; i < count; ++i) {
      const float* e = &lines.ends[i * 6];
      float clip[2][4];
      for (int end = 0; end < 2; ++end) {
        const float x = e[end * 3], y = e[end * 3 + 1], z = e[end * 3 + 2];
        for (int r = 0; r < 4; ++r) {
          clip[end][r] = mvp.m[r] * x + mvp.m[4 + r] * y + mvp.m[8 + r] * z + mvp.m[12 + r];
        }
      }
      // how much of the line lies outside the view, from either end (the six planes in turn)
      float t0 = 0.0f, t1 = 0.0f;
      bool outside = false;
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
        const float oow = 1.0f / cut[end][3];
        window[end][0] = cut[end][0] * oow * scale[0] + trans[0];
        window[end][1] = cut[end][1] * oow * scale[1] + trans[1];
      }
      const float dx = window[1][0] - window[0][0];
      const float dy = window[1][1] - window[0][1];
      const float length = std::sqrt(dx * dx + dy * dy);
      const float c = dx / length, s = dy / length;
      const float halfLength = float(0.5 * double(length)) + 0.5f;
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
          corner[k * 4 + axis] = (moved - trans[axis]) / scale[axis] * w;
        }
        corner[k * 4 + 2] = cut[end][2];
        corner[k * 4 + 3] = w;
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
          std::copy(&lines.colours[i * 4], &lines.colours[i * 4] + 4, &colours[i * 16 + size_t(k) * 4]);
        }
        if (textured) {
          // the cut end's coordinates where the line was cut
          const float* st = &lines.texCoords[i * 4];
          const float t = end ? t1 : t0;
          const float* here = st + end * 2;
          const float* there = st + (1 - end) * 2;
          texCoords[i * 8 + size_t(k) * 2] = here[0] + t * (there[0] - here[0]);
          texCoords[i * 8 + size_t(k) * 2 + 1] = here[1] + t * (there[1] - here[1]);
        }
      }
    }
  }
};

LineQuads lineQuads;

}  // namespace

void DrawLines(const LineStream& lines, float width, bool textured) {
  const ShaderProgram* program = textured ? TexturedLineProgram() : LineProgram();
  if (lines.Lines() == 0 || !ShaderManager::Usable(program)) return;
  const ViewportRect& current = CurrentViewport();
  const int viewport[4] = {current.x, current.y, current.width, current.height};
  // a line up to a pixel wide gets a quad two pixels wide, a wider one its width plus a pixel
  lineQuads.Make(lines, Projection() * ModelView(), viewport, width <= 1.0f ? 1.0f : 0.5f * width + 0.5f);
  ShaderManager::Use(program);
  ShaderManager::SetSamplers(program);

  const Colour& c = CurrentColour();
  static const std::vector<float> none;
  const unsigned enabled = Bind({{VertexAttribute::kPosition, 4, &lineQuads.corners, {0, 0, 0, 1}},
                                 {VertexAttribute::kColour, 4, &lineQuads.colours, {c.r, c.g, c.b, c.a}},
                                 {VertexAttribute::kTexCoord, 2, &lineQuads.texCoords, {0, 0, 0, 1}},
                                 {VertexAttribute::kNormal, 3, &none, {0, 0, 1, 1}},
                                 {VertexAttribute::kLineCoverage, 4, &lineQuads.coverage, {0, 0, 0, 0}}});
  const IndexBuffer& indices = lineIndices.Enough(lines.Lines(), kLinePattern, 4);
  DrawElements(GL_TRIANGLES, indices, 0, lines.Lines() * 6);
  Unbind(enabled);
}

// --- Points ---

void DrawPoints(const ShaderProgram* program, const VertexStream& stream, float size) {
  if (stream.Count() == 0 || !UseWithMatrices(program)) return;
  ShaderManager::SetUniform1f(program, "pointSize", size);
  // Desktop OpenGL drops a point whose centre lies outside the view, however large its sprite;
  // OpenGL ES draws the part of the sprite inside. The layer drops those points itself, so both
  // draw the same sprites.
  static VertexStream inside;
  inside.Clear();
  const Matrix4 mvp = Projection() * ModelView();
  const int count = stream.Count();
  const bool coloured = int(stream.colours.size()) == count * 4, textured = int(stream.texCoords.size()) == count * 2;
  const bool turned = int(stream.normals.size()) == count * 3;
  for (int i = 0; i < count; ++i) {
    const float* p = &stream.positions[size_t(i) * 3];
    float clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = mvp.m[r] * p[0] + mvp.m[4 + r] * p[1] + mvp.m[8 + r] * p[2] + mvp.m[12 + r];
    if (std::fabs(clip[0]) > clip[3] || std::fabs(clip[1]) > clip[3] || std::fabs(clip[2]) > clip[3]) continue;
    inside.positions.insert(inside.positions.end(), p, p + 3);
    if (coloured) inside.colours.insert(inside.colours.end(), &stream.colours[size_t(i) * 4], &stream.colours[size_t(i) * 4] + 4);
    if (textured) inside.texCoords.insert(inside.texCoords.end(), &stream.texCoords[size_t(i) * 2], &stream.texCoords[size_t(i) * 2] + 2);
    if (turned) inside.normals.insert(inside.normals.end(), &stream.normals[size_t(i) * 3], &stream.normals[size_t(i) * 3] + 3);
  }
  if (inside.Count() == 0) return;
  const unsigned enabled = BindStream(inside);
  EnablePointSprites(true);
  glDrawArrays(GL_POINTS, 0, inside.Count());
  EnablePointSprites(false);
  Unbind(enabled);
}
