// Shader pairs, images and the config read again while the demo runs: what is taken, what is kept,
// and that nothing a maker saves breaks what draws.
#include <GL/glew.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>

#include "app/system.h"
#include "core/log.h"
#include "core/messages.h"
#include "gl/draw_state.h"
#include "gl/screen_quad.h"
#include "maker/live_reload.h"
#include "resources/config_manager.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

using gltest::kQuadVertexShader;
using gltest::WriteShaderPair;

class ReloadTest : public gltest::GlTest {
 protected:
  // A quad over the whole window through `program`; the colour in its middle.
  static gltest::Pixel DrawThrough(const ShaderProgram* program) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, launchSettings.width, launchSettings.height);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SetDrawState(0);
    DrawScreenQuad(program, false, true);
    const gltest::Image image = gltest::ReadBackBuffer();
    return image.At(image.width / 2, image.height / 2);
  }

  static std::string Colour(float r, float g, float b) {
    return "void main() { fragColour = vec4(" + std::to_string(r) + ", " + std::to_string(g) + ", " +
           std::to_string(b) + ", 1.0); }\n";
  }
  static std::string Rgb(const gltest::Pixel& p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
  }
  static size_t KeptLines() {
    size_t count = 0;
    for (const std::string& line : testutil::LogLines()) {
      if (line.rfind(Messages::kLogShaderKept, 0) == 0) ++count;
    }
    return count;
  }
};

