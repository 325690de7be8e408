#include "support/gl_harness.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>

#include "core/scene_table.h"
#include "core/system.h"
#include "core/window.h"
#include "music/music_system.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "resources/render_targets.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/music_level.h"

namespace gltest {

namespace {

std::optional<LaunchSettings> openWindow;  // the settings of the window that is open, if any

bool SameSize(const LaunchSettings& a, const LaunchSettings& b) {
  return a.width == b.width && a.height == b.height && a.letterboxOffset == b.letterboxOffset &&
         a.letterboxHeight == b.letterboxHeight && a.fsaaSamples == b.fsaaSamples;
}

void EmptyManagers() {
  TextureManager::Release();
  ShaderManager::Release();
}

// Writes RGBA rows, top row first, through DevIL.
void WritePngRows(const std::filesystem::path& path, int width, int height,
                  const std::vector<uint8_t>& rgba) {
  std::filesystem::create_directories(path.parent_path());
  ILuint image = 0;
  ilGenImages(1, &image);
  ilBindImage(image);
  ilTexImage(ILuint(width), ILuint(height), 1, 4, IL_RGBA, IL_UNSIGNED_BYTE,
             const_cast<uint8_t*>(rgba.data()));
  ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
  ilEnable(IL_FILE_OVERWRITE);
  const bool saved = ilSave(IL_PNG, path.c_str());
  ilBindImage(0);
  ilDeleteImages(1, &image);
  EXPECT_TRUE(saved) << "could not write " << path;
}

}  // namespace

Pixel Image::At(int x, int y) const {
  const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

double Image::Mean(int channel, int x0, int y0, int x1, int y1) const {
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) sum += rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel)];
  }
  const double count = double(x1 - x0) * double(y1 - y0);
  return count > 0 ? sum / count : 0.0;
}

// --- Window ---

LaunchSettings SmallSettings() {
  LaunchSettings settings;
  settings.width = 320;
  settings.height = 240;
  settings.letterboxOffset = 30;
  settings.letterboxHeight = 180;
  settings.fsaaSamples = 0;
  settings.fullscreen = false;
  settings.sound = false;
  return settings;
}

bool OpenHiddenWindow(const LaunchSettings& settings) {
  launchSettings = settings;
  if (openWindow && SameSize(*openWindow, settings)) return true;
  CloseHiddenWindow();
  System::options.hiddenWindow = true;
  if (!OpenWindow()) return false;
  if (glewInit() != GLEW_OK) return false;
  ilInit();
  openWindow = settings;
  return true;
}

void CloseHiddenWindow() {
  if (!openWindow) return;
  EmptyManagers();
  CloseWindow();
  openWindow.reset();
}

void ResetGlState() {
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glUseProgram(0);
  glViewport(0, 0, launchSettings.width, launchSettings.height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  for (int unit = 3; unit >= 0; --unit) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
  }
  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 0, 0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  while (glGetError() != GL_NO_ERROR) {
  }
}

// --- Fixture for module tests ---

void GlTest::SetUp() {
  ASSERT_TRUE(OpenHiddenWindow(Settings())) << "no window: is DISPLAY set (with-display.sh)?";
  scratch_ = std::make_unique<testutil::ScratchDir>();
  EmptyManagers();
  ResetGlState();
}

void GlTest::TearDown() {
  EmptyManagers();
  scratch_.reset();
}

bool GlTest::LoadAll() {
  TextureManager::Load();
  CreateFBOs();
  if (!ShaderManager::Load()) return false;
  return PostProcess::Init();
}

// --- Test files ---

const char kQuadVertexShader[] =
    "#version 120\n"
    "void main() {\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "  gl_FrontColor = gl_Color;\n"
    "  gl_Position = ftransform();\n"
    "}\n";

void WritePng(const std::string& path, int width, int height,
              const std::function<Pixel(int x, int y)>& colourAt) {
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Pixel p = colourAt(x, y);
      uint8_t* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
      out[3] = p.a;
    }
  }
  WritePngRows(path, width, height, rgba);
}

void WriteShaderPair(const std::string& name, const std::string& vertex, const std::string& pixel) {
  std::filesystem::create_directories("data/shaders");
  testutil::WriteText("data/shaders/" + name + ".vsh", vertex);
  testutil::WriteText("data/shaders/" + name + ".fsh", pixel);
}

// --- Read-back ---

Image ReadFramebuffer(int x, int y, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(size_t(width) * size_t(height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  return image;
}

Image ReadViewport() {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  return ReadFramebuffer(viewport[0], viewport[1], viewport[2], viewport[3]);
}

Image ReadBackBuffer() {
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  Image image = ReadFramebuffer(0, 0, launchSettings.width, launchSettings.height);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(framebuffer));
  return image;
}

Image ReadTexture(unsigned int id) {
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, id);
  Image image;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
  image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindTexture(GL_TEXTURE_2D, GLuint(previous));
  return image;
}

