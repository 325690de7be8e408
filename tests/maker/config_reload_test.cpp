// The config read again while the demo runs: what parses, and what the tables and the events the
// scenes hold become.
#include <gtest/gtest.h>

#include <climits>

#include "app/system.h"
#include "maker/live_reload.h"
#include "resources/config_format.h"
#include "resources/config_manager.h"
#include "test_util.h"

namespace {

TEST(ConfigReloadTest, ReadableAndBinaryFilesParseOnlyWhenWhole) {
  const std::string text = "int BlurPasses 4\nfloat BlurPower 0.9\nevent TunnelFlash 44919 200\n";
  std::vector<ConfigRecord> records;
  std::string error;
  ASSERT_TRUE(ParseConfigText(text, &records, &error));
  const std::vector<uint8_t> binary = EncodeConfig(records);
  const std::string bytes(binary.begin(), binary.end());

  struct Case {
    const char* what;
    std::string bytes;
    bool readable;
    size_t records;  // when it parses
    const char* error;  // when it does not: the start of what it says
  };
  const Case cases[] = {
      {"source", text, true, 3, ""},
      {"source half-written in a line", text.substr(0, text.size() - 3), true, 3, ""},  // "... 44919 2": read again later
      {"source with a bad line", text + "evnt X 1 2\n", true, 0, "line 4"},
      {"empty source", "", true, 0, ""},
      {"binary", bytes, false, 3, ""},
      {"binary cut short", bytes.substr(0, bytes.size() - 3), false, 0, "cut short after 2 records"},
      {"empty binary", "", false, 0, "empty"},
      {"binary with a bad type", bytes + std::string("\x05\x00\x00\x00\x01\x00\x00\x00X\x09\x00\x00\x00", 13), false,
       0, "unknown record type 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ConfigRecord> parsed;
    std::string why;
    const bool ok = ParseConfigFile(c.bytes, c.readable, &parsed, &why);
    EXPECT_EQ(ok, std::string(c.error).empty()) << why;
    if (ok) {
      EXPECT_EQ(parsed.size(), c.records);
    } else {
      EXPECT_TRUE(parsed.empty());
      EXPECT_EQ(why.rfind(c.error, 0), 0u) << why;
    }
  }
}

// The scenes keep the event records they were handed in Init: a reload changes those records in
// place, so the next frames (and a seek) see the new times; an event gone from the file never
// starts, as one missing at start-up; the tuning values become the file's.
TEST(ConfigReloadTest, ReplaceUpdatesTheEventsScenesHoldAndTheTuningValues) {
  testutil::ScratchDir scratch;
  System::ResetTimeline();
  ConfigManager::Clear();
  std::vector<ConfigRecord> first, second;
  std::string error;
  ASSERT_TRUE(ParseConfigText("int BlurPasses 4\nfloat BlurPower 0.9\nevent TunnelFlash 44919 200\n"
                              "event TunnelEnd 53498 3000\n",
                              &first, &error));
  ASSERT_TRUE(ParseConfigText("int BlurPasses 2\nint BlurPasses 3\nevent TunnelFlash 46000 100\n"
                              "event TunnelFlash 1 1\nevent OctopusCh 63423 1000\n",
                              &second, &error));
  ConfigManager::Replace(first, "config.txt");
  Event* flash = System::GetEvent("TunnelFlash");
  Event* end = System::GetEvent("TunnelEnd");
  ASSERT_NE(flash, nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(flash->start, 44919);
  EXPECT_FLOAT_EQ(ConfigManager::GetFloat("BlurPower"), 0.9f);

  ConfigManager::Replace(second, "config.txt");
  EXPECT_EQ(System::GetEvent("TunnelFlash"), flash);  // the same record
  EXPECT_EQ(flash->start, 46000);                     // the first of a name wins, as at load
  EXPECT_EQ(flash->duration, 100);
  EXPECT_GT(flash->Progress(46050), 0.0f);
  EXPECT_EQ(flash->Progress(45000), 0.0f);
  EXPECT_EQ(System::GetEvent("TunnelEnd"), end);  // gone from the file: never starts
  for (int32_t t : {0, 53498, 55000, 180000}) EXPECT_EQ(end->Progress(t), 0.0f) << t;
  ASSERT_NE(System::GetEvent("OctopusCh"), nullptr);  // new
  EXPECT_EQ(System::GetEvent("OctopusCh")->start, 63423);
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 3);  // the last of a value wins
  const size_t before = testutil::LogLines().size();
  EXPECT_EQ(ConfigManager::GetFloat("BlurPower"), 0.0f);  // gone with the file: logged as missing
  EXPECT_EQ(testutil::LogLines().size(), before + 1);

  std::vector<std::string> names;
  for (const System::NamedEvent& e : System::ListEvents()) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"OctopusCh", "TunnelEnd", "TunnelFlash"}));

  // the blur mended and an unusual event kept as written, as at start-up, one line each
  std::vector<ConfigRecord> third;
  ASSERT_TRUE(ParseConfigText("int BlurPasses 100000\nevent TunnelFlash 190000 200\n", &third, &error));
  const size_t logged = testutil::LogLines().size();
  ConfigManager::Replace(third, "config.txt");
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 16);
  EXPECT_EQ(flash->start, 190000);
  EXPECT_EQ(flash->duration, 200);
  const std::vector<std::string> lines = testutil::LogLines();
  ASSERT_EQ(lines.size(), logged + 2);
  EXPECT_NE(lines[logged].find("config.txt: BlurPasses 100000"), std::string::npos) << lines[logged];
  EXPECT_NE(lines[logged + 1].find("config.txt: TunnelFlash"), std::string::npos) << lines[logged + 1];
  System::ResetTimeline();
  ConfigManager::Clear();
}

}  // namespace
