#include "music/music_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/messages.h"
#include "music/audio_output.h"
#include "music/mp3_fixture.h"
#include "test_util.h"

namespace {

using Spectrum = std::array<float, MusicSystem::kSpectrumSize>;
using Clock = std::chrono::steady_clock;

// An SDL driver that does not exist: the music system must fall back to its silent output.
// Tests never open a real sound device.
constexpr char kNoDriver[] = "no-such-driver";

Spectrum ReadSpectrum() {
  Spectrum values;
  values.fill(-1.0f);  // GetSpectrum must write every value, and magnitudes are never negative
  MusicSystem::GetSpectrum(values.data());
  EXPECT_GE(*std::min_element(values.begin(), values.end()), 0.0f);
  return values;
}

int PeakBin(const Spectrum& values) {
  return int(std::max_element(values.begin(), values.end()) - values.begin());
}

float Largest(const Spectrum& values) { return *std::max_element(values.begin(), values.end()); }

float Energy(const Spectrum& values) {
  float sum = 0.0f;
  for (float v : values) sum += v * v;
  return sum;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory("data");
    MusicSystem::UseOfflineClock(false);
    music::ChooseAudioDriver(kNoDriver);
  }
  void TearDown() override {
    MusicSystem::Release();
    MusicSystem::UseOfflineClock(false);
    music::ChooseAudioDriver(nullptr);
  }

  static void Write(const char* name, const std::vector<float>& left, const std::vector<float>* right = nullptr) {
    ASSERT_TRUE(mp3fixture::WriteMp3(std::filesystem::path("data") / name, left, right));
  }

  testutil::ScratchDir scratch_;
};

// --- Spectrum scale and the offline clock ---

TEST_F(MusicTest, SineCentredOnABinReadsItsAmplitudeThereInTheLeftChannelOnly) {
  struct Case {
    int bin;
    float amplitude;
    int rightBin;  // 0: mono file
  };
  const Case cases[] = {
      {8, 1.0f, 0},     // full scale
      {64, 0.5f, 150},  // stereo: the right channel's tone must not show
      {200, 0.1f, 0},
  };
  MusicSystem::UseOfflineClock(true);
  ASSERT_TRUE(MusicSystem::Init());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    const std::vector<float> left = mp3fixture::Sine(mp3fixture::BinFrequency(c.bin), c.amplitude, 0.5);
    const std::vector<float> right = mp3fixture::Sine(mp3fixture::BinFrequency(c.rightBin), 0.5f, 0.5);
    Write("sine.mp3", left, c.rightBin ? &right : nullptr);
    ASSERT_TRUE(MusicSystem::Load("sine.mp3"));
    MusicSystem::SetOfflineTime(250);

    const Spectrum values = ReadSpectrum();
    EXPECT_EQ(PeakBin(values), c.bin);
    EXPECT_NEAR(values[size_t(c.bin)], c.amplitude, 0.05f * c.amplitude);  // MP3 keeps a tone within 5 %
    // a bin-centred tone leaks nowhere else; what is left is the coder's noise
    for (int k = 0; k < MusicSystem::kSpectrumSize; ++k) {
      if (std::abs(k - c.bin) > 1) {
        ASSERT_LT(values[size_t(k)], 0.02f * c.amplitude) << "bin " << k;
      }
    }
  }
}

TEST_F(MusicTest, SilenceAndNothingLoadedReadZero) {
  MusicSystem::UseOfflineClock(true);
  MusicSystem::SetOfflineTime(300);
  EXPECT_EQ(Largest(ReadSpectrum()), 0.0f);  // no Init, no Load

  ASSERT_TRUE(MusicSystem::Init());
  Write("silence.mp3", mp3fixture::Silence(1.0));
  ASSERT_TRUE(MusicSystem::Load("silence.mp3"));
  for (uint32_t ms : {0u, 10u, 500u, 999u, 1500u}) {
    SCOPED_TRACE(ms);
    MusicSystem::SetOfflineTime(ms);
    EXPECT_LT(Largest(ReadSpectrum()), 1e-4f);
  }
}

