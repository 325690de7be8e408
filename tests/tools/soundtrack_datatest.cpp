// The shipped "music.mp3" as the demo hears it: spectra come from the music module on its offline
// clock, exactly what the scenes read. The module gives no samples, so length and peak level are
// read by decoding the same file with libmpg123 directly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cues.h"
#include "mp3.h"
#include "music/music_system.h"
#include "test_util.h"

namespace {

constexpr int32_t kWindowMs = 23;  // 1024 samples at 44.1 kHz, the spectrum's reach

class SoundtrackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new testutil::ScratchDir();  // demo.log goes there
    std::filesystem::current_path(DEMO_RELEASE_DIR);  // Load opens "data/" + name from here
    MusicSystem::UseOfflineClock(true);
    ready_ = MusicSystem::Init() && MusicSystem::Load("music.mp3");
    if (ready_) MusicSystem::Play(0.0f);
  }
  static void TearDownTestSuite() {
    MusicSystem::Release();
    delete scratch_;  // back to the previous working folder
    scratch_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(ready_) << "the music module cannot open " DEMO_RELEASE_DIR "/data/music.mp3"; }

  static std::vector<float> SpectrumAt(int32_t ms) {
    std::vector<float> bins(MusicSystem::kSpectrumSize, 0.0f);
    MusicSystem::SetOfflineTime(uint32_t(std::max(0, ms)));
    MusicSystem::GetSpectrum(bins.data());
    return bins;
  }
  // Sum of squares over the whole spectrum: the energy of the 23 ms before `ms`.
  static double EnergyAt(int32_t ms) {
    double sum = 0.0;
    for (float v : SpectrumAt(ms)) sum += double(v) * double(v);
    return sum;
  }
  static double BinMeanAt(int32_t ms, int first, int last) {
    const std::vector<float> bins = SpectrumAt(ms);
    double sum = 0.0;
    for (int k = first; k <= last; ++k) sum += bins[size_t(k)];
    return sum / double(last - first + 1);
  }
  static double MeanLevel(int32_t from, int32_t to, int first, int last) {
    double sum = 0.0;
    int count = 0;
    for (int32_t ms = from; ms < to; ms += 50, ++count) sum += BinMeanAt(ms, first, last);
    return sum / double(std::max(1, count));
  }

  static synth::CueTable Cues() {
    synth::CueTable table;
    std::string error;
    EXPECT_TRUE(synth::CueTable::FromConfigText(testutil::ReadText(DEMO_SOURCE_DIR "/data/config.txt"), &table,
                                                &error))
        << error;
    return table;
  }

  static testutil::ScratchDir* scratch_;
  static bool ready_;
};

testutil::ScratchDir* SoundtrackTest::scratch_ = nullptr;
bool SoundtrackTest::ready_ = false;

TEST_F(SoundtrackTest, OutlastsTheDemoEndsQuietlyAndKeepsHeadroom) {
  synth::DecodedAudio audio;
  std::string error;
  ASSERT_TRUE(synth::DecodeMp3(DEMO_RELEASE_DIR "/data/music.mp3", &audio, &error)) << error;
  ASSERT_EQ(audio.sampleRate, 44100);
  ASSERT_EQ(audio.channels, 2);
  const double durationMs = double(audio.Frames()) * 1000.0 / 44100.0;
  EXPECT_GE(durationMs, 182000.0);

  float peak = 0.0f;
  int64_t fullScale = 0;
  for (float s : audio.samples) {
    peak = std::max(peak, std::fabs(s));
    if (std::fabs(s) >= 1.0f) ++fullScale;
  }
  EXPECT_EQ(fullScale, 0);
  EXPECT_LT(peak, 0.8913f);  // -1 dBFS

  // the music module, which decodes beside the start-up, has the same length and the same
  // frames at the end (within the rounding of 16 bits against floats)
  EXPECT_EQ(MusicSystem::GetLength(), uint32_t(audio.Frames() * 1000 / 44100));
  std::vector<int16_t> last(2 * 4410);
  MusicSystem::ReadFrames(audio.Frames() - 4410, 4410, last.data());
  int worst = 0;
  for (size_t i = 0; i < last.size(); ++i) {
    const float expected = audio.samples[audio.samples.size() - last.size() + i] * 32768.0f;
    worst = std::max(worst, int(std::lround(std::fabs(float(last[i]) - expected))));
  }
  EXPECT_LE(worst, 1);

  // graceful end: what plays when the demo stops rings away to silence instead of being cut
  auto rms = [&](double fromMs, double toMs) {
    double sum = 0.0;
    const int64_t a = int64_t(fromMs * 44.1), b = std::min(audio.Frames(), int64_t(toMs * 44.1));
    for (int64_t f = a; f < b; ++f) sum += double(audio.samples[size_t(2 * f)]) * double(audio.samples[size_t(2 * f)]);
    return std::sqrt(sum / double(std::max<int64_t>(1, b - a)));
  };
  const double atDemoEnd = rms(179000.0, 180000.0);
  EXPECT_GT(atDemoEnd, 0.003);                           // still sounding when the picture stops
  EXPECT_LT(rms(durationMs - 300.0, durationMs), 0.001);  // silent at the very end
  EXPECT_LT(rms(durationMs - 1300.0, durationMs - 1000.0), atDemoEnd);
}

