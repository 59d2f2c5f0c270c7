// SPDX-License-Identifier: MIT
// The totals at whole seconds: long gaps, the ring of recent seconds, and the halving of
// the plot when it fills.
#include <gtest/gtest.h>

#include "statistics/RateSeries.h"

namespace velkor::statistics {
namespace {

TEST(RateSeriesTest, AGapCarriesTheTotalsAcrossEverySecondOfIt) {
  RateSeries series(600);
  series.Advance(0, {0, 0});
  // The first event after second 0 comes in second 3: the 30 polls before it were all
  // counted in second 0, so seconds 1..3 all hold 30.
  series.Advance(3, {30, 1});
  series.Advance(4, {50, 1});
  const std::vector<SeriesPoint> points = series.Points();
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0].pollsPerSecond, 30);  // second 0 had them all
  EXPECT_EQ(points[1].pollsPerSecond, 0);
  EXPECT_EQ(points[2].pollsPerSecond, 0);
  EXPECT_EQ(points[3].pollsPerSecond, 20);
  EXPECT_EQ(points[3].wins, 1u);
  EXPECT_EQ(series.NextSecond(), 5);
}

TEST(RateSeriesTest, AnEarlierSecondChangesNothing) {
  RateSeries series(600);
  series.Advance(0, {0, 0});
  series.Advance(5, {10, 0});
  series.Advance(2, {99, 9});
  series.Advance(5, {99, 9});
  const std::vector<SeriesPoint> points = series.Points();
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[0].pollsPerSecond, 10);
  EXPECT_EQ(points.back().wins, 0u);
}

TEST(RateSeriesTest, TheWindowAfterAGapLongerThanTheRingSeesOnlyTheGap) {
  RateSeries series(600);
  series.Advance(0, {0, 0});
  for (std::int64_t s = 1; s <= 20; ++s) series.Advance(s, {static_cast<std::uint64_t>(s) * 7, 0});
  EXPECT_DOUBLE_EQ(series.PollsPerSecondBefore(20), 7.0);
  series.Advance(100, {1000, 0});  // 860 polls in second 20, then quiet until 100
  EXPECT_DOUBLE_EQ(series.PollsPerSecondBefore(100), 0.0);
  series.Advance(101, {1010, 0});
  EXPECT_DOUBLE_EQ(series.PollsPerSecondBefore(101), 1.0);
  // A second not recorded yet has no rate.
  EXPECT_DOUBLE_EQ(series.PollsPerSecondBefore(102), 0.0);
}

TEST(RateSeriesTest, AnHourOfQuietFillsThePlotInFewSteps) {
  RateSeries series(8);
  series.Advance(0, {0, 0});
  series.Advance(1, {5, 0});
  series.Advance(3600, {5, 0});
  // 3600 s in at most 8 samples: the step doubled to 512, samples at 0, 512, ..., 3584.
  EXPECT_EQ(series.Step(), 512);
  const std::vector<SeriesPoint> points = series.Points();
  ASSERT_EQ(points.size(), 7u);
  EXPECT_EQ(points.front().seconds, 512);
  EXPECT_DOUBLE_EQ(points.front().pollsPerSecond, 5.0 / 512);
  EXPECT_EQ(points.back().seconds, 3584);
}

}  // namespace
}  // namespace velkor::statistics
