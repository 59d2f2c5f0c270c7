// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "statistics/Snapshot.h"

namespace velkor::statistics {

// The running totals of polls and wins read at whole seconds of a run: the last sixteen
// seconds one by one (for the rate of the last ten seconds), and the whole run for the
// plot, in at most `capacity` samples. When the plot's samples fill up, every second one
// is dropped and the step between samples doubles, so a run of any length stays in view.
// Not thread-safe: RunStatistics guards it.
class RateSeries {
 public:
  struct Totals {
    std::uint64_t polls = 0;
    std::uint64_t wins = 0;
  };

  static constexpr std::size_t kDefaultCapacity = 600;

  // capacity: even, at least 4.
  explicit RateSeries(std::size_t capacity = kDefaultCapacity);

  // Records `totals` as the totals at every whole second from the next one not yet
  // recorded up to and including `second`. Called before the event that happens within
  // `second` is counted, so the totals hold everything that came before it.
  void Advance(std::int64_t second, Totals totals);

  // The first second not yet recorded.
  [[nodiscard]] std::int64_t NextSecond() const { return m_next; }

  // Polls per second over the ten whole seconds before `second` (fewer at the start of
  // the run); `second` must have been recorded. Second 0 gives 0.
  [[nodiscard]] double PollsPerSecondBefore(std::int64_t second) const;

  // The plot: one point per step between recorded samples.
  [[nodiscard]] std::vector<SeriesPoint> Points() const;

  [[nodiscard]] std::int64_t Step() const { return m_step; }

 private:
  struct Sample {
    std::int64_t second = -1;
    Totals totals;
  };
  void AppendToPlot(std::int64_t second, Totals totals);

  std::size_t m_capacity;
  std::int64_t m_next = 0;
  std::array<Sample, 16> m_recent{};
  std::vector<Sample> m_plot;
  std::int64_t m_step = 1;
};

}  // namespace velkor::statistics
