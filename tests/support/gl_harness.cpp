/*
 * Gives the GL tests a hidden window, fixtures and picture tools. The window is reopened only when
 * its size settings change. GlTest runs a module test in a fresh scratch folder with empty
 * managers. SystemTest starts the whole demo in a folder made of links to the release. ScenesTest
 * can keep one started System alive across suites that ask for the same window and bottom strip.
 * The file-level `openWindow` and `shared` hold that state, and ReleaseSharedStart must run before
 * any other window is opened or the System is started again.
 */
#include "support/gl_harness.h"

#include <GL/glew.h>
#include <IL/il.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <optional>

#include "app/scene_table.h"
#include "app/start.h"
#include "app/system.h"
#include "core/log.h"
#include "core/window.h"
#include "geometry/random.h"
#include "gl/matrices.h"
#include "resources/shader_prelude.h"
#include "gl/vertex_stream.h"
#include "music/music_system.h"
#include "postprocess/postprocess.h"
#include "resources/config_manager.h"
#include "gl/render_target.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "scenes/music_level.h"
#include "scenes/process_state.h"

namespace gltest {

namespace {

std::optional<LaunchSettings> openWindow;  // the settings of the window that is open, if any

// Fullscreen and sound are not compared, so settings that differ only in those reuse the open
// window.
bool SameSize(const LaunchSettings& a, const LaunchSettings& b) {
  return a.width == b.width && a.height == b.height && a.letterboxOffset == b.letterboxOffset &&
         a.letterboxHeight == b.letterboxHeight && a.fsaaSamples == b.fsaaSamples;
}

// Emptying both managers between tests stops one test's textures and shaders from being found by
// the next.
void EmptyManagers() {
  TextureManager::Release();
  ShaderManager::Release();
}

// The started System ScenesTest suites share: the window it was started with and the folder it
// runs in, the working folder while it lasts.
struct SharedStart {
  LaunchSettings settings;
  int bottomStrip = 0;
  // Takes over the first sharing test's scratch folder, so that folder outlives the test that made
  // it.
  std::unique_ptr<testutil::ScratchDir> folder;
};
std::optional<SharedStart> shared;

// Returns at once when nothing is shared, so every SetUp can call it. Otherwise the strip is
// cleared and the System released before the window record is dropped, since the System owns that
// window.
void ReleaseSharedStart() {
  if (!shared) return;
  SetWindowBottomStrip(0);
  System::Release();
  openWindow.reset();
  System::ResetTimeline();
  ConfigManager::Clear();
  shared.reset();  // back to the folder the tests started in
}

// Whatever ran last, the shared start is released before the process ends.
class ReleaseAtExit : public ::testing::Environment {
 public:
  void TearDown() override { ReleaseSharedStart(); }
};
::testing::Environment* const releaseAtExit = ::testing::AddGlobalTestEnvironment(new ReleaseAtExit);

}  // namespace

// --- Window ---

LaunchSettings SmallSettings() {
  // Makes a 320x240 window whose picture band is 180 rows starting at row 30, which leaves 30 rows
  // of bar below it and 30 above (240 - 30 - 180 = 30).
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
  ReleaseSharedStart();
  // Assigned even when the window is reused, so the layer sees the new settings' other fields.
  launchSettings = settings;
  if (openWindow && SameSize(*openWindow, settings)) return true;
  // On any failure after this point `openWindow` stays empty, so the next call tries to open the
  // window again.
  CloseHiddenWindow();
  if (!OpenWindow(true)) return false;
  if (glewInit() != GLEW_OK) return false;
  ForgetStreamBuffers();  // the layer's buffers belonged to the context before
  // DevIL is initialised for each new window, together with GLEW.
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

// Units are unbound from 3 down to 0, so unit 0 is the active one when the loop ends. The error
// queue is drained last, so a test's own glGetError sees only errors from its own calls.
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
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // the layer's own state
  SetColour(1, 1, 1, 1);
  SetProjection(Matrix4::Identity());
  SetModelView(Matrix4::Identity());
  for (unsigned location = 0; location < VertexAttribute::kCount; ++location) glDisableVertexAttribArray(location);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  while (glGetError() != GL_NO_ERROR) {
  }
}

// --- Fixture for module tests ---

void GlTest::SetUp() {
  // The shared System owns its own window, so it is released before a module window is opened.
  ReleaseSharedStart();
  ASSERT_TRUE(OpenHiddenWindow(Settings())) << "no window: is DISPLAY set (with-display.sh)?";
  scratch_ = std::make_unique<testutil::ScratchDir>();
  EmptyManagers();
  ResetGlState();
}

void GlTest::TearDown() {
  EmptyManagers();
  scratch_.reset();
}

// The layer's programs are copied into place before ShaderManager loads the shader folder. The
// result is false when the shaders fail to load, and otherwise whatever PostProcess::Init returns.
bool GlTest::LoadAll() {
  TextureManager::Load();
  CreateFBOs();
  CopyLayerPrograms();
  if (!ShaderManager::Load()) return false;
  return PostProcess::Init();
}

// Five programs with two stages each makes ten files. A file is copied only when it is missing, so
// a program a test has already written is kept.
void CopyLayerPrograms() {
  namespace fs = std::filesystem;
  fs::create_directories("data/shaders");
  for (const char* name : {"flat", "textured", "sprite", "line", "line_textured"}) {
    for (const char* extension : {".vsh", ".fsh"}) {
      const fs::path file = fs::path("data/shaders") / (std::string(name) + extension);
      if (!fs::exists(file)) fs::copy_file(fs::path(DEMO_RELEASE_DIR) / file, file);
    }
  }
}

// --- Test files ---

const char kQuadVertexShader[] =
    "varying vec2 uv;\n"
    "varying vec4 colour;\n"
    "void main() {\n"
    "  uv = vertexTexCoord.st;\n"
    "  colour = vertexColour;\n"
    "  gl_Position = modelViewProjectionMatrix * vertexPosition;\n"
    "}\n";

void WritePng(const std::string& path, int width, int height,
              const std::function<Pixel(int x, int y)>& colourAt) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    // Rows are flipped: `y` 0 from `colourAt` lands on image row height - 1, so with height 4 it
    // is stored in row 3.
    for (int x = 0; x < width; ++x) image.Set(x, height - 1 - y, colourAt(x, y));
  }
  const std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  EXPECT_TRUE(::WritePng(image, path, true)) << "could not write " << path;
}

