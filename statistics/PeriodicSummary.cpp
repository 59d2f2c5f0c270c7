// SPDX-License-Identifier: MIT
#include "statistics/PeriodicSummary.h"

#include "statistics/SummaryLine.h"

namespace velkor::statistics {

PeriodicSummary::PeriodicSummary(std::chrono::milliseconds interval, SnapshotProvider provider, LineSink sink)
    : m_interval(interval), m_provider(std::move(provider)), m_sink(std::move(sink)), m_thread([this] { Run(); }) {}

PeriodicSummary::~PeriodicSummary() { Stop(); }

void PeriodicSummary::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void PeriodicSummary::Run() {
  auto next = std::chrono::steady_clock::now() + m_interval;
  std::unique_lock lock(m_mutex);
  for (;;) {
    if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) return;
    lock.unlock();
    m_sink(SummaryLine(m_provider()));
    lock.lock();
    // Keep to the beat of the start, so the lines do not drift by the time they take;
    // after a suspend, start a new beat instead of writing the missed lines at once.
    next += m_interval;
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now + m_interval;
  }
}

}  // namespace velkor::statistics