// One second of a tone in bin 20, then one second in bin 80. The window covers the last 23 ms.
TEST_F(MusicTest, OfflineClockIsExactlyTheTimeSetAndItsSpectrumIsOfThatMoment) {
  MusicSystem::UseOfflineClock(true);
  for (uint32_t ms : {0u, 1u, 34622u, 180000u, 4294967295u}) {  // before Init and Load
    MusicSystem::SetOfflineTime(ms);
    EXPECT_EQ(MusicSystem::GetPosition(), ms);
  }

  ASSERT_TRUE(MusicSystem::Init());
  Write("tones.mp3", mp3fixture::Concat(mp3fixture::Sine(mp3fixture::BinFrequency(20), 0.5f, 1.0),
                                        mp3fixture::Sine(mp3fixture::BinFrequency(80), 0.5f, 1.0)));
  ASSERT_TRUE(MusicSystem::Load("tones.mp3"));
  MusicSystem::Play(1.0f);
  EXPECT_TRUE(testutil::LogLines().empty());  // no device, nothing to say
  EXPECT_STREQ(music::CurrentOutputName(), "offline");

  struct Case {
    uint32_t ms;
    int peakBin;
  };
  const Case cases[] = {
      {100, 20}, {960, 20}, {1040, 80}, {1990, 80},
      {2100, 20},              // looped: the second pass plays the file again
      {180000 + 100, 20},      // 90 loops on
      {180000 + 1500, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    MusicSystem::SetOfflineTime(c.ms);
    EXPECT_EQ(MusicSystem::GetPosition(), c.ms);
    const Spectrum first = ReadSpectrum();
    EXPECT_EQ(PeakBin(first), c.peakBin);
    EXPECT_EQ(ReadSpectrum(), first);  // deterministic
  }
}

// What a tool writes beside the pictures must be what the clock plays: the frames at t ms of the
// clock are frame t * rate / 1000 on, left and right in their places, wrapping with the clock.
TEST_F(MusicTest, ReadFramesGivesTheMusicWhereTheClockIsAndSilenceWithoutMusic) {
  MusicSystem::UseOfflineClock(true);
  ASSERT_TRUE(MusicSystem::Init());
  std::vector<int16_t> frames(2 * 4410, int16_t(-1));
  MusicSystem::ReadFrames(0, 4410, frames.data());
  EXPECT_EQ(MusicSystem::SampleRate(), 0);
  EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](int16_t v) { return v == 0; }));

  const std::vector<float> right = mp3fixture::Silence(2.0);
  Write("tones.mp3", mp3fixture::Concat(mp3fixture::Sine(mp3fixture::BinFrequency(20), 0.5f, 1.0),
                                        mp3fixture::Sine(mp3fixture::BinFrequency(80), 0.5f, 1.0)),
        &right);
  ASSERT_TRUE(MusicSystem::Load("tones.mp3"));
  MusicSystem::Play(1.0f);
  ASSERT_EQ(MusicSystem::SampleRate(), mp3fixture::kRate);

  // zero crossings of the left channel over 100 ms tell the tone; the right channel stays silent
  struct Case {
    int64_t first;
    int bin;  // 0: silence (before the file)
  };
  const Case cases[] = {{200 * 441 / 10, 20}, {1500 * 441 / 10, 80}, {2300 * 441 / 10, 20}, {-8820, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    MusicSystem::ReadFrames(c.first, 4410, frames.data());
    int crossings = 0, loudestRight = 0, loudestLeft = 0;
    for (int i = 0; i < 4410; ++i) {
      if (i > 0 && (frames[2 * i] >= 0) != (frames[2 * i - 2] >= 0)) ++crossings;
      loudestLeft = std::max(loudestLeft, std::abs(int(frames[2 * i])));
      loudestRight = std::max(loudestRight, std::abs(int(frames[2 * i + 1])));
    }
    EXPECT_LT(loudestRight, 200);
    if (c.bin == 0) {
      EXPECT_EQ(loudestLeft, 0);
      continue;
    }
    EXPECT_GT(loudestLeft, 10000);
    const double expected = 2.0 * 0.1 * mp3fixture::BinFrequency(c.bin);
    EXPECT_NEAR(crossings, expected, 3.0);
  }
}

