// What the octopus, the credits and the golden tetrahedra must show, read from real frames of
// the release folder at display row 0 (640 x 480, a 640 x 360 band between 60-row bars; GL rows
// count from the bottom): tubes lit with a core far brighter than their body, a glow that swells
// on the music's loud moments and rests on its quiet ones, the strobe turning the creature red,
// the lit tetrahedra gold against dark ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/system.h"
#include "geometry/random.h"
#include "music/music_system.h"
#include "scenes/octopus/credits_roll.h"
#include "scenes/octopus/octopus_scene.h"
#include "scenes/process_state.h"
#include "scenes/triangle/triangle_scene.h"
#include "support/gl_harness.h"
#include "support/steady_frames.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kBar = 60, kBand = 360;

double Luma(const gltest::Pixel& p) { return 0.3 * p.r + 0.59 * p.g + 0.11 * p.b; }

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// A mask over the band, one flag per pixel, rows from the bottom.
using Mask = std::vector<bool>;
size_t At(int x, int y) { return size_t(y) * kWidth + x; }

// The pixels within `reach` (8-neighbour steps) of a marked one that are not marked themselves.
Mask Ring(const Mask& marked, int reach) {
  Mask grown = marked;
  for (int step = 0; step < reach; ++step) {
    Mask next = grown;
    for (int y = 0; y < kBand; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (grown[At(x, y)]) continue;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kBand && grown[At(nx, ny)]) next[At(x, y)] = true;
          }
        }
      }
    }
    grown.swap(next);
  }
  for (size_t i = 0; i < grown.size(); ++i) grown[i] = grown[i] && !marked[i];
  return grown;
}

// --- Octopus and credits ---

// The octopus's glow strength at this clock, as the scene computes it from the spectrum.
double PowerAt(uint32_t ms) {
  float bins[MusicSystem::kSpectrumSize];
  MusicSystem::GetSpectrumAt(ms, bins);
  return OctopusScene::MusicPower(bins);
}

class OctopusArtTest : public gltest::ScenesTest {
 protected:
  void TearDown() override {
    processState = ProcessState();  // the roll as at program start
    ScenesTest::TearDown();
  }
  gltest::Image FrameAt(uint32_t ms, const std::string& name) {
    DrawFrameAt(ms);
    gltest::SaveBackBufferPng("art_" + name + ".png");
    return gltest::ReadBackBuffer();
  }
  // Where the last frame's sharp picture has at least this alpha: the creature's tubes (the
  // halo round them adds light but no alpha) and, once turned, the squares' lines.
  static Mask Covered(int atLeast) {
    const gltest::Image sharp = gltest::ReadTexture("FBOFullScreen");
    Mask covered(size_t(kWidth) * kBand, false);
    for (int y = 0; y < kBand; ++y)
      for (int x = 0; x < kWidth; ++x) covered[At(x, y)] = sharp.At(x, y).a >= atLeast;
    return covered;
  }
};

// How the creature looks in a frame: luma of its median pixel (the tubes' body) and of its
// brightest twentieth (the cores), and its mean colour.
struct Look {
  long pixels = 0;
  double body = 0, core = 0;
  double r = 0, g = 0, b = 0;
};
Look CreatureLook(const gltest::Image& frame, const Mask& creature) {
  Look look;
  std::vector<double> luma;
  for (int y = 0; y < kBand; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!creature[At(x, y)]) continue;
      const gltest::Pixel p = frame.At(x, kBar + y);
      luma.push_back(Luma(p));
      look.r += p.r;
      look.g += p.g;
      look.b += p.b;
    }
  }
  look.pixels = long(luma.size());
  const double n = std::max(1.0, double(luma.size()));
  look.r /= n;
  look.g /= n;
  look.b /= n;
  look.body = Percentile(luma, 0.5);
  look.core = Percentile(luma, 0.95);
  return look;
}

// Before the squares appear the sharp picture's alpha is the creature alone. Its tubes are round
// and lit: a bright core along each, far above the body of the tube, and the body a deep blue
// (a flat disc sprite gives a band of one dim navy).
TEST_F(OctopusArtTest, TubesAreBlueWithACoreFarBrighterThanTheirBody) {
  for (uint32_t t : {58600u, 61000u}) {
    SCOPED_TRACE(t);
    const gltest::Image frame = FrameAt(t, "tubes_" + std::to_string(t));
    const Look look = CreatureLook(frame, Covered(64));
    ASSERT_GT(look.pixels, 3000) << "the creature hardly shows";
    EXPECT_GE(look.core, 95.0) << "no bright core";
    EXPECT_GE(look.core, 1.5 * look.body) << "core " << look.core << ", body " << look.body;
    EXPECT_GT(look.b, 1.8 * look.r);
    EXPECT_GT(look.b, 1.5 * look.g);
    EXPECT_GT(look.b, 100.0) << "the tubes are too dark to glow";
  }
}

