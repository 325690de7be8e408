// Test support for everything that draws: a hidden GLFW window on the (virtual) display with GLEW
// and DevIL ready, test images and shaders written into a scratch working folder, pixels read
// back, and PNG copies of any target or of the back buffer for a person to look at.
// It does NOT hide GL state between tests beyond a reset to the defaults in each SetUp.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/launch_settings.h"
#include "offline/frame_image.h"
#include "scenes/state_dump.h"
#include "test_util.h"

class Scene;

namespace gltest {

// Pixels as the GL hands them out: row 0 is the bottom row.
using Image = ::Image;
using Pixel = ::Pixel;

// --- Window ---
// A 320 x 240 window with a 320 x 180 band 30 rows up: small, so llvmpipe draws fast.
LaunchSettings SmallSettings();
// Sets launchSettings and opens a hidden window of that size with GLEW and DevIL initialised.
// An open window of the same size is reused (with its GL objects); another size reopens.
bool OpenHiddenWindow(const LaunchSettings& settings);
void CloseHiddenWindow();  // glfwTerminate: every GL object is gone afterwards
void ResetGlState();       // default framebuffer, whole-window viewport, fixed pipeline, units empty

// --- Fixture for module tests ---
// SetUp: the hidden window of Settings() (the small one unless a suite asks for another; it stays
// open from test to test while the size does not change), a fresh scratch working folder with its own demo.log, empty
// texture and shader tables, default GL state. Tests write their images and shaders, then call
// the loaders themselves (LoadAll runs them in the order System::Init does).
class GlTest : public ::testing::Test {
 protected:
  virtual LaunchSettings Settings() const { return SmallSettings(); }  // the window to test in
  void SetUp() override;
  void TearDown() override;
  // TextureManager::Load, CreateFBOs, CopyLayerPrograms, ShaderManager::Load, PostProcess::Init;
  // true if all pass.
  bool LoadAll();
  const std::filesystem::path& Folder() const { return scratch_->path(); }

 private:
  std::unique_ptr<testutil::ScratchDir> scratch_;
};

// --- Test files, written below the current working folder ---
// colourAt(x, y) with y = 0 the top row of the picture, as image viewers show it.
void WritePng(const std::string& path, int width, int height,
              const std::function<Pixel(int x, int y)>& colourAt);
void WriteShaderPair(const std::string& name, const std::string& vertex, const std::string& pixel);
// A vertex stage for screen quads in the layer's words (no version line: the prelude's): the
// layer's transform, and "uv" (unit 0's coordinates) and "colour" for the pixel stage.
extern const char kQuadVertexShader[];
// The layer's stand-in programs ("flat", "textured", "sprite", "line", "line_textured") copied from the release
// folder into "data/shaders/" where the test has not written its own (LoadAll does this).
void CopyLayerPrograms();

// --- Read-back ---
Image ReadFramebuffer(int x, int y, int width, int height);  // the bound framebuffer
Image ReadViewport();                                        // the current viewport's rectangle
Image ReadBackBuffer();                                      // the whole window
Image ReadTexture(unsigned int id);                          // level 0
Image ReadTexture(const std::string& name);                  // via GetTexure

// --- What a picture shows (rows from the bottom, as read back) ---
struct Stats {
  double mean = 0;       // of the three colour channels, 0..255
  int brightest = 0;     // the brightest colour channel of any pixel
  int darkest = 255;     // the darkest pixel's brightest colour channel
  double litShare = 0;   // share of pixels brighter than `lit` on some colour channel
  double red = 0, green = 0, blue = 0;  // channel means
};
Stats Measure(const Image& image, int x0, int y0, int x1, int y1, int lit = 24);
Stats Measure(const Image& image);
// The picture band of a frame of the current launch settings, between the black bars.
Stats MeasureBand(const Image& frame);
// The black bars below and above the band, together.
Stats MeasureBars(const Image& frame);
// Share of pixels whose first `channels` channels (3: colour, 4: with alpha) all lie within `levels`
// of the other picture's; 0 for pictures of different sizes.
double ShareWithin(const Image& a, const Image& b, int levels, int channels = 3);

// --- Pictures for people: build/test-artifacts/<fileName> ---
std::filesystem::path ArtifactDir();
// Written upright and opaque, as the picture would show on screen (alpha is not a picture
// channel for a viewer); keepAlpha writes the alpha channel as it is.
void SavePng(const Image& image, const std::string& fileName, bool keepAlpha = false);
void SaveTexturePng(const std::string& textureName, const std::string& fileName);
void SaveBackBufferPng(const std::string& fileName);

// --- The whole System, started as the demo starts it ---
// SetUp: a scratch working folder that links "config.dat" and "data/" of the release folder, then
// StartDemo with a hidden window and the offline music clock. Scenes registered by a test are gone
// again after TearDown (System::Release, timeline reset).
class SystemTest : public ::testing::Test {
 protected:
  virtual LaunchSettings Settings() const { return SmallSettings(); }
  virtual int BottomStrip() const { return 0; }  // rows below the picture, as the maker's window has
  // Fills the scratch folder before the start; by default links the release "config.dat" and
  // "data/". A test that needs a damaged folder builds its own from the release one.
  virtual void PrepareFolder(const std::filesystem::path& release);
  // A folder like the release one without these programs (by file stem: every stage of each)
  // and images: "config.dat", the music and the mesh linked, the other programs copied and the
  // other images linked.
  static void PrepareFolderWithout(const std::filesystem::path& release, const std::vector<std::string>& programs,
                                   const std::vector<std::string>& images);
  void SetUp() override;
  void TearDown() override;
  // One frame at this clock: the offline music position, then System::Update (scene Update and
  // Render). The picture stays in the back buffer for ReadBackBuffer / SaveBackBufferPng.
  void DrawFrameAt(uint32_t ms);
  bool started = false;  // System::Init's result

 private:
  friend class ScenesTest;
  std::unique_ptr<testutil::ScratchDir> scratch_;
  bool releaseFolder_ = false;  // the folder is the default one: links to the release's
  bool shared_ = false;         // the test runs on the start ScenesTest shares: TearDown keeps it
};

// The shared generators', the scenes' process-wide value and every registered scene's state, as
// named values: two moments reached two ways compare value for value.
StateDump Snapshot();

// The launch dialog's display-mode row (0: 640x480 with a 640x360 band) with no multisampling.
LaunchSettings SettingsAtRow(int displayModeRow);

// The whole System at display row 0 with every scene registered and initialised: frames of the
// real timeline. One start serves every test of the process that asks for the same window (its
// settings and strip) in the release folder: SetUp then starts the play over (System::Rewind: every
// scene as Init left it), empties demo.log and puts back the default options; a test of another
// kind in between releases it. A suite whose tests damage the folder, change the window or need
// a start of their own says so (ShareStart false).
class ScenesTest : public SystemTest {
 protected:
  LaunchSettings Settings() const override { return SettingsAtRow(0); }
  virtual bool ShareStart() const { return true; }
  void SetUp() override;
  // The registered scene called `name`, as its class; null when there is none.
  template <typename T>
  static T* SceneNamed(const std::string& name) {
    return dynamic_cast<T*>(RegisteredScene(name));
  }

 private:
  static ::Scene* RegisteredScene(const std::string& name);
};

}  // namespace gltest
