// SPDX-License-Identifier: MIT
// The log-scale buckets: every value lands in the bucket whose bounds hold it, the
// percentiles of known sets, and the promised precision against exact percentiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "statistics/LatencyHistogram.h"

namespace velkor::statistics {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Covers every value below 5000. For each power of two from 2^12 to 2^40 it adds the value just
// below, at, just above, and a third past it, where bucket widths change.
TEST(LatencyHistogramTest, EveryValueLiesInItsBucketAndBucketsFollowEachOther) {
  std::vector<std::uint64_t> values;
  for (std::uint64_t v = 0; v < 5000; ++v) values.push_back(v);
  for (int bit = 12; bit < 41; ++bit) {
    const std::uint64_t power = std::uint64_t{1} << bit;
    for (const std::uint64_t v : {power - 1, power, power + 1, power + power / 3}) values.push_back(v);
  }
  for (const std::uint64_t v : values) {
    // Each value needs a valid index and must lie in [low, low + width) of that bucket.
    const std::size_t index = LatencyHistogram::BucketIndex(v);
    ASSERT_LT(index, LatencyHistogram::kBuckets) << v;
    const std::uint64_t low = LatencyHistogram::BucketLow(index);
    const std::uint64_t width = LatencyHistogram::BucketWidth(index);
    EXPECT_LE(low, v) << v;
    EXPECT_LT(v, low + width) << v;
    // At least 16 buckets per power of two: a bucket is at most 1/16 of its lower bound.
    if (low >= 32) {
      EXPECT_LE(width * 16, low) << v;
    }
  }
  // Buckets must tile the range with no gap or overlap: each ends exactly where the next begins.
  for (std::size_t i = 0; i + 1 < LatencyHistogram::kBuckets; ++i) {
    EXPECT_EQ(LatencyHistogram::BucketLow(i) + LatencyHistogram::BucketWidth(i), LatencyHistogram::BucketLow(i + 1))
        << i;
  }
}

TEST(LatencyHistogramTest, SmallValuesAreExact) {
  LatencyHistogram histogram;
  // Sum 3+1+2+7+30 = 43. Sorted as 1,2,3,7,30, nearest rank puts the median at rank 3, giving 3,
  // and p95 at rank ceil(4.75) = 5, giving 30, both exact.
  for (const int v : {3, 1, 2, 7, 30}) histogram.Record(microseconds(v));
  const LatencySummary summary = histogram.Summarise();
  EXPECT_EQ(summary.count, 5u);
  EXPECT_EQ(summary.sum, microseconds(43));
  EXPECT_EQ(summary.median, microseconds(3));
  EXPECT_EQ(summary.p95, microseconds(30));
}

TEST(LatencyHistogramTest, NothingRecordedGivesZeros) {
  // An empty histogram reports zeros in every field.
  const LatencySummary summary = LatencyHistogram().Summarise();
  EXPECT_EQ(summary.count, 0u);
  EXPECT_EQ(summary.sum, microseconds(0));
  EXPECT_EQ(summary.median, microseconds(0));
  EXPECT_EQ(summary.p95, microseconds(0));
}

TEST(LatencyHistogramTest, NegativeDurationsCountAsZeroAndHugeOnesInTheLastBucket) {
  LatencyHistogram histogram;
  // -5 µs is stored as 0, so the median (rank 1 of 2) is 0. The 400-day value lands in the last
  // bucket, and p95 (rank 2) is reported as that bucket's midpoint.
  histogram.Record(microseconds(-5));
  histogram.Record(std::chrono::hours(24 * 400));
  const LatencySummary summary = histogram.Summarise();
  EXPECT_EQ(summary.count, 2u);
  EXPECT_EQ(summary.median, microseconds(0));
  const std::size_t last = LatencyHistogram::kBuckets - 1;
  EXPECT_EQ(summary.p95.count(),
            static_cast<std::int64_t>(LatencyHistogram::BucketLow(last) + LatencyHistogram::BucketWidth(last) / 2));
}

// Nearest rank: the median of 1..100 ms is the 50th value, the 95th percentile the 95th.
TEST(LatencyHistogramTest, PercentilesOfOneToHundredMilliseconds) {
  LatencyHistogram histogram;
  // Recording in descending order shows the result does not depend on insertion order.
  for (int ms = 100; ms >= 1; --ms) histogram.Record(milliseconds(ms));
  const LatencySummary summary = histogram.Summarise();
  EXPECT_EQ(summary.count, 100u);
  EXPECT_EQ(summary.sum, milliseconds(5050));
  // A 3.2% tolerance sits just above 1/32, which is half of the 1/16 bucket-width bound checked
  // above.
  EXPECT_NEAR(static_cast<double>(summary.median.count()), 50'000.0, 50'000.0 * 0.032);
  EXPECT_NEAR(static_cast<double>(summary.p95.count()), 95'000.0, 95'000.0 * 0.032);
  // Neighbouring values must not be taken instead: 49 and 51 ms lie in other buckets.
  EXPECT_NE(LatencyHistogram::BucketIndex(49'000), LatencyHistogram::BucketIndex(50'000));
  EXPECT_GT(summary.median, milliseconds(49));
  EXPECT_LT(summary.median, milliseconds(51));
}

TEST(LatencyHistogramTest, ASlowTailShowsInP95ButNotInTheMedian) {
  LatencyHistogram histogram;
  // With 94 values at 30 ms, rank 50 is 30 ms while rank 95 is the first of the six 900 ms values.
  for (int i = 0; i < 94; ++i) histogram.Record(milliseconds(30));
  for (int i = 0; i < 6; ++i) histogram.Record(milliseconds(900));
  const LatencySummary summary = histogram.Summarise();
  EXPECT_NEAR(static_cast<double>(summary.median.count()), 30'000.0, 30'000.0 * 0.032);
  EXPECT_NEAR(static_cast<double>(summary.p95.count()), 900'000.0, 900'000.0 * 0.032);
}

TEST(LatencyHistogramTest, PercentilesStayWithinTheStatedPrecisionOfExactOnes) {
  std::mt19937_64 random(20240611);
  // A lognormal centred on 30 ms (in µs) with sigma 1 spreads values over several orders of
  // magnitude.
  std::lognormal_distribution<double> spread(std::log(30'000.0), 1.0);
  for (int round = 0; round < 20; ++round) {
    LatencyHistogram histogram;
    // Sizes run 1, 38, 75 … 704, covering a single value and both odd and even counts.
    std::vector<std::int64_t> values(1 + round * 37);
    for (auto& v : values) {
      v = static_cast<std::int64_t>(spread(random));
      histogram.Record(microseconds(v));
    }
    std::sort(values.begin(), values.end());
    // exact takes a 1-based rank into the sorted values.
    const auto exact = [&](std::size_t rank) { return static_cast<double>(values[rank - 1]); };
    const std::size_t n = values.size();
    const LatencySummary summary = histogram.Summarise();
    // The median rank is (n+1)/2 rounded down, e.g. n = 38 gives 19. The p95 rank is ceil(0.95n),
    // computed as (95n+99)/100, e.g. n = 38 gives (3610+99)/100 = 37.
    EXPECT_NEAR(static_cast<double>(summary.median.count()), exact((n + 1) / 2), exact((n + 1) / 2) * 0.032) << n;
    EXPECT_NEAR(static_cast<double>(summary.p95.count()), exact((n * 95 + 99) / 100),
                exact((n * 95 + 99) / 100) * 0.032)
        << n;
  }
}

}  // namespace
}  // namespace velkor::statistics
