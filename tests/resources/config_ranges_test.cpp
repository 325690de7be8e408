// The range of every value the demo reads: the blur's values mended, the rest kept as written and
// said when unusual; what the loader then stores and reports, and what the config compiler says.
#include "resources/config_ranges.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/system.h"
#include "resources/config_format.h"
#include "resources/config_manager.h"
#include "test_util.h"

namespace {

ConfigRecord Int(const char* name, int32_t value) {
  ConfigRecord r;
  r.name = name;
  r.type = kConfigInt;
  r.integer = value;
  return r;
}

ConfigRecord Float(const char* name, float value) {
  ConfigRecord r;
  r.name = name;
  r.type = kConfigFloat;
  r.real = value;
  return r;
}

ConfigRecord EventRecord(const char* name, int32_t start, int32_t duration) {
  ConfigRecord r;
  r.name = name;
  r.type = kConfigEvent;
  r.event = {start, duration};
  return r;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(ConfigRanges, TheBlurIsMendedAndEverythingElseKeptAsWrittenUnusualValuesSaidOnce) {
  struct Case {
    ConfigRecord record;
    ConfigRange range;
    ConfigRecord used;
    std::string problem;  // empty when in range
  };
  const Case cases[] = {
      // in range, at both ends
      {Int("BlurPasses", 0), ConfigRange::kInRange, Int("BlurPasses", 0), ""},
      {Int("BlurPasses", 16), ConfigRange::kInRange, Int("BlurPasses", 16), ""},
      {Float("BlurPower", 1.0f), ConfigRange::kInRange, Float("BlurPower", 1.0f), ""},
      {EventRecord("TreeIFade", 0, 1), ConfigRange::kInRange, EventRecord("TreeIFade", 0, 1), ""},
      {EventRecord("TetrasFade", 180000, 180000), ConfigRange::kInRange, EventRecord("TetrasFade", 180000, 180000), ""},
      // mended: a frame of 100000 pass pairs takes minutes; a power above 1 brightens every pass
      {Int("BlurPasses", 100000), ConfigRange::kReplaced, Int("BlurPasses", 16),
       "BlurPasses 100000 outside 0..16; 16 is used"},
      {Int("BlurPasses", -3), ConfigRange::kReplaced, Int("BlurPasses", 0), "BlurPasses -3 outside 0..16; 0 is used"},
      {Float("BlurPower", 1e30f), ConfigRange::kReplaced, Float("BlurPower", 1.0f),
       "BlurPower 1e+30 outside 0..1; 1 is used"},
      {Float("BlurPower", -0.5f), ConfigRange::kReplaced, Float("BlurPower", 0.0f),
       "BlurPower -0.5 outside 0..1; 0 is used"},
      {Float("BlurPower", kInfinity), ConfigRange::kReplaced, Float("BlurPower", 1.0f),
       "BlurPower inf outside 0..1; 1 is used"},
      {Float("BlurPower", kNaN), ConfigRange::kReplaced, Float("BlurPower", 0.9f),
       "BlurPower nan outside 0..1; 0.9 is used"},
      // events outside the usual are kept as written, read or not, and said
      {EventRecord("TreeIFade", 0, 0), ConfigRange::kUnusual, EventRecord("TreeIFade", 0, 0),
       "TreeIFade duration 0 outside 1..180000; kept: its progress steps from 0 to 1 at 0"},
      {EventRecord("TunnelFlash", 44919, -200), ConfigRange::kUnusual, EventRecord("TunnelFlash", 44919, -200),
       "TunnelFlash duration -200 outside 1..180000; kept: its progress steps from 0 to 1 at 44919"},
      {EventRecord("TunnelFlash", 200000, 200), ConfigRange::kUnusual, EventRecord("TunnelFlash", 200000, 200),
       "TunnelFlash start 200000 outside 0..180000; kept: it never fires"},
      {EventRecord("MedusasFade", -1, 3000), ConfigRange::kUnusual, EventRecord("MedusasFade", -1, 3000),
       "MedusasFade start -1 outside 0..180000; kept: it began before the demo"},
      {EventRecord("OctopusDel", 75538, 2000000000), ConfigRange::kUnusual, EventRecord("OctopusDel", 75538, 2000000000),
       "OctopusDel duration 2000000000 outside 1..180000; kept: it outlasts the demo"},
      {EventRecord("Unread", 190000, 10), ConfigRange::kUnusual, EventRecord("Unread", 190000, 10),
       "Unread start 190000 outside 0..180000; kept: it never fires"},
      {Int("Unread", -100000), ConfigRange::kInRange, Int("Unread", -100000), ""},
      // each type has its own table: another type under a name the demo reads is kept in its own
      {Float("BlurPasses", 8.0f), ConfigRange::kUnusual, Float("BlurPasses", 8.0f),
       "BlurPasses is a float here, the demo reads an int; kept as a float, which the demo does not read"},
      {Int("TreeFFade", 3), ConfigRange::kUnusual, Int("TreeFFade", 3),
       "TreeFFade is an int here, the demo reads an event; kept as an int, which the demo does not read"},
      {EventRecord("BlurPower", 0, 10), ConfigRange::kUnusual, EventRecord("BlurPower", 0, 10),
       "BlurPower is an event here, the demo reads a float; kept as an event, which the demo does not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.name + " " + std::to_string(int(c.record.type)));
    ConfigRecord used;
    std::string problem;
    EXPECT_EQ(CheckConfigRange(c.record, &used, &problem), c.range);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(used.name, c.used.name);
    EXPECT_EQ(int(used.type), int(c.used.type));
    if (used.type == kConfigInt) {
      EXPECT_EQ(used.integer, c.used.integer);
    }
    if (used.type == kConfigFloat) {
      EXPECT_FLOAT_EQ(used.real, c.used.real);
    }
    if (used.type == kConfigEvent) {
      EXPECT_EQ(used.event.start, c.used.event.start);
      EXPECT_EQ(used.event.duration, c.used.event.duration);
    }
  }
}

// What is used instead is in range itself, and so is everything the release ships.
TEST(ConfigRanges, MendsAndTheShippedValuesAreInRange) {
  std::vector<ConfigRecord> shipped;
  std::string error;
  ASSERT_TRUE(ParseConfigText(testutil::ReadText(DEMO_SOURCE_DIR "/data/config.txt"), &shipped, &error)) << error;
  for (const ConfigRecord& record : shipped) {
    ConfigRecord used;
    std::string problem;
    EXPECT_EQ(CheckConfigRange(record, &used, &problem), ConfigRange::kInRange) << problem;
  }
  const std::vector<std::string> keys = ConfigKeysRead();
  EXPECT_EQ(keys.size(), 12u);
  for (const std::string& key : keys) {
    for (uint8_t type : {kConfigInt, kConfigFloat, kConfigEvent}) {
      ConfigRecord wrong;
      wrong.name = key;
      wrong.type = type;
      wrong.integer = 1 << 30;
      wrong.real = kNaN;
      wrong.event = {-1, -1};
      ConfigRecord used, again;
      std::string problem;
      if (CheckConfigRange(wrong, &used, &problem) != ConfigRange::kReplaced) continue;
      EXPECT_EQ(CheckConfigRange(used, &again, &problem), ConfigRange::kInRange) << key << ": " << problem;
    }
  }
}

// The loader stores what is used, each type in its own table, and once the log is open says each
// mended or unusual value once. An event lasting 0 ms and one past the end are in the events table
// as written, with the progress the rule gives them on the demo's clock.
TEST(ConfigRanges, TheLoaderKeepsEachTypeApartAndUnusualEventsAsWritten) {
  testutil::ScratchDir scratch;
  System::ResetTimeline();
  ConfigManager::Clear();
  testutil::WriteBytes("config.dat",
                       EncodeConfig({Int("BlurPasses", 100000), Float("BlurPower", 1e30f), Float("BlurPasses", 8.0f),
                                     EventRecord("TreeIFade", 0, 0), EventRecord("TunnelFlash", 200000, 200),
                                     EventRecord("Unread", -5, 10), Int("TreeFFade", 3), Int("Kept", 7)}));
  ASSERT_TRUE(ConfigManager::Load("config.dat"));
  EXPECT_TRUE(testutil::LogLines().empty());  // nothing while loading
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 16);  // the float of that name leaves it alone
  EXPECT_EQ(ConfigManager::GetFloat("BlurPasses"), 8.0f);
  EXPECT_EQ(ConfigManager::GetFloat("BlurPower"), 1.0f);
  EXPECT_EQ(ConfigManager::GetInt("TreeFFade"), 3);
  EXPECT_EQ(ConfigManager::GetInt("Kept"), 7);

  const Event* fadeIn = System::GetEvent("TreeIFade");
  ASSERT_NE(fadeIn, nullptr);
  EXPECT_EQ(fadeIn->start, 0);
  EXPECT_EQ(fadeIn->duration, 0);
  const Event* flash = System::GetEvent("TunnelFlash");
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->start, 200000);
  EXPECT_EQ(flash->duration, 200);
  const Event* unread = System::GetEvent("Unread");
  ASSERT_NE(unread, nullptr);
  EXPECT_EQ(unread->start, -5);
  EXPECT_EQ(System::GetEvent("TreeFFade"), nullptr);  // an int of that name is no event
  // 0 ms long: done from its start; past the end: 0 over the whole demo
  for (int32_t time : {0, 1, 90000, 180000}) {
    EXPECT_EQ(EventProgress(fadeIn, time), 1.0f) << time;
    EXPECT_EQ(EventProgress(flash, time), 0.0f) << time;
  }
  EXPECT_EQ(EventProgress(fadeIn, -1), 0.0f);

  ConfigManager::ReportLoad();
  const std::string mended = "ConfigManager::Load - Value out of range  - config.dat: ";
  const std::string kept = "ConfigManager::Load - Unusual value kept  - config.dat: ";
  EXPECT_EQ(testutil::LogLines(),
            (std::vector<std::string>{
                "System::GetEvent - Can't find  - TreeFFade",
                mended + "BlurPasses 100000 outside 0..16; 16 is used",
                mended + "BlurPower 1e+30 outside 0..1; 1 is used",
                kept + "BlurPasses is a float here, the demo reads an int; kept as a float, which the demo does not read",
                kept + "TreeIFade duration 0 outside 1..180000; kept: its progress steps from 0 to 1 at 0",
                kept + "TunnelFlash start 200000 outside 0..180000; kept: it never fires",
                kept + "Unread start -5 outside 0..180000; kept: it began before the demo",
                kept + "TreeFFade is an int here, the demo reads an event; kept as an int, which the demo does not read"}));
  System::ResetTimeline();
  ConfigManager::Clear();
}

// The compiler writes the file as given and warns about each value the demo would not use.
TEST(ConfigRanges, TheCompilerWarnsAndStillWritesTheFile) {
  testutil::ScratchDir scratch;
  testutil::WriteText("config.txt", "int BlurPasses 100000\nfloat BlurPower 0.9\nevent TunnelFlash 44919 -200\n");
  const std::string command = std::string(CONFIGC_TOOL) + " compile config.txt config.dat > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testutil::ReadText("err.txt"),
            "configc: warning: config.txt: BlurPasses 100000 outside 0..16; 16 is used\n"
            "configc: warning: config.txt: TunnelFlash duration -200 outside 1..180000; kept: its progress steps "
            "from 0 to 1 at 44919\n");
  const std::string bytes = testutil::ReadText("config.dat");
  std::vector<ConfigRecord> records;
  ASSERT_EQ(ParseConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &records),
            ConfigParse::kComplete);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].integer, 100000);  // as written: the demo mends it when it loads
  EXPECT_EQ(records[2].event.duration, -200);
}

}  // namespace
