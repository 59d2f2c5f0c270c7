// SPDX-License-Identifier: MIT
#include "notify/ReachabilityWatch.h"

namespace velkor::notify {

// Silence counts from the first unanswered exchange. With a 5-minute threshold, failures at 0:00
// and 5:30 give one Unreachable saying 5 minutes, and the next answer gives Reachable.
std::optional<Notification> ReachabilityWatch::OnExchange(bool answered, Clock::time_point now) {
  if (answered) {
    m_silentSince.reset();
    if (!m_told) return std::nullopt;
    m_told = false;
    return MakeReachable();
  }
  if (!m_silentSince) m_silentSince = now;
  const auto silent = now - *m_silentSince;
  if (m_told || silent < m_threshold) return std::nullopt;
  m_told = true;
  return MakeUnreachable(std::chrono::duration_cast<std::chrono::minutes>(silent));
}

}  // namespace velkor::notify