Image ReadTexture(const std::string& name) {
  const Texture* texture = TextureManager::GetTexure(name);
  if (!texture) {
    ADD_FAILURE() << "no texture " << name;
    return Image();
  }
  return ReadTexture(texture->id);
}

// --- Pictures for people ---

std::filesystem::path ArtifactDir() {
  // next to the release folder, inside the build folder
  return std::filesystem::path(DEMO_RELEASE_DIR).parent_path() / "test-artifacts";
}

void SavePng(const Image& image, const std::string& fileName, bool keepAlpha) {
  if (image.width == 0 || image.height == 0) return;
  // GL rows start at the bottom, PNG rows at the top
  const size_t row = size_t(image.width) * 4;
  std::vector<uint8_t> topFirst(image.rgba.size());
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(&image.rgba[size_t(image.height - 1 - y) * row], row, &topFirst[size_t(y) * row]);
  }
  if (!keepAlpha) {
    for (size_t i = 3; i < topFirst.size(); i += 4) topFirst[i] = 255;
  }
  WritePngRows(ArtifactDir() / fileName, image.width, image.height, topFirst);
}

void SaveTexturePng(const std::string& textureName, const std::string& fileName) {
  SavePng(ReadTexture(textureName), fileName);
}

void SaveBackBufferPng(const std::string& fileName) { SavePng(ReadBackBuffer(), fileName); }

// --- The whole System ---

void SystemTest::PrepareFolder(const std::filesystem::path& release) {
  std::filesystem::create_symlink(release / "config.dat", "config.dat");
  std::filesystem::create_directory_symlink(release / "data", "data");
}

void SystemTest::PrepareFolderWithout(const std::filesystem::path& release, const std::vector<std::string>& programs,
                                      const std::vector<std::string>& images) {
  namespace fs = std::filesystem;
  auto listed = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  fs::create_symlink(release / "config.dat", "config.dat");
  fs::create_directories("data/shaders");
  fs::create_directories("data/images");
  for (const char* entry : {"music.mp3", "ico.q3d"}) {
    if (fs::exists(release / "data" / entry)) fs::create_symlink(release / "data" / entry, fs::path("data") / entry);
  }
  for (const fs::directory_entry& file : fs::directory_iterator(release / "data/shaders")) {
    if (listed(programs, file.path().stem().string())) continue;
    fs::copy_file(file.path(), fs::path("data/shaders") / file.path().filename());
  }
  for (const fs::directory_entry& file : fs::directory_iterator(release / "data/images")) {
    const std::string name = file.path().filename().string();
    if (listed(images, name)) continue;
    fs::create_symlink(file.path(), fs::path("data/images") / name);
  }
}

LaunchSettings SettingsAtRow(int displayModeRow) {
  LaunchChoices choices;
  choices.displayModeRow = displayModeRow;
  choices.fsaaRow = 3;
  return ApplyLaunchChoices(choices, LaunchSettings());
}

void ScenesTest::SetUp() {
  SystemTest::SetUp();
  ASSERT_TRUE(started);
  RegisterScenes();
  ASSERT_TRUE(System::InitScenes());
}

Scene* ScenesTest::RegisteredScene(const std::string& name) {
  for (const SceneEntry& entry : System::Scenes()) {
    if (entry.name == name) return entry.scene;
  }
  return nullptr;
}

void SystemTest::SetUp() {
  CloseHiddenWindow();  // System::Init opens its own
  scratch_ = std::make_unique<testutil::ScratchDir>();
  PrepareFolder(DEMO_RELEASE_DIR);

  launchSettings = Settings();
  System::ResetTimeline();
  ConfigManager::Clear();
  ConfigManager::Load();
  System::options.hiddenWindow = true;
  System::options.offlineClock = true;
  MusicSystem::SetOfflineTime(0);
  started = System::Init();
  if (started) openWindow = launchSettings;
}

void SystemTest::TearDown() {
  System::options.render = RenderOptions();
  SetSpectrumSource(nullptr);
  if (started) {
    System::Release();  // empties the tables and closes the window
  } else {
    EmptyManagers();
    CloseWindow();  // a failed start may have opened it already
  }
  openWindow.reset();
  System::ResetTimeline();
  ConfigManager::Clear();
  scratch_.reset();
}

void SystemTest::DrawFrameAt(uint32_t ms) {
  MusicSystem::SetOfflineTime(ms);
  System::Update();
}

}  // namespace gltest
