// The soundtrack's logic without audio files: the cue table read from config text, the score's
// sections and hits on that table, the voices, the limiter and the mix's determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cues.h"
#include "dsp.h"
#include "instruments.h"
#include "mixer.h"
#include "score.h"
#include "test_util.h"

namespace {

synth::CueTable TableFrom(const std::string& text) {
  synth::CueTable table;
  std::string error;
  EXPECT_TRUE(synth::CueTable::FromConfigText(text, &table, &error)) << error;
  return table;
}

synth::CueTable DemoTable() { return TableFrom(testutil::ReadText(DEMO_SOURCE_DIR "/data/config.txt")); }

// A kick or a low boom starting exactly on the cue.
bool HasHitAt(const synth::Score& score, int32_t ms) {
  const int64_t sample = synth::MsToSample(ms);
  return std::any_of(score.notes.begin(), score.notes.end(), [&](const synth::Note& n) {
    return (n.instrument == synth::Instrument::kKick || n.instrument == synth::Instrument::kImpact) &&
           n.start == sample;
  });
}

// --- Cue table ---

TEST(CueTableTest, JoinsSceneStartsFixedHitsAndFirstEventOfEachName) {
  const synth::CueTable table = TableFrom(
      "int BlurPasses 4\n"
      "event TreeIFade 0 4000\n"
      "event TunnelFlash 44919 200\n"
      "event TunnelFlash 50000 100\n"  // a second record of a name is dropped, as the demo does
      "event Late 190000 10\n");       // after the demo's end: no cue
  EXPECT_EQ(table.EventStart("TunnelFlash"), 44919);
  EXPECT_EQ(table.EventDuration("TunnelFlash"), 200);
  EXPECT_EQ(table.EventStart("Missing"), -1);

  struct Expected {
    int32_t ms;
    const char* name;
  };
  // the timeline's scene starts, the hits coded into the tree and tetras scenes, the events
  const Expected expected[] = {{0, "tree+TreeIFade"}, {14520, "hit1"},      {21374, "hit2"},
                               {34623, "tunnel"},     {44919, "TunnelFlash"}, {56501, "octopus"},
                               {77701, "tetras"},     {79000, "flash2"},   {101001, "medusas"},
                               {125001, "kernel"},    {148001, "creditos"}};
  const std::vector<synth::Cue> cues = table.Cues();
  ASSERT_EQ(cues.size(), std::size(expected));
  for (size_t i = 0; i < cues.size(); ++i) {
    EXPECT_EQ(cues[i].ms, expected[i].ms) << i;
    EXPECT_EQ(cues[i].name, expected[i].name) << i;
  }
}

TEST(CueTableTest, RejectsTextThatDoesNotParse) {
  synth::CueTable table;
  std::string error;
  EXPECT_FALSE(synth::CueTable::FromConfigText("event TunnelFlash soon\n", &table, &error));
  EXPECT_FALSE(error.empty());
}

// --- Score ---

TEST(ScoreTest, SectionsTileTheDemoAndEveryCueCarriesAHitWithAGapBeforeIt) {
  const synth::CueTable table = DemoTable();
  const synth::Score score = synth::Compose(table);
  ASSERT_FALSE(score.sections.empty());
  EXPECT_EQ(score.sections.front().startMs, 0);
  EXPECT_EQ(score.sections.back().endMs, synth::kDemoEndMs);
  for (size_t i = 0; i + 1 < score.sections.size(); ++i)
    EXPECT_EQ(score.sections[i].endMs, score.sections[i + 1].startMs) << score.sections[i].cue;
  for (const synth::Section& s : score.sections) {
    // one tempo for the whole piece, give or take what fitting whole beats between cues needs
    EXPECT_NEAR(s.Bpm(), 140.0, 2.5) << s.cue;
    EXPECT_NEAR(s.beats * s.beatMs, double(s.endMs - s.startMs), 1e-6) << s.cue;
  }
  // every scene start is a section start
  for (const SceneWindow& w : kSceneWindows)
    EXPECT_TRUE(std::any_of(score.sections.begin(), score.sections.end(),
                            [&](const synth::Section& s) { return s.startMs == int32_t(w.start); }))
        << w.name;
  for (const synth::Cue& c : table.Cues()) {
    if (c.ms > 0) {  // the piece opens out of silence
      EXPECT_TRUE(HasHitAt(score, c.ms)) << c.name;
    }
  }
  // nothing new starts in the last sixteenth before a section's hit
  for (size_t i = 1; i < score.sections.size(); ++i) {
    const int64_t cue = synth::MsToSample(score.sections[i].startMs);
    const int64_t sixteenth = synth::MsToSample(score.sections[i - 1].beatMs / 4.0);
    for (const synth::Note& n : score.notes)
      EXPECT_FALSE(n.start >= cue - sixteenth - 1 && n.start < cue)
          << score.sections[i].cue << ": " << synth::InstrumentName(n.instrument) << " at sample " << n.start;
  }
}

TEST(ScoreTest, MovingAnEventInTheConfigMovesItsSectionAndHit) {
  struct Case {
    const char* text;
    int32_t hitMs;
    bool opensSection;
  };
  const Case cases[] = {
      {"event TunnelFlash 46000 200\n", 46000, true},  // a section-opening event, off the old grid
      {"event TreeIFade 1000 4000\n", 1000, false},     // an event with no section of its own: a hit only
  };
  for (const Case& c : cases) {
    const synth::Score score = synth::Compose(TableFrom(c.text));
    EXPECT_TRUE(HasHitAt(score, c.hitMs)) << c.text;
    const bool opens = std::any_of(score.sections.begin(), score.sections.end(),
                                   [&](const synth::Section& s) { return s.startMs == c.hitMs; });
    EXPECT_EQ(opens, c.opensSection) << c.text;
  }
}

// --- Sound ---

TEST(SynthVoiceTest, EveryInstrumentSoundsStaysFiniteAndEnds) {
  for (int i = 0; i < int(synth::Instrument::kCount); ++i) {
    synth::Note note;
    note.instrument = synth::Instrument(i);
    note.pitch = 57.0f;
    note.velocity = 1.0f;
    note.length = synth::kSampleRate / 2;
    std::unique_ptr<synth::Voice> voice = synth::MakeVoice(note);
    ASSERT_TRUE(voice) << synth::InstrumentName(note.instrument);
    std::vector<float> left(256), right(256);
    float peak = 0.0f;
    bool finite = true;
    int blocks = 0;
    bool alive = true;
    const int maxBlocks = 12 * synth::kSampleRate / 256;  // no voice rings for 12 s
    for (; alive && blocks < maxBlocks; ++blocks) {
      std::fill(left.begin(), left.end(), 0.0f);
      std::fill(right.begin(), right.end(), 0.0f);
      alive = voice->Render(left.data(), right.data(), 256);
      for (int k = 0; k < 256; ++k) {
        finite = finite && std::isfinite(left[k]) && std::isfinite(right[k]);
        peak = std::max({peak, std::fabs(left[k]), std::fabs(right[k])});
      }
    }
    EXPECT_FALSE(alive) << synth::InstrumentName(note.instrument) << " never ends";
    EXPECT_TRUE(finite) << synth::InstrumentName(note.instrument);
    EXPECT_GT(peak, 0.02f) << synth::InstrumentName(note.instrument) << " is silent";
    EXPECT_LT(peak, 2.0f) << synth::InstrumentName(note.instrument);
  }
}

TEST(SynthLimiterTest, HoldsTheCeilingAndLeavesQuietSignalUntouched) {
  const float ceiling = 0.8f;
  synth::Limiter limiter(ceiling, 132, 0.1f);
  const int latency = limiter.Latency();
  std::vector<float> input;
  for (int i = 0; i < 20000; ++i) {
    // quiet, then a burst at twice full scale, then quiet again
    const float amplitude = (i >= 5000 && i < 9000) ? 2.0f : 0.1f;
    input.push_back(amplitude * std::sin(0.05f * float(i)));
  }
  float peak = 0.0f;
  for (size_t i = 0; i < input.size(); ++i) {
    float l, r;
    limiter.Process(input[i], -input[i], &l, &r);
    peak = std::max({peak, std::fabs(l), std::fabs(r)});
    // before the burst enters the look-ahead, the quiet sine comes out as it went in, only later
    if (i >= size_t(latency) && i < 4800) {
      EXPECT_EQ(l, input[i - size_t(latency)]) << i;
    }
  }
  EXPECT_LE(peak, ceiling * 1.0001f);
  EXPECT_LT(limiter.MinimumGain(), 0.45f);  // the burst really was limited (0.8 / 2.0 = 0.4)
}

TEST(SynthMixTest, RendersTheSameSamplesTwiceAndStaysUnderTheCeiling) {
  const synth::Score score = synth::Compose(DemoTable());
  synth::RenderRange range;
  range.firstSample = synth::MsToSample(124000);  // the build into the climax and its first hit
  range.sampleCount = synth::MsToSample(1500);
  synth::RenderStats first, second;
  const std::vector<float> a = synth::RenderMix(score.notes, synth::CueGates(score), range, &first, {});
  const std::vector<float> b = synth::RenderMix(score.notes, synth::CueGates(score), range, &second, {});
  ASSERT_EQ(a.size(), size_t(range.sampleCount) * 2);
  EXPECT_TRUE(a == b);
  EXPECT_GT(first.peakAfterLimiter, 0.1f);
  EXPECT_LE(first.peakAfterLimiter, synth::kCeiling * 1.0001f);

  synth::Rng x(7), y(7);
  for (int i = 0; i < 1000; ++i) {
    const float v = x.Next();
    ASSERT_EQ(v, y.Next());
    ASSERT_GE(v, -1.0f);
    ASSERT_LT(v, 1.0f);
  }
}

}  // namespace
