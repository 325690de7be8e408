// The shaders as the demo loads them, checked by the Khronos reference compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sys/wait.h>

#include "resources/shader_prelude.h"
#include "resources/shader_manager.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShaders = fs::path(DEMO_RELEASE_DIR) / "data" / "shaders";

struct Result {
  int status;
  std::string output;
};

Result RunCommand(const std::string& command) {
  Result result{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, got);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::vector<fs::path> Sources() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kShaders)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".vsh" || extension == ".fsh") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ShaderSources, ThePostProcessingAndTvPairsAreThere) {
  for (const char* name : {"blur_x", "blur_y", "radial", "combine", "tv"}) {
    EXPECT_TRUE(fs::exists(kShaders / (std::string(name) + ".vsh"))) << name;
    EXPECT_TRUE(fs::exists(kShaders / (std::string(name) + ".fsh"))) << name;
  }
}

TEST(ShaderSources, EveryFileHasItsPartner) {
  std::set<std::string> vertex, pixel;
  for (const fs::path& file : Sources()) {
    (file.extension() == ".vsh" ? vertex : pixel).insert(file.stem().string());
  }
  EXPECT_EQ(vertex, pixel);  // a lone vertex file of a program the demo needs stops it at start-up
}

// The programs still written for the fixed pipeline: their files declare "#version 110" and are
// compiled as written, on desktop OpenGL only. Every other file is a body for the GL layer's
// prelude. The list only shrinks.
const std::set<std::string> kNotYetOnTheLayer = {};

// The language of OpenGL 2.0 is GLSL 1.10: a file is compiled as the ShaderManager compiles it
// (behind the layer's prelude, which declares "#version 110", or as written where it declares
// "#version 110" itself) and uses nothing beyond it. A 2.0 driver refuses "#version 120" outright
// and builds no program at all. The reference compiler reads a file by its version line ("-d":
// desktop GLSL 1.10 where there is none).
TEST(ShaderSources, EveryShaderIsGlsl110AndPassesTheReferenceCompiler) {
  ASSERT_EQ(RunCommand("glslangValidator --version").status, 0)
      << "glslangValidator is missing (Debian package glslang-tools, scripts/install-deps.sh)";
  const std::regex version(R"(^\s*#\s*version\s+110\s*$)");
  const std::vector<fs::path> files = Sources();
  ASSERT_FALSE(files.empty());
  testutil::ScratchDir scratch;
  std::string command = "glslangValidator -d";  // one run for every file: a process costs more than a file
  for (const fs::path& file : files) {
    const std::string text = testutil::ReadText(file);
    std::string versionLine;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (std::regex_search(line, std::regex(R"(^\s*#\s*version\b)"))) {
        versionLine = line;
        break;
      }
      start = end + 1;
    }
    EXPECT_TRUE(versionLine.empty() || std::regex_match(versionLine, version))
        << file.filename() << ": GLSL 1.10 is declared as #version 110 or not at all, found '" << versionLine << "'";
    EXPECT_EQ(!versionLine.empty(), kNotYetOnTheLayer.count(file.stem().string()) == 1)
        << file.filename() << ": a program on the layer leaves the version to the prelude, one not yet on it keeps its own";

    const bool vertex = file.extension() == ".vsh";
    const fs::path compiled = scratch.path() / (file.stem().string() + (vertex ? ".vert" : ".frag"));
    testutil::WriteText(compiled, ShaderManager::CompiledSource(text, vertex));
    command += " '" + compiled.string() + "'";
  }
  const Result result = RunCommand(command);
  EXPECT_EQ(result.status, 0) << result.output;
}

// The same bodies behind the prelude of OpenGL ES 3.0 and WebGL 2 (GLSL ES 3.00): every program
// on the layer builds there too, so none reads what the fixed pipeline's GLSL offered.
TEST(ShaderSources, EveryLayerShaderIsAlsoGlslEs300) {
  ASSERT_EQ(RunCommand("glslangValidator --version").status, 0);
  testutil::ScratchDir scratch;
  int checked = 0;
  std::string command = "glslangValidator";
  for (const fs::path& file : Sources()) {
    if (kNotYetOnTheLayer.count(file.stem().string())) continue;
    const bool vertex = file.extension() == ".vsh";
    const fs::path compiled = scratch.path() / (file.stem().string() + (vertex ? ".vert" : ".frag"));
    testutil::WriteText(compiled, ShaderPrelude(vertex ? ShaderStage::kVertex : ShaderStage::kPixel,
                                                ShaderDialect::kGlslEs300) +
                                      testutil::ReadText(file));
    command += " '" + compiled.string() + "'";
    ++checked;
  }
  const Result result = RunCommand(command);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_GE(checked, 2 * 14);  // the post-processing, the tree's, tunnel's and octopus's, the layer's own
}

// The prelude numbers the body's lines from 1 in both dialects: a compiler's message names the
// file's own line.
TEST(ShaderSources, MessagesNameTheFilesOwnLines) {
  ASSERT_EQ(RunCommand("glslangValidator --version").status, 0);
  testutil::ScratchDir scratch;
  const std::string body = "// one\n// two\nvoid main() {\n  undeclared = 1.0;\n}\n";  // line 4
  for (const auto& [dialect, flag] : {std::pair{ShaderDialect::kGlsl110, "-d "}, {ShaderDialect::kGlslEs300, ""}}) {
    const fs::path file = scratch.path() / "lines.frag";
    testutil::WriteText(file, ShaderPrelude(ShaderStage::kPixel, dialect) + body);
    const Result result = RunCommand(std::string("glslangValidator ") + flag + "'" + file.string() + "'");
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("0:4: 'undeclared'"), std::string::npos) << result.output;
  }
}

// The check above must fail on what GLSL 1.20 added: a compiler that let these through would
// let a 2.1 shader reach a 2.0 driver.
TEST(ShaderSources, TheReferenceCompilerRefusesWhatGlsl120Added) {
  ASSERT_EQ(RunCommand("glslangValidator --version").status, 0);
  testutil::ScratchDir scratch;
  const struct {
    const char* what;
    const char* body;
  } cases[] = {
      {"an int where a float is wanted", "float x = 1; gl_FragColor = vec4(x);"},
      {"an array constructor", "float a[2] = float[2](0.5, 1.0); gl_FragColor = vec4(a[1]);"},
      {"a non-square matrix", "mat2x3 m = mat2x3(1.0); gl_FragColor = vec4(m[0], 1.0);"},
      {"the point sprite's coordinate", "gl_FragColor = vec4(gl_PointCoord, 0.0, 1.0);"},
  };
  const fs::path file = scratch.path() / "case.fsh";
  for (const auto& c : cases) {
    for (const char* declared : {"#version 110\n", ""}) {
      testutil::WriteText(file, std::string(declared) + "void main() { " + c.body + " }\n");
      EXPECT_NE(RunCommand("glslangValidator -d -S frag '" + file.string() + "'").status, 0)
          << c.what << (*declared ? ", declared 1.10" : ", no version line");
    }
    // the same body passes as GLSL 1.20: the case fails for its feature, not for a typo
    testutil::WriteText(file, std::string("#version 120\nvoid main() { ") + c.body + " }\n");
    EXPECT_EQ(RunCommand("glslangValidator -d -S frag '" + file.string() + "'").status, 0) << c.what;
  }
}

}  // namespace