// During its event the strobe's lit half turns the creature red, its dark half leaves it blue.
TEST_F(OctopusArtTest, StrobeFlashesTheCreatureRed) {
  const OctopusScene* octopus = SceneNamed<OctopusScene>("octopus");
  ASSERT_NE(octopus, nullptr);
  const Event* strobe = System::GetEvent("OctopusDel");
  ASSERT_NE(strobe, nullptr);
  // two frames of the event's middle, one in each half of the ~63 ms square wave
  uint32_t lit = 0, dark = 0;
  for (uint32_t t = uint32_t(strobe->start + strobe->duration / 2); !lit || !dark; ++t) {
    const float s = std::sin(float(t) * 0.1f);
    if (!lit && s > 0.7f) lit = t;
    if (!dark && s < -0.7f) dark = t;
  }
  struct Case {
    uint32_t ms;
    bool red;
  };
  for (const Case& c : {Case{lit, true}, Case{dark, false}}) {
    SCOPED_TRACE(c.ms);
    const gltest::Image frame = FrameAt(c.ms, c.red ? "strobe_lit" : "strobe_dark");
    ASSERT_EQ(octopus->Strobe() > 0.0f, c.red);
    const Look look = CreatureLook(frame, Covered(64));
    ASSERT_GT(look.pixels, 3000);
    if (c.red) {
      EXPECT_GT(look.r, 1.5 * look.b);
      EXPECT_GT(look.r, 100.0);
    } else {
      EXPECT_GT(look.b, 1.5 * look.r);
    }
  }
}

// The glow is the blurred creature added as bright as the music is loud. Round the tubes (up
// to 6 pixels from any sharp pixel, above the floor's horizon, where the background is black)
// the loudest frame of a short stretch must be visibly lighter than its quietest, and even then
// no veil: the ring stays dark beside the creature's cores. The credits' stretch is drawn with
// the roll finished, so only the creature and the squares are on the band.
TEST_F(OctopusArtTest, GlowSwellsOnLoudMomentsAndRestsOnQuietOnes) {
  struct Case {
    const char* what;
    uint32_t from, to;
    bool credits;
  };
  const Case cases[] = {
      {"octopus, before the squares", 57500, 59500, false},
      {"credits, under the slow pulse", 164000, 166000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.credits) {
      processState = ProcessState();  // the roll as at program start
      for (int i = 0; i < kCreditsSteps; ++i) processState.credits.Step();
    }
    // the loudest and the quietest 30 fps frame of the stretch
    uint32_t loud = c.from, quiet = c.from;
    for (uint32_t t = c.from; t <= c.to; t += 33) {
      if (PowerAt(t) > PowerAt(loud)) loud = t;
      if (PowerAt(t) < PowerAt(quiet)) quiet = t;
    }
    EXPECT_GE(PowerAt(loud), 0.45) << "no loud moment to glow with";
    EXPECT_LE(PowerAt(quiet), 0.2) << "no quiet moment to rest on";

    const gltest::Image loudFrame = FrameAt(loud, std::string(c.credits ? "credits" : "octopus") + "_loud");
    const Mask loudSharp = Covered(1);
    const Look loudLook = CreatureLook(loudFrame, Covered(64));
    const gltest::Image quietFrame = FrameAt(quiet, std::string(c.credits ? "credits" : "octopus") + "_quiet");
    Mask sharp = Covered(1);
    for (size_t i = 0; i < sharp.size(); ++i) sharp[i] = sharp[i] || loudSharp[i];
    const Mask ring = Ring(sharp, 6);
    double level[2] = {0, 0};
    long count = 0;
    for (int y = kBand / 2 + 10; y < kBand; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!ring[At(x, y)]) continue;
        const gltest::Pixel a = loudFrame.At(x, kBar + y), b = quietFrame.At(x, kBar + y);
        level[0] += (a.r + a.g + a.b) / 3.0;
        level[1] += (b.r + b.g + b.b) / 3.0;
        ++count;
      }
    }
    ASSERT_GT(count, 3000) << "too little of the creature above the horizon";
    level[0] /= double(count);
    level[1] /= double(count);
    EXPECT_GE(level[0], level[1] + 3.0) << "loud " << level[0] << ", quiet " << level[1];
    EXPECT_GE(level[0], 2.0 * level[1]);
    EXPECT_LE(level[0], 40.0) << "a veil";
    EXPECT_GE(loudLook.core, level[0] + 60.0) << "the glow drowns the creature";
  }
}

