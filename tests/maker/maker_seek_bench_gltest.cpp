// What a seek of the maker's mode costs: every frame of a 60 fps play before the moment stepped
// from 0, then the moment's frame drawn, to the start, the middle and the end of the timeline;
// beside it the cost of one frame drawn, measured between the seeks of the same run. Disabled in
// the test run (a benchmark, not a test): from the build folder,
//   bash ../scripts/with-display.sh tests/gl_tests --gtest_also_run_disabled_tests
//        --gtest_filter='MakerSeekBench*'
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/system.h"
#include "support/gl_harness.h"

namespace {

class MakerSeekBench : public gltest::ScenesTest {};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

TEST_F(MakerSeekBench, DISABLED_SeekToTheStartTheMiddleAndTheEnd) {
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
  };
  constexpr int kRounds = 5;
  std::printf("%-10s %10s %10s %14s\n", "seek to", "median ms", "worst ms", "x one frame");
  std::vector<double> frames;
  for (uint32_t target : {0u, 90000u, 180000u}) {
    std::vector<double> seeks;
    for (int round = 0; round < kRounds; ++round) {
      const Clock::time_point began = Clock::now();
      System::SeekTo(target, 60.0);
      System::RunFrame(target);
      glFinish();
      seeks.push_back(ms(began));
      const Clock::time_point drawn = Clock::now();
      System::RunFrame(target);  // the same moment drawn once more: a frame's cost
      glFinish();
      frames.push_back(ms(drawn));
    }
    const double median = Median(seeks);
    std::printf("%-10u %10.1f %10.1f %14.1f\n", target, median, *std::max_element(seeks.begin(), seeks.end()),
                median / Median(frames));
    EXPECT_LT(median, 1000.0) << "a seek must cost well under a second";
  }
  std::printf("one frame drawn (640x360 band): median %.1f ms\n", Median(frames));
}

}  // namespace
