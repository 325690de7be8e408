/*
 * Tests the binary config loader and the text compiler that makes its input. Fixtures are built
 * byte by byte: a little-endian 32-bit record length L, a 32-bit name length N, N name bytes, a
 * type byte and a payload, where L counts the name, the type byte and the payload. The helpers use
 * type 0 for string, 1 for int, 2 for float and 3 for event. The ConfigManager tests write such
 * bytes to config.dat, load them, read values through the ConfigManager getters and events through
 * System::GetEvent, and reset that shared static state before and after each test. The
 * ConfigTextTest cases chain ParseConfigText, EncodeConfig, ParseConfig and FormatConfigText,
 * check that text compiled to bytes and dumped back compiles to the same bytes, and check that
 * refused text names its line.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "app/system.h"
#include "resources/config_format.h"
#include "resources/config_manager.h"
#include "test_util.h"

namespace {

// --- Fixtures written byte for byte ---

void I32(std::vector<uint8_t>* out, int32_t v) {
  // Lowest byte first (little-endian). Casting to uint32_t first keeps the shift well-defined for
  // negative values, so -1 yields four 0xFF bytes.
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
  // L counts the name, the type byte and the 4-byte payload, so IntRecord("A", 1) has L = 6 and is
  // 14 bytes in all.
  return Raw(int32_t(name.size()) + 5, int32_t(name.size()), name, 1, payload);
}

std::vector<uint8_t> EventRecord(const std::string& name, int32_t start, int32_t duration) {
  std::vector<uint8_t> payload;
  I32(&payload, start);
  I32(&payload, duration);
  // The start and duration take 8 payload bytes, hence N + 1 + 8.
  return Raw(int32_t(name.size()) + 9, int32_t(name.size()), name, 3, payload);
}

std::vector<uint8_t> StringRecord(const std::string& name, const std::string& text) {
  // A string has no length field of its own: its length is L - N - 1, so StringRecord("Title",
  // "Morvane") has L = 5 + 1 + 7 = 13.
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
  // The config tables and the event timeline are static, so both are reset before and after each
  // test to keep values from leaking between tests.
  void SetUp() override {
    ConfigManager::Clear();
    System::ResetTimeline();
  }
  void TearDown() override {
    ConfigManager::Clear();
    System::ResetTimeline();
  }
  // Load() with no argument reads the config.dat written on the line before.
  bool LoadBytes(const std::vector<uint8_t>& bytes) {
    testutil::WriteBytes("config.dat", bytes);
    return ConfigManager::Load();
  }
  testutil::ScratchDir scratch_;
};

TEST_F(ConfigManagerTest, EmptyFileLoadsNothingAndSucceeds) {
  // A zero-byte file is a complete load, and a key that is absent reads as 0.
  EXPECT_TRUE(LoadBytes({}));
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 0);
}

TEST_F(ConfigManagerTest, LaterValueWinsButFirstEventWins) {
  // For a repeated int key the last record wins, but a repeated event keeps its first record, so
  // the second TunnelEnd (1, 2) is ignored.
  EXPECT_TRUE(LoadBytes(Concat({IntRecord("BlurPasses", 2), EventRecord("TunnelEnd", 53000, 3500),
                                IntRecord("BlurPasses", 4), EventRecord("TunnelEnd", 1, 2)})));
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 4);
  const Event* event = System::GetEvent("TunnelEnd");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->start, 53000);
  EXPECT_EQ(event->duration, 3500);
}

TEST_F(ConfigManagerTest, FloatIsReadBitForBit) {
  // L = 14 is 9 name bytes + 1 + 4. The payload bytes 00 00 80 3F, taken little-endian, are the
  // bits of 1.0f, as the expectation shows.
  EXPECT_TRUE(LoadBytes(Raw(14, 9, "BlurPower", 2, {0x00, 0x00, 0x80, 0x3F})));
  EXPECT_EQ(ConfigManager::GetFloat("BlurPower"), 1.0f);
}

TEST_F(ConfigManagerTest, StringPayloadSizedByRecordLength) {
  EXPECT_TRUE(LoadBytes(Concat({StringRecord("Empty", ""), StringRecord("Title", "Morvane"),
                                StringRecord("Longest", std::string(149, 'x'))})));
  // An empty string still gets an entry, so the lookup returns a pointer, not null, unlike a
  // missing key.
  ASSERT_NE(ConfigManager::GetString("Empty"), nullptr);
  EXPECT_EQ(*ConfigManager::GetString("Empty"), "");
  EXPECT_EQ(*ConfigManager::GetString("Title"), "Morvane");
  EXPECT_EQ(ConfigManager::GetString("Longest")->size(), 149u);
}

TEST_F(ConfigManagerTest, ZeroByteEndsANameEarly) {
  // N = 5 covers "Blur" and a zero byte. The name stops at the zero, so the value is filed under
  // "Blur". L = 10 is 5 + 1 + 4.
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
    // Only faults that leave the record complete get C appended, to show that reading stops. On a
    // cut case, extra bytes would fill in the missing part and change the case.
    if (!c.result) bytes = Concat({bytes, after});
    EXPECT_EQ(LoadBytes(bytes), c.result);
    EXPECT_EQ(ConfigManager::GetInt("A"), 1);
    EXPECT_EQ(ConfigManager::GetInt("B"), 2);
    // C sits after the fault and X is the faulty record itself, so neither may be stored.
    EXPECT_EQ(ConfigManager::GetInt("C"), 0);
    EXPECT_EQ(ConfigManager::GetInt("X"), 0);
  }
}

// Every failed lookup is counted; its line is written once, and the count told at the end.
TEST_F(ConfigManagerTest, MissingFileAndMissingKeysLogOnceWithTheCount) {
  // An explicit path that does not exist makes Load return false.
  EXPECT_FALSE(ConfigManager::Load("no-such-config.dat"));
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 0);
  EXPECT_EQ(ConfigManager::GetFloat("BlurPower"), 0.0f);
  // This repeated lookup is counted but writes no second line.
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 0);
  EXPECT_EQ(testutil::LogLines(), (std::vector<std::string>{
                                      "ConfigManager:: Can't find Integer  - BlurPasses",
                                      "ConfigManager:: Can't find Float  - BlurPower"}));
  // Only BlurPasses failed more than once, so it alone gets a summary line with its count.
  // BlurPower, which failed once, gets none.
  LogRepeatSummary();
  EXPECT_EQ(testutil::LogLines(), (std::vector<std::string>{
                                      "ConfigManager:: Can't find Integer  - BlurPasses",
                                      "ConfigManager:: Can't find Float  - BlurPower",
                                      "ConfigManager:: Can't find Integer  - BlurPasses - failed 2 times"}));
}

// The launch reads config.dat before the log exists; once it is open, one line says what was
// wrong with the file and how much of it is in force.
TEST_F(ConfigManagerTest, ReportLoadNamesTheFileAndWhatWasKept) {
  std::vector<uint8_t> noise(300);
  uint32_t seed = 12345;
  // A fixed-seed linear congruential step, keeping its top byte, gives the same 300 noise bytes on
  // every run.
  for (uint8_t& byte : noise) byte = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  const std::vector<uint8_t> two = Concat({IntRecord("BlurPasses", 4), EventRecord("TreeIFade", 0, 4000)});
  struct Case {
    const char* what;
    bool exists;
    std::vector<uint8_t> bytes;
    const char* line;  // empty: nothing to say
  };
  const Case cases[] = {
      {"whole", true, two, ""},
      {"missing", false, {}, "ConfigManager::Load - Can't open  - config.dat (No such file or directory)"},
      {"empty", true, {}, "ConfigManager::Load - Damaged file  - config.dat: empty, no records"},
      {"cut short", true, Concat({two, {9, 0, 0, 0, 4}}),
       "ConfigManager::Load - Damaged file  - config.dat: damaged after 2 records (the file ends inside a "
       "record); the rest is ignored"},
      {"string claiming 2 GB", true, Concat({two, Raw(INT32_MAX, 1, "S", 0, {'a'})}),
       "ConfigManager::Load - Damaged file  - config.dat: damaged after 2 records (string length 2147483645 "
       "outside 0..149); the rest is ignored"},
      {"unknown type", true, Concat({IntRecord("A", 1), Raw(5, 1, "X", 7, {0, 0, 0, 0})}),
       "ConfigManager::Load - Damaged file  - config.dat: damaged after 1 record (unknown record type 7); the "
       "rest is ignored"},
      {"random bytes", true, noise, ""},  // whatever it holds, it is not a config file: see below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigManager::Clear();
    System::ResetTimeline();
    OpenLog("demo.log");
    // The file is removed first so that the "missing" case finds none from an earlier iteration.
    std::filesystem::remove("config.dat");
    if (c.exists) testutil::WriteBytes("config.dat", c.bytes);
    ConfigManager::Load();
    // Load writes nothing to the log even with the log open. Its findings wait for ReportLoad.
    EXPECT_TRUE(testutil::LogLines().empty());  // nothing while loading
    ConfigManager::ReportLoad();
    const std::vector<std::string> lines = testutil::LogLines();
    if (std::string(c.what) == "random bytes") {
      ASSERT_EQ(lines.size(), 1u);
      // rfind(prefix, 0) == 0 is a starts-with test. Only the prefix is fixed, because the reason
      // depends on the noise.
      EXPECT_EQ(lines[0].rfind("ConfigManager::Load - Damaged file  - config.dat: damaged after 0 records (", 0), 0u)
          << lines[0];
    } else if (*c.line) {
      EXPECT_EQ(lines, std::vector<std::string>{c.line});
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
  // The last case loaded the noise, and its report says it kept 0 records, so the key reads as 0.
  EXPECT_EQ(ConfigManager::GetInt("BlurPasses"), 0);  // the random file kept nothing
}

// --- Text form and the config compiler's round trip ---

// compile -> bytes -> load -> dump -> compile must give the same bytes: the dump is how a
// config.dat is reviewed and edited.
std::vector<uint8_t> RoundTrip(const std::vector<uint8_t>& bytes, std::string* dumped) {
  std::vector<ConfigRecord> decoded;
  // EXPECT, not ASSERT, because gtest's ASSERT macros can only be used in functions that return
  // void.
  EXPECT_EQ(ParseConfig(bytes.data(), bytes.size(), &decoded), ConfigParse::kComplete);
  std::vector<std::string> refused;
  *dumped = FormatConfigText(decoded, &refused);
  EXPECT_TRUE(refused.empty());
  std::vector<ConfigRecord> reparsed;
  std::string error;
  EXPECT_TRUE(ParseConfigText(*dumped, &reparsed, &error)) << error << "\n" << *dumped;
  // The caller compares these bytes with the input, so any name or value that text cannot hold
  // exactly shows up as a mismatch.
  return EncodeConfig(reparsed);
}

TEST(ConfigTextTest, EveryNameAndValueTheCompilerTakesDumpsBackToTheSameBytes) {
  struct Case {
    const char* what;
    std::string line;
  };
  const Case cases[] = {
      {"quoted name with a space", "int \"Blur Passes\" 4"},
      {"quoted name with '#'", "int \"a#b\" 1 # a comment"},
      {"quoted name with a line break", "event \"two\\nlines\" 10 20"},
      {"quoted name with quote and backslash", "float \"q\\\"\\\\\" 0.5"},
      {"control bytes in hex", "string \"\\x01\\x7f\" \"tab\\there\\r\\x1b\""},
      {"empty name", "int \"\" 3"},
      {"bytes above ASCII", "string Título \"años\""},
      {"subnormal float", "float Tiny 1e-40"},
      {"smallest subnormal", "float Tiniest 1.4e-45"},
      {"underflow to zero", "float Zero 1e-50"},
      {"negative zero", "float NegZero -0"},
      {"largest float", "float Big 3.40282347e38"},
      {"hex float", "float Hex 0x1.8p1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ConfigRecord> records;
    std::string error;
    // Each case is one line of source, so it must give exactly one record.
    ASSERT_TRUE(ParseConfigText(c.line + "\n", &records, &error)) << error;
    ASSERT_EQ(records.size(), 1u);
    const std::vector<uint8_t> bytes = EncodeConfig(records);
    std::string dumped;
    EXPECT_EQ(RoundTrip(bytes, &dumped), bytes) << dumped;
  }
  std::vector<ConfigRecord> records;
  std::string error;
  ASSERT_TRUE(ParseConfigText("float Tiny 1e-40\nint \"a b\" 1\n", &records, &error)) << error;
  // 1e-40 lies below the normal float range, and it must parse to the nearest float, not flush to
  // zero.
  EXPECT_EQ(records[0].real, 1e-40f);
  EXPECT_EQ(records[1].name, "a b");
}

// Names a file may hold that the old text form could not write back: dumped in quotes.
TEST(ConfigTextTest, NamesFromAFileDumpToTextThatCompilesToTheSameBytes) {
  // 99 bytes is the longest name accepted (a 100-byte name is refused below). The empty, quoted,
  // escaped and control-byte names must come back through quoting.
  for (const std::string& name : {std::string("a b"), std::string("a#b"), std::string("a\nb"), std::string(""),
                                 std::string("\"quoted\""), std::string("back\\slash"), std::string("\x01\x7f"),
                                 std::string(99, 'n')}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = IntRecord(name, 7);
    std::string dumped;
    EXPECT_EQ(RoundTrip(bytes, &dumped), bytes) << dumped;
  }
}

// What the compiler takes must load as written: a zero byte would end a name or string early
// (it once compiled "\0abc" into a name that loads as ""), a float that is not finite has no
// business in the tuning values.
TEST(ConfigTextTest, RefusesWhatWouldNotLoadAsWritten) {
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"zero byte in a bare name", std::string("int \0abc 1\n", 12), "line 1: a zero byte would end the name early"},
      {"zero byte in a quoted name", "int \"a\\x00b\" 1\n", "line 1: a zero byte would end the name early"},
      {"zero byte in a string", "string S \"a\\x00\"\n", "line 1: a zero byte would end the string early"},
      {"raw zero byte in a string", std::string("string S \"a\0\"\n", 15), "line 1: a zero byte would end the string early"},
      {"zero byte after a number", std::string("int A 1\0 2\n", 12), "line 1: '"},
      {"nan", "float A nan\n", "line 1: 'nan' is not a finite float"},
      {"infinity", "float A -inf\n", "line 1: '-inf' is not a finite float"},
      {"too large", "float A 1e39\n", "line 1: '1e39' is not a finite float"},
      {"unclosed quoted name", "int \"abc 1\n", "line 1: name: a quote is not closed"},
      {"unknown escape", "int \"a\\qb\" 1\n", "line 1: name: unknown escape"},
      {"quote inside a bare name", "int a\"b 1\n", "line 1: a name holding"},
      {"text after a string", "string S \"a\" b\n", "line 1: nothing may follow"},
      {"quoted name of 100 bytes", "int \"" + std::string(100, 'n') + "\" 1\n", "line 1: name longer than 99 bytes"},
  };
  // In these cases the strings with an explicit length keep their embedded zero bytes, which a
  // plain literal would cut off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ConfigRecord> records;
    std::string error;
    EXPECT_FALSE(ParseConfigText(c.text, &records, &error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// A file can hold float bits the text form refuses: the dump names them and leaves them out as
// comments, so what it prints still compiles (to the other records).
TEST(ConfigTextTest, DumpOfANonFiniteFloatIsRefusedByName) {
  const uint32_t patterns[] = {0x7fc00000u, 0xffc00001u, 0x7f800000u, 0xff800000u};
  for (uint32_t bits : patterns) {
    SCOPED_TRACE(bits);
    std::vector<uint8_t> payload;
    I32(&payload, int32_t(bits));
    // L = 14 is 9 + 1 + 4. Each pattern is placed as the raw bits of the BlurPower float.
    const std::vector<uint8_t> bytes = Concat({IntRecord("A", 1), Raw(14, 9, "BlurPower", 2, payload)});
    std::vector<ConfigRecord> records;
    ASSERT_EQ(ParseConfig(bytes.data(), bytes.size(), &records), ConfigParse::kComplete);
    std::vector<std::string> refused;
    const std::string text = FormatConfigText(records, &refused);
    ASSERT_EQ(refused.size(), 1u);
    // Records are counted from 1, so BlurPower, after A, is record 2.
    EXPECT_EQ(refused[0].rfind("record 2 \"BlurPower\": float ", 0), 0u) << refused[0];
    std::vector<ConfigRecord> reparsed;
    std::string error;
    ASSERT_TRUE(ParseConfigText(text, &reparsed, &error)) << error << "\n" << text;
    // The refused record is left as a comment, so compiling the dump gives back only the A record.
    EXPECT_EQ(EncodeConfig(reparsed), IntRecord("A", 1));
  }
}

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
  // 0.1 has no exact float, so the dump must print enough digits for the same bits to come back.
  EXPECT_EQ(records[1].real, 0.1f);
  // The escaped quotes are unescaped, and a '#' inside quotes is text, not a comment.
  EXPECT_EQ(records[3].text, "say \"hi\" # not a comment");

  const std::vector<uint8_t> bytes = EncodeConfig(records);
  std::vector<ConfigRecord> decoded;
  ASSERT_EQ(ParseConfig(bytes.data(), bytes.size(), &decoded), ConfigParse::kComplete);
  // Without the refused list, this form gives only the text.
  const std::string dumped = FormatConfigText(decoded);

  std::vector<ConfigRecord> reparsed;
  ASSERT_TRUE(ParseConfigText(dumped, &reparsed, &error)) << error;
  // The same bytes again prove that the float, the negative int and the quoted string survived the
  // dump.
  EXPECT_EQ(EncodeConfig(reparsed), bytes);
  EXPECT_EQ(reparsed[1].real, 0.1f);
}

TEST(ConfigTextTest, BadLinesNameTheirLine) {
  struct Case { const char* text; const char* error; };
  // 4294967296 is 2^32, beyond any 32-bit value. The other cases have too few or too many fields,
  // an unquoted string, an unknown type word, or no name.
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
  // One byte past the name limit of 99. The 150-byte string below is one past the string limit of
  // 149.
  EXPECT_FALSE(ParseConfigText("int " + std::string(100, 'n') + " 1\n", &records, &error));
  EXPECT_FALSE(ParseConfigText("string S \"" + std::string(150, 's') + "\"\n", &records, &error));
}

// The shipped source must hold every key and event the scenes ask for.
TEST(ConfigTextTest, DemoSourceHoldsEveryKeyAndEvent) {
  std::vector<ConfigRecord> records;
  std::string error;
  // DEMO_SOURCE_DIR comes from the build, so this reads the source that is shipped, not a fixture.
  ASSERT_TRUE(ParseConfigText(testutil::ReadText(DEMO_SOURCE_DIR "/data/config.txt"), &records, &error))
      << error;
  std::set<std::string> events, ints, floats;
  // Names are sorted by type, so a key written under the wrong type does not count as present.
  for (const ConfigRecord& r : records) {
    if (r.type == kConfigEvent) events.insert(r.name);
    if (r.type == kConfigInt) ints.insert(r.name);
    if (r.type == kConfigFloat) floats.insert(r.name);
  }
  EXPECT_EQ(ints.count("BlurPasses"), 1u);
  EXPECT_EQ(floats.count("BlurPower"), 1u);
  for (const char* name : {"Font1", "TreeIFade", "TreeFFade", "TunnelFlash", "TunnelEnd", "OctopusCh",
                           "OctopusDel", "OctopusLogo", "TetrasFade", "MedusasFade"}) {
    // Each event must appear exactly once.
    EXPECT_EQ(events.count(name), 1u) << name;
  }
}

}  // namespace
