/*
 * Tests the segment arithmetic and records without running a capture. They cover how MakePlan puts
 * a stretch on the frame grid and how SegmentOf splits it, how ParseSegment reads K/N, and whether
 * a segment record reads back. They also check that CheckParts accepts parts of one capture and
 * gives their segment order, or refuses them with one line. A last group checks how a BuildId is
 * made from a release's files and how BuildDifference names what changed.
 */
#include "segments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "build_id.h"
#include "capture_plan.h"
#include "support/child_process.h"
#include "test_util.h"

namespace {

// --- Boundaries ---

// Segment k of n starts at first + floor(count * (k - 1) / n): over stretches whose frame count n
// divides and ones it does not, at rates whose grid falls on and off the millisecond.
TEST(SegmentsTest, BoundariesOnTheStretchsGrid) {
  // A stretch in ms at a rate, a count of segments, and the expected grid boundaries.
  struct Case {
    const char* what;
    double fps;
    uint32_t from, to;
    int n;
    std::vector<int64_t> starts;  // n + 1 boundaries: each segment's first frame, then the end
  };
  // The cases show first as the first grid frame at or after from and end as the first at or after
  // to. For example, 35010 ms at 24 fps is frame 840.24, so first is 841, and 36000 ms gives end
  // 864, which is 23 frames. In 3 segments, segment 2 starts at 841 + floor(23 * 1 / 3) = 848 and
  // segment 3 at 841 + floor(46 / 3) = 856.
  const Case cases[] = {
      {"4 s of the tunnel, whole", 30, 44000, 48000, 1, {1320, 1440}},
      {"4 s of the tunnel in 2", 30, 44000, 48000, 2, {1320, 1380, 1440}},
      {"4 s of the tunnel in 3", 30, 44000, 48000, 3, {1320, 1360, 1400, 1440}},
      {"4 s of the tunnel in 7: 120 frames", 30, 44000, 48000, 7, {1320, 1337, 1354, 1371, 1388, 1405, 1422, 1440}},
      {"the whole demo at 30, whole", 30, 0, 180000, 1, {0, 5400}},
      {"the whole demo at 30 in 2", 30, 0, 180000, 2, {0, 2700, 5400}},
      {"the whole demo at 30 in 3", 30, 0, 180000, 3, {0, 1800, 3600, 5400}},
      {"the whole demo at 30 in 7", 30, 0, 180000, 7, {0, 771, 1542, 2314, 3085, 3857, 4628, 5400}},
      {"the whole demo at 60 in 7", 60, 0, 180000, 7, {0, 1542, 3085, 4628, 6171, 7714, 9257, 10800}},
      {"11 frames, whole", 30, 1000, 1334, 1, {30, 41}},
      {"11 frames in 2", 30, 1000, 1334, 2, {30, 35, 41}},
      {"11 frames in 3", 30, 1000, 1334, 3, {30, 33, 37, 41}},
      {"11 frames in 7", 30, 1000, 1334, 7, {30, 31, 33, 34, 36, 37, 39, 41}},
      {"off the grid at 24: 23 frames in 3", 24, 35010, 36000, 3, {841, 848, 856, 864}},
      {"off the grid at 24 in 7", 24, 35010, 36000, 7, {841, 844, 847, 850, 854, 857, 860, 864}},
      {"off the grid at 60: 119 frames in 2", 60, 44010, 46000, 2, {2641, 2700, 2760}},
      {"off the grid at 60 in 7", 60, 44010, 46000, 7, {2641, 2658, 2675, 2692, 2709, 2726, 2743, 2760}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Guards the table itself: a mistyped boundary list would otherwise index past its end.
    ASSERT_EQ(c.starts.size(), size_t(c.n) + 1);
    const capture::Plan whole = capture::MakePlan(c.fps, c.from, c.to);
    ASSERT_EQ(whole.first, c.starts.front());
    ASSERT_EQ(whole.end, c.starts.back());
    // Each segment's end must be the next one's first, and the rate passes through unchanged.
    for (int k = 1; k <= c.n; ++k) {
      const capture::Plan part = capture::SegmentOf(whole, k, c.n);
      EXPECT_EQ(part.first, c.starts[size_t(k - 1)]) << "segment " << k;
      EXPECT_EQ(part.end, c.starts[size_t(k)]) << "segment " << k;
      EXPECT_EQ(part.fps, c.fps);
    }
  }
}

// Every split of every short stretch: the segments follow each other with no gap or overlap, start
// at the stretch's first frame and end at its end, none is empty and their lengths differ by at
// most one frame.
TEST(SegmentsTest, SegmentsTileEveryStretchWithLengthsWithinAFrame) {
  // Shifting first by count puts each stretch at another place on the grid. Since n never exceeds
  // count, each segment can hold a frame.
  for (int64_t count = 1; count <= 90; ++count) {
    capture::Plan whole;
    whole.fps = 30;
    whole.first = 1000 + count;
    whole.end = whole.first + count;
    for (int n = 1; n <= count; ++n) {
      // shortest starts at count and longest at 0, so the first segment sets both.
      int64_t next = whole.first, shortest = count, longest = 0;
      for (int k = 1; k <= n; ++k) {
        const capture::Plan part = capture::SegmentOf(whole, k, n);
        ASSERT_EQ(part.first, next) << count << " frames, segment " << k << " of " << n;
        ASSERT_GT(part.Count(), 0) << count << " frames, segment " << k << " of " << n;
        shortest = std::min(shortest, part.Count());
        longest = std::max(longest, part.Count());
        // Chains the check: the next segment must start exactly where this one ended.
        next = part.end;
      }
      ASSERT_EQ(next, whole.end) << count << " frames in " << n;
      ASSERT_LE(longest - shortest, 1) << count << " frames in " << n;
    }
  }
}

// K and N are whole numbers read as every tool reads its numbers; the line names which is wrong.
TEST(SegmentsTest, SegmentOptionIsKOfN) {
  struct Case {
    const char* text;
    int k, n;          // when good
    const char* says;  // when not
  };
  // The cases show that a sign, spaces or hex are refused and the text splits at its first '/'.
  // When both halves are bad, as in "a/b", N is named. K is checked against 1..N, and N against
  // 1..100000. An N too long to read as a number is a "takes a whole number" error rather than a
  // range error.
  const Case cases[] = {
      {"1/1", 1, 1, ""},
      {"2/3", 2, 3, ""},
      {"7/7", 7, 7, ""},
      {"12/40", 12, 40, ""},
      {"3", 0, 0, "--segment 3 is not K/N (segment K of N, 1 <= K <= N)"},
      {"", 0, 0, "--segment  is not K/N (segment K of N, 1 <= K <= N)"},
      {"0/3", 0, 0, "--segment's K 0 is outside 1..3"},
      {"4/3", 0, 0, "--segment's K 4 is outside 1..3"},
      {"-1/3", 0, 0, "--segment's K -1 is outside 1..3"},
      {"/3", 0, 0, "--segment's K takes a whole number, not ''"},
      {"+1/3", 0, 0, "--segment's K takes a whole number, not '+1'"},
      {" 1/3", 0, 0, "--segment's K takes a whole number, not ' 1'"},
      {"1 /3", 0, 0, "--segment's K takes a whole number, not '1 '"},
      {"a/b", 0, 0, "--segment's N takes a whole number, not 'b'"},
      {"2/", 0, 0, "--segment's N takes a whole number, not ''"},
      {"1/3/4", 0, 0, "--segment's N takes a whole number, not '3/4'"},
      {"1/0x10", 0, 0, "--segment's N takes a whole number, not '0x10'"},
      {"1/0", 0, 0, "--segment's N 0 is outside 1..100000"},
      {"1/9999999999", 0, 0, "--segment's N 9999999999 is outside 1..100000"},
      {"1/99999999999999999999", 0, 0, "--segment's N takes a whole number, not '99999999999999999999'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting at -1 shows whether a failed parse wrote k or n.
    int k = -1, n = -1;
    std::string problem;
    // An empty expected line marks a case that must parse.
    const bool good = *c.says == '\0';
    EXPECT_EQ(capture::ParseSegment(c.text, &k, &n, &problem), good);
    if (good) {
      EXPECT_EQ(k, c.k);
      EXPECT_EQ(n, c.n);
    } else {
      EXPECT_EQ(problem, c.says);
      EXPECT_EQ(k, -1);  // nothing set
      EXPECT_EQ(n, -1);
    }
  }
}

// --- The record a segment's file carries ---

capture::SegmentInfo SomeInfo() {
  capture::SegmentInfo info;
  info.k = 2;
  info.n = 3;
  info.mode = 8;
  info.fsaa = 3;
  // An fps that is not a whole number checks that the record keeps it exactly.
  info.fps = 29.97;  // not a whole number: read back to the same double
  info.quality = 18;
  info.from = 44000;
  info.to = 48000;
  info.first = 1319;
  info.end = 1359;
  info.build = {"c0", "m0", "d0", "p0"};
  info.host = "render1";
  return info;
}

// Compares every field, the four build hashes included, since SegmentInfo is compared field by
// field here.
bool SameInfo(const capture::SegmentInfo& a, const capture::SegmentInfo& b) {
  return a.k == b.k && a.n == b.n && a.mode == b.mode && a.fsaa == b.fsaa && a.fps == b.fps &&
         a.quality == b.quality && a.from == b.from && a.to == b.to && a.first == b.first && a.end == b.end &&
         a.build.config == b.build.config && a.build.music == b.build.music && a.build.data == b.build.data &&
         a.build.program == b.build.program && a.host == b.host;
}

TEST(SegmentsTest, RecordReadsBackAndRefusesWhatItDidNotWrite) {
  const capture::SegmentInfo info = SomeInfo();
  const std::string text = capture::FormatSegmentInfo(info);
  capture::SegmentInfo read;
  ASSERT_TRUE(capture::ParseSegmentInfo(text, &read)) << text;
  EXPECT_TRUE(SameInfo(read, info)) << text;

  // a host name with a space or '=' still makes one word
  capture::SegmentInfo spaced = info;
  // As with progress events, a space or '=' in a value becomes '_' so the record stays one word
  // per key.
  spaced.host = "render farm=1";
  ASSERT_TRUE(capture::ParseSegmentInfo(capture::FormatSegmentInfo(spaced), &read));
  EXPECT_EQ(read.host, "render_farm_1");

  // A record in the form FormatSegmentInfo writes: a version word, then every key once in a fixed
  // order.
  const std::string good = "segment-v2 segment=2/3 mode=8 fsaa=3 fps=30 quality=18 stretch=0-1000 frames=0-10 "
                           "config=c music=m data=d program=p host=h";
  ASSERT_TRUE(capture::ParseSegmentInfo(good, &read));
  auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // Each line breaks one rule: a wrong version, a key missing or doubled, an empty hash, K above
  // N, a zero rate, a reversed range, a non-number, an unknown key or a repeated key.
  const std::string bad[] = {
      "",
      with("segment-v2", "segment-v1"),
      with(" host=h", ""),                // a key missing
      with("program=p", "music=m"),       // a key twice, another missing
      with("data=d", "data="),            // an empty hash
      with("segment=2/3", "segment=4/3"),
      with("fps=30", "fps=0"),
      with("stretch=0-1000", "stretch=1000-0"),
      with("quality=18", "quality=x"),
      with("frames=0-10", "frames=10-0"),
      good + " speed=2",
      good + " mode=1",
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(capture::ParseSegmentInfo(text, &read));
  }
}

// --- Which parts join ---

// Segments k of n of one 4 s capture, each whole, named part-k.mp4.
std::vector<capture::Part> GoodParts(int n) {
  // At 29.97 fps the stretch is frames 1319..1439 (44000 * 0.02997 = 1318.68 rounds up), so 3
  // segments are [1319, 1359), [1359, 1399) and [1399, 1439). Each part holds exactly its
  // segment's count.
  const capture::Plan whole = capture::MakePlan(29.97, 44000, 48000);
  std::vector<capture::Part> parts;
  for (int k = 1; k <= n; ++k) {
    capture::Part part;
    part.path = "part-" + std::to_string(k) + ".mp4";
    part.hasInfo = true;
    part.info = SomeInfo();
    part.info.k = k;
    part.info.n = n;
    const capture::Plan segment = capture::SegmentOf(whole, k, n);
    part.info.first = segment.first;
    part.info.end = segment.end;
    part.frames = segment.Count();
    parts.push_back(part);
  }
  return parts;
}

// order holds indexes into parts, listed in segment order.
TEST(SegmentsTest, PartsOfOneCaptureJoinInSegmentOrderWhateverOrderTheyCameIn) {
  for (int n : {1, 3, 7}) {
    SCOPED_TRACE(n);
    std::vector<capture::Part> parts = GoodParts(n);
    std::reverse(parts.begin(), parts.end());
    // For 7 parts, one swap makes the order more than a reversal.
    if (n == 7) std::swap(parts[1], parts[4]);
    std::vector<size_t> order;
    EXPECT_EQ(capture::CheckParts(parts, &order), "");
    ASSERT_EQ(order.size(), size_t(n));
    for (int k = 1; k <= n; ++k) EXPECT_EQ(parts[order[size_t(k - 1)]].info.k, k);
  }
}

// Each case spoils one of three good parts. The line names the odd part against part-1.mp4, and
// order stays empty when the parts are refused.
TEST(SegmentsTest, PartsThatDoNotMakeOneStretchAreRefusedWithALineNamingThem) {
  using Parts = std::vector<capture::Part>;
  struct Case {
    const char* what;
    void (*spoil)(Parts&);
    const char* says;
  };
  const Case cases[] = {
      {"a whole capture among the parts", [](Parts& p) { p[1].hasInfo = false; },
       "part-2.mp4 is not a segment of a capture (its file has no segment record)"},
      {"another display mode", [](Parts& p) { p[2].info.mode = 0; },
       "part-3.mp4 was captured with --mode 0 and part-1.mp4 with --mode 8: they are not parts of one capture"},
      {"another anti-aliasing row", [](Parts& p) { p[1].info.fsaa = 0; },
       "part-2.mp4 was captured with --fsaa 0 and part-1.mp4 with --fsaa 3"},
      {"another rate", [](Parts& p) { p[1].info.fps = 30; },
       "part-2.mp4 was captured with --fps 30 and part-1.mp4 with --fps 29.97"},
      {"another quality", [](Parts& p) { p[2].info.quality = 0; },
       "part-3.mp4 was captured with --quality 0 and part-1.mp4 with --quality 18"},
      {"another stretch", [](Parts& p) { p[1].info.to = 46000; },
       "part-2.mp4 is a segment of 44000..46000 ms and part-1.mp4 of 44000..48000 ms"},
      {"another count of segments", [](Parts& p) { p[2].info.n = 4; },
       "part-3.mp4 is a segment of 4 and part-1.mp4 of 3"},
      {"another release's timings", [](Parts& p) { p[1].info.build.config = "c1"; },
       "part-2.mp4 was captured on render1 by another build than part-1.mp4 on render1 (its config.dat differs): "
       "they are not parts of one capture"},
      {"another program and data", [](Parts& p) {
         p[2].info.build.program = "p1";
         p[2].info.build.data = "d1";
         p[2].info.host = "render2";
       },
       "part-3.mp4 was captured on render2 by another build than part-1.mp4 on render1 (its data files and program "
       "differ)"},
      {"a segment twice", [](Parts& p) { p[2].info.k = 2; }, "segment 2/3 is given twice: part-2.mp4 and part-3.mp4"},
      {"a segment missing", [](Parts& p) { p.erase(p.begin() + 1); }, "segment 2 of 3 is missing"},
      {"two segments missing", [](Parts& p) { p.erase(p.begin(), p.begin() + 2); }, "segments 1, 2 of 3 are missing"},
      {"a part cut short", [](Parts& p) { p[1].frames -= 5; },
       "part-2.mp4 holds 35 frames where segment 2/3 has 40 (a capture cut short?)"},
      {"a part with a frame too many", [](Parts& p) { p[0].frames += 1; },
       "part-1.mp4 holds 41 frames where segment 1/3 has 40"},
      {"a part whose frames are not its segment's", [](Parts& p) { p[1].info.first += 1; },
       "part-2.mp4 says it holds grid frames [1360, 1399), but segment 2/3 of that stretch is [1359, 1399)"},
      {"no parts at all", [](Parts& p) { p.clear(); }, "no parts to join"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh set for each case, so each case has exactly one spoil.
    Parts parts = GoodParts(3);
    c.spoil(parts);
    std::vector<size_t> order;
    const std::string problem = capture::CheckParts(parts, &order);
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    EXPECT_TRUE(order.empty());
  }
}

}  // namespace

namespace {

// --- What a build is ---

TEST(BuildIdTest, EveryFileOfTheReleaseCountsAndTheDifferenceIsNamed) {
  // A small release: config.dat, the music and one shader under data.
  testutil::TempFolder folder("build-id-test");
  const std::filesystem::path release = folder.path();
  std::filesystem::create_directories(release / "data/shaders");
  testutil::WriteBytes(release / "config.dat", {1, 2, 3});
  testutil::WriteBytes(release / "data/music.mp3", {4, 5});
  testutil::WriteBytes(release / "data/shaders/glow.fsh", {6});
  // the release's part of the build (the program, this test's, is hashed once: it is large)
  auto of = [](const std::filesystem::path& folder) {
    return capture::BuildId{capture::ConfigHash(folder), capture::MusicHash(folder), capture::DataHash(folder), "p"};
  };
  const capture::BuildId first = of(release);

  // the same files: the same build, and its line reads back
  capture::BuildId read;
  EXPECT_EQ(capture::BuildDifference(of(release), first), "");
  ASSERT_TRUE(capture::ParseBuildId(capture::FormatBuildId(first), &read));
  EXPECT_EQ(capture::BuildDifference(read, first), "");
  // Refused lines: empty, a key missing, a key more, keys out of order, and an empty value.
  for (const char* bad : {"", "config=1 music=2 data=3", "config=1 music=2 data=3 program=4 host=5",
                          "music=2 config=1 data=3 program=4", "config= music=2 data=3 program=4"}) {
    EXPECT_FALSE(capture::ParseBuildId(bad, &read)) << bad;
  }

  struct Case {
    const char* what;
    std::function<void()> change;
    const char* says;
  };
  const Case cases[] = {
      {"config.dat a byte longer", [&] { testutil::WriteBytes(release / "config.dat", {1, 2, 3, 0}); },
       "its config.dat differs"},
      {"config.dat missing", [&] { std::filesystem::remove(release / "config.dat"); }, "its config.dat differs"},
      {"config.dat empty", [&] { testutil::WriteBytes(release / "config.dat", {}); }, "its config.dat differs"},
      {"other music", [&] { testutil::WriteBytes(release / "data/music.mp3", {5, 4}); }, "its music differs"},
      {"a shader changed", [&] { testutil::WriteBytes(release / "data/shaders/glow.fsh", {7}); },
       "its data files differ"},
      {"a shader renamed",
       [&] { std::filesystem::rename(release / "data/shaders/glow.fsh", release / "data/shaders/blur.fsh"); },
       "its data files differ"},
      {"a file more", [&] { testutil::WriteBytes(release / "data/extra.png", {}); }, "its data files differ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the first files again. The asserted empty difference shows the reset
    // worked, so each case changes exactly one thing.
    testutil::WriteBytes(release / "config.dat", {1, 2, 3});
    testutil::WriteBytes(release / "data/music.mp3", {4, 5});
    std::filesystem::remove_all(release / "data/shaders");
    std::filesystem::remove(release / "data/extra.png");
    std::filesystem::create_directories(release / "data/shaders");
    testutil::WriteBytes(release / "data/shaders/glow.fsh", {6});
    ASSERT_EQ(capture::BuildDifference(of(release), first), "");
    c.change();
    EXPECT_EQ(capture::BuildDifference(of(release), first), c.says);
  }
  // the program is the running one: this test's
  const capture::BuildId whole = capture::BuildOf(release);
  EXPECT_EQ(whole.config, capture::ConfigHash(release));
  EXPECT_EQ(whole.data, capture::DataHash(release));
  EXPECT_EQ(whole.program.size(), 16u);
  EXPECT_NE(whole.program, capture::HashText(capture::kHashStart));
  capture::BuildId other = first;
  other.config = "x";
  other.music = "x";
  other.program = "x";
  // Several differences are named in one line, in the order config.dat, music, program, with "and"
  // before the last.
  EXPECT_EQ(capture::BuildDifference(other, first), "its config.dat, music and program differ");
}

}  // namespace
