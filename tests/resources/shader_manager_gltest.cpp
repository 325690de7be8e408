#include "resources/shader_manager.h"

#include <GL/glew.h>

#include <set>

#include "core/log.h"
#include "core/messages.h"
#include "resources/list_files.h"
#include "support/gl_harness.h"

namespace {

using gltest::kQuadVertexShader;
using gltest::WriteShaderPair;
using testutil::LogLines;

class ShaderManagerTest : public gltest::GlTest {};

// Samples three of the five units; "tex3" is not declared.
const char kThreeSamplers[] =
    "#version 120\n"
    "uniform sampler2D tex0, tex1, tex2, tex4;\n"
    "void main() {\n"
    "  vec2 uv = gl_TexCoord[0].st;\n"
    "  gl_FragColor = texture2D(tex0, uv) + texture2D(tex1, uv) + texture2D(tex2, uv)\n"
    "               + texture2D(tex4, uv);\n"
    "}\n";
const char kPlainPixel[] = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";

std::string Line(const char* context, const std::string& subject) {
  return std::string(context) + " - " + subject;
}

GLint AttachedShaders(GLuint program) {
  GLint count = 0;
  glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
  return count;
}

TEST_F(ShaderManagerTest, PairBecomesOneProgramWithItsSamplersOnTheirUnits) {
  WriteShaderPair("glow", kQuadVertexShader, kThreeSamplers);
  testutil::WriteText("data/shaders/orphan.fsh", kPlainPixel);  // no vertex file: said and left out

  ASSERT_TRUE(ShaderManager::Load());
  EXPECT_EQ(LogLines(), (std::vector<std::string>{Line(Messages::kLogShaderUnpaired, "data/shaders/orphan.vsh")}));
  const ShaderProgram* glow = ShaderManager::Get("glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_TRUE(glIsProgram(glow->program));
  EXPECT_TRUE(glIsShader(glow->vertexShader));
  EXPECT_TRUE(glIsShader(glow->pixelShader));
  EXPECT_EQ(AttachedShaders(glow->program), 2);

  const int locations[] = {glow->tex0, glow->tex1, glow->tex2, glow->tex3, glow->tex4};
  for (int unit = 0; unit < 5; ++unit) {
    if (unit == 3) {
      EXPECT_EQ(locations[unit], -1);
      continue;
    }
    ASSERT_NE(locations[unit], -1) << "tex" << unit;
    GLint value = -1;
    glGetUniformiv(glow->program, locations[unit], &value);
    EXPECT_EQ(value, unit) << "tex" << unit;
  }
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);

  // setting the missing sampler does nothing, and raises no GL error
  glUseProgram(glow->program);
  glUniform1i(glow->tex3, 3);
  ShaderManager::SetUniform1i(glow, "tex3", 3);
  glUseProgram(0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  EXPECT_EQ(ShaderManager::Get("orphan"), nullptr);
  EXPECT_EQ(ShaderManager::Get("glow.vsh"), nullptr);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{Line(Messages::kLogShaderUnpaired, "data/shaders/orphan.vsh"),
                                                  Line(Messages::kLogNoShader, "orphan"),
                                                  Line(Messages::kLogNoShader, "glow.vsh")}));
}