// A decoder that kept the encoder's delay would put every click about 25 ms late.
TEST_F(MusicTest, ClicksShowInTheSpectrumRightAfterTheirTimeAndNotBefore) {
  MusicSystem::UseOfflineClock(true);
  ASSERT_TRUE(MusicSystem::Init());
  Write("clicks.mp3", mp3fixture::Clicks(1.0, 250));
  ASSERT_TRUE(MusicSystem::Load("clicks.mp3"));
  for (uint32_t click : {250u, 500u, 750u}) {
    SCOPED_TRACE(click);
    MusicSystem::SetOfflineTime(click - 5);
    const float before = Energy(ReadSpectrum());
    MusicSystem::SetOfflineTime(click + 3);
    const float after = Energy(ReadSpectrum());
    EXPECT_GT(after, 0.01f);
    EXPECT_LT(before, 0.1f * after);
  }
}

// --- Files that are not there or not music ---

TEST_F(MusicTest, MissingOrDamagedFileLoadsNothingAndTheClockRunsFromPlay) {
  std::vector<uint8_t> noise(64 * 1024);
  std::mt19937 random(7);
  for (uint8_t& byte : noise) byte = uint8_t(random());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool exists;
  };
  const Case cases[] = {
      {"missing", {}, false},
      {"empty", {}, true},
      {"random bytes", noise, true},
      {"text", {'n', 'o', 't', ' ', 'm', 'p', '3', '\n'}, true},
  };
  Write("good.mp3", mp3fixture::Sine(mp3fixture::BinFrequency(30), 0.5f, 0.5));
  const std::string notLoaded = std::string(Messages::kLogMusicNotLoaded) + " - data/music.mp3";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("data/music.mp3");
    if (c.exists) testutil::WriteBytes("data/music.mp3", c.bytes);
    ASSERT_TRUE(MusicSystem::Init());
    ASSERT_TRUE(MusicSystem::Load("good.mp3"));  // the failed load must drop this one
    const size_t linesBefore = testutil::LogLines().size();

    EXPECT_FALSE(MusicSystem::Load("music.mp3"));
    EXPECT_EQ(MusicSystem::GetLength(), 0u);
    EXPECT_EQ(testutil::LogLines().size(), linesBefore);  // a failed load says nothing
    const long saidBefore = LogTimesSeen(Messages::kLogMusicNotLoaded, "data/music.mp3");
    const Clock::time_point start = Clock::now();
    MusicSystem::Play(1.0f);
    // said on every Play: written the first time, counted after
    EXPECT_EQ(LogTimesSeen(Messages::kLogMusicNotLoaded, "data/music.mp3"), saidBefore + 1);
    std::vector<std::string> lines = testutil::LogLines();
    lines.erase(lines.begin(), lines.begin() + long(linesBefore));
    EXPECT_EQ(lines, saidBefore == 0 ? std::vector<std::string>{notLoaded} : std::vector<std::string>{});

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const uint32_t position = MusicSystem::GetPosition();
    const double elapsedMs = SecondsSince(start) * 1000.0;
    EXPECT_LE(position, elapsedMs + 1.0);
    EXPECT_GE(position, 300u);
    EXPECT_EQ(Largest(ReadSpectrum()), 0.0f);
    MusicSystem::Release();
  }
}

// --- Playing in real time ---