TEST_F(ReloadTest, AGoodPairIsTakenInPlaceAndABadOneKeepsThePreviousProgram) {
  WriteShaderPair("flat", kQuadVertexShader, Colour(1, 0, 0));
  ASSERT_TRUE(ShaderManager::Load());
  const ShaderProgram* flat = ShaderManager::Get("flat");
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(Rgb(DrawThrough(flat)), "255,0,0");
  const unsigned int first = flat->program;

  std::string error = "stale";
  WriteShaderPair("flat", kQuadVertexShader, Colour(0, 1, 0));
  ASSERT_TRUE(ShaderManager::Reload("flat", "data/shaders/flat.vsh", "data/shaders/flat.fsh", &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(ShaderManager::Get("flat"), flat);  // the record the scenes hold
  EXPECT_NE(flat->program, first);
  EXPECT_TRUE(glIsProgram(first));              // aside until the new one has drawn
  EXPECT_EQ(Rgb(DrawThrough(flat)), "0,255,0");
  ShaderManager::KeepReloaded("flat");
  EXPECT_FALSE(glIsProgram(first));             // the old one is gone

  struct Bad {
    const char* what;
    std::string vertex, pixel;
    const char* errorStart;
    bool compilerError;  // the line is the compiler's: it names an error
  };
  const Bad saves[] = {
      {"pixel syntax error", kQuadVertexShader, "#version 120\nvoid main() { gl_FragColor = vec4(1.0) }\n",
       "flat.fsh: ", true},
      {"vertex syntax error", "void main() { gl_Position = ftransform() }\n", Colour(0, 0, 1), "flat.vsh: ", true},
      {"undeclared name", kQuadVertexShader, "void main() { gl_FragColor = colour; }\n", "flat.fsh: ", true},
      {"empty pixel file: a save still being written", kQuadVertexShader, "", "flat.fsh: empty", false},
      {"half a pixel file", kQuadVertexShader, Colour(0, 0, 1).substr(0, 30), "flat.fsh: ", true},
      {"stages that do not link", "varying vec3 v;\nvoid main() { v = vec3(1.0); gl_Position = ftransform(); }\n",
       "varying vec2 v;\nvoid main() { gl_FragColor = vec4(v, 0.0, 1.0); }\n", "flat: link: ", false},
  };
  for (const Bad& save : saves) {
    SCOPED_TRACE(save.what);
    WriteShaderPair("flat", save.vertex, save.pixel);
    const size_t keptBefore = KeptLines();
    EXPECT_FALSE(ShaderManager::Reload("flat", "data/shaders/flat.vsh", "data/shaders/flat.fsh", &error));
    EXPECT_EQ(error.rfind(save.errorStart, 0), 0u) << error;
    if (save.compilerError) {
      EXPECT_NE(error.find("error"), std::string::npos) << error;
    }
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_EQ(KeptLines(), keptBefore + 1);
    EXPECT_EQ(ShaderManager::Get("flat"), flat);
    EXPECT_EQ(Rgb(DrawThrough(flat)), "0,255,0");  // still the last good program
  }
  const std::vector<std::string> lines = testutil::LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind(std::string(Messages::kLogShaderKept) + " - flat: link: ", 0), 0u) << lines.back();

  // a file that is gone, is no plain file or is over its bound keeps the program too, and is
  // refused without a wait or a read: a FIFO nobody writes, a link to /dev/zero
  namespace fs = std::filesystem;
  const char kPixel[] = "data/shaders/flat.fsh";
  struct Unreadable {
    const char* what;
    void (*put)(const char* path);
    const char* error;
  };
  const Unreadable unreadable[] = {
      {"gone", [](const char*) {}, "flat.fsh: No such file or directory"},
      {"a FIFO", [](const char* path) { ASSERT_EQ(mkfifo(path, 0644), 0); }, "flat.fsh: a FIFO, not a plain file"},
      {"a link to /dev/zero", [](const char* path) { fs::create_symlink("/dev/zero", path); },
       "flat.fsh: a character device, not a plain file"},
      {"a folder", [](const char* path) { fs::create_directory(path); }, "flat.fsh: a folder, not a plain file"},
      {"over the bound",
       [](const char* path) {
         testutil::WriteText(path, "");
         fs::resize_file(path, size_t(5) << 20);  // sparse
       },
       "flat.fsh: 5.0 MB, over the bound of 4 MB"},
  };
  for (const Unreadable& file : unreadable) {
    SCOPED_TRACE(file.what);
    fs::remove(kPixel);
    file.put(kPixel);
    EXPECT_FALSE(ShaderManager::Reload("flat", "data/shaders/flat.vsh", kPixel, &error));
    EXPECT_EQ(error, file.error);
    EXPECT_EQ(Rgb(DrawThrough(flat)), "0,255,0");
  }
}

// A reloaded program is on trial until the caller has seen it draw: the one before it stays aside,
// and is the pair's again when the new one costs too much; a reload on trial reloaded again keeps
// the same program aside. A pair new since the start goes back to drawing nothing.
TEST_F(ReloadTest, TheProgramBeforeAReloadComesBackWhenTheNewOneIsUndone) {
  WriteShaderPair("flat", kQuadVertexShader, Colour(1, 0, 0));
  ASSERT_TRUE(ShaderManager::Load());
  const ShaderProgram* flat = ShaderManager::Get("flat");
  ASSERT_NE(flat, nullptr);
  const unsigned int first = flat->program;
  std::string error;
  EXPECT_FALSE(ShaderManager::RestorePrevious("flat"));  // nothing reloaded: nothing aside

  for (const float green : {1.0f, 0.4f}) {
    WriteShaderPair("flat", kQuadVertexShader, Colour(0, green, 0));
    ASSERT_TRUE(ShaderManager::Reload("flat", "data/shaders/flat.vsh", "data/shaders/flat.fsh", &error)) << error;
    EXPECT_FALSE(ShaderManager::UsedSinceReload("flat"));
  }
  const unsigned int untried = flat->program;
  EXPECT_EQ(Rgb(DrawThrough(flat)), "0,102,0");
  EXPECT_TRUE(ShaderManager::UsedSinceReload("flat"));
  EXPECT_TRUE(glIsProgram(first));

  ASSERT_TRUE(ShaderManager::RestorePrevious("flat"));
  EXPECT_EQ(flat->program, first);
  EXPECT_FALSE(glIsProgram(untried));
  EXPECT_EQ(Rgb(DrawThrough(flat)), "255,0,0");  // the program from before both reloads
  EXPECT_FALSE(ShaderManager::RestorePrevious("flat"));

  // the same file saved again is tried again
  ASSERT_TRUE(ShaderManager::Reload("flat", "data/shaders/flat.vsh", "data/shaders/flat.fsh", &error)) << error;
  EXPECT_EQ(Rgb(DrawThrough(flat)), "0,102,0");
  ShaderManager::KeepReloaded("flat");
  EXPECT_FALSE(glIsProgram(first));
  EXPECT_FALSE(ShaderManager::RestorePrevious("flat"));
  EXPECT_EQ(Rgb(DrawThrough(flat)), "0,102,0");

  // a pair that was not there before
  WriteShaderPair("added", kQuadVertexShader, Colour(0, 0, 1));
  ASSERT_TRUE(ShaderManager::Reload("added", "data/shaders/added.vsh", "data/shaders/added.fsh", &error)) << error;
  const ShaderProgram* added = ShaderManager::Get("added");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Rgb(DrawThrough(added)), "0,0,255");
  ASSERT_TRUE(ShaderManager::RestorePrevious("added"));
  EXPECT_FALSE(ShaderManager::Usable(added));
  EXPECT_EQ(Rgb(DrawThrough(added)), "0,0,0");
}

