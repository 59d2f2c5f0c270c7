// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <mutex>

#include "statistics/RunStatistics.h"
#include "statistics/Snapshot.h"

namespace velkor::engine {

// The counters of the latest run: the scan starts a new set at every start, the front
// ends read a snapshot from any thread at any time (the window once a second, the
// runner's summary lines and its metrics endpoint).
class StatisticsSlot {
 public:
  // A new run's counters; the previous run's go.
  std::shared_ptr<statistics::RunStatistics> Begin() {
    auto run = std::make_shared<statistics::RunStatistics>();
    const std::lock_guard lock(m_mutex);
    m_run = run;
    return run;
  }

  // The current run's counters, or the last run's; nothing before any run.
  [[nodiscard]] std::shared_ptr<statistics::RunStatistics> Current() const {
    const std::lock_guard lock(m_mutex);
    return m_run;
  }

  // The current run's figures, or the last run's once it has ended; empty before any run.
  [[nodiscard]] statistics::Snapshot Snapshot() const {
    std::shared_ptr<statistics::RunStatistics> run;
    {
      const std::lock_guard lock(m_mutex);
      run = m_run;
    }
    return run ? run->TakeSnapshot() : statistics::Snapshot{};
  }

 private:
  mutable std::mutex m_mutex;
  std::shared_ptr<statistics::RunStatistics> m_run;
};

}  // namespace velkor::engine
