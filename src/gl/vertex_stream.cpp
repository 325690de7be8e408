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

namespace {

LineQuads lineQuads;

}  // namespace

void DrawLines(const ShaderProgram* program, const LineStream& lines, float width) {
  if (lines.Lines() == 0 || !ShaderManager::Usable(program)) return;
  const ViewportRect& current = CurrentViewport();
  const int viewport[4] = {current.x, current.y, current.width, current.height};
  lineQuads.Make(lines, Projection() * ModelView(), viewport, LineHalfWidth(width));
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
