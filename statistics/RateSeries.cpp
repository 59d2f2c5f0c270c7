// SPDX-License-Identifier: MIT
#include "statistics/RateSeries.h"

#include <algorithm>

namespace velkor::statistics {

namespace {

constexpr std::int64_t kWindowSeconds = 10;
constexpr std::int64_t kRecentSlots = 16;

std::size_t Slot(std::int64_t second) { return static_cast<std::size_t>(second % kRecentSlots); }

}  // namespace

RateSeries::RateSeries(std::size_t capacity) : m_capacity(std::max<std::size_t>(4, capacity & ~std::size_t{1})) {
  m_plot.reserve(m_capacity);
}

void RateSeries::Advance(std::int64_t second, Totals totals) {
  if (second < m_next) return;
  // Nothing was counted between m_next and second, so the totals hold for each of them;
  // only the last sixteen and the plot's multiples of the step need writing.
  for (std::int64_t s = std::max(m_next, second - kRecentSlots + 1); s <= second; ++s) {
    m_recent[Slot(s)] = {s, totals};
  }
  std::int64_t s = (m_next + m_step - 1) / m_step * m_step;
  while (s <= second) {
    AppendToPlot(s, totals);
    s = (s / m_step + 1) * m_step;
  }
  m_next = second + 1;
}

void RateSeries::AppendToPlot(std::int64_t second, Totals totals) {
  if (m_plot.size() == m_capacity) {
    // Keep the samples at multiples of the doubled step; the first is second 0.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_plot.size(); i += 2) m_plot[kept++] = m_plot[i];
    m_plot.resize(kept);
    m_step *= 2;
    if (second % m_step != 0) return;
  }
  m_plot.push_back({second, totals});
}

double RateSeries::PollsPerSecondBefore(std::int64_t second) const {
  if (second <= 0 || second >= m_next) return 0;
  const std::int64_t span = std::min(second, kWindowSeconds);
  const Sample& now = m_recent[Slot(second)];
  const Sample& then = m_recent[Slot(second - span)];
  if (now.second != second || then.second != second - span) return 0;
  return static_cast<double>(now.totals.polls - then.totals.polls) / static_cast<double>(span);
}

std::vector<SeriesPoint> RateSeries::Points() const {
  std::vector<SeriesPoint> points;
  if (m_plot.size() < 2) return points;
  points.reserve(m_plot.size() - 1);
  for (std::size_t i = 1; i < m_plot.size(); ++i) {
    const Sample& previous = m_plot[i - 1];
    const Sample& sample = m_plot[i];
    const auto seconds = static_cast<double>(sample.second - previous.second);
    points.push_back({static_cast<double>(sample.second),
                      static_cast<double>(sample.totals.polls - previous.totals.polls) / seconds, sample.totals.wins});
  }
  return points;
}

}  // namespace velkor::statistics
