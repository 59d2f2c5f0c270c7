// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

#include "http/HttpResult.h"

namespace velkor::platform {

// The pauses after the platform failed: the first one, doubled after every failure in a
// row, never longer than the ceiling.
struct BackOffFigures {
  std::chrono::milliseconds first{500};
  std::chrono::milliseconds ceiling{30000};
};

// Told when the platform stops answering and when it answers again: once per spell.
class PlatformHealth {
 public:
  virtual ~PlatformHealth() = default;
  // The first failure of a spell, and the pause before the next request.
  virtual void PlatformFailing(const http::HttpResult& failure, std::chrono::milliseconds pause) = 0;
  // The first answer after a spell of failures, and how long the spell lasted.
  virtual void PlatformAnswering(std::chrono::milliseconds downFor) = 0;
};

// Keeps a failing platform from being hammered: after a transport failure or a status of
// 500 and up, the next request waits a pause that doubles with every further failure;
// the first answer (a throttle page too) ends the spell. Used by the work thread alone,
// for the login, the list pages and the accept alike.
class FailureBackOff {
 public:
  using Clock = std::chrono::steady_clock;

  FailureBackOff(BackOffFigures figures, PlatformHealth& health);

  // Waits out the pause the last failure left, then sends once and records how it went.
  // Nothing when a stop came during the pause: nothing was sent.
  [[nodiscard]] std::optional<http::HttpResult> Send(const std::function<http::HttpResult()>& send,
                                                     const std::stop_token& stop);

  // How an exchange went: a failure lengthens the pause, an answer ends the spell. A
  // request that was stopped or never sent tells nothing about the platform.
  void Record(const http::HttpResult& result);

  // A new start: the spell of an earlier run is forgotten without a word.
  void Reset();

  [[nodiscard]] bool failing() const { return m_failing; }
  // The pause the latest failure set (before the next request); 0 while the platform answers.
  [[nodiscard]] std::chrono::milliseconds pause() const {
    return m_failing ? m_pause : std::chrono::milliseconds::zero();
  }

 private:
  BackOffFigures m_figures;
  PlatformHealth& m_health;
  bool m_failing = false;
  std::chrono::milliseconds m_pause{0};  // the pause after the latest failure
  Clock::time_point m_downSince{};
  Clock::time_point m_resumeAt{};
};

}  // namespace velkor::platform
