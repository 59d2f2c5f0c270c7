// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "statistics/Clock.h"

namespace velkor::testing {

// A clock that moves only when the test moves it; safe to read from many threads.
class ManualClock final : public statistics::Clock {
 public:
  [[nodiscard]] TimePoint Now() const override {
    return TimePoint(std::chrono::nanoseconds(m_nanoseconds.load(std::memory_order_relaxed)));
  }
  // Moves with Now(), from 2023-11-14 22:13:20 UTC plus the steady start.
  [[nodiscard]] std::chrono::system_clock::time_point WallNow() const override {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000)) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(
               std::chrono::nanoseconds(m_nanoseconds.load(std::memory_order_relaxed)));
  }
  void Advance(std::chrono::nanoseconds step) { m_nanoseconds.fetch_add(step.count(), std::memory_order_relaxed); }

 private:
  // Not at the clock's epoch, so that nothing depends on a start at zero.
  std::atomic<std::int64_t> m_nanoseconds{123'456'789'000};
};

}  // namespace velkor::testing