struct PlayCase {
  const char* driver;  // what SDL is asked for
  const char* output;  // what the music then plays on
  float volume;
  double slackMs;      // how far the clock may stray from the wall clock: a busy machine,
  double drift;        // the device's buffer, and the dummy driver's whole-millisecond sleeps
  double lag;          // how much slower it may run: a device thread the machine starves of
                       // time consumes less, and never catches up
};

void PrintTo(const PlayCase& c, std::ostream* out) {
  *out << c.driver << " at volume " << c.volume;
}

class MusicPlayTest : public MusicTest, public ::testing::WithParamInterface<PlayCase> {};

// One second of a tone, played past its end: the clock follows the wall clock and counts on past
// the loop (a demo clock that went back to 0 with a short file would never reach the demo's end),
// while the music and its spectrum start again, whatever the volume. The dummy SDL driver
// exercises the device path without a sound card: it sleeps in whole milliseconds and runs a few
// % fast.
TEST_P(MusicPlayTest, ClockFollowsRealTimeAndCountsOnPastTheLoop) {
  const PlayCase& c = GetParam();
  music::ChooseAudioDriver(c.driver);
  ASSERT_TRUE(MusicSystem::Init());
  Write("tone.mp3", mp3fixture::Sine(mp3fixture::BinFrequency(40), 0.5f, 1.0));
  ASSERT_TRUE(MusicSystem::Load("tone.mp3"));
  EXPECT_NEAR(MusicSystem::GetLength(), 1000.0, 30.0);
  const Clock::time_point start = Clock::now();
  MusicSystem::Play(c.volume);
  EXPECT_STREQ(music::CurrentOutputName(), c.output);
  const std::vector<std::string> lines = testutil::LogLines();
  if (std::string(c.output) == "timer") {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(std::string(Messages::kLogMusicSilentOutput) + " - ", 0), 0u) << lines[0];
  } else {
    EXPECT_TRUE(lines.empty());
  }

  // The rate is measured from the clock's first move: how soon a device starts is a matter of
  // how busy the machine is, and only gets a loose bound.
  uint32_t previous = 0;
  double firstMoveMs = -1.0;
  double firstPosition = 0.0;
  int spectraChecked = 0, spectraAfterLoop = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint32_t position = MusicSystem::GetPosition();
    const double wallMs = SecondsSince(start) * 1000.0;
    if (wallMs > 4000.0 || position >= 1300) {
      previous = std::max(previous, position);
      break;
    }
    EXPECT_GE(position, previous) << "the clock went back at " << wallMs << " ms";
    if (firstMoveMs < 0.0 && position > 0) {
      firstMoveMs = wallMs;
      firstPosition = position;
    } else if (firstMoveMs >= 0.0) {
      const double sinceMove = wallMs - firstMoveMs, moved = position - firstPosition;
      EXPECT_LE(moved, sinceMove + c.slackMs + c.drift * sinceMove) << "fast at " << wallMs << " ms";
      EXPECT_GE(moved, sinceMove - c.slackMs - c.lag * sinceMove) << "slow at " << wallMs << " ms";
    }
    previous = position;
    // the second pass through the file sounds, and so pulses, as the first
    const bool afterLoop = position > 1100 && position < 1250;
    if ((position > 100 && position < 900 && spectraChecked < 3) || (afterLoop && spectraAfterLoop < 2)) {
      const Spectrum values = ReadSpectrum();
      EXPECT_EQ(PeakBin(values), 40) << "at position " << position;
      EXPECT_NEAR(values[40], 0.5f, 0.05f);  // the volume does not scale the spectrum
      ++(afterLoop ? spectraAfterLoop : spectraChecked);
    }
  }
  EXPECT_GE(firstMoveMs, 0.0);
  EXPECT_LT(firstMoveMs, 500.0);
  EXPECT_GE(previous, 1300u);  // past the file's end without going back
  EXPECT_EQ(spectraChecked, 3);
  EXPECT_GE(spectraAfterLoop, 1);
}

