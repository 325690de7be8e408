#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/system.h"
#include "resources/config_format.h"
#include "resources/config_manager.h"
#include "test_util.h"

namespace {

// --- Fixtures written byte for byte ---

void I32(std::vector<uint8_t>* out, int32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A record with explicit L and N, so that tests can lie about either.
std::vector<uint8_t> Raw(int32_t recordLength, int32_t nameLength, const std::string& name,
                         uint8_t type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  I32(&out, recordLength);
  I32(&out, nameLength);
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(type);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> IntRecord(const std::string& name, int32_t value) {
  std::vector<uint8_t> payload;
  I32(&payload, value);
  return Raw(int32_t(name.size()) + 5, int32_t(name.size()), name, 1, payload);
}

std::vector<uint8_t> EventRecord(const std::string& name, int32_t start, int32_t duration) {
  std::vector<uint8_t> payload;
  I32(&payload, start);
  I32(&payload, duration);
  return Raw(int32_t(name.size()) + 9, int32_t(name.size()), name, 3, payload);
}

std::vector<uint8_t> StringRecord(const std::string& name, const std::string& text) {
  return Raw(int32_t(name.size() + 1 + text.size()), int32_t(name.size()), name, 0,
             std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class ConfigManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigManager::Clear();
    System::ResetTimeline();
  }
  void TearDown() override {
    ConfigManager::Clear();
    System::ResetTimeline();
  }
  bool LoadBytes(const std::vector<uint8_t>& bytes) {
    testutil::WriteBytes("config.dat", bytes);
    return ConfigManager::Load();
  }
  testutil::ScratchDir scratch_;
};

TEST_F(ConfigManagerTest, EmptyFileLoadsNothingAndSucceeds) {
  EXPECT_TRUE(LoadBytes({}));
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 0);
}

TEST_F(ConfigManagerTest, LaterValueWinsButFirstEventWins) {
  EXPECT_TRUE(LoadBytes(Concat({IntRecord("BlurPasses", 2), EventRecord("TunnelEnd", 53000, 3500),
                                IntRecord("BlurPasses", 4), EventRecord("TunnelEnd", 1, 2)})));
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 4);
  const Event* event = System::GetEvent("TunnelEnd");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->start, 53000);
  EXPECT_EQ(event->duration, 3500);
}

TEST_F(ConfigManagerTest, FloatIsReadBitForBit) {
  EXPECT_TRUE(LoadBytes(Raw(14, 9, "BlurPower", 2, {0x00, 0x00, 0x80, 0x3F})));
  EXPECT_EQ(ConfigManager::GetFloat("BlurPower"), 1.0f);
}

TEST_F(ConfigManagerTest, StringPayloadSizedByRecordLength) {
  EXPECT_TRUE(LoadBytes(Concat({StringRecord("Empty", ""), StringRecord("Title", "Morvane"),
                                StringRecord("Longest", std::string(149, 'x'))})));
  ASSERT_NE(ConfigManager::GetString("Empty"), nullptr);
  EXPECT_EQ(*ConfigManager::GetString("Empty"), "");
  EXPECT_EQ(*ConfigManager::GetString("Title"), "Morvane");
  EXPECT_EQ(ConfigManager::GetString("Longest")->size(), 149u);
}

TEST_F(ConfigManagerTest, ZeroByteEndsANameEarly) {
  EXPECT_TRUE(LoadBytes(Raw(10, 5, std::string("Blur\0X", 5), 1, {7, 0, 0, 0})));
  EXPECT_EQ(ConfigManager::GetInt("Blur"), 7);
}

