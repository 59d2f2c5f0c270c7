// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "notify/Notification.h"

namespace velkor::engine {

// Tells once when the platform has stayed unreachable for the set time, even when no
// further event comes (a thread of its own waits for the moment), and tells again when
// the platform answers after that. A spell shorter than the set time says nothing.
class UnreachableAlarm {
 public:
  using Clock = std::chrono::steady_clock;
  // Receives the notification to send; called with the alarm's lock held, so it must
  // only hand the notification on (Notifier::Post) and return.
  using Raise = std::function<void(const notify::Notification&)>;

  UnreachableAlarm(std::chrono::milliseconds threshold, Raise raise);
  // Stops the waiting thread at once; a spell under way says nothing more.
  ~UnreachableAlarm();
  UnreachableAlarm(const UnreachableAlarm&) = delete;
  UnreachableAlarm& operator=(const UnreachableAlarm&) = delete;

  // Also for the spell under way, counted from its start.
  void SetThreshold(std::chrono::milliseconds threshold);

  // The platform stopped answering (the first failure of a spell; later calls of the same
  // spell change nothing).
  void Unreachable();
  // The platform answers again.
  void Reachable();
  // The work ended: the spell is over without a word, since nobody asks the platform now.
  void Forget();

 private:
  void Run(const std::stop_token& stop);
  void Changed();

  std::mutex m_mutex;
  std::condition_variable_any m_changed;
  std::uint64_t m_changes = 0;  // wakes the waiting thread for a new deadline
  std::chrono::milliseconds m_threshold;
  std::optional<Clock::time_point> m_silentSince;
  bool m_told = false;
  Raise m_raise;
  std::jthread m_thread;  // last: it starts once everything above exists
};

}  // namespace velkor::engine