INSTANTIATE_TEST_SUITE_P(Outputs, MusicPlayTest,
                         ::testing::Values(PlayCase{kNoDriver, "timer", 1.0f, 40.0, 0.005, 0.005},
                                           PlayCase{kNoDriver, "timer", 0.0f, 40.0, 0.005, 0.005},
                                           PlayCase{"dummy", "dummy", 1.0f, 100.0, 0.1, 0.5},
                                           PlayCase{"dummy", "dummy", 0.0f, 100.0, 0.1, 0.5}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                           return std::string(info.param.output) + (info.param.volume > 0.0f ? "_Loud" : "_Muted");
                         });

// --- Pause and seek ---

struct TransportCase {
  const char* driver;
  const char* output;
  double slackMs;  // how far the clock may run past the wall clock's time since a seek or resume
};

void PrintTo(const TransportCase& c, std::ostream* out) { *out << c.output; }

class MusicTransportTest : public MusicTest, public ::testing::WithParamInterface<TransportCase> {
 protected:
  // Waits `ms` and returns how long it really took, in ms: a busy machine sleeps longer.
  static double Sleep(int ms) {
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return SecondsSince(start) * 1000.0;
  }
};

// Two seconds of a tone in bin 20, then two in bin 70 (44.1 kHz). Paused, the clock and the sound
// hold; a seek lands the clock on the millisecond asked for at once, paused or playing, forwards or
// back, and the sound handed to the speaker then comes from that place of the track.
TEST_P(MusicTransportTest, PauseHoldsTheClockAndTheSoundAndSeeksLandOnTheMillisecondAskedFor) {
  const TransportCase& c = GetParam();
  music::ChooseAudioDriver(c.driver);
  ASSERT_TRUE(MusicSystem::Init());
  Write("tones.mp3", mp3fixture::Concat(mp3fixture::Sine(mp3fixture::BinFrequency(20), 0.5f, 2.0),
                                        mp3fixture::Sine(mp3fixture::BinFrequency(70), 0.5f, 2.0)));
  ASSERT_TRUE(MusicSystem::Load("tones.mp3"));
  EXPECT_FALSE(MusicSystem::Paused());
  MusicSystem::Pause(false);  // not paused: nothing to resume
  MusicSystem::Play(0.0f);
  ASSERT_STREQ(music::CurrentOutputName(), c.output);
  const int64_t rate = MusicSystem::SampleRate();
  const Clock::time_point start = Clock::now();
  while (MusicSystem::GetPosition() < 150 && SecondsSince(start) < 3.0) Sleep(5);
  ASSERT_GE(MusicSystem::GetPosition(), 150u) << "the clock never started";

  // paused: nothing moves, not the clock, not the sound
  MusicSystem::Pause(true);
  EXPECT_TRUE(MusicSystem::Paused());
  const uint32_t held = MusicSystem::GetPosition();
  const int64_t handed = music::CurrentOutputHandedFrames();
  Sleep(150);
  EXPECT_EQ(MusicSystem::GetPosition(), held);
  EXPECT_EQ(music::CurrentOutputHandedFrames(), handed);

  // a seek while paused moves the clock and stays paused; the spectrum is of the new place
  struct Landing {
    uint32_t ms;
    int peakBin;  // -1: the spectrum's window reaches back before the start
  };
  for (const Landing& landing : {Landing{2500, 70}, Landing{1, -1}, Landing{3999, 70}, Landing{1234, 20}}) {
    SCOPED_TRACE(landing.ms);
    MusicSystem::Seek(landing.ms);
    EXPECT_EQ(MusicSystem::GetPosition(), landing.ms);
    if (landing.peakBin >= 0) {
      EXPECT_EQ(PeakBin(ReadSpectrum()), landing.peakBin);
    }
  }
  Sleep(60);
  EXPECT_EQ(MusicSystem::GetPosition(), 1234u);
  EXPECT_TRUE(MusicSystem::Paused());

  // resumed: clock and sound go on from the place held
  MusicSystem::Pause(false);
  EXPECT_FALSE(MusicSystem::Paused());
  double waited = Sleep(200);
  uint32_t position = MusicSystem::GetPosition();
  EXPECT_GE(position, 1234u);
  EXPECT_LE(position, 1234 + waited + c.slackMs);
  int64_t sound = music::CurrentOutputHandedFrames();
  EXPECT_GE(sound, 1234 * rate / 1000);
  EXPECT_LE(sound, int64_t((1234 + waited + c.slackMs) * double(rate) / 1000.0) + 8192);  // plus a few buffers

  // a seek while playing, back and forth: read at once, then running from there
  for (const Landing& landing : {Landing{3000, 70}, Landing{600, 20}}) {
    SCOPED_TRACE(landing.ms);
    MusicSystem::Seek(landing.ms);
    EXPECT_EQ(MusicSystem::GetPosition(), landing.ms);
    EXPECT_EQ(PeakBin(ReadSpectrum()), landing.peakBin);
    waited = Sleep(150);
    position = MusicSystem::GetPosition();
    EXPECT_GE(position, landing.ms);
    EXPECT_LE(position, landing.ms + waited + c.slackMs);
    sound = music::CurrentOutputHandedFrames();
    EXPECT_GE(sound, int64_t(landing.ms) * rate / 1000);
    EXPECT_LE(sound, int64_t((landing.ms + waited + c.slackMs) * double(rate) / 1000.0) + 8192);
  }
}