// Records before a fault stay; nothing after it is read.
TEST_F(ConfigManagerTest, FaultsStopTheLoadAndKeepEarlierRecords) {
  const std::vector<uint8_t> good = Concat({IntRecord("A", 1), IntRecord("B", 2)});
  const std::vector<uint8_t> after = IntRecord("C", 3);
  struct Case { const char* what; std::vector<uint8_t> bad; bool result; };
  const Case cases[] = {
      {"unknown type 7", Raw(5, 1, "X", 7, {0, 0, 0, 0}), false},
      {"name of 100 bytes", Raw(105, 100, std::string(100, 'n'), 1, {1, 0, 0, 0}), false},
      {"negative name length", Raw(5, -1, "", 1, {1, 0, 0, 0}), false},
      {"string payload of 150 bytes", Raw(152, 1, "S", 0, std::vector<uint8_t>(150, 's')), false},
      {"record length below name and type", Raw(1, 1, "S", 0, {}), false},
      {"record length that wraps", Raw(INT32_MIN, 1, "S", 0, {}), false},
      // cut short by the end of the file: dropped, and the load still counts as complete
      {"cut inside the payload", Raw(5, 1, "X", 1, {1, 0}), true},
      {"cut inside the name", Raw(9, 4, "AB", 1, {}), true},
      {"cut inside the lengths", {5, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigManager::Clear();
    std::vector<uint8_t> bytes = Concat({good, c.bad});
    if (!c.result) bytes = Concat({bytes, after});
    EXPECT_EQ(LoadBytes(bytes), c.result);
    EXPECT_EQ(ConfigManager::GetInt("A"), 1);
    EXPECT_EQ(ConfigManager::GetInt("B"), 2);
    EXPECT_EQ(ConfigManager::GetInt("C"), 0);
    EXPECT_EQ(ConfigManager::GetInt("X"), 0);
  }
}

TEST_F(ConfigManagerTest, MissingFileAndMissingKeysLogOnEveryLookup) {
  EXPECT_FALSE(ConfigManager::Load("no-such-config.dat"));
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 0);
  EXPECT_EQ(ConfigManager::GetFloat("BlurPower"), 0.0f);
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 0);
  EXPECT_EQ(testutil::LogLines(), (std::vector<std::string>{
                                      "ConfigManager:: Can't find Integer  - BlurPasses",
                                      "ConfigManager:: Can't find Float  - BlurPower",
                                      "ConfigManager:: Can't find Integer  - BlurPasses"}));
}

// --- Text form and the config compiler's round trip ---

TEST(ConfigTextTest, TextToBinaryAndBackIsLossless) {
  const std::string source =
      "# comment line\n"
      "int    BlurPasses  -4\n"
      "float  BlurPower   0.1     # not exactly representable: must come back bit for bit\n"
      "event  TreeIFade   0 4000\n"
      "string Title       \"say \\\"hi\\\" # not a comment\"\n"
      "\n";
  std::vector<ConfigRecord> records;
  std::string error;
  ASSERT_TRUE(ParseConfigText(source, &records, &error)) << error;
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1].real, 0.1f);
  EXPECT_EQ(records[3].text, "say \"hi\" # not a comment");

  const std::vector<uint8_t> bytes = EncodeConfig(records);
  std::vector<ConfigRecord> decoded;
  ASSERT_EQ(ParseConfig(bytes.data(), bytes.size(), &decoded), ConfigParse::kComplete);
  const std::string dumped = FormatConfigText(decoded);

  std::vector<ConfigRecord> reparsed;
  ASSERT_TRUE(ParseConfigText(dumped, &reparsed, &error)) << error;
  EXPECT_EQ(EncodeConfig(reparsed), bytes);
  EXPECT_EQ(reparsed[1].real, 0.1f);
}

TEST(ConfigTextTest, BadLinesNameTheirLine) {
  struct Case { const char* text; const char* error; };
  const Case cases[] = {
      {"int A 1\nint B x\n", "line 2:"},
      {"int A 4294967296\n", "line 1:"},
      {"float A nan\n", "line 1:"},
      {"event A 10\n", "line 1:"},
      {"event A 10 20 30\n", "line 1:"},
      {"string A unquoted\n", "line 1:"},
      {"colour A 1\n", "line 1:"},
      {"int\n", "line 1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<ConfigRecord> records;
    std::string error;
    EXPECT_FALSE(ParseConfigText(c.text, &records, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  std::vector<ConfigRecord> records;
  std::string error;
  EXPECT_FALSE(ParseConfigText("int " + std::string(100, 'n') + " 1\n", &records, &error));
  EXPECT_FALSE(ParseConfigText("string S \"" + std::string(150, 's') + "\"\n", &records, &error));
}

// The shipped source must hold every key and event the scenes ask for.
TEST(ConfigTextTest, DemoSourceHoldsEveryKeyAndEvent) {
  std::vector<ConfigRecord> records;
  std::string error;
  ASSERT_TRUE(ParseConfigText(testutil::ReadText(DEMO_SOURCE_DIR "/data/config.txt"), &records, &error))
      << error;
  std::set<std::string> events, ints, floats;
  for (const ConfigRecord& r : records) {
    if (r.type == kConfigEvent) events.insert(r.name);
    if (r.type == kConfigInt) ints.insert(r.name);
    if (r.type == kConfigFloat) floats.insert(r.name);
  }
  EXPECT_EQ(ints.count("BlurPasses"), 1u);
  EXPECT_EQ(floats.count("BlurPower"), 1u);
  for (const char* name : {"Font1", "TreeIFade", "TreeFFade", "TunnelFlash", "TunnelEnd", "OctopusCh",
                           "OctopusDel", "OctopusLogo", "TetrasFade", "MedusasFade"}) {
    EXPECT_EQ(events.count(name), 1u) << name;
  }
}

}  // namespace
