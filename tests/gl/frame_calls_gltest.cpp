// After start-up a frame makes no GL object and asks the GL nothing it would have to wait for:
// no framebuffer status, no uniform or attribute location, no error or state query. Frames are
// drawn at three moments of every scene window of a started System while the calls are counted.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/system.h"
#include "scenes/scene_windows.h"
#include "support/gl_call_count.h"
#include "support/gl_harness.h"

namespace {

class FrameCallsTest : public gltest::ScenesTest {
 protected:
  bool ShareStart() const override { return false; }  // counted from a fresh start-up
};

std::string Listed(const std::map<std::string, int>& counts) {
  std::string text;
  for (const auto& [name, count] : counts) text += " " + name + " x" + std::to_string(count);
  return text;
}

TEST_F(FrameCallsTest, FramesMakeNoObjectAndAskTheGlNothing) {
  ASSERT_TRUE(started);
  for (const SceneWindow& window : kSceneWindows) {
    const uint32_t moments[] = {window.start + 1000, (window.start + window.end) / 2, window.end - 1000};
    for (uint32_t ms : moments) {
      System::SeekTo(ms, 60.0);
      glcount::Start();
      DrawFrameAt(ms);
      DrawFrameAt(ms + 17);
      const std::map<std::string, int> counts = glcount::Stop();
      EXPECT_TRUE(counts.empty()) << window.name << " at " << ms << " ms:" << Listed(counts);
    }
  }
}

}  // namespace
