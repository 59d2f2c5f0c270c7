// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <stop_token>

namespace velkor::engine {

// Whether the work must stop: clear while work may go on, raised by the Stop click, the
// closing window, a reached target or a refusal by the platform. Every step of the work
// tests it afresh; pauses and requests below the engine watch its token and end at once.
class StopFlag {
 public:
  StopFlag() { m_source.request_stop(); }  // no work yet

  // A start: work may go on. Only while no work thread runs.
  void Clear() {
    const std::lock_guard lock(m_mutex);
    m_source = std::stop_source();
  }
  void Raise() {
    const std::lock_guard lock(m_mutex);
    m_source.request_stop();
  }
  [[nodiscard]] bool Raised() const {
    const std::lock_guard lock(m_mutex);
    return m_source.stop_requested();
  }
  [[nodiscard]] std::stop_token Token() const {
    const std::lock_guard lock(m_mutex);
    return m_source.get_token();
  }

 private:
  mutable std::mutex m_mutex;
  std::stop_source m_source;
};

}  // namespace velkor::engine
