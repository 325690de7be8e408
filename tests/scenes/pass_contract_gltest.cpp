// The pass contract: every pass sets the GL state it draws with, so a scene's frame is the same
// picture whatever was drawn before it. Each scene's frame is drawn first in a freshly started
// system, then again after a frame of every other scene, and once more after every switch a pass
// sets has been left the wrong way; each time the scenes are brought to the same state by a seek,
// so only what was left behind could differ.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/system.h"
#include "gl/matrices.h"
#include "gl/render_target.h"
#include "gl/texture_bind.h"
#include "resources/shader_manager.h"
#include "resources/texture_manager.h"
#include "support/gl_harness.h"

namespace {

constexpr double kFps = 60.0;

// A moment in each window with its effects running: the tree's glyphs and glow, the tunnel's
// streaks, the octopus turned with its squares, the shafts, the jellyfish, the rings, the roll.
const std::vector<std::pair<std::string, uint32_t>> kMoments = {
    {"tree", 26000},    {"tunnel", 40000},  {"octopus", 70000},  {"tetras", 90000},
    {"medusas", 112000}, {"kernel", 140000}, {"creditos", 153000}};

class PassContractTest : public gltest::ScenesTest, public ::testing::WithParamInterface<size_t> {
 protected:
  bool ShareStart() const override { return false; }  // a frame alone: right after a start
  gltest::Image FrameAt(uint32_t ms) {
    System::SeekTo(ms, kFps);
    DrawFrameAt(ms);
    return gltest::ReadBackBuffer();
  }
  // Every switch the passes set, left the wrong way for the frame: blending on with an odd
  // function, depth test and culling on, depth writes off, only alpha written, texturing on, a
  // program in use, a translucent red, images on the texture units, the targets' sampling odd,
  // thick lines and points, the fixed pipeline's matrices and the layer's own skewed, the layer's
  // colour a translucent green.
  static void LeaveEverythingAskew() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 0.2f, 0.1f, 0.3f);
    for (int unit = 0; unit < 4; ++unit) TextureManager::Bind("space.jpg", unit);
    ShaderManager::Use(ShaderManager::Get("combine"));
    glLineWidth(5.0f);
    glPointSize(7.0f);
    glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
    // the targets read with sampling no pass uses: every read sets its own at the bind
    for (const RenderTarget& target : Targets::kAll) BindTexture(0, target, Filter::kNearest, Wrap::kRepeat);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(0.5f, 2.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.3f, -0.2f, 0.0f);
    Matrix4 skewed = Matrix4::Identity();
    skewed.Rotate(30.0f, 1.0f, 1.0f, 0.0f);
    SetProjection(skewed);
    SetModelView(skewed);
    SetColour(0.1f, 1.0f, 0.2f, 0.4f);
  }
};

TEST_P(PassContractTest, AFrameIsTheSameAloneAndAfterEveryOtherScene) {
  const auto& [name, moment] = kMoments[GetParam()];
  const gltest::Image alone = FrameAt(moment);
  for (const auto& other : kMoments) {
    if (other.second != moment) FrameAt(other.second);
  }
  const gltest::Image afterOthers = FrameAt(moment);
  LeaveEverythingAskew();
  const gltest::Image afterAskew = FrameAt(moment);

  EXPECT_GT(gltest::MeasureBand(alone).mean, 2.0) << name << ": a dark frame shows nothing";
  for (const auto& [what, image] : {std::pair{"others", &afterOthers}, std::pair{"askew", &afterAskew}}) {
    const double same = gltest::ShareWithin(alone, *image, 0);
    EXPECT_EQ(same, 1.0) << name << " at " << moment << " ms after " << what;
    if (same != 1.0) {
      gltest::SavePng(alone, "contract_" + name + "_alone.png");
      gltest::SavePng(*image, "contract_" + name + "_after_" + what + ".png");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, PassContractTest, ::testing::Range<size_t>(0, kMoments.size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return kMoments[info.param].first; });

}  // namespace
