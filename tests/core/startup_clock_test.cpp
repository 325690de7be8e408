// The start-up clock counts from the process's start, not from its first use, and reports each
// step's end and its own share in the order the steps ended.
#include "core/startup_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

namespace {

TEST(StartupClockTest, CountsFromTheProcessStartAndReportsStepsInOrder) {
  StartupClock::Clear();
  const auto start = std::chrono::steady_clock::now();
  const double first = StartupClock::SinceProcessStartMs();
  // the process ran before this test: the loader and the test runner's own start at least
  EXPECT_GT(first, 0.0);
  StartupClock::Mark("window");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  StartupClock::Mark("images");
  const double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

  const std::vector<StartupClock::Step>& steps = StartupClock::Steps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].name, "window");
  EXPECT_EQ(steps[1].name, "images");
  EXPECT_GE(steps[0].endMs, first);
  // the boot clock behind it ticks in milliseconds, the process start in clock ticks: the step
  // lasts the sleep at least and no longer than everything the test waited (a loaded machine
  // may stretch both, never shrink them)
  const double step = steps[1].endMs - steps[0].endMs;
  EXPECT_GE(step, 60.0 - 2.0);
  EXPECT_LE(step, waited + 2.0);
  EXPECT_LE(steps[1].endMs - first, waited + 5.0);

  // "window 12 (+12), images 75 (+63)": each end, and the step's own share after it
  const std::string report = StartupClock::Report();
  std::smatch m;
  ASSERT_TRUE(std::regex_match(report, m, std::regex(R"(window (\d+) \(\+(\d+)\), images (\d+) \(\+(\d+)\))")))
      << report;
  EXPECT_EQ(std::stoi(m[1]), std::stoi(m[2]));
  EXPECT_NEAR(std::stoi(m[3]) - std::stoi(m[1]), std::stoi(m[4]), 1);
  StartupClock::Clear();
  EXPECT_TRUE(StartupClock::Steps().empty());
}

}  // namespace
