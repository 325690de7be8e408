// The scenes' simulation needs no GL: every frame of a play of the demo's own timeline stepped
// from 0 to the end (the seek steps these frames) calls no GL entry point. The unit tests have no
// context and every entry point the engine names is a trap there (support/gl_trap.h); the same
// frames drawn call them, so the traps are live.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_table.h"
#include "app/system.h"
#include "core/fixed_steps.h"
#include "jellyfish_mesh.h"
#include "resources/config_manager.h"
#include "support/gl_trap.h"
#include "test_util.h"

namespace {

TEST(ScenesWithoutGl, EveryStepOfAWholePlayCallsNoGlAndADrawnFrameDoes) {
  testutil::ScratchDir scratch;
  // the shipped timing of events and the shipped jellyfish body: the steps take their real paths
  const std::string compile =
      std::string(CONFIGC_TOOL) + " compile " + DEMO_SOURCE_DIR + "/data/config.txt config.dat > configc.txt 2>&1";
  ASSERT_EQ(std::system(compile.c_str()), 0) << testutil::ReadText("configc.txt");
  ASSERT_TRUE(ConfigManager::Load("config.dat"));
  std::filesystem::create_directories("data");
  testutil::WriteBytes("data/ico.q3d", EncodeQ3d(BuildJellyfishBody()));

  System::ResetTimeline();
  RegisterScenes();
  std::vector<std::unique_ptr<Scene>> owned;  // the scene table leaves them to the process
  for (const SceneEntry& entry : System::Scenes()) owned.emplace_back(entry.scene);
  ASSERT_EQ(owned.size(), 7u);
  ASSERT_TRUE(System::InitScenes());  // Init looks up what the scenes draw with: it may call GL

  constexpr double kFps = 60.0;
  gltrap::Clear();
  System::Rewind();
  for (int64_t k = 0;; ++k) {  // up to the last frame, the first at or past the end
    const uint32_t t = FrameGrid::TimeOf(k, kFps);
    System::Step(t);
    if (t >= System::kDemoEnd) break;
  }
  EXPECT_EQ(gltrap::Calls(), std::vector<std::string>()) << "GL entry points called while stepping";

  for (uint32_t t : {20000u, 45000u, 60000u, 90000u, 115000u, 140000u, 160000u}) {
    gltrap::Clear();
    System::Step(t);
    System::Redraw();
    const std::vector<std::string> calls = gltrap::Calls();
    EXPECT_GT(calls.size(), 3u) << "drawing the frame at " << t << " ms called " << calls.size() << " entry points";
  }

  System::ResetTimeline();
  ConfigManager::Clear();
}

}  // namespace
