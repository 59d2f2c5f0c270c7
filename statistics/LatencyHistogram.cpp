// SPDX-License-Identifier: MIT
#include "statistics/LatencyHistogram.h"

#include <algorithm>
#include <bit>

namespace velkor::statistics {

namespace {

// Values are capped at 2^41 - 1 µs (about 25 days). Anything larger lands in the last bucket,
// whose index is 36*16 + 31 = 607.
constexpr std::uint64_t kLargest = (std::uint64_t{1} << 41) - 1;

// The middle of the bucket, the value a percentile in it is reported as.
std::chrono::microseconds Representative(std::size_t index) {
  // The bucket's low end plus half its width. Index 57 covers 100 to 103, so it reports 102 µs; an
  // exact bucket (width 1) reports its own value.
  return std::chrono::microseconds(
      static_cast<std::int64_t>(LatencyHistogram::BucketLow(index) + LatencyHistogram::BucketWidth(index) / 2));
}

}  // namespace

std::size_t LatencyHistogram::BucketIndex(std::uint64_t micros) noexcept {
  const std::uint64_t value = std::min(micros, kLargest);
  // Five significant bits kept: the leading one and four below it.
  const int width = std::bit_width(value);
  const int shift = std::max(0, width - 5);
  // Values 0 to 31 are their own index. For 100 µs: bit_width is 7, shift is 2, 100 >> 2 is 25, so
  // the index is 2*16 + 25 = 57. When shift > 0 the kept bits lie in 16..31, which makes index/16
  // equal shift + 1.
  return static_cast<std::size_t>(shift) * 16 + static_cast<std::size_t>(value >> shift);
}

std::uint64_t LatencyHistogram::BucketLow(std::size_t index) noexcept {
  // The inverse of BucketIndex. For 57: shift is 57/16 - 1 = 2, and the low end is (57 - 32) << 2
  // = 100.
  const std::size_t shift = index < 32 ? 0 : index / 16 - 1;
  return static_cast<std::uint64_t>(index - shift * 16) << shift;
}

std::uint64_t LatencyHistogram::BucketWidth(std::size_t index) noexcept {
  const std::size_t shift = index < 32 ? 0 : index / 16 - 1;
  return std::uint64_t{1} << shift;
}

std::size_t LatencyHistogram::ExportBucketIndex(std::uint64_t micros) noexcept {
  // lower_bound picks the first bound at or above micros, so a value equal to a bound counts in
  // that bound's bucket. A value above every bound gets the index one past the last bound. The
  // bounds must be sorted ascending.
  const auto* bound = std::lower_bound(kExportBoundsMicros.begin(), kExportBoundsMicros.end(), micros,
                                       [](std::int64_t b, std::uint64_t m) { return static_cast<std::uint64_t>(b) < m; });
  return static_cast<std::size_t>(bound - kExportBoundsMicros.begin());
}

void LatencyHistogram::Record(std::chrono::microseconds duration) noexcept {
  // Zero and negative durations are recorded as 0 µs.
  const std::uint64_t micros = duration.count() > 0 ? static_cast<std::uint64_t>(duration.count()) : 0;
  // Relaxed atomics keep every count exact under concurrent calls, but they give no ordering
  // between the three counters.
  m_buckets[BucketIndex(micros)].fetch_add(1, std::memory_order_relaxed);
  m_exportBuckets[ExportBucketIndex(micros)].fetch_add(1, std::memory_order_relaxed);
  m_sumMicros.fetch_add(micros, std::memory_order_relaxed);
}

LatencySummary LatencyHistogram::Summarise() const {
  // The counters are read one at a time without a lock, so a concurrent Record may show up in some
  // totals and not yet in others. The count is taken from the fine buckets.
  std::array<std::uint64_t, kBuckets> counts{};
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < kBuckets; ++i) {
    counts[i] = m_buckets[i].load(std::memory_order_relaxed);
    total += counts[i];
  }
  LatencySummary summary;
  for (std::size_t i = 0; i < summary.exportBuckets.size(); ++i) {
    summary.exportBuckets[i] = m_exportBuckets[i].load(std::memory_order_relaxed);
  }
  summary.count = total;
  summary.sum = std::chrono::microseconds(static_cast<std::int64_t>(m_sumMicros.load(std::memory_order_relaxed)));
  // With no values, median and p95 keep LatencySummary's defaults.
  if (total == 0) return summary;

  // Nearest rank: the smallest bucket below which at least that share of the values lie.
  const std::uint64_t medianRank = (total + 1) / 2;
  // The ranks are rounded up: with 10 values the median rank is 5 and the p95 rank is 10, and with
  // a single value both are 1.
  const std::uint64_t p95Rank = (total * 95 + 99) / 100;
  std::uint64_t below = 0;
  bool medianFound = false;
  for (std::size_t i = 0; i < kBuckets; ++i) {
    below += counts[i];
    if (!medianFound && below >= medianRank) {
      summary.median = Representative(i);
      medianFound = true;
    }
    // The p95 rank is never below the median rank, so the median is always set before the loop
    // breaks.
    if (below >= p95Rank) {
      summary.p95 = Representative(i);
      break;
    }
  }
  return summary;
}

}  // namespace velkor::statistics
