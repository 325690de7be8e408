// The jellyfish window as the viewer sees it: the real release folder, the whole timeline
// registered, a 4:3 display mode, frames read back from the window.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scene_table.h"
#include "app/system.h"
#include "core/launch_settings.h"
#include "core/messages.h"
#include "scenes/medusas/medusas_scene.h"
#include "support/gl_harness.h"

namespace {

// 640 x 480 with a 640 x 360 band between 60-row bars.
constexpr int kWidth = 640, kHeight = 480, kBar = 60, kBand = 360;
constexpr uint32_t kWindowStart = 101001;

// Where a point of the jellyfish space lands in the window (x from the left, y from the
// bottom): the camera at (0, 0, 7) looks down -z with a vertical field of 65 degrees.
void Project(float x, float y, float z, int* px, int* py) {
  const double halfHeight = (7.0 - z) * std::tan(32.5 * 3.14159265358979 / 180.0);
  const double ndcX = x / (halfHeight * aspectRatio), ndcY = y / halfHeight;
  *px = int(std::lround((ndcX + 1.0) / 2.0 * kWidth));
  *py = kBar + int(std::lround((ndcY + 1.0) / 2.0 * kBand));
}

class MedusasFramesTest : public gltest::ScenesTest {
 protected:
  void SetUp() override {
    ScenesTest::SetUp();
    if (HasFatalFailure()) return;
    scene = SceneNamed<MedusasScene>("medusas");
    ASSERT_NE(scene, nullptr);
  }
  gltest::Image FrameAt(uint32_t ms, const std::string& tag = "") {
    DrawFrameAt(ms);
    gltest::SaveBackBufferPng("medusas_frame_" + std::to_string(ms) + tag + ".png");
    return gltest::ReadBackBuffer();
  }
  MedusasScene* scene = nullptr;
};

// The overlay is black before the fade and clears over it, so going back through the fade the
// band darkens towards black, and the window's first frame is black.
TEST_F(MedusasFramesTest, TheBandDarkensTowardsBlackBackThroughTheFadeIn) {
  const Event* fade = System::GetEvent("MedusasFade");
  ASSERT_NE(fade, nullptr);
  ASSERT_EQ(uint32_t(fade->start), kWindowStart);  // the fade opens the window
  std::vector<double> means;
  for (double share : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    const uint32_t t = uint32_t(fade->start + int32_t(share * fade->duration));
    const gltest::Image image = FrameAt(t);
    means.push_back(gltest::MeasureBand(image).mean);
    EXPECT_EQ(gltest::MeasureBars(image).brightest, 0) << "bars at " << t;
    if (share == 0.0) {
      EXPECT_LE(gltest::MeasureBand(image).brightest, 2) << "first frame";
    }
  }
  for (size_t i = 1; i < means.size(); ++i) EXPECT_GT(means[i], means[i - 1] + 1.0) << "step " << i;
  EXPECT_GT(means.back(), 12.0);  // the starfield and sprites, once the fade is over
}

// At 115000 ms all four jellyfish are in view: the first frame of the play is enough, the rise
// follows the clock. Three pictures of the same moment, in one process: complete, without
// tentacles, without bodies. The tentacles and their lilac flares
// make the first differ from the second; each body lights the place its rise has carried it to.
TEST_F(MedusasFramesTest, JellyfishBodiesAndTentaclesAreInTheBandAt115000) {
  constexpr uint32_t kAt = 115000;
  // what a later scene's Init may leave: one-pixel points; the flare pass sets its own size
  glPointSize(1.0f);
  glPointParameterf(GL_POINT_SIZE_MAX, 1.0f);
  const gltest::Image whole = FrameAt(kAt);
  EXPECT_TRUE(testutil::LogLines().empty()) << "the scene logged while playing";
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY}) {
    EXPECT_FALSE(glIsEnabled(array)) << "client array left enabled";
  }
  const float rise = scene->medusaRise;

  std::vector<std::vector<Tentacle>> kept;
  for (Medusa& m : scene->medusas) kept.push_back(std::move(m.tentacles)), m.tentacles.clear();
  const gltest::Image bodies = FrameAt(kAt, "_bodies");
  const Mesh none;
  for (Medusa& m : scene->medusas) m.mesh = &none;
  const gltest::Image background = FrameAt(kAt, "_background");
  for (size_t i = 0; i < kept.size(); ++i) {
    scene->medusas[i].tentacles = std::move(kept[i]);
    scene->medusas[i].mesh = &scene->mesh;
  }

  // tentacles: many pixels brighter, some of them lilac (red above green: the tip flares)
  int changed = 0, lilac = 0;
  for (int y = kBar; y < kHeight - kBar; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const gltest::Pixel a = whole.At(x, y), b = bodies.At(x, y);
      if (a.r + a.g + a.b > b.r + b.g + b.b + 30) {
        ++changed;
        if (a.r > a.g + 20 && a.b > a.g) ++lilac;
      }
    }
  }
  EXPECT_GT(changed, kWidth * kBand / 20) << "tentacles cover too little of the band";
  EXPECT_GT(lilac, 500) << "no lilac flares on the tips";

  // bodies: brighter than the bare background around where each one has risen to
  for (const Medusa& m : scene->medusas) {
    int px, py;
    Project(m.position.x + rise * m.driftX, m.position.y + rise * m.driftY, 1.0f + m.position.z, &px, &py);
    SCOPED_TRACE("jellyfish at " + std::to_string(px) + ", " + std::to_string(py));
    ASSERT_TRUE(px > 20 && px < kWidth - 20 && py > kBar + 20 && py < kHeight - kBar - 20) << "out of view";
    const double lift = gltest::Measure(bodies, px - 12, py - 12, px + 12, py + 12).mean -
                        gltest::Measure(background, px - 12, py - 12, px + 12, py + 12).mean;
    EXPECT_GT(lift, 20.0);
  }
}

// A damaged body mesh: the loader logs it, the jellyfish are left out and the window still
// shows its starfield and sprites.
class DamagedMeshTest : public MedusasFramesTest {
 protected:
  bool ShareStart() const override { return false; }  // a folder of its own
  void PrepareFolder(const std::filesystem::path& release) override {
    namespace fs = std::filesystem;
    fs::create_symlink(release / "config.dat", "config.dat");
    fs::create_directories("data");
    for (const char* entry : {"images", "shaders", "music.mp3"}) {
      if (fs::exists(release / "data" / entry)) fs::create_symlink(release / "data" / entry, fs::path("data") / entry);
    }
    std::string bytes = testutil::ReadText(release / "data/ico.q3d");
    bytes.resize(bytes.size() - 100);  // cut in the triangles
    testutil::WriteText("data/ico.q3d", bytes);
  }
};

TEST_F(DamagedMeshTest, TheWindowStillShowsItsBackgroundAndSpritesAndTheLogSaysWhy) {
  const gltest::Image image = FrameAt(115000, "_damaged_mesh");
  EXPECT_GT(gltest::MeasureBand(image).mean, 12.0);
  EXPECT_GT(gltest::MeasureBand(image).brightest, 120);  // the sprites
  EXPECT_EQ(gltest::MeasureBars(image).brightest, 0);
  EXPECT_EQ(testutil::LogLines(),
            std::vector<std::string>{std::string(Messages::kLogMeshShort) + " - data//ico.q3d"});
}

}  // namespace
