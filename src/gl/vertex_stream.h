// The layer's drawing: vertices a pass fills on the CPU (every frame, or once for what never
// changes), drawn as triangles, lines or points by a program, with the matrices and colour of
// gl/matrices.h as its uniforms and default colour. Every attribute a program may read has a
// value: what the stream brings, else the current colour, texture coordinates (0, 0) and the
// normal (0, 0, 1). Quads are drawn as two triangles, lines as the software renderer draws
// smoothed lines (a quad around each line), points as sprites. It calls only what OpenGL 2.0 and
// OpenGL ES 3.0 both have, and leaves no buffer bound and no attribute array enabled.
#pragma once

#include <cstdint>
#include <vector>

#include "gl/line_quads.h"

struct ShaderProgram;

struct VertexStream {
  std::vector<float> positions;  // x, y, z per vertex
  std::vector<float> colours;    // r, g, b, a per vertex, or none: the current colour
  std::vector<float> texCoords;  // s, t per vertex, or none
  std::vector<float> normals;    // x, y, z per vertex, or none

  void Clear();
  int Count() const { return int(positions.size() / 3); }
  void Add(float x, float y, float z) { positions.insert(positions.end(), {x, y, z}); }
  void Add(float x, float y, float z, float s, float t) {
    Add(x, y, z);
    texCoords.insert(texCoords.end(), {s, t});
  }
};

// Indices into a stream, kept in a buffer of the GL for drawing many times.
class IndexBuffer {
 public:
  void Make();  // the buffer, empty: made where the GL objects are made, so that Fill makes none
  void Fill(const std::vector<uint32_t>& indices);  // makes the buffer on first use
  int Count() const { return count_; }
  unsigned int Id() const { return id_; }

 private:
  unsigned int id_ = 0;
  int count_ = 0;
};

// The vertices in order as independent triangles (every three one).
void DrawTriangles(const ShaderProgram* program, const VertexStream& stream);
// Stretches of an index buffer: `count` indices from `first`.
struct IndexRange {
  int first, count;
};
// The stretches of the index buffer, in order, as triangles: the stream sent once for them all.
void DrawTriangles(const ShaderProgram* program, const VertexStream& stream, const IndexBuffer& indices,
                   const std::vector<IndexRange>& ranges);
// Every four vertices one quad, its corners in order around it: drawn as the triangles
// (0, 1, 3) and (1, 2, 3), as the GL split the quads of the fixed pipeline's days.
void DrawQuads(const ShaderProgram* program, const VertexStream& stream);

// --- Lines ---
// The lines at `width` pixels, in order, as gl/line_quads.h makes their quads (with the layer's
// matrices and the viewport last set), by `program`: "line" (LineProgram: in their colour) or
// "line_textured" (TexturedLineProgram: the texture on unit 0 times the colour).
void DrawLines(const ShaderProgram* program, const LineStream& lines, float width);

// The layer's own buffers forgotten: in a new GL context the old names mean nothing, or another
// object. MakeStreamBuffers makes them again (the stream buffer, the quads' and lines' index
// patterns), so that drawing makes none; InitLayer calls both.
void ForgetStreamBuffers();
void MakeStreamBuffers();

// --- Points ---
// Every vertex a square sprite `size` pixels wide, its texture coordinates ("pointCoord" in the
// program) running over the square.
void DrawPoints(const ShaderProgram* program, const VertexStream& stream, float size);