// A program the demo needs that cannot be built stops the start-up; a stray vertex file of any
// other name is one line and the pairs after it are built all the same.
TEST_F(ShaderManagerTest, AVertexFileWithoutItsPixelFileStopsTheLoadOnlyWhenNeeded) {
  struct Case {
    const char* what;
    std::set<std::string> needed;
    bool loaded;
    std::string line;
    bool cBuilt;
  };
  const Case cases[] = {
      {"needed", {"a", "b"}, false, Line(Messages::kLogFileNotFound, "data/shaders/b.fsh"), false},
      {"not needed", {"a", "c"}, true, Line(Messages::kLogShaderUnpaired, "data/shaders/b.fsh"), true},
      {"the demo's own list", ShaderManager::DemoPrograms(), true,
       Line(Messages::kLogShaderUnpaired, "data/shaders/b.fsh"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::ScratchDir scratch;
    WriteShaderPair("a", kQuadVertexShader, kPlainPixel);
    testutil::WriteText("data/shaders/b.vsh", kQuadVertexShader);
    WriteShaderPair("c", kQuadVertexShader, kPlainPixel);
    ShaderManager::Release();

    EXPECT_EQ(ShaderManager::Load(c.needed), c.loaded);
    EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
    // built in name order: "a" before "b" stays either way; "c" after it only when the load goes on
    EXPECT_NE(ShaderManager::Get("a"), nullptr);
    EXPECT_EQ(ShaderManager::Get("b"), nullptr);
    EXPECT_EQ(ShaderManager::Get("c") != nullptr, c.cBuilt);
  }
}

// Every pair the release ships is a program the demo fetches, and the other way round.
TEST_F(ShaderManagerTest, TheDemosProgramsAreTheReleasesPairs) {
  const std::vector<std::string> files = ListFiles(std::string(DEMO_RELEASE_DIR) + "/data/shaders/*.vsh");
  std::set<std::string> shipped;
  for (const std::string& file : files) shipped.insert(file.substr(0, file.size() - 4));
  EXPECT_EQ(shipped, ShaderManager::DemoPrograms());
}

TEST_F(ShaderManagerTest, EmptyVertexFileKeepsOnlyThePixelStage) {
  WriteShaderPair("flat", "", kPlainPixel);
  ASSERT_TRUE(ShaderManager::Load());
  const ShaderProgram* flat = ShaderManager::Get("flat");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(AttachedShaders(flat->program), 1);
  GLint linked = GL_FALSE;
  glGetProgramiv(flat->program, GL_LINK_STATUS, &linked);
  EXPECT_EQ(linked, GL_TRUE);
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShaderManagerTest, MissingOrEmptyFolderIsNoError) {
  EXPECT_TRUE(ShaderManager::Load());
  std::filesystem::create_directories("data/shaders");
  EXPECT_TRUE(ShaderManager::Load());
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(ShaderManagerTest, CompileErrorsAreLoggedWithTheInfoLogAndTheProgramKept) {
  struct Case {
    const char* vertex;
    const char* pixel;
    const char* context;
  };
  const Case cases[] = {
      {kQuadVertexShader, "#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n",
       Messages::kLogPixelError},
      // two errors: the compiler's two lines stay in one entry
      {"#version 120\nvoid main() { gl_Position = undeclared; gl_FrontColor = missing; }\n",
       kPlainPixel, Messages::kLogVertexError},
  };
  for (const Case& c : cases) {
    ShaderManager::Release();
    WriteShaderPair("broken", c.vertex, c.pixel);
    WriteShaderPair("flat", kQuadVertexShader, kPlainPixel);
    OpenLog("demo.log");  // a fresh log per case
    EXPECT_TRUE(ShaderManager::Load());  // compile errors do not fail the load
    EXPECT_NE(ShaderManager::Get("broken"), nullptr);

    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u) << c.context;
    const std::string prefix = std::string(c.context) + " - ";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u) << lines[0];
    const std::string infoLog = lines[0].substr(prefix.size());
    EXPECT_NE(infoLog.find("error"), std::string::npos) << infoLog;  // the compiler's own text
    if (std::string(c.context) == Messages::kLogVertexError) {
      EXPECT_NE(infoLog.find("undeclared"), std::string::npos) << infoLog;
      EXPECT_NE(infoLog.find(" | "), std::string::npos) << infoLog;
      EXPECT_NE(infoLog.find("missing"), std::string::npos) << infoLog;
    }
    // the program cannot link either, and that is said too
    EXPECT_EQ(lines[1].rfind(std::string(Messages::kLogLinkError) + " - data/shaders/broken.vsh", 0),
              0u)
        << lines[1];

    // Using it is the fixed pipeline, as for a missing program: the GL would refuse it (an error)
    // and keep the program used before, so a pass would draw with another pass's program.
    const ShaderProgram* flat = ShaderManager::Get("flat");
    ASSERT_NE(flat, nullptr);
    while (glGetError() != GL_NO_ERROR) {
    }
    ShaderManager::Use(flat);
    ShaderManager::Use(ShaderManager::Get("broken"));
    ShaderManager::SetUniform1f(ShaderManager::Get("broken"), "level", 1.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    ShaderManager::Use(nullptr);
  }
}

// A file without a version of its own is compiled behind the layer's prelude: its attributes sit
// at the layer's locations, its matrices are found once, and the compiler's messages name the
// file's own lines (the prelude's are not counted).
TEST_F(ShaderManagerTest, TheLayersPreludeGoesInFrontOfFilesWithoutAVersion) {
  WriteShaderPair("layered", kQuadVertexShader, "uniform vec3 tex0Border;\nvarying vec2 uv;\n"
                  "void main() { fragColour = vec4(uv * BorderWeight(uv, tex0Border), 0.0, 1.0); }\n");
  WriteShaderPair("broken", kQuadVertexShader, "// one\n// two\nvoid main() { fragColour = undeclared; }\n");
  ASSERT_TRUE(ShaderManager::Load());
  const ShaderProgram* layered = ShaderManager::Get("layered");
  ASSERT_NE(layered, nullptr);
  EXPECT_TRUE(ShaderManager::Usable(layered));
  EXPECT_NE(layered->modelViewProjectionMatrix, -1);
  EXPECT_EQ(layered->projectionMatrix, -1);  // declared by the prelude, unused here
  EXPECT_NE(layered->border[0], -1);
  EXPECT_EQ(layered->border[1], -1);
  EXPECT_EQ(glGetAttribLocation(layered->program, "vertexPosition"), 0);
  EXPECT_EQ(glGetAttribLocation(layered->program, "vertexTexCoord"), 2);
  const std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("0:3("), std::string::npos) << lines[0];
}

TEST_F(ShaderManagerTest, UniformHelpersSkipWhatDoesNotExist) {
  WriteShaderPair("tint", kQuadVertexShader,
                  "#version 120\nuniform float level;\nuniform vec2 shift;\n"
                  "void main() { gl_FragColor = vec4(level, shift, 1.0); }\n");
  ASSERT_TRUE(ShaderManager::Load());
  const ShaderProgram* tint = ShaderManager::Get("tint");
  ASSERT_NE(tint, nullptr);

  ShaderManager::Use(tint);
  ShaderManager::SetUniform1f(tint, "level", 0.25f);
  ShaderManager::SetUniform2f(tint, "shift", 0.5f, 0.75f);
  ShaderManager::SetUniform1f(tint, "absent", 1.0f);
  ShaderManager::SetUniform1f(nullptr, "level", 1.0f);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  float level = 0, shift[2] = {0, 0};
  glGetUniformfv(tint->program, glGetUniformLocation(tint->program, "level"), &level);
  glGetUniformfv(tint->program, glGetUniformLocation(tint->program, "shift"), shift);
  EXPECT_EQ(level, 0.25f);
  EXPECT_EQ(shift[0], 0.5f);
  EXPECT_EQ(shift[1], 0.75f);
  ShaderManager::Use(nullptr);
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
}

}  // namespace
