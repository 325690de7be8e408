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

// GLSL 1.10 / 1.20 (OpenGL 2.0). Without a #version line the reference compiler reads a file as
// OpenGL ES 1.00, so the line is required.
TEST(ShaderSources, EveryShaderDeclaresItsVersionAndPassesTheReferenceCompiler) {
  ASSERT_EQ(RunCommand("glslangValidator --version").status, 0)
      << "glslangValidator is missing (Debian package glslang-tools, scripts/install-deps.sh)";
  const std::regex version(R"(^\s*#\s*version\s+(110|120)\s*$)");
  const std::vector<fs::path> files = Sources();
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    const std::string text = testutil::ReadText(file);
    std::string firstDirective;
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (line.find('#') != std::string::npos && line.find_first_not_of(" \t") == line.find('#')) {
        firstDirective = line;
        break;
      }
      start = end + 1;
    }
    EXPECT_TRUE(std::regex_match(firstDirective, version))
        << file.filename() << ": the first directive must be #version 110 or #version 120, found '"
        << firstDirective << "'";

    const char* stage = file.extension() == ".vsh" ? "vert" : "frag";
    const Result result = RunCommand(std::string("glslangValidator -S ") + stage + " '" + file.string() + "'");
    EXPECT_EQ(result.status, 0) << file.filename() << "\n" << result.output;
  }
}

}  // namespace
