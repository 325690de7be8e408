#include "resources/shader_prelude.h"

#include <cctype>

namespace VertexAttribute {
const char* Name(unsigned location) {
  static const char* const kNames[kCount] = {"vertexPosition", "vertexColour", "vertexTexCoord", "vertexNormal",
                                             "lineCoverage"};
  return location < kCount ? kNames[location] : nullptr;
}
}  // namespace VertexAttribute

namespace {

// The layer's vertex inputs and matrices, the same in both dialects once "attribute" means "in".
const char kVertexInterface[] =
    "attribute vec4 vertexPosition;\n"
    "attribute vec4 vertexColour;\n"
    "attribute vec4 vertexTexCoord;\n"
    "attribute vec3 vertexNormal;\n"
    "uniform mat4 projectionMatrix;\n"
    "uniform mat4 modelViewMatrix;\n"
    "uniform mat4 modelViewProjectionMatrix;\n"
    "uniform mat3 normalMatrix;\n";

// How much of a picture read clamped to its edge texels a clamp to a black border would have
// kept: the GL blends the border into the outer half texel, and beyond the edge reads the edge
// texel half and half with it. `border` is the layer's "texNBorder": the texels across and down,
// then the least weight (1 where the picture has no border, so nothing is darkened).
const char kBorderWeight[] =
    "float BorderWeight(vec2 uv, vec3 border) {\n"
    "  vec2 w = clamp(min(uv, 1.0 - uv) * border.xy + 0.5, border.z, 1.0);\n"
    "  return w.x * w.y;\n"
    "}\n";

}  // namespace

std::string ShaderPrelude(ShaderStage stage, ShaderDialect dialect) {
  std::string text;
  if (dialect == ShaderDialect::kGlsl110) {
    text = "#version 110\n";
    if (stage == ShaderStage::kVertex) {
      text += kVertexInterface;
    } else {
      text +=
          "#define fragColour gl_FragColor\n"
          // OpenGL 2.0's point sprites replace the coordinates of unit 0 (GLSL 1.10 has no
          // gl_PointCoord)
          "#define pointCoord gl_TexCoord[0].st\n";
      text += kBorderWeight;
    }
    // GLSL 1.10: the line after "#line N" is line N + 1
    text += "#line 0\n";
  } else {
    text =
        "#version 300 es\n"
        "precision highp float;\n"
        "precision highp int;\n";
    if (stage == ShaderStage::kVertex) {
      text += "#define attribute in\n#define varying out\n";
      text += kVertexInterface;
    } else {
      text +=
          "precision highp sampler2D;\n"
          "#define varying in\n"
          "#define texture2D texture\n"
          "#define pointCoord gl_PointCoord\n"
          "out vec4 fragColour;\n";
      text += kBorderWeight;
    }
    // GLSL ES 3.00: the line after "#line N" is line N
    text += "#line 1\n";
  }
  return text;
}

bool DeclaresVersion(const std::string& source) {
  // the directive is the first thing in a file that has one: only blanks and comments before it
  size_t i = 0;
  while (i < source.size()) {
    if (std::isspace(static_cast<unsigned char>(source[i]))) {
      ++i;
    } else if (source.compare(i, 2, "//") == 0) {
      while (i < source.size() && source[i] != '\n') ++i;
    } else if (source.compare(i, 2, "/*") == 0) {
      const size_t end = source.find("*/", i + 2);
      if (end == std::string::npos) return false;
      i = end + 2;
    } else {
      break;
    }
  }
  if (i >= source.size() || source[i] != '#') return false;
  ++i;
  while (i < source.size() && (source[i] == ' ' || source[i] == '\t')) ++i;
  return source.compare(i, 7, "version") == 0;
}