TEST_F(SoundtrackTest, EveryCueIsAnEnergyRiseWithinTenMilliseconds) {
  for (const synth::Cue& cue : Cues().Cues()) {
    // rise at t: energy of the 23 ms after t over the 23 ms before t; the strongest within 50 ms
    // either side must sit on the cue, and be a real jump (+6 dB at least)
    int bestOffset = 0;
    double bestRise = -1.0;
    for (int d = -50; d <= 50; ++d) {
      const int32_t t = cue.ms + d;
      if (t < 0) continue;
      const double rise = EnergyAt(t + kWindowMs) / std::max(EnergyAt(t), 1e-9);
      if (rise > bestRise) {
        bestRise = rise;
        bestOffset = d;
      }
    }
    EXPECT_LE(std::abs(bestOffset), 10) << cue.name << " at " << cue.ms << " ms";
    EXPECT_GE(bestRise, 4.0) << cue.name << " at " << cue.ms << " ms";
  }
}

TEST_F(SoundtrackTest, EachSceneHearsMusicInItsBinsAndItPulses) {
  for (const SceneWindow& w : kSceneWindows) {
    // a scene that reads no band: all of the spectrum but the top value
    const int first = w.band ? w.band->first : 0, last = w.band ? w.band->last : 510;
    std::vector<double> levels;
    for (int32_t ms = int32_t(w.start) + 25; ms < int32_t(w.end); ms += 50) levels.push_back(BinMeanAt(ms, first, last));
    std::sort(levels.begin(), levels.end());
    double mean = 0.0;
    for (double l : levels) mean += l / double(levels.size());
    const double p10 = levels[levels.size() / 10], p90 = levels[levels.size() * 9 / 10];
    EXPECT_GT(mean, 5e-4) << w.name;      // far above the codec's noise floor
    EXPECT_GT(p90, 1.5 * p10) << w.name;  // it moves with the beat instead of droning
  }
}

TEST_F(SoundtrackTest, TheClosingOctopusGlowNeverGoesOutInTheOutro) {
  // the credits' octopus glows with the mean of bins 0-510 (times 100): every second of the
  // outro up to the last frame keeps it above half of what the quietest second gives today
  for (int32_t from = 148001; from <= 179001; from += 500) {
    EXPECT_GT(MeanLevel(from, from + 1000, 0, 510), 5e-4) << "the second from " << from << " ms";
  }
}

TEST_F(SoundtrackTest, QuietPassagesAreQuieterThanTheDrops) {
  // the night before the first hit, and the medusas' breakdown, against the tunnel's drop and
  // the kernel's climax, over the whole band
  const double quiet[] = {MeanLevel(500, 7000, 0, 510), MeanLevel(101500, 107000, 0, 510)};
  const double loud = std::min(MeanLevel(34623, 44900, 0, 510), MeanLevel(125001, 148000, 0, 510));
  for (double q : quiet) EXPECT_LT(q, 0.6 * loud);  // at least 4.4 dB down
}

TEST_F(SoundtrackTest, TwoRendersOfAnExcerptGiveTheSameBytes) {
  // The full build renders the same way; rendering three seconds in two separate processes keeps
  // this cheap and still catches clocks, unseeded noise or uninitialised state in the path.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("soundtrack-determinism-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::string> bytes;
  for (const char* name : {"a.mp3", "b.mp3"}) {
    const std::string out = (dir / name).string();
    const std::string command = std::string(SYNTH_TOOL) + " render --config " DEMO_SOURCE_DIR
                                "/data/config.txt --from 124000 --length 3000 --out " + out + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    bytes.push_back(testutil::ReadText(out));
  }
  std::filesystem::remove_all(dir);
  EXPECT_GT(bytes[0].size(), 3u * 192000u / 8u * 9u / 10u);  // about three seconds at 192 kbit/s
  EXPECT_TRUE(bytes[0] == bytes[1]);
}

}  // namespace