// Without a track the silent clock counts milliseconds, and pauses and seeks as well.
TEST_F(MusicTest, WithoutMusicTheSilentClockPausesAndSeeks) {
  ASSERT_TRUE(MusicSystem::Init());
  EXPECT_FALSE(MusicSystem::Load("missing.mp3"));
  MusicSystem::Play(1.0f);
  MusicSystem::Seek(90000);
  EXPECT_EQ(MusicSystem::GetPosition(), 90000u);
  MusicSystem::Pause(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(MusicSystem::GetPosition(), 90000u);
  MusicSystem::Seek(180000);
  EXPECT_EQ(MusicSystem::GetPosition(), 180000u);
  MusicSystem::Pause(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(MusicSystem::GetPosition(), 180040u);
}

INSTANTIATE_TEST_SUITE_P(Outputs, MusicTransportTest,
                         ::testing::Values(TransportCase{kNoDriver, "timer", 40.0},
                                           TransportCase{"dummy", "dummy", 100.0}),
                         [](const ::testing::TestParamInfo<TransportCase>& info) {
                           return std::string(info.param.output);
                         });

// --- What the device callback writes ---

TEST(MixFramesTest, CopiesFromTheCursorWrapsAtTheEndAndScalesByVolume) {
  music::Track track;
  track.rate = 44100;
  track.samples = {16384, -16384, 32767, 0, -32768, 8192};  // three stereo frames
  struct Case {
    int64_t cursor;
    float volume;
    std::vector<float> expected;  // interleaved
  };
  const Case cases[] = {
      {0, 1.0f, {0.5f, -0.5f, 32767 / 32768.0f, 0.0f}},
      {2, 1.0f, {-1.0f, 0.25f, 0.5f, -0.5f, 32767 / 32768.0f, 0.0f, -1.0f, 0.25f}},  // wraps
      {6, 0.5f, {0.25f, -0.25f, 0.5f * 32767 / 32768.0f, 0.0f}},                      // two loops on
      {1, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f}},                                            // muted, still consumed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    std::vector<float> out(c.expected.size(), 99.0f);
    music::MixFrames(track, c.cursor, c.volume, out.data(), int(out.size() / 2));
    for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.expected[i]) << i;
  }
}

}  // namespace
