// SPDX-License-Identifier: MIT
#include "FailureBackOff.h"

#include <algorithm>

#include "http/StoppablePause.h"

namespace velkor::platform {

FailureBackOff::FailureBackOff(BackOffFigures figures, PlatformHealth& health) : m_figures(figures), m_health(health) {}

std::optional<http::HttpResult> FailureBackOff::Send(const std::function<http::HttpResult()>& send,
                                                     const std::stop_token& stop) {
  if (m_failing) {
    // Rounded up to whole milliseconds so the pause is never cut short; a resume time already
    // passed gives a wait of zero or less.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_resumeAt - Clock::now());
    http::StoppablePause(left, stop);
  }
  if (stop.stop_requested()) return std::nullopt;
  http::HttpResult result = send();
  Record(result);
  return result;
}

void FailureBackOff::Record(const http::HttpResult& result) {
  const auto now = Clock::now();
  if (result.PlatformFailed()) {
    // Only the first failure of a spell reaches PlatformHealth. Later ones double the pause: with
    // the default figures, 500, 1000, 2000 and so on, up to 30000 ms.
    if (!m_failing) {
      m_failing = true;
      m_downSince = now;
      m_pause = m_figures.first;
      m_resumeAt = now + m_pause;
      m_health.PlatformFailing(result, m_pause);
      return;
    }
    m_pause = std::min(m_pause * 2, m_figures.ceiling);
    m_resumeAt = now + m_pause;
    return;
  }
  // An unfollowed redirect still shows that the platform answered. A failure that PlatformFailed
  // does not count, and that is not an answer, leaves the state unchanged.
  const bool answered =
      result.failure == http::TransferFailure::None || result.failure == http::TransferFailure::RedirectNotFollowed;
  if (!answered || !m_failing) return;
  m_failing = false;
  m_health.PlatformAnswering(std::chrono::duration_cast<std::chrono::milliseconds>(now - m_downSince));
}

// Only clears the flag: PlatformAnswering is not called, and the next failure starts again from
// the first pause.
void FailureBackOff::Reset() { m_failing = false; }

}  // namespace velkor::platform
