// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "statistics/Snapshot.h"

namespace velkor::statistics {

// Durations counted in fixed log-scale buckets of microseconds, so that recording is one
// relaxed atomic add and no lock: 16 buckets per power of two, each one microsecond wide
// below 32 µs and 1/16 to 1/32 of its lower bound above. A percentile is reported as the
// middle of its bucket: exact below 32 µs, otherwise within 3.2 % of the true value.
// Durations of 2^41 µs (25 days) and more land in the last bucket. Each duration is also
// counted in the few fixed buckets of kExportBoundsMicros, whose bounds are exact.
class LatencyHistogram {
 public:
  static constexpr std::size_t kBuckets = 608;

  void Record(std::chrono::microseconds duration) noexcept;

  // Reads the buckets once; safe while other threads record.
  [[nodiscard]] LatencySummary Summarise() const;

  [[nodiscard]] static std::size_t BucketIndex(std::uint64_t micros) noexcept;
  [[nodiscard]] static std::uint64_t BucketLow(std::size_t index) noexcept;
  [[nodiscard]] static std::uint64_t BucketWidth(std::size_t index) noexcept;
  // The export bucket of a duration: the first bound it does not exceed, or the last one.
  [[nodiscard]] static std::size_t ExportBucketIndex(std::uint64_t micros) noexcept;

 private:
  std::array<std::atomic<std::uint64_t>, kBuckets> m_buckets{};
  std::array<std::atomic<std::uint64_t>, kExportBoundsMicros.size() + 1> m_exportBuckets{};
  std::atomic<std::uint64_t> m_sumMicros{0};
};

}  // namespace velkor::statistics