// A pair that never built at start-up (the program did not link) draws nothing; saved right, it
// is taken and draws.
TEST_F(ReloadTest, APairThatDidNotBuildAtStartUpIsTakenOnceItDoes) {
  WriteShaderPair("broken", kQuadVertexShader, "void main() { gl_FragColor = }\n");
  ASSERT_TRUE(ShaderManager::Load());
  const ShaderProgram* broken = ShaderManager::Get("broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(Rgb(DrawThrough(broken)), "0,0,0");  // the layer draws nothing through it
  WriteShaderPair("broken", kQuadVertexShader, Colour(0, 0, 1));
  std::string error;
  ASSERT_TRUE(ShaderManager::Reload("broken", "data/shaders/broken.vsh", "data/shaders/broken.fsh", &error)) << error;
  EXPECT_EQ(Rgb(DrawThrough(broken)), "0,0,255");
}

// Saves cut at every few bytes, and bytes changed at random, as an editor or a crash might leave
// them: each is either taken whole or refused, never a crash, and what draws is the last taken.
TEST_F(ReloadTest, TruncatedAndGarbledSavesAreTakenWholeOrRefused) {
  const std::string good = "uniform float time;\nvoid main() {\n"
                           "  fragColour = vec4(0.0, 0.5 + 0.0 * time, 1.0, 1.0);\n}\n";
  WriteShaderPair("fuzz", kQuadVertexShader, good);
  ASSERT_TRUE(ShaderManager::Load());
  const ShaderProgram* fuzz = ShaderManager::Get("fuzz");
  const std::string expected = Rgb(DrawThrough(fuzz));
  std::mt19937 random(22);
  std::vector<std::string> saves;
  for (size_t cut = 0; cut < good.size(); cut += 7) saves.push_back(good.substr(0, cut));
  for (int i = 0; i < 12; ++i) {
    std::string garbled = good;
    for (int k = 0; k < 3; ++k) garbled[random() % garbled.size()] = char(random() % 256);
    saves.push_back(garbled);
  }
  int refused = 0;
  std::string error;
  for (const std::string& save : saves) {
    WriteShaderPair("fuzz", kQuadVertexShader, save);
    const bool taken = ShaderManager::Reload("fuzz", "data/shaders/fuzz.vsh", "data/shaders/fuzz.fsh", &error);
    if (!taken) {
      ++refused;
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(Rgb(DrawThrough(fuzz)), expected);
    } else {
      DrawThrough(fuzz);  // whatever a garbled but valid program draws, it draws
      WriteShaderPair("fuzz", kQuadVertexShader, good);
      ASSERT_TRUE(ShaderManager::Reload("fuzz", "data/shaders/fuzz.vsh", "data/shaders/fuzz.fsh", &error));
    }
  }
  EXPECT_GT(refused, int(saves.size()) / 2);
  EXPECT_EQ(Rgb(DrawThrough(fuzz)), expected);
}

TEST_F(ReloadTest, AnImageIsDecodedIntoTheSameTextureAndABadFileKeepsThePicture) {
  gltest::WritePng("data/images/swatch.png", 4, 4, [](int, int) { return gltest::Pixel{200, 0, 0, 255}; });
  ASSERT_TRUE(TextureManager::Load());
  TextureManager::CreateTexture("FBO256", 256, 144);
  const Texture* swatch = TextureManager::GetTexure("swatch.png");
  ASSERT_NE(swatch, nullptr);
  const unsigned int id = swatch->id;

  gltest::WritePng("data/images/swatch.png", 8, 2, [](int, int) { return gltest::Pixel{0, 0, 200, 255}; });
  ASSERT_TRUE(TextureManager::LoadImageFile("swatch.png", "data/images/swatch.png"));
  EXPECT_EQ(TextureManager::GetTexure("swatch.png"), swatch);
  EXPECT_EQ(swatch->id, id);
  EXPECT_EQ(swatch->width, 8);
  EXPECT_EQ(swatch->height, 2);
  gltest::Image read = gltest::ReadTexture("swatch.png");
  EXPECT_EQ(Rgb(read.At(0, 0)), "0,0,200");

  // cut short, then garbage: refused, the last picture stays
  const std::string whole = testutil::ReadText("data/images/swatch.png");
  for (const std::string& bad : {whole.substr(0, whole.size() / 2), std::string("not a picture at all")}) {
    testutil::WriteText("data/images/swatch.png", bad);
    const long before = LogTimesSeen(Messages::kLogImageLoad, "data/images/swatch.png");
    EXPECT_FALSE(TextureManager::LoadImageFile("swatch.png", "data/images/swatch.png"));
    EXPECT_EQ(LogTimesSeen(Messages::kLogImageLoad, "data/images/swatch.png"), before + 1);
    read = gltest::ReadTexture("swatch.png");
    EXPECT_EQ(read.width, 8);
    EXPECT_EQ(Rgb(read.At(0, 0)), "0,0,200");
  }

  // a new file is a new texture; a render target is never replaced by a file of its name
  gltest::WritePng("data/images/fbo.png", 2, 2, [](int, int) { return gltest::Pixel{9, 9, 9, 255}; });
  EXPECT_FALSE(TextureManager::LoadImageFile("FBO256", "data/images/fbo.png"));
  EXPECT_EQ(TextureManager::GetTexure("FBO256")->width, 256);
  gltest::WritePng("data/images/new.png", 2, 2, [](int, int) { return gltest::Pixel{0, 90, 0, 255}; });
  EXPECT_TRUE(TextureManager::LoadImageFile("new.png", "data/images/new.png"));
  EXPECT_EQ(Rgb(gltest::ReadTexture("new.png").At(1, 1)), "0,90,0");
}

// The watcher and the reloads together, at a made-up clock: a pair saved in two files is built
// once, an image and the config are read, and a half-written config keeps the one before.
TEST_F(ReloadTest, LiveReloadReadsWhatChangedOnceItHasSettled) {
  namespace fs = std::filesystem;
  WriteShaderPair("flat", kQuadVertexShader, Colour(1, 0, 0));
  gltest::WritePng("data/images/swatch.png", 2, 2, [](int, int) { return gltest::Pixel{200, 0, 0, 255}; });
  testutil::WriteText("config.txt", "int BlurPasses 4\nevent TunnelFlash 44919 200\n");
  ASSERT_TRUE(ShaderManager::Load());
  ASSERT_TRUE(TextureManager::Load());
  ReloadSources sources;
  sources.config = "config.txt";
  LiveReload reload;
  reload.Start(sources);
  double now = 10.0;
  auto poll = [&] {
    now += FileWatch::kPollSeconds;
    return reload.Poll(now);
  };
  auto later = [](const std::string& path) {
    static int tick = 0;
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(++tick));
  };
  EXPECT_TRUE(poll().empty());

  WriteShaderPair("flat", kQuadVertexShader, Colour(0, 1, 0));
  later("data/shaders/flat.vsh");
  later("data/shaders/flat.fsh");
  gltest::WritePng("data/images/swatch.png", 2, 2, [](int, int) { return gltest::Pixel{0, 0, 200, 255}; });
  later("data/images/swatch.png");
  testutil::WriteText("config.txt", "int BlurPasses 2\nevent TunnelFlash 46000 200\n");
  later("config.txt");
  EXPECT_TRUE(poll().empty());  // not settled yet
  std::vector<ReloadReport> reports = poll();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].what, "flat");
  EXPECT_TRUE(reports[0].ok);
  EXPECT_EQ(reports[0].message, "flat: rebuilt");
  EXPECT_GT(reports[0].savedAtNs, 0);
  EXPECT_EQ(reports[1].what, "swatch.png");
  EXPECT_TRUE(reports[1].ok);
  EXPECT_EQ(reports[2].what, "config.txt");
  EXPECT_TRUE(reports[2].ok);
  EXPECT_TRUE(reports[2].configChanged);
  EXPECT_EQ(Rgb(DrawThrough(ShaderManager::Get("flat"))), "0,255,0");
  EXPECT_EQ(Rgb(gltest::ReadTexture("swatch.png").At(0, 0)), "0,0,200");
  EXPECT_EQ(System::GetEvent("TunnelFlash")->start, 46000);

  testutil::WriteText("config.txt", "int BlurPasses 2\nevent TunnelFlash 47000");  // no duration yet
  later("config.txt");
  poll();
  reports = poll();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_FALSE(reports[0].ok);
  EXPECT_FALSE(reports[0].configChanged);
  EXPECT_NE(reports[0].message.find("previous config kept"), std::string::npos) << reports[0].message;
  EXPECT_EQ(System::GetEvent("TunnelFlash")->start, 46000);
  EXPECT_EQ(testutil::LogLines().back().rfind(Messages::kLogConfigKept, 0), 0u);
  System::ResetTimeline();
  ConfigManager::Clear();
}

}  // namespace
