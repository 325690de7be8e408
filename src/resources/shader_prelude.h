// What the shader manager puts in front of every shader file that does not declare a version of
// its own: the version line, the precision, and the names through which the GL layer hands a
// program its vertices (attributes) and matrices (uniforms). One body then compiles as GLSL 1.10
// for OpenGL 2.0 and as GLSL ES 3.00 for OpenGL ES 3.0 and WebGL 2. It does NOT touch GL.
//
// A body is written in GLSL 1.10's words: "attribute" and "varying", texture2D(), and it writes
// its colour to fragColour (the prelude maps these onto each dialect). Point sprites read their
// coordinate as pointCoord.
#pragma once

#include <string>

enum class ShaderStage { kVertex, kPixel };
enum class ShaderDialect { kGlsl110, kGlslEs300 };

// Attribute locations, bound by these names before every program links.
namespace VertexAttribute {
inline constexpr unsigned kPosition = 0;  // "vertexPosition": x, y, z (w = 1), or clip space x, y, z, w
inline constexpr unsigned kColour = 1;    // "vertexColour": r, g, b, a
inline constexpr unsigned kTexCoord = 2;  // "vertexTexCoord": s, t
inline constexpr unsigned kNormal = 3;    // "vertexNormal"
inline constexpr unsigned kLineCoverage = 4;  // "lineCoverage": where in its line's quad (line program)
inline constexpr unsigned kCount = 5;
const char* Name(unsigned location);
}  // namespace VertexAttribute

// The prelude's text for a stage in a dialect. It ends by numbering the body's first line 1, so
// a compiler's messages name the file's own lines.
std::string ShaderPrelude(ShaderStage stage, ShaderDialect dialect);

// Whether a shader file declares its own "#version" (it is then compiled exactly as written,
// without the prelude: GLSL of the fixed pipeline's days, desktop OpenGL only).
bool DeclaresVersion(const std::string& source);
