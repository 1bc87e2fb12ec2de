// The window's delay from hand-over to screen: half a refresh of the display until measured,
// then the mean of what it measures, following a change within a few dozen refreshes, and a
// stall counted as at most two of the display's refreshes.
#include "host/window/present_delay.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;

TEST(PresentDelay, StartsAtHalfARefreshThenTakesTheMeanOfWhatIsMeasured) {
  host::PresentDelay delay(microseconds(16'000));
  EXPECT_EQ(delay.Mean(), microseconds(8'000));
  // The 60 Hz grid under a 70 Hz source: waits spread over the display's refresh, plus drawing.
  for (int i = 0; i < 60; ++i) delay.Add(microseconds(1'000 + (i % 6) * 3'000));
  EXPECT_NEAR(static_cast<double>(delay.Mean().count()), 8'500'000.0, 1'000'000.0);
}

TEST(PresentDelay, FollowsAChangeAndCountsAStallAsTwoRefreshesAtMost) {
  host::PresentDelay delay(microseconds(16'000));
  for (int i = 0; i < 100; ++i) delay.Add(microseconds(9'000));
  for (int i = 0; i < 200; ++i) delay.Add(microseconds(2'000));  // presenting at once now
  EXPECT_NEAR(static_cast<double>(delay.Mean().count()), 2'000'000.0, 50'000.0);
  host::PresentDelay stalled(microseconds(16'000));
  stalled.Add(std::chrono::seconds(2));
  EXPECT_EQ(stalled.Mean(), microseconds(32'000));
  stalled.Add(microseconds(-5));  // a clock read before the hand-over's: nothing
  EXPECT_EQ(stalled.Mean(), microseconds(16'000));
}

}  // namespace
