// SPDX-License-Identifier: MIT
#include "UnreachableAlarm.h"

#include <utility>

namespace velkor::engine {

UnreachableAlarm::UnreachableAlarm(std::chrono::milliseconds threshold, Raise raise)
    : m_threshold(threshold), m_raise(std::move(raise)), m_thread([this](std::stop_token stop) { Run(stop); }) {}

UnreachableAlarm::~UnreachableAlarm() {
  m_thread.request_stop();
  m_thread.join();
}

void UnreachableAlarm::SetThreshold(std::chrono::milliseconds threshold) {
  std::lock_guard lock(m_mutex);
  m_threshold = threshold;
  Changed();
}

void UnreachableAlarm::Unreachable() {
  std::lock_guard lock(m_mutex);
  // Later failures of the same spell return here, so the deadline keeps counting from the first
  // failure.
  if (m_silentSince) return;
  m_silentSince = Clock::now();
  m_told = false;
  Changed();
}

void UnreachableAlarm::Reachable() {
  std::lock_guard lock(m_mutex);
  // m_told is set only after Run has raised the unreachable notice, so a spell that ended before
  // its deadline sends nothing here.
  if (m_told) m_raise(notify::MakeReachable());
  m_silentSince.reset();
  m_told = false;
  Changed();
}

void UnreachableAlarm::Forget() {
  std::lock_guard lock(m_mutex);
  m_silentSince.reset();
  m_told = false;
  Changed();
}

void UnreachableAlarm::Changed() {
  // A counter rather than a flag: Run records it before waiting and wakes only when it differs, so
  // a spurious wakeup changes nothing.
  ++m_changes;
  m_changed.notify_all();
}

void UnreachableAlarm::Run(const std::stop_token& stop) {
  std::unique_lock lock(m_mutex);
  while (!stop.stop_requested()) {
    const std::uint64_t seen = m_changes;
    if (!m_silentSince || m_told) {
      m_changed.wait(lock, stop, [&] { return m_changes != seen; });
      continue;
    }
    // Example: silent since t with a 5 min threshold, due is t+5min; SetThreshold(2 min) at t+3min
    // wakes the wait, due becomes t+2min, already past, and the notice goes out at once.
    const Clock::time_point due = *m_silentSince + m_threshold;
    const Clock::time_point now = Clock::now();
    if (now < due) {
      m_changed.wait_until(lock, stop, due, [&] { return m_changes != seen; });
      continue;
    }
    // Set before raising, so the next pass waits for a change instead of telling again; the time
    // is cut to whole minutes, so 5 min 40 s reports 5.
    m_told = true;
    m_raise(notify::MakeUnreachable(std::chrono::duration_cast<std::chrono::minutes>(now - *m_silentSince)));
  }
}

}  // namespace velkor::engine
