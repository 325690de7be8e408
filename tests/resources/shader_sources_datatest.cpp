// The shaders as the demo loads them, checked by the Khronos reference compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sys/wait.h>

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

// The language of OpenGL 2.0 is GLSL 1.10: a file declares it ("#version 110") or nothing, and
// uses nothing beyond it. A 2.0 driver refuses "#version 120" outright and builds no program at
// all. The reference compiler reads a file by its version line, and one without the line as
// desktop GLSL 1.10 ("-d"; by default it would take it for OpenGL ES 1.00).
TEST(ShaderSources, EveryShaderIsGlsl110AndPassesTheReferenceCompiler) {
  ASSERT_EQ(RunCommand("glslangValidator --version").status, 0)
      << "glslangValidator is missing (Debian package glslang-tools, scripts/install-deps.sh)";
  const std::regex version(R"(^\s*#\s*version\s+110\s*$)");
  const std::vector<fs::path> files = Sources();
  ASSERT_FALSE(files.empty());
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

    const char* stage = file.extension() == ".vsh" ? "vert" : "frag";
    const Result result =
        RunCommand(std::string("glslangValidator -d -S ") + stage + " '" + file.string() + "'");
    EXPECT_EQ(result.status, 0) << file.filename() << "\n" << result.output;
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
