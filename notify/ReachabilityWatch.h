// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>

#include "notify/Notification.h"

namespace velkor::notify {

// Tells when the platform has been silent for longer than the set time, and when it
// answers again after that. The engine reports the end of every exchange with the
// platform; the watch answers with the notification to post, if one is due. One thread.
class ReachabilityWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ReachabilityWatch(std::chrono::minutes threshold) : m_threshold(threshold) {}

  // answered: the platform sent a page (any page); false: no answer (empty reply, time-out).
  [[nodiscard]] std::optional<Notification> OnExchange(bool answered, Clock::time_point now = Clock::now());

 private:
  std::chrono::minutes m_threshold;
  std::optional<Clock::time_point> m_silentSince;
  bool m_told = false;
};

}  // namespace velkor::notify
