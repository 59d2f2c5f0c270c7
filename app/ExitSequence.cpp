// SPDX-License-Identifier: MIT
#include "ExitSequence.h"

#include <QWidget>

#include "TrayPort.h"
#include "engine/StartStop.h"

namespace velkor::app {

ExitSequence::ExitSequence(QWidget& window, TrayPort& tray, engine::StartStop& work, std::chrono::milliseconds pollInterval)
    : m_window(window), m_tray(tray), m_work(work) {
  m_poll.setInterval(pollInterval);
  connect(&m_poll, &QTimer::timeout, this, &ExitSequence::CheckWork);
}

void ExitSequence::Begin() {
  if (m_started) return;
  m_started = true;
  m_tray.Remove();
  m_window.hide();
  m_work.RequestStop();
  // If the work has already ended, finished() goes out inside Begin. Otherwise the timer checks
  // again at every poll interval.
  if (!CheckWork()) m_poll.start();
}

bool ExitSequence::CheckWork() {
  if (m_work.IsWorkRunning()) return false;
  m_poll.stop();
  // The join comes only after the work reports it is no longer running, so the main thread does
  // not block waiting on it.
  m_work.JoinWork();
  emit finished();
  return true;
}

}  // namespace velkor::app
