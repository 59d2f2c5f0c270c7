// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <vector>

#include "platform/ClockSetter.h"

namespace velkor::testing {

// Records the times the engine would set the clock to; never touches the real clock.
class RecordingClockSetter final : public platform::ClockSetter {
 public:
  void SetLocalTime(const platform::LocalDateTime& time) override {
    std::lock_guard lock(m_mutex);
    m_times.push_back(time);
  }
  [[nodiscard]] std::vector<platform::LocalDateTime> Times() const {
    std::lock_guard lock(m_mutex);
    return m_times;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<platform::LocalDateTime> m_times;
};

}  // namespace velkor::testing