void WriteShaderPair(const std::string& name, const std::string& vertex, const std::string& pixel) {
  std::filesystem::create_directories("data/shaders");
  testutil::WriteText("data/shaders/" + name + ".vsh", vertex);
  testutil::WriteText("data/shaders/" + name + ".fsh", pixel);
}

// --- Read-back ---

Image ReadFramebuffer(int x, int y, int width, int height) { return ::ReadFramebuffer(x, y, width, height); }

// Reads exactly the rectangle of the current viewport, whatever framebuffer is bound.
Image ReadViewport() {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  return ReadFramebuffer(viewport[0], viewport[1], viewport[2], viewport[3]);
}

Image ReadBackBuffer() {
  // The bound framebuffer is remembered and bound again after the read, so a caller reading
  // mid-frame keeps its target.
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glReadBuffer(GL_BACK);
  Image image = ReadFramebuffer(0, 0, launchSettings.width, launchSettings.height);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(framebuffer));
  return image;
}

Image ReadTexture(unsigned int id) { return ::ReadTexture(id); }

Image ReadTexture(const std::string& name) {
  const Texture* texture = TextureManager::GetTexure(name);
  // A missing texture counts as a test failure but still returns an empty Image, so the caller's
  // measurements go on.
  if (!texture) {
    ADD_FAILURE() << "no texture " << name;
    return Image();
  }
  return ReadTexture(texture->id);
}

// --- What a picture shows ---

Stats Measure(const Image& image, int x0, int y0, int x1, int y1, int lit) {
  // Each pixel's brightness is its brightest channel, while `mean` averages all three channels.
  // For example, pixel (30,60,90) has brightness 90 and adds 180 to `sum`, giving a mean of 60 on
  // its own. A pixel is counted as lit only when its brightness is above `lit`. An empty rectangle
  // returns the default Stats unchanged.
  Stats s;
  long sum = 0, litCount = 0, count = 0, red = 0, green = 0, blue = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Pixel p = image.At(x, y);
      const int m = p.Brightest();
      sum += p.r + p.g + p.b;
      red += p.r;
      green += p.g;
      blue += p.b;
      s.brightest = std::max(s.brightest, m);
      s.darkest = std::min(s.darkest, m);
      if (m > lit) ++litCount;
      ++count;
    }
  }
  if (count == 0) return s;
  s.mean = double(sum) / (3.0 * double(count));
  s.red = double(red) / double(count);
  s.green = double(green) / double(count);
  s.blue = double(blue) / double(count);
  s.litShare = double(litCount) / double(count);
  return s;
}

Stats Measure(const Image& image) { return Measure(image, 0, 0, image.width, image.height); }

Stats MeasureBand(const Image& frame) {
  // Measures the picture band only. With SmallSettings that is rows 30 through 209.
  return Measure(frame, 0, launchSettings.letterboxOffset, frame.width,
                 launchSettings.letterboxOffset + launchSettings.letterboxHeight);
}

Stats MeasureBars(const Image& frame) {
  const Stats below = Measure(frame, 0, 0, frame.width, launchSettings.letterboxOffset);
  const Stats above = Measure(frame, 0, launchSettings.letterboxOffset + launchSettings.letterboxHeight, frame.width,
                              frame.height);
  // Only `brightest` and `mean` combine both bars, and the other fields come from the lower bar
  // alone. The mean is the plain average of the two bar means, not weighted by their pixel counts.
  Stats both = below;
  both.brightest = std::max(below.brightest, above.brightest);
  both.mean = (below.mean + above.mean) / 2.0;
  return both;
}

