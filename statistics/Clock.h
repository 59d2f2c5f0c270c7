// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace velkor::statistics {

// Where the statistics take the time from. The program uses the steady clock; tests hand
// in a clock they move by hand, so that rates and windows come out the same every run.
class Clock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  [[nodiscard]] virtual TimePoint Now() const = 0;
  // The wall clock, for the moment a run began as other machines read it.
  [[nodiscard]] virtual std::chrono::system_clock::time_point WallNow() const {
    return std::chrono::system_clock::now();
  }
};

class SteadyClock final : public Clock {
 public:
  [[nodiscard]] TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

// One steady clock for the whole process; it holds no state.
[[nodiscard]] const Clock& ProcessSteadyClock();

}  // namespace velkor::statistics
