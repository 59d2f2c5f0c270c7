// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/ClockSetter.h"
#include "text/SystemErrorText.h"

namespace velkor::testing {

// Records the times the engine would set the clock to; never touches the real clock.
// RefuseWith makes it fail as a user without the right to set the time does.
class RecordingClockSetter final : public platform::ClockSetter {
 public:
  platform::ClockSetResult SetTime(std::chrono::sys_seconds instant) override {
    std::lock_guard lock(m_mutex);
    m_instants.push_back(instant);
    if (m_refusal != 0) return {false, m_refusal, "无法设置本机时钟：" + text::SystemErrorText(m_refusal)};
    return {true, 0, {}};
  }
  void RefuseWith(int errorCode) {
    std::lock_guard lock(m_mutex);
    m_refusal = errorCode;
  }
  [[nodiscard]] std::vector<std::chrono::sys_seconds> Instants() const {
    std::lock_guard lock(m_mutex);
    return m_instants;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<std::chrono::sys_seconds> m_instants;
  int m_refusal = 0;
};

}  // namespace velkor::testing
