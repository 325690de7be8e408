/*
 * Checks how ApplyLaunchChoices turns the launch dialog's chosen rows into settings. Each
 * display-mode row gives a window size and a centred 16:9 band, and each FSAA row gives a sample
 * count. A row outside a table leaves the incoming values as they were. Fullscreen can only be
 * switched on, while sound copies the box. Every test starts from a default LaunchSettings, which
 * differs from what a fresh LaunchChoices selects.
 */
#include <gtest/gtest.h>

#include "core/launch_settings.h"

namespace {

TEST(LaunchSettingsTest, EveryDisplayModeRowGivesItsWindowAndACentredSixteenByNineBand) {
  struct Row { const char* text; int width, height; };
  const Row rows[] = {
      {"640x480  (4:3)", 640, 480},        {"800x600  (4:3)", 800, 600},
      {"1024x768 (4:3)", 1024, 768},       {"1280x960  (4:3)", 1280, 960},
      {"1280x800  (16:10)", 1280, 800},    {"1440x900  (16:10)", 1440, 900},
      {"1680x1050  (16:10)", 1680, 1050},  {"1920x1200  (16:10)", 1920, 1200},
      {"1280x720  (16:9)", 1280, 720},     {"1920x1080  (16:9)", 1920, 1080},
  };
  // The loop index picks both the table row and the expected row, so `rows` must list the modes in
  // table order.
  for (int i = 0; i < kDisplayModeCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(kDisplayModes[i].text, rows[i].text);
    LaunchChoices choices;
    choices.displayModeRow = i;
    const LaunchSettings s = ApplyLaunchChoices(choices, LaunchSettings());
    EXPECT_EQ(s.width, rows[i].width);
    EXPECT_EQ(s.height, rows[i].height);
    // Integer division: at 640x480 the band is 360 high with offset (480-360)/2 = 60, and a 16:9
    // row has offset 0.
    EXPECT_EQ(s.letterboxHeight, rows[i].width * 9 / 16);
    EXPECT_EQ(s.letterboxOffset, (rows[i].height - rows[i].width * 9 / 16) / 2);
  }
}

TEST(LaunchSettingsTest, EveryFsaaRowInSortedOrder) {
  // The 0-sample row comes after the counts, not first.
  const char* texts[] = {"2", "4", "6", "No FSAA"};
  const int samples[] = {2, 4, 6, 0};
  for (int i = 0; i < kFsaaChoiceCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(kFsaaChoices[i].text, texts[i]);
    LaunchChoices choices;
    choices.fsaaRow = i;
    EXPECT_EQ(ApplyLaunchChoices(choices, LaunchSettings()).fsaaSamples, samples[i]);
  }
}

TEST(LaunchSettingsTest, AcceptingAtOnceGivesTheDefaults) {
  // The defaults match display row 7 and FSAA row 1.
  const LaunchSettings s = ApplyLaunchChoices(LaunchChoices(), LaunchSettings());
  EXPECT_EQ(s.width, 1920);
  EXPECT_EQ(s.height, 1200);
  EXPECT_EQ(s.letterboxOffset, 60);
  EXPECT_EQ(s.letterboxHeight, 1080);
  EXPECT_EQ(s.fsaaSamples, 4);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_TRUE(s.sound);
}

TEST(LaunchSettingsTest, NoRowKeepsTheValuesFromBefore) {
  // Each of these rows selects nothing, so the default LaunchSettings comes back: 1280x800, 2
  // samples, no bars.
  for (int row : {-1, 10, 1000}) {
    SCOPED_TRACE(row);
    LaunchChoices choices;
    choices.displayModeRow = row;
    choices.fsaaRow = row;
    const LaunchSettings s = ApplyLaunchChoices(choices, LaunchSettings());
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 800);
    EXPECT_EQ(s.letterboxOffset, 0);
    EXPECT_EQ(s.letterboxHeight, 800);  // the whole window is the picture
    EXPECT_EQ(s.fsaaSamples, 2);
  }
}

TEST(LaunchSettingsTest, FullscreenIsOnlySwitchedOnAndSoundFollowsTheBox) {
  LaunchChoices choices;
  choices.fullscreen = true;
  choices.sound = false;
  LaunchSettings s = ApplyLaunchChoices(choices, LaunchSettings());
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(s.sound);
  choices.fullscreen = false;
  choices.sound = true;
  // Feeding the result back in with the box cleared leaves fullscreen on.
  s = ApplyLaunchChoices(choices, s);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_TRUE(s.sound);
}

}  // namespace