// Returns the share of pixels whose first `channels` channels each differ by at most `levels`.
// With levels 2, pixels (10,10,10) and (12,9,10) count as close. Images of different sizes, or
// empty ones, score 0.
double ShareWithin(const Image& a, const Image& b, int levels, int channels) {
  if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 0.0;
  long close = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4) {
    bool same = true;
    for (size_t c = 0; c < size_t(channels); ++c) same = same && std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) <= levels;
    close += same;
  }
  return double(close) / double(a.rgba.size() / 4);
}

// --- Pictures for people ---

std::filesystem::path ArtifactDir() {
  // next to the release folder, inside the build folder
  return std::filesystem::path(DEMO_RELEASE_DIR).parent_path() / "test-artifacts";
}

void SavePng(const Image& image, const std::string& fileName, bool keepAlpha) {
  // An empty image is skipped without writing a file or failing the test.
  if (image.width == 0 || image.height == 0) return;
  std::filesystem::create_directories(ArtifactDir());
  const std::string path = (ArtifactDir() / fileName).string();
  EXPECT_TRUE(::WritePng(image, path, keepAlpha)) << "could not write " << path;
}

void SaveTexturePng(const std::string& textureName, const std::string& fileName) {
  SavePng(ReadTexture(textureName), fileName);
}

void SaveBackBufferPng(const std::string& fileName) { SavePng(ReadBackBuffer(), fileName); }

// --- The whole System ---

void SystemTest::PrepareFolder(const std::filesystem::path& release) {
  // Links rather than copies the release's config and data. Setting `releaseFolder_` is what
  // allows a ScenesTest to share this start.
  std::filesystem::create_symlink(release / "config.dat", "config.dat");
  std::filesystem::create_directory_symlink(release / "data", "data");
  releaseFolder_ = true;
}

// Shader files whose stem is in `programs` are left out, and the rest are copied. Images named in
// `images` are left out, and the rest are linked. The music and model files are linked only when
// the release has them. `releaseFolder_` stays false, so a start made in this folder cannot be
// shared.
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
  // The FSAA row is fixed, so only the display mode row varies between calls.
  choices.fsaaRow = 3;
  return ApplyLaunchChoices(choices, LaunchSettings());
}

void ScenesTest::SetUp() {
  // An existing start is reused only when this suite shares, and the stored size and bottom strip
  // both match. A reused System is rewound instead of being started again.
  if (ShareStart() && shared && SameSize(shared->settings, Settings()) && shared->bottomStrip == BottomStrip()) {
    shared_ = true;
    started = true;
    OpenLog("demo.log");  // this test's lines alone
    System::Rewind();
    return;
  }
  SystemTest::SetUp();  // releases a shared start of another window
  ASSERT_TRUE(started);
  RegisterScenes();
  ASSERT_TRUE(System::InitScenes());
  if (!ShareStart()) return;
  ASSERT_TRUE(releaseFolder_) << "a suite with a folder of its own shares no start (ShareStart false)";
  // The scratch folder moves into the shared start, so this test's TearDown keeps both the folder
  // and the System.
  shared = SharedStart{Settings(), BottomStrip(), std::move(scratch_)};
  shared_ = true;
}

// A linear search by name that returns null when no scene is registered under `name`.
Scene* ScenesTest::RegisteredScene(const std::string& name) {
  for (const SceneEntry& entry : System::Scenes()) {
    if (entry.name == name) return entry.scene;
  }
  return nullptr;
}

void SystemTest::SetUp() {
  ReleaseSharedStart();
  CloseHiddenWindow();  // System::Init opens its own
  scratch_ = std::make_unique<testutil::ScratchDir>();
  PrepareFolder(DEMO_RELEASE_DIR);

  System::ResetTimeline();
  ConfigManager::Clear();
  StartOptions start;
  start.settings = Settings();
  start.bottomStrip = BottomStrip();
  start.system.hiddenWindow = true;
  // Uses a hidden window with an offline clock, so frame times come only from DrawFrameAt.
  start.system.offlineClock = true;
  start.scenes = false;  // ScenesTest registers and starts them
  started = StartDemo(start);
  // The window is recorded only on success, so a later OpenHiddenWindow of the same size can take
  // it over.
  if (started) openWindow = launchSettings;
}

void SystemTest::TearDown() {
  // Render options and the spectrum source are reset even for a shared start, so the next test
  // does not inherit them.
  System::options.render = RenderOptions();
  SetSpectrumSource(nullptr);
  if (shared_) return;  // the System stays started for the next test of the same window
  SetWindowBottomStrip(0);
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
  // The offline music time is set before the update, so that update draws the frame at `ms`.
  MusicSystem::SetOfflineTime(ms);
  System::Update();
}

StateDump Snapshot() {
  // Global random state and process state come first, then each registered scene's state, prefixed
  // with its name and a dot.
  StateDump dump;
  dump.Add("randomState", GetRandomState());
  dump.Add("runtimeRandDrawn", RuntimeRandDrawn());
  Describe(&dump, "process", processState);
  for (const SceneEntry& entry : System::Scenes()) {
    dump.SetPrefix(entry.name + ".");
    entry.scene->DescribeState(&dump);
  }
  return dump;
}

}  // namespace gltest
