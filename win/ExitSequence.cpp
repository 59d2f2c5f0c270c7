// SPDX-License-Identifier: MIT
#include "ExitSequence.h"

#include <utility>

#include "MainWindow.h"
#include "engine/StartStop.h"

namespace velkor::win {

ExitSequence::ExitSequence(MainWindow& window, engine::StartStop& work, std::function<void()> removeTrayIcon,
                           UINT pollMs)
    : m_window(window), m_work(work), m_removeTrayIcon(std::move(removeTrayIcon)), m_pollMs(pollMs) {}

void ExitSequence::Begin() {
  // A second call returns at once, so the tray icon is removed and the stop requested only once.
  if (m_started) return;
  m_started = true;
  if (m_removeTrayIcon) m_removeTrayIcon();
  ShowWindow(m_window.handle(), SW_HIDE);
  m_work.RequestStop();
  // When the work has already ended, CheckWork destroys the window at once; otherwise it is asked
  // again every m_pollMs until it ends.
  if (!CheckWork()) m_window.StartTimerCall(kTimer, m_pollMs, [this] { CheckWork(); });
}

bool ExitSequence::CheckWork() {
  if (m_work.IsWorkRunning()) return false;
  // The poll stops first, so no later tick joins the work or destroys the window a second time.
  m_window.StopTimerCall(kTimer);
  m_work.JoinWork();
  DestroyWindow(m_window.handle());
  return true;
}

}  // namespace velkor::win
