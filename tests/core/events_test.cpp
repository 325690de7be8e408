// The events table and the progress rule scenes apply to an event.
#include "core/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

namespace {

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override { System::ClearEvents(); }
  void TearDown() override { System::ClearEvents(); }
  testutil::ScratchDir scratch_;  // GetEvent logs into its demo.log
};

// Scenes sharing an event ask for it once each: a missing one is one line, named once.
TEST_F(EventsTest, UnknownEventLogsOnceByNameAndFirstRecordOfANameWins) {
  EXPECT_EQ(System::GetEvent("Nope"), nullptr);
  EXPECT_EQ(System::GetEvent("Other"), nullptr);
  EXPECT_EQ(System::GetEvent("Nope"), nullptr);
  EXPECT_EQ(testutil::LogLines(), (std::vector<std::string>{"System::GetEvent - Can't find  - Nope",
                                                            "System::GetEvent - Can't find  - Other"}));

  EXPECT_TRUE(System::AddEvent("TunnelEnd", Event{53000, 3500}));
  EXPECT_FALSE(System::AddEvent("TunnelEnd", Event{1, 2}));
  const Event* event = System::GetEvent("TunnelEnd");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->start, 53000);
  EXPECT_EQ(event->duration, 3500);
}

TEST(EventProgressTest, HalfOpenIntervalWithALinearRamp) {
  struct Case { Event event; int32_t time; float expected; };
  const Case cases[] = {
      {{1000, 0}, 999, 0.0f},      // duration 0: nothing before the start...
      {{1000, 0}, 1000, 1.0f},     // ...and finished from the start on, with no division
      {{1000, -3000}, 999, 0.0f},  // a negative duration reads as 0
      {{1000, -3000}, 1000, 1.0f},
      {{200000, 200}, 180000, 0.0f},  // starting past the demo's end: never fires on its clock
      {{1000, 400}, 999, 0.0f},
      {{1000, 400}, 1000, 0.0f},
      {{1000, 400}, 1100, 0.25f},
      {{1000, 400}, 1399, 399.0f / 400.0f},  // one before the end
      {{1000, 400}, 1400, 1.0f},              // exactly the end
      {{1000, 400}, 99999, 1.0f},
      {{-500, 1000}, 0, 0.5f},
      {{2147483000, 1000}, 2147483647, 647.0f / 1000.0f},  // start + duration past INT32_MAX
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event.start << "+" << c.event.duration << " @ " << c.time);
    EXPECT_EQ(c.event.Progress(c.time), c.expected);
    EXPECT_EQ(EventProgress(&c.event, c.time), c.expected);
  }
}

TEST(EventProgressTest, MissingEventReadsAsNeverStarted) {
  for (int32_t time : {0, 21374, 180000}) EXPECT_EQ(EventProgress(nullptr, time), 0.0f);
}

}  // namespace
