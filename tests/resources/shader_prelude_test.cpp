// The prelude the shader manager puts in front of shader files: which files get it, what each
// dialect's declares.
#include "resources/shader_prelude.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A file gets no prelude when its first line that is not blank or a comment is a version
// directive, with any spacing around the "#"; any other first line, an unclosed comment or an
// empty text counts as no version.
TEST(ShaderPrelude, OnlyFilesWithoutAVersionOfTheirOwnGetIt) {
  struct Case {
    const char* text;
    bool declares;
  };
  const Case cases[] = {
      {"#version 110\nvoid main() {}\n", true},
      {"  \n// the old way\n/* a note */\n#  version 120\n", true},
      {"// a body for the layer\nvarying vec2 uv;\nvoid main() {}\n", false},
      {"void main() {}\n#version 110\n", false},  // not first: not a version line
      {"/* never closed", false},
      {"#define X 1\n#version 110\n", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DeclaresVersion(c.text), c.declares) << c.text;
}

TEST(ShaderPrelude, EachDialectDeclaresTheLayersNamesItsOwnWay) {
  for (ShaderDialect dialect : {ShaderDialect::kGlsl110, ShaderDialect::kGlslEs300}) {
    const bool es = dialect == ShaderDialect::kGlslEs300;
    const std::string vertex = ShaderPrelude(ShaderStage::kVertex, dialect);
    const std::string pixel = ShaderPrelude(ShaderStage::kPixel, dialect);
    for (const std::string* text : {&vertex, &pixel}) {
      EXPECT_EQ(text->rfind(es ? "#version 300 es\n" : "#version 110\n", 0), 0u) << *text;
      EXPECT_EQ(text->find("precision highp float;") != std::string::npos, es);
      EXPECT_NE(text->find(es ? "#line 1\n" : "#line 0\n"), std::string::npos);
    }
    // Locations 0 to 2 are declared as vec4 and location 3 as vec3.
    for (unsigned location = 0; location < 4; ++location) {
      EXPECT_NE(vertex.find(std::string(" vec") + (location == 3 ? "3 " : "4 ") + VertexAttribute::Name(location) + ";"),
                std::string::npos)
          << VertexAttribute::Name(location);
    }
    // The matrices are declared for the vertex stage only.
    for (const char* matrix : {"projectionMatrix", "modelViewMatrix", "modelViewProjectionMatrix", "normalMatrix"}) {
      EXPECT_NE(vertex.find(matrix), std::string::npos) << matrix;
      EXPECT_EQ(pixel.find(matrix), std::string::npos) << matrix;
    }
    EXPECT_NE(pixel.find("float BorderWeight(vec2 uv, vec3 border)"), std::string::npos);
    // ES declares its own output; 1.10 maps the same name onto gl_FragColor.
    EXPECT_NE(pixel.find(es ? "out vec4 fragColour;" : "#define fragColour gl_FragColor"), std::string::npos);
  }
  // kCount is one past the last location, so it has no name.
  EXPECT_EQ(VertexAttribute::Name(VertexAttribute::kCount), nullptr);
}

}  // namespace