// --- Golden tetrahedra ---

// Hue in degrees (0 red, 60 yellow), saturation and value in 0..1.
struct Hsv {
  double h, s, v;
};
Hsv ToHsv(const gltest::Pixel& p) {
  const double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  double h = 0.0;
  if (d > 0.0) {
    if (hi == r) h = 60.0 * std::fmod((g - b) / d + 6.0, 6.0);
    else if (hi == g) h = 60.0 * ((b - r) / d + 2.0);
    else h = 60.0 * ((r - g) / d + 4.0);
  }
  return {h, hi > 0.0 ? d / hi : 0.0, hi};
}

class TetrasArtTest : public gltest::ScenesTest {
 protected:
  void SetUp() override {
    processState = ProcessState();
    ScenesTest::SetUp();
    if (HasFatalFailure()) return;
    scene = SceneNamed<TriangleScene>("tetras");
    ASSERT_NE(scene, nullptr);
    SetRandomState(7654321u);  // the field's layout, whatever ran before
    scene->Init();
  }
  void TearDown() override {
    processState = ProcessState();
    ScenesTest::TearDown();
  }
  // The scene's steps alone up to `ms`, 40 ms apart from `ms` - 700 (past the flash), then the
  // frame at `ms`.
  gltest::Image FrameAt(uint32_t ms, const std::string& name) {
    for (uint32_t t = ms - 700; t < ms; t += 40) testutil::StepScene(*scene, t);
    DrawFrameAt(ms);
    gltest::SaveBackBufferPng("art_" + name + ".png");
    return gltest::ReadBackBuffer();
  }
  TriangleScene* scene = nullptr;
};

// The lit pass draws the tetrahedra alone over black. Its brightest tenth, the faces a light
// catches, must be gold (hue between orange and yellow, saturated, bright), and the field's
// middle pixel dark beside them: lit facets against dark tetrahedra, not a brown field (a dim
// bronze surface gives orange-brown faces at a quarter of full brightness, the median a third
// of the brightest tenth). In the finished frame the flare's light and the shafts stay golden.
TEST_F(TetrasArtTest, LitFacetsAreGoldAndTheRestOfTheFieldStaysDark) {
  for (uint32_t t : {82240u, 86000u, 90600u}) {
    SCOPED_TRACE(t);
    const gltest::Image frame = FrameAt(t, "tetras_" + std::to_string(t));
    const gltest::Image lit = gltest::ReadTexture("FBOFullScreen");
    std::vector<double> luma;
    for (int y = 0; y < lit.height; ++y) {
      for (int x = 0; x < lit.width; ++x) {
        const gltest::Pixel p = lit.At(x, y);
        if (std::max({p.r, p.g, p.b}) > 3) luma.push_back(Luma(p));
      }
    }
    ASSERT_GT(luma.size(), size_t(lit.width) * lit.height / 3) << "the field hardly shows";
    const double p90 = Percentile(luma, 0.9);
    Hsv facets{0, 0, 0};
    long count = 0;
    for (int y = 0; y < lit.height; ++y) {
      for (int x = 0; x < lit.width; ++x) {
        const gltest::Pixel p = lit.At(x, y);
        if (std::max({p.r, p.g, p.b}) <= 3 || Luma(p) < p90) continue;
        const Hsv c = ToHsv(p);
        facets.h += c.h;
        facets.s += c.s;
        facets.v += c.v;
        ++count;
      }
    }
    ASSERT_GT(count, 1000);
    facets = {facets.h / count, facets.s / count, facets.v / count};
    EXPECT_GE(facets.h, 35.0) << "lit facets orange-brown, not gold";
    EXPECT_LE(facets.h, 55.0) << "lit facets greenish yellow, not gold";
    EXPECT_GE(facets.s, 0.45) << "lit facets washed out";
    EXPECT_GE(facets.v, 0.6) << "lit facets too dim to read as gold";
    EXPECT_LE(Percentile(luma, 0.5), 0.15 * p90) << "the unlit field is not dark";

    std::vector<double> band;
    for (int y = kBar; y < kHeight - kBar; ++y)
      for (int x = 0; x < kWidth; ++x) band.push_back(Luma(frame.At(x, y)));
    const double top = Percentile(band, 0.97);
    double hue = 0.0;
    count = 0;
    for (int y = kBar; y < kHeight - kBar; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (Luma(frame.At(x, y)) < top) continue;
        hue += ToHsv(frame.At(x, y)).h;
        ++count;
      }
    }
    EXPECT_GE(top, 140.0);
    EXPECT_GE(hue / count, 35.0);
    EXPECT_LE(hue / count, 62.0);
  }
}

}  // namespace
