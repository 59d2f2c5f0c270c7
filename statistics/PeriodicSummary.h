// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "statistics/MetricsServer.h"

namespace velkor::statistics {

// Writes the summary line of a fresh snapshot every `interval`, on a thread of its own,
// until stopped: the headless runner's --stats.
class PeriodicSummary {
 public:
  using LineSink = std::function<void(const std::string& line)>;

  PeriodicSummary(std::chrono::milliseconds interval, SnapshotProvider provider, LineSink sink);
  ~PeriodicSummary();
  PeriodicSummary(const PeriodicSummary&) = delete;
  PeriodicSummary& operator=(const PeriodicSummary&) = delete;

  // Ends the thread at once (a line being written is finished first); harmless twice.
  void Stop();

 private:
  void Run();

  const std::chrono::milliseconds m_interval;
  const SnapshotProvider m_provider;
  const LineSink m_sink;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
  std::thread m_thread;
};

}  // namespace velkor::statistics
